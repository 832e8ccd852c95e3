// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/x11/area_grab.h"

#include "platform/pixels/frozen_pixels.h"
#include "platform/pixels/parallel_copy.h"

#include "platform/display/x11/resources.h"
#include "platform/display/x11/shared_pictures.h"
#include "platform/display/x11/visual_colours.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace platform::x11 {

namespace {

// A strip of about this size takes the server a few milliseconds to fill.
constexpr std::size_t kStripBytes = std::size_t(4) << 20;

bool isPlainRgb32(const XImage *img)
{
    return img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00
        && img->blue_mask == 0xFF && img->byte_order == LSBFirst;
}

// The pixels of a picture taken through shared memory, and what they live
// in: the picture owns this once it is made.
struct ShmPicture
{
    ~ShmPicture()
    {
        if (pixels)
            forgetSharedPicture(pixels);
        if (image)
            image->data = nullptr; // the segment's, not Xlib's
    }

    std::optional<ShmSegment> segment; // System V memory, where no file is
    const void *pixels = nullptr;
    XShmSegmentInfo info = {}; // the image refers to it
    ImagePtr image;
};

void releaseShmPicture(void *picture)
{
    delete static_cast<ShmPicture *>(picture);
}

// The server writes `area` of the screen into the image's memory, all at
// once or strip by strip: each strip's reply is awaited, so that the server
// turns to its other clients before the next.
bool getImage(Display *dpy, Window root, const QRect &area, XImage *image, GrabPace pace)
{
    if (pace == GrabPace::AtOnce)
        return XShmGetImage(dpy, root, image, area.x(), area.y(), AllPlanes);
    char *const data = image->data;
    const int height = image->height;
    const int rows = std::max(1, int(kStripBytes / std::size_t(image->bytes_per_line)));
    bool ok = true;
    for (int top = 0; ok && top < height; top += rows) {
        // The request names where the strip goes by its offset into the
        // segment.
        image->height = std::min(rows, height - top);
        image->data = data + std::size_t(top) * std::size_t(image->bytes_per_line);
        ok = XShmGetImage(dpy, root, image, area.x(), area.y() + top, AllPlanes);
    }
    image->height = height;
    image->data = data;
    return ok;
}

// Has the server write the screen into `data`, attached as a memory file
// (`fd`) or else as `picture`'s System V segment.
bool fill(Display *dpy, Window root, const QRect &area, ShmPicture &picture, char *data, int fd,
          ServerAttachment attachment, GrabPace pace)
{
    picture.info.shmaddr = picture.image->data = data;
    picture.info.readOnly = False;
    ShmAttachment attached(dpy, &picture.info, fd);
    if (picture.segment)
        picture.segment->markForRemoval();
    if (!attached.ok() || !getImage(dpy, root, area, picture.image.get(), pace))
        return false;
    if (attachment == ServerAttachment::UntilClosed)
        attached.keepForConnection();
    return true;
}

// The X server writes the screen straight into shared memory, which the
// picture then owns: one copy of the pixels, made by the server.
//
// Where the server takes memory files, the pixels are a frozen picture
// (platform/pixels/frozen_pixels.h): a stroke on a surface showing it then copies
// the pages it draws on, not the whole screen. System V memory cannot be
// mapped privately, and serves the servers that take no files.
QImage grabWithShm(Display *dpy, Window root, const QRect &area, Visual *visual, int depth,
                   ServerAttachment attachment, GrabPace pace)
{
    auto picture = std::make_unique<ShmPicture>();
    picture->image.reset(XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr,
                                         &picture->info, unsigned(area.width()),
                                         unsigned(area.height())));
    if (!picture->image || !isPlainRgb32(picture->image.get()))
        return {};
    const int bytesPerLine = picture->image->bytes_per_line;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(area.height());
    std::optional<PixelFile> file;
    if (serverTakesMemoryFiles(dpy))
        file.emplace(bytes);
    if (file && file->ok()) {
        char *data = reinterpret_cast<char *>(file->data());
        // The server fills the memory on its one thread; on fresh memory most
        // of its time would go to page faults that hand out the 8,000 pages
        // of a 4K picture. Claimed here, on several threads, they are ready.
        claimPagesInParallel(data, bytes);
        if (fill(dpy, root, area, *picture, data, file->fd(), attachment, pace)) {
            // A window showing the picture can have the server read it from
            // here.
            picture->pixels = data;
            noteSharedPicture(data, bytes, -1, file->fd());
            if (attachment == ServerAttachment::UntilClosed)
                noteServerAttachment(data, dpy, picture->info.shmseg);
            return file->freeze(area.width(), area.height(), bytesPerLine, QImage::Format_RGB32,
                                releaseShmPicture, picture.release());
        }
        file.reset();
    }
    ShmSegment &segment = picture->segment.emplace(bytes);
    if (!segment.ok())
        return {};
    picture->info.shmid = segment.id();
    claimPagesInParallel(segment.data(), bytes);
    if (!fill(dpy, root, area, *picture, segment.data(), -1, attachment, pace))
        return {};
    uchar *pixels = reinterpret_cast<uchar *>(segment.data());
    picture->pixels = pixels;
    noteSharedPicture(pixels, bytes, segment.id());
    if (attachment == ServerAttachment::UntilClosed)
        noteServerAttachment(pixels, dpy, picture->info.shmseg);
    return QImage(pixels, area.width(), area.height(), bytesPerLine, QImage::Format_RGB32,
                  releaseShmPicture, picture.release());
}

// The plain request: the pixels come over the connection, and are copied
// once more into the picture, or converted through the visual's colours
// where they are not 0x00RRGGBB words.
QImage grabWithGetImage(Display *dpy, Window root, const QRect &area, Visual *visual, int depth,
                        Colormap colormap)
{
    const ImagePtr img(XGetImage(dpy, root, area.x(), area.y(), unsigned(area.width()),
                                 unsigned(area.height()), AllPlanes, ZPixmap));
    if (!img || img->width != area.width() || img->height != area.height())
        return {};
    QImage out(area.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    if (plainRgbVisual(visual, depth) && isPlainRgb32(img.get())) {
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(out.scanLine(y), img->data + y * img->bytes_per_line,
                        std::size_t(area.width()) * 4);
        return out;
    }
    const std::optional<VisualColours> colours =
        VisualColours::query(dpy, visual, depth, colormap);
    if (!colours)
        return {};
    colours->convert(img.get(), out);
    return out;
}

} // namespace

QImage grabArea(Display *dpy, Window root, const QRect &area, Visual *visual, int depth,
                Colormap colormap, ServerAttachment attachment, GrabPace pace)
{
    QImage out;
    // Shared memory holds the server's pixels as they are: only pixels that
    // are the picture's already can be left there.
    if (plainRgbVisual(visual, depth) && XShmQueryExtension(dpy))
        out = grabWithShm(dpy, root, area, visual, depth, attachment, pace);
    if (out.isNull())
        out = grabWithGetImage(dpy, root, area, visual, depth, colormap);
    return out;
}

} // namespace platform::x11

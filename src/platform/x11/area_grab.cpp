// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/area_grab.h"

#include "platform/parallel_copy.h"

#include "platform/x11/resources.h"
#include "platform/x11/shared_pictures.h"

#include <cstring>
#include <optional>

namespace platform::x11 {

namespace {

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
        if (segment && segment->ok())
            forgetSharedPicture(segment->data());
        if (image)
            image->data = nullptr; // the segment's, not Xlib's
    }

    std::optional<ShmSegment> segment;
    XShmSegmentInfo info = {}; // the image refers to it
    ImagePtr image;
};

void releaseShmPicture(void *picture)
{
    delete static_cast<ShmPicture *>(picture);
}

// The X server writes the screen straight into shared memory, which the
// picture then owns: one copy of the pixels, made by the server.
QImage grabWithShm(Display *dpy, Window root, const QRect &area, Visual *visual, int depth,
                   ServerAttachment attachment)
{
    auto picture = std::make_unique<ShmPicture>();
    picture->image.reset(XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr,
                                         &picture->info, unsigned(area.width()),
                                         unsigned(area.height())));
    if (!picture->image || !isPlainRgb32(picture->image.get()))
        return {};
    const int bytesPerLine = picture->image->bytes_per_line;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(area.height());
    ShmSegment &segment = picture->segment.emplace(bytes);
    if (!segment.ok())
        return {};
    picture->info.shmid = segment.id();
    picture->info.shmaddr = picture->image->data = segment.data();
    picture->info.readOnly = False;
    // The server fills the segment on its one thread; on fresh memory most
    // of its time would go to page faults that hand out the 8,000 pages of
    // a 4K picture. Claimed here, on several threads, they are ready for it.
    claimPagesInParallel(segment.data(), bytes);
    {
        ShmAttachment attached(dpy, &picture->info);
        segment.markForRemoval();
        if (!attached.ok()
            || !XShmGetImage(dpy, root, picture->image.get(), area.x(), area.y(), AllPlanes))
            return {};
        if (attachment == ServerAttachment::UntilClosed)
            attached.keepForConnection();
    }
    uchar *pixels = reinterpret_cast<uchar *>(segment.data());
    // A window showing the picture can have the server read it from here.
    noteSharedPicture(pixels, bytes, segment.id());
    return QImage(pixels, area.width(), area.height(), bytesPerLine, QImage::Format_RGB32,
                  releaseShmPicture, picture.release());
}

// The plain request: the pixels come over the connection, and are copied
// (or converted) once more into the picture.
QImage grabWithGetImage(Display *dpy, Window root, const QRect &area)
{
    const ImagePtr img(XGetImage(dpy, root, area.x(), area.y(), unsigned(area.width()),
                                 unsigned(area.height()), AllPlanes, ZPixmap));
    if (!img)
        return {};
    QImage out(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        if (isPlainRgb32(img.get())) {
            std::memcpy(line, img->data + y * img->bytes_per_line, std::size_t(area.width()) * 4);
        } else {
            for (int x = 0; x < area.width(); ++x) {
                const unsigned long p = XGetPixel(img.get(), x, y);
                line[x] = qRgb(int((p & img->red_mask) * 255 / img->red_mask),
                               int((p & img->green_mask) * 255 / img->green_mask),
                               int((p & img->blue_mask) * 255 / img->blue_mask));
            }
        }
    }
    return out;
}

} // namespace

QImage grabArea(Display *dpy, Window root, const QRect &area, Visual *visual, int depth,
                ServerAttachment attachment)
{
    QImage out;
    if (XShmQueryExtension(dpy))
        out = grabWithShm(dpy, root, area, visual, depth, attachment);
    if (out.isNull())
        out = grabWithGetImage(dpy, root, area);
    return out;
}

} // namespace platform::x11

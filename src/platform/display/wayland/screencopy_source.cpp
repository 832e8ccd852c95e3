// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/display/wayland/screencopy_source.h"

#include "platform/display/wayland/output_picture.h"
#include "platform/display/wayland/wayland_connection.h"
#include "platform/pixels/frozen_pixels.h"
#include "platform/pixels/parallel_copy.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <QScreen>

#include <wayland-client.h>

namespace platform {

namespace {

// A compositor answers within a frame or two; one that does not answer in
// this time is not going to.
constexpr std::chrono::milliseconds kAnswerLimit{3000};

// DRM four-character codes of the two byte orders compositors hand out;
// wl_shm names the first two formats 0 and 1 instead.
constexpr uint32_t kXbgr8888 = 0x34324258; // 'XB24'
constexpr uint32_t kAbgr8888 = 0x34324241; // 'AB24'

struct Frame
{
    uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool offered = false;  // a shared-memory buffer was described
    bool described = false; // every buffer kind was (version 3), or the one
    bool yInverted = false;
    bool ready = false;
    bool failed = false;
};

void frameBuffer(void *data, zwlr_screencopy_frame_v1 *, uint32_t format, uint32_t width,
                 uint32_t height, uint32_t stride)
{
    auto *f = static_cast<Frame *>(data);
    f->format = format;
    f->width = int(width);
    f->height = int(height);
    f->stride = int(stride);
    f->offered = true;
}

void frameFlags(void *data, zwlr_screencopy_frame_v1 *, uint32_t flags)
{
    static_cast<Frame *>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

void frameReady(void *data, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t)
{
    static_cast<Frame *>(data)->ready = true;
}

void frameFailed(void *data, zwlr_screencopy_frame_v1 *)
{
    static_cast<Frame *>(data)->failed = true;
}

void frameDamage(void *, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t, uint32_t) {}
void frameDmabuf(void *, zwlr_screencopy_frame_v1 *, uint32_t, uint32_t, uint32_t) {}

void frameBufferDone(void *data, zwlr_screencopy_frame_v1 *)
{
    static_cast<Frame *>(data)->described = true;
}

const zwlr_screencopy_frame_v1_listener kFrameListener = {
    frameBuffer, frameFlags, frameReady, frameFailed, frameDamage, frameDmabuf, frameBufferDone};

QImage::Format imageFormat(uint32_t format)
{
    switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888:
        return QImage::Format_RGB32;
    case kXbgr8888:
    case kAbgr8888:
        return QImage::Format_RGBX8888;
    default:
        return QImage::Format_Invalid;
    }
}

// Shared memory the compositor copies into and the picture then owns: a
// frozen picture (platform/pixels/frozen_pixels.h), so that drawing on it copies
// only the pages drawn on.
QImage sharedPicture(WaylandConnection &c, zwlr_screencopy_frame_v1 *frame, Frame &f,
                     QImage::Format format)
{
    const std::size_t bytes = std::size_t(f.stride) * std::size_t(f.height);
    PixelFile file(bytes);
    if (!file.ok())
        return {};
    // The compositor fills the buffer on its one thread; the pages of a 4K
    // picture are handed out here first, on several.
    claimPagesInParallel(file.data(), bytes);
    wl_shm_pool *pool = wl_shm_create_pool(c.shm(), file.fd(), int32_t(bytes));
    wl_buffer *buffer =
        wl_shm_pool_create_buffer(pool, 0, f.width, f.height, f.stride, f.format);
    zwlr_screencopy_frame_v1_copy(frame, buffer);
    const bool answered = c.waitFor([&f] { return f.ready || f.failed; }, kAnswerLimit);
    wl_buffer_destroy(buffer);
    wl_shm_pool_destroy(pool);
    if (!answered || !f.ready)
        return {};
    return file.freeze(f.width, f.height, f.stride, format);
}

} // namespace

std::unique_ptr<ScreencopySource> ScreencopySource::create()
{
    auto connection = WaylandConnection::open();
    if (!connection || !connection->screencopy() || !connection->shm()
        || connection->outputs().empty())
        return nullptr;
    return std::unique_ptr<ScreencopySource>(new ScreencopySource(std::move(connection)));
}

ScreencopySource::ScreencopySource(std::unique_ptr<WaylandConnection> connection)
    : connection_(std::move(connection))
{
}

ScreencopySource::~ScreencopySource() = default;

QString ScreencopySource::name() const
{
    return QStringLiteral("wlr-screencopy");
}

QImage ScreencopySource::grab(QScreen *screen)
{
    if (!screen)
        return {};
    WaylandConnection &c = *connection_;
    const WaylandConnection::Output *output = c.outputFor(screen->name(), screen->geometry());
    if (!output)
        return {};
    Frame f;
    zwlr_screencopy_frame_v1 *frame =
        zwlr_screencopy_manager_v1_capture_output(c.screencopy(), 0, output->output);
    zwlr_screencopy_frame_v1_add_listener(frame, &kFrameListener, &f);
    const bool v3 = c.screencopyVersion() >= 3;
    const bool described = c.waitFor(
        [&f, v3] { return f.failed || (v3 ? f.described : f.offered); }, kAnswerLimit);
    const QImage::Format format = imageFormat(f.format);
    QImage picture;
    if (described && f.offered && !f.failed && format != QImage::Format_Invalid && f.width > 0
        && f.height > 0 && f.stride >= f.width * 4)
        picture = sharedPicture(c, frame, f, format);
    zwlr_screencopy_frame_v1_destroy(frame);
    wl_display_flush(c.display());
    if (picture.isNull())
        return {};
    // The buffer is the output's as its hardware shows it: stored bottom
    // row first when the compositor says so, and then turned or mirrored as
    // the output is.
    if (f.yInverted)
        picture = picture.mirrored(false, true);
    const OutputTransform transform = outputTransform(output->transform);
    if (transform != OutputTransform::Normal)
        picture = uprightPicture(picture, transform);
    const ScreenShape shape = ScreenShape::of(screen);
    picture = atToolkitScale(std::move(picture),
                             transformedSize(output->layout.size(), transform), shape);
    return matchedPicture(std::move(picture), shape);
}

} // namespace platform

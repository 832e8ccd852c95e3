// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include <cstddef>

namespace platform {

// Pictures of the screen whose pixels live in a memory file of their own and
// are never written again once taken (frozen). A full-screen picture, like
// every buffer of the whole screen the program or the toolkit keeps, is
// 33 MB at 4K (3840 x 2160 pixels of 4 bytes). It is shared by several
// holders (the canvas's persistent image, its screen layer, the selection
// window's pictures); the first write to a shared QImage copies all of it,
// though a stroke changes a few pages. A writable copy of a frozen picture is
// instead a private mapping of the same file: it costs nothing until written,
// and then the system copies each 4 KiB page on its first write, that page
// only.

// Memory for one picture: a file in memory, mapped shared for writing until
// the pixels are complete and frozen.
class PixelFile
{
public:
    // `ok()` tells whether it could be made.
    explicit PixelFile(std::size_t bytes);
    ~PixelFile();
    PixelFile(const PixelFile &) = delete;
    PixelFile &operator=(const PixelFile &) = delete;

    bool ok() const { return data_ != nullptr; }
    // The file, for whoever fills it (the display server); still this
    // object's to close.
    int fd() const { return fd_; }
    uchar *data() const { return data_; }
    std::size_t size() const { return size_; }

    // The pixels are complete: a picture over them, which owns the file from
    // now on and whose pixels are never written (see ownBeforeWriting). `release(info)`, when given, runs first as the last
    // holder lets go (whoever else reads the file lets go of it there).
    QImage freeze(int width, int height, qsizetype bytesPerLine, QImage::Format format,
                  QImageCleanupFunction release = nullptr, void *info = nullptr);

private:
    int fd_ = -1;
    uchar *data_ = nullptr;
    std::size_t size_ = 0;
};

namespace FrozenPixels {

// Whether `image` reads frozen pixels.
bool isFrozen(const QImage &image);
// A copy of `image` to write on: over frozen pixels a private mapping of
// them, whose pages are copied one by one as they are first written; of
// any other picture an ordinary copy.
QImage writableCopy(const QImage &image);
// To be called just before writing into `image` in place: an image over
// frozen pixels becomes a private mapping of them (its pixel address and
// version change, as a detach would change them); any other image is left
// to QImage's own copy-on-write.
void ownBeforeWriting(QImage &image);

} // namespace FrozenPixels

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixels/frozen_pixels.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace platform {

namespace {

struct FrozenFile
{
    int fd = -1;
    uchar *data = nullptr;
    std::size_t bytes = 0;
    QImageCleanupFunction release = nullptr;
    void *info = nullptr;
};

struct Registry
{
    std::mutex lock;
    std::map<const uchar *, FrozenFile *> files;
};

// Never destroyed: pictures held by other statics are released at the
// program's very end, in an order no one controls, and each one still
// looks itself up here.
Registry &registry()
{
    static Registry *const r = new Registry;
    return *r;
}

void releaseFrozen(void *p)
{
    auto *file = static_cast<FrozenFile *>(p);
    if (file->release)
        file->release(file->info);
    {
        Registry &r = registry();
        const std::lock_guard guard(r.lock);
        r.files.erase(file->data);
    }
    // Private copies map the file themselves: it lives on while they do.
    munmap(file->data, file->bytes);
    close(file->fd);
    delete file;
}

struct PrivateMapping
{
    void *data;
    std::size_t bytes;
};

void unmapPrivate(void *p)
{
    auto *m = static_cast<PrivateMapping *>(p);
    munmap(m->data, m->bytes);
    delete m;
}

// The picture over a private mapping of `file`; null where it cannot be had.
QImage privateCopy(const QImage &image, const FrozenFile &file)
{
    void *data = mmap(nullptr, file.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE, file.fd, 0);
    if (data == MAP_FAILED)
        return {};
    QImage copy(static_cast<uchar *>(data), image.width(), image.height(), image.bytesPerLine(),
                image.format(), unmapPrivate, new PrivateMapping{data, file.bytes});
    copy.setDevicePixelRatio(image.devicePixelRatio());
    copy.setDotsPerMeterX(image.dotsPerMeterX());
    copy.setDotsPerMeterY(image.dotsPerMeterY());
    return copy;
}

// The frozen file whose pixels `image` shows from their start, or null.
// Called with the registry locked.
const FrozenFile *fileOf(Registry &r, const QImage &image)
{
    if (image.isNull())
        return nullptr;
    const auto it = r.files.find(image.constBits());
    if (it == r.files.end() || std::size_t(image.sizeInBytes()) > it->second->bytes)
        return nullptr;
    return it->second;
}

} // namespace

PixelFile::PixelFile(std::size_t bytes)
{
    // Sealed against resizing once frozen: a private copy of a file that
    // shrank would fault on its lost pages.
    const int fd = memfd_create("torvelin-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return;
    if (bytes == 0 || ftruncate(fd, off_t(bytes)) < 0) {
        close(fd);
        return;
    }
    void *data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return;
    }
    fd_ = fd;
    data_ = static_cast<uchar *>(data);
    size_ = bytes;
}

PixelFile::~PixelFile()
{
    if (data_)
        munmap(data_, size_);
    if (fd_ >= 0)
        close(fd_);
}

QImage PixelFile::freeze(int width, int height, qsizetype bytesPerLine, QImage::Format format,
                         QImageCleanupFunction release, void *info)
{
    if (!ok() || width <= 0 || height <= 0 || std::size_t(bytesPerLine) * std::size_t(height) > size_)
        return {};
    fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    // From here on nothing of ours writes the pixels.
    mprotect(data_, size_, PROT_READ);
    auto *file = new FrozenFile{fd_, data_, size_, release, info};
    fd_ = -1;
    data_ = nullptr;
    size_ = 0;
    {
        Registry &r = registry();
        const std::lock_guard guard(r.lock);
        r.files[file->data] = file;
    }
    // Writable as far as QImage knows, so that its sole holder can still set
    // its pixel ratio in place (over read-only data that copies the whole
    // picture). Its pixels are not written: every writer takes a private
    // copy first (FrozenPixels::ownBeforeWriting), and a write that went
    // around them would fault on the read-only mapping rather than change
    // what the copies read.
    return QImage(file->data, width, height, bytesPerLine, format, releaseFrozen, file);
}

namespace FrozenPixels {

bool isFrozen(const QImage &image)
{
    Registry &r = registry();
    const std::lock_guard guard(r.lock);
    return fileOf(r, image) != nullptr;
}

QImage writableCopy(const QImage &image)
{
    {
        Registry &r = registry();
        const std::lock_guard guard(r.lock);
        // Mapped under the lock: the file cannot be closed meanwhile.
        if (const FrozenFile *file = fileOf(r, image)) {
            QImage copy = privateCopy(image, *file);
            if (!copy.isNull())
                return copy;
        }
    }
    return image.copy();
}

void ownBeforeWriting(QImage &image)
{
    QImage copy;
    {
        Registry &r = registry();
        const std::lock_guard guard(r.lock);
        if (const FrozenFile *file = fileOf(r, image))
            copy = privateCopy(image, *file);
    }
    // Assigned after the lock: letting go of `image` may free the last
    // frozen holder, which takes the lock itself.
    if (!copy.isNull())
        image = copy;
}

} // namespace FrozenPixels

} // namespace platform

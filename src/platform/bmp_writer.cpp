// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bmp_writer.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr int kHeaderBytes = 14 + 40;

qint64 rowBytes(const QImage &image)
{
    return (qint64(image.width()) * 3 + 3) & ~qint64(3);
}

void put16(uchar *p, quint16 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
}

void put32(uchar *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(v >> (8 * i));
}

// The file and info headers of a bottom-up 24-bit picture; false when the
// picture is too large for the format's 32-bit sizes.
bool makeHeader(const QImage &image, uchar *h)
{
    const qint64 pixels = rowBytes(image) * image.height();
    if (pixels + kHeaderBytes > qint64(UINT32_MAX) || image.width() <= 0 || image.height() <= 0)
        return false;
    std::memset(h, 0, kHeaderBytes);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, quint32(pixels + kHeaderBytes));
    put32(h + 10, kHeaderBytes);
    put32(h + 14, 40);
    put32(h + 18, quint32(image.width()));
    put32(h + 22, quint32(image.height())); // positive: the last row comes first
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, quint32(pixels));
    put32(h + 38, 3780); // 96 dots per inch, in dots per metre
    put32(h + 42, 3780);
    return true;
}

// Rows y0 down to y1 (exclusive, y1 < y0) as the file stores them.
void encodeRows(const QImage &image, int y0, int y1, uchar *out)
{
    const qint64 stride = rowBytes(image);
    const int w = image.width();
    for (int y = y0; y > y1; --y, out += stride) {
        const uchar *src = image.constScanLine(y); // B, G, R, x in memory
        uchar *dst = out;
        for (int x = 0; x < w; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
        std::memset(dst, 0, std::size_t(out + stride - dst));
    }
}

QImage asRgb32(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

bool writeAll(int fd, const uchar *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeImage(int fd, const QImage &image)
{
    uchar header[kHeaderBytes];
    if (!makeHeader(image, header) || !writeAll(fd, header, sizeof header))
        return false;
    // About a megabyte of rows at a time: few system calls, and the rows
    // are still in the cache when they are written.
    const qint64 stride = rowBytes(image);
    const int rowsPerChunk = int(std::max<qint64>(1, (qint64(1) << 20) / stride));
    std::vector<uchar> chunk(std::size_t(stride * std::min(rowsPerChunk, image.height())));
    for (int y = image.height() - 1; y >= 0; y -= rowsPerChunk) {
        const int end = std::max(-1, y - rowsPerChunk);
        encodeRows(image, y, end, chunk.data());
        if (!writeAll(fd, chunk.data(), std::size_t(stride * (y - end))))
            return false;
    }
    return true;
}

// Where the bytes really go: the file a symbolic link names, when it names one.
QByteArray resolvedTarget(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char *real = ::realpath(path.constData(), nullptr)) {
            QByteArray out(real);
            std::free(real);
            return out;
        }
    }
    return path;
}

// A new, empty file in `folder` that nobody else uses; -1 on failure.
int createTemporary(const QByteArray &folder, const QByteArray &name, QByteArray *tmpPath)
{
    // Short enough that the suffix never makes the name too long.
    const QByteArray stem = folder + "/." + name.left(200) + ".";
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray candidate =
            stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(candidate.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            *tmpPath = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QByteArray encodeBmp(const QImage &imageIn)
{
    const QImage image = asRgb32(imageIn);
    if (image.isNull())
        return {};
    QByteArray out(kHeaderBytes + rowBytes(image) * image.height(), Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(out.data());
    if (!makeHeader(image, p))
        return {};
    encodeRows(image, image.height() - 1, -1, p + kHeaderBytes);
    return out;
}

bool writeBmp(const QImage &imageIn, const QString &path)
{
    if (imageIn.isNull() || path.isEmpty())
        return false;
    const QImage image = asRgb32(imageIn);
    uchar probeHeader[kHeaderBytes];
    if (!makeHeader(image, probeHeader))
        return false;

    const QByteArray target = resolvedTarget(QFile::encodeName(path));
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty())
        return false; // "folder/": names no file
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/")
                                                                      : target.left(slash);

    // An existing target must be a plain file that we may write, as it
    // would have to be for writing it in place; the new file then takes
    // over its permissions.
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists) {
        if (!S_ISREG(st.st_mode))
            return false;
        const int probe = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0)
            return false;
        ::close(probe);
    }

    QByteArray tmpPath;
    const int fd = createTemporary(folder, name, &tmpPath);
    if (fd < 0)
        return false;
    if (exists) {
        // Best effort: some file systems keep no owners or permissions.
        if (::geteuid() == 0)
            (void)!::fchown(fd, st.st_uid, st.st_gid);
        (void)!::fchmod(fd, st.st_mode & 0777);
    }
    bool ok = writeImage(fd, image);
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmpPath.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(tmpPath.constData());
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace platform

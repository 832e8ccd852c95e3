// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bmp_writer.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// The BMP rows are our own rather than Qt's BMP writer: for a 4K picture
// Qt's writer takes about 33 ms against 10 ms for these, and made the whole
// save (fsync included) 1.7 times slower.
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

// The picture as the file stores it, a megabyte of rows at a time: few
// writes, and the rows are still in the cache when they are written.
bool writeImage(QIODevice &out, const QImage &image)
{
    uchar header[kHeaderBytes];
    if (!makeHeader(image, header)
        || out.write(reinterpret_cast<const char *>(header), kHeaderBytes) != kHeaderBytes)
        return false;
    const qint64 stride = rowBytes(image);
    const int rowsPerChunk = int(std::max<qint64>(1, (qint64(1) << 20) / stride));
    std::vector<uchar> chunk(std::size_t(stride * std::min(rowsPerChunk, image.height())));
    for (int y = image.height() - 1; y >= 0; y -= rowsPerChunk) {
        const int end = std::max(-1, y - rowsPerChunk);
        encodeRows(image, y, end, chunk.data());
        const qint64 bytes = stride * (y - end);
        if (out.write(reinterpret_cast<const char *>(chunk.data()), bytes) != bytes)
            return false;
    }
    return true;
}

// Where the shell's ">" would write: a symbolic link is followed, also one
// whose file does not exist yet (that file is created), through chains of
// links. Empty for a loop.
QByteArray followLinks(QByteArray path)
{
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (n < 0 || n >= target.size())
            return {};
        target.truncate(n);
        if (!target.startsWith('/')) {
            // Relative to the folder that holds the link.
            const qsizetype slash = path.lastIndexOf('/');
            if (slash >= 0)
                target.prepend(path.left(slash + 1));
        }
        path = target;
    }
    return {};
}

// An existing target must be a plain file that we may write, as it would
// have to be for writing it in place. A new one needs a name.
bool mayReplace(const QByteArray &target)
{
    if (target.isEmpty() || target.endsWith('/'))
        return false;
    struct stat st;
    if (::stat(target.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    // The permission bits alone do not tell (ownership, access lists, a
    // read-only mount); opening for writing does, and changes nothing.
    const int probe = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0)
        return false;
    ::close(probe);
    return true;
}

// The rename itself reaches the disk once the folder is synced.
void syncFolderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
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
    const QByteArray target = followLinks(QFile::encodeName(path));
    if (!mayReplace(target))
        return false;
    // Qt names files in Unicode: a name that is not valid in the system's
    // encoding would come back as another name, somewhere else.
    const QString name = QFile::decodeName(target);
    if (QFile::encodeName(name) != target)
        return false;

    // A temporary file beside the target, renamed over it once complete and
    // on disk: a failure leaves an existing file as it was. In a folder we
    // may not write, a file we may write is written in place instead.
    QSaveFile file(name);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The last buffered bytes are written out here, not left to commit():
    // an error while it flushes them on closing does not stop its rename,
    // and a full disk would leave a cut-off file in the target's place.
    // The bytes reach the disk before the rename makes them the file (the
    // save file leaves the fsync to us), so a crash cannot leave it empty.
    if (!writeImage(file, image) || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    syncFolderOf(target);
    return true;
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pixels/bmp_writer.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// Random names tried for the new file before the save gives up.
constexpr int kNameAttempts = 100;

// The BMP rows are our own rather than Qt's BMP writer: for a 4K picture
// Qt's writer takes about 33 ms against 10 ms for these, and made the whole
// save (fsync included) 1.7 times slower.
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;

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
    put32(h + kFileHeaderBytes, kInfoHeaderBytes);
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

// Writes all of `bytes`, as many calls as it takes.
bool writeAll(int fd, const uchar *bytes, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= n;
    }
    return true;
}

// The picture as the file stores it, a megabyte of rows at a time: few
// writes, and the rows are still in the cache when they are written.
bool writeImage(int fd, const QImage &image)
{
    uchar header[kHeaderBytes];
    if (!makeHeader(image, header) || !writeAll(fd, header, kHeaderBytes))
        return false;
    const qint64 stride = rowBytes(image);
    const int rowsPerChunk = int(std::max<qint64>(1, (qint64(1) << 20) / stride));
    std::vector<uchar> chunk(std::size_t(stride * std::min(rowsPerChunk, image.height())));
    for (int y = image.height() - 1; y >= 0; y -= rowsPerChunk) {
        const int end = std::max(-1, y - rowsPerChunk);
        encodeRows(image, y, end, chunk.data());
        if (!writeAll(fd, chunk.data(), stride * (y - end)))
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

// The folder that holds `target`, as a path open() takes.
QByteArray folderOf(const QByteArray &target)
{
    const qsizetype slash = target.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : target.left(slash);
}

// The rename itself reaches the disk once the folder is synced.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Names no file in `folder` has yet, tried until `make` (which fails with
// EEXIST for a name that is taken) succeeds. The names are short, so they
// fit beside a target whose own name is as long as the system allows.
QByteArray makeFreshName(const QByteArray &folder, const std::function<bool(const char *)> &make)
{
    for (int i = 0; i < kNameAttempts; ++i) {
        const QByteArray name = folder + "/.torvelin-"
            + QByteArray::number(QRandomGenerator::system()->generate(), 16);
        if (make(name.constData()))
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// The new file, beside the target until it takes the target's place.
// Where the system allows, it has no name while it is written, so a crash
// then leaves nothing behind; elsewhere it has a short hidden name.
class PendingFile
{
public:
    explicit PendingFile(const QByteArray &folder)
        : folder_(folder)
    {
        // New files take the usual permissions (0666 less the umask).
        fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0 && ::access(kOpenFiles, X_OK) == 0)
            return;
        // Only a system or file system without unnamed files is worked
        // around; a folder we may not write fails the save here.
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return;
        closeFd();
        name_ = makeFreshName(folder, [this](const char *name) {
            fd_ = ::open(name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
            return fd_ >= 0;
        });
    }
    ~PendingFile()
    {
        closeFd();
        if (!name_.isEmpty())
            ::unlink(name_.constData());
    }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    int fd() const { return fd_; }

    // Gives the file the target's name, replacing the target in one step.
    bool replace(const QByteArray &target)
    {
        if (name_.isEmpty()) {
            // Through the open file's entry in /proc, or else by its handle
            // (which some systems leave to privileged programs).
            const QByteArray open = kOpenFiles + QByteArray::number(fd_);
            name_ = makeFreshName(folder_, [this, &open](const char *name) {
                return ::linkat(AT_FDCWD, open.constData(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0
                    || (errno != EEXIST && ::linkat(fd_, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0);
            });
            if (name_.isEmpty())
                return false;
        }
        if (::rename(name_.constData(), target.constData()) != 0)
            return false;
        name_.clear();
        return true;
    }

private:
    void closeFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    static constexpr const char *kOpenFiles = "/proc/self/fd/";
    QByteArray folder_;
    QByteArray name_; // empty while the file has no name
    int fd_ = -1;
};

// A replaced file's permission bits, special ones included, and, as far as
// we may give files away (as root), its owner and group. The owner comes
// first: a change of owner clears the setuid and setgid bits.
bool takeOwnerAndMode(int fd, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Not ours to give away: the replacement belongs to whoever saves it.
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0;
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
    struct stat old;
    const bool replacing = ::stat(target.constData(), &old) == 0;

    // The new file is written beside the target and renamed over it once
    // complete and on disk, so a failure or a crash at any moment leaves the
    // old file or the whole new one. A folder we may not add a file to fails
    // the save, even where the file itself could be written in place: an
    // overwrite in place cannot be undone once it has started, and a crash
    // or a lost disk in the middle of it would leave neither picture.
    const QByteArray folder = folderOf(target);
    PendingFile file(folder);
    if (file.fd() < 0)
        return false;
    // Until the picture is complete the new file is no more open to others
    // than the old one; its special bits come after the writes, which would
    // clear them.
    if (replacing && ::fchmod(file.fd(), old.st_mode & 0777) != 0)
        return false;
    // The bytes reach the disk before the rename makes them the file, so a
    // crash cannot leave it empty.
    if (!writeImage(file.fd(), image) || (replacing && !takeOwnerAndMode(file.fd(), old))
        || ::fsync(file.fd()) != 0 || !file.replace(target))
        return false;
    syncFolder(folder);
    return true;
}

} // namespace platform

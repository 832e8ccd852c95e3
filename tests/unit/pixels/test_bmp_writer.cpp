// SPDX-License-Identifier: GPL-3.0-or-later
// Saving pictures as BMP files: what standard readers see, and that a
// failed save leaves every file as it was.

#include "platform/pixels/bmp_writer.h"
#include "support/file_faults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Each channel follows its own rule, so swapped colours or flipped rows change the picture: pixel
// (1, 0) is red 37, green 0, blue 1, and pixel (0, 1) is red 1, green 11, blue 1.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37 + y) & 255, (y * 11) & 255, (x ^ y) & 255));
    return img;
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// an encoded picture fails in either case.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT returns from this helper alone; the calling test carries on. The mode is set by chmod
// after closing because the umask limits the mode of a newly created file but not chmod.
void writeFile(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// Everything below a folder: names, kinds, permissions and contents.
std::map<QString, QByteArray> snapshot(const QString &root)
{
    std::map<QString, QByteArray> out;
    // The System flag is what lists pipes and dangling links; without it, one left behind by a
    // save would go unseen.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat describes a link itself and not its target, so a link replaced by a plain file
        // changes the entry.
        struct stat st;
        ::lstat(QFile::encodeName(path).constData(), &st);
        QByteArray entry = QByteArray::number(st.st_mode, 8);
        // Only regular files are read: opening a pipe for reading would block for want of a
        // writer. A file with mode 0644 gives "100644:" and its bytes, while other kinds give the
        // mode alone.
        if (S_ISREG(st.st_mode))
            entry += ":" + readAll(path);
        // Keys are relative to the root and keep the leading slash, as in "/keep.bmp".
        out[path.mid(root.size())] = entry;
    }
    return out;
}

// Alpha is forced to opaque on both sides, so only the colours count; a 24-bit file holds no alpha
// to compare.
void expectSamePixels(const QImage &read, const QImage &written)
{
    ASSERT_FALSE(read.isNull());
    ASSERT_EQ(read.size(), written.size());
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            ASSERT_EQ(read.pixel(x, y) | 0xFF000000u, written.pixel(x, y) | 0xFF000000u)
                << x << "," << y;
}

// The casts to uchar matter where char is signed: a byte of 0x80 or more would otherwise spread
// ones over the higher bytes. The bytes 2A 01 00 00 give 0x12A, which is 298.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8
        | quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}

TEST(BmpWriter, StandardReadersSeeTheExactPixels)
{
    QTemporaryDir dir;
    // Widths 1 to 5 need every amount of row padding.
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(5, 4), QSize(33, 33),
                             QSize(640, 7)}) {
        const QImage img = picture(size.width(), size.height());
        // The name is the same for every size, so each save after the first replaces the previous
        // picture.
        const QString path = dir.filePath(QStringLiteral("p.bmp"));
        ASSERT_TRUE(platform::writeBmp(img, path));
        const QByteArray bytes = readAll(path);
        // Rows are rounded up to a multiple of four bytes: width 5 needs 15 bytes and takes 16,
        // width 3 needs 9 and takes 12.
        const qint64 stride = (size.width() * 3 + 3) / 4 * 4;
        // A 14-byte file header and a 40-byte info header come before the rows, so a 3 by 2
        // picture makes 54 + 12 * 2 = 78 bytes.
        ASSERT_EQ(bytes.size(), 54 + stride * size.height());
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        EXPECT_EQ(le32(bytes, 2), quint32(bytes.size()));
        EXPECT_EQ(le32(bytes, 18), quint32(size.width()));
        EXPECT_EQ(le32(bytes, 22), quint32(size.height())); // bottom-up
        // Bits per pixel, a 16-bit field of which the low byte is enough here.
        EXPECT_EQ(uchar(bytes[28]), 24);
        EXPECT_EQ(le32(bytes, 30), 0u); // uncompressed
        // The last row comes first, each pixel blue, green, red.
        const QRgb first = img.pixel(0, size.height() - 1);
        EXPECT_EQ(uchar(bytes[54]), qBlue(first));
        EXPECT_EQ(uchar(bytes[55]), qGreen(first));
        EXPECT_EQ(uchar(bytes[56]), qRed(first));
        // The format is named, so Qt's own BMP reader decodes the file independently of the writer
        // under test.
        expectSamePixels(QImage(path, "BMP"), img);
        // The later tests compare saved files with encodeBmp alone; this line ties that encoding
        // to the bytes checked above.
        EXPECT_EQ(bytes, platform::encodeBmp(img));
    }
}

TEST(BmpWriter, WritesThePathExactlyAsGiven)
{
    QTemporaryDir dir;
    const QImage img = picture(4, 4);
    // The second picture encodes to 54 + 20 * 2 = 94 bytes, the first to 54 + 12 * 4 = 102, so a
    // tail left over from the first save would show.
    const QImage second = picture(6, 2);
    // The last two are as long as a name may be (255 bytes) or nearly.
    const QString names[] = {QStringLiteral("plain"), QStringLiteral("with space.bmp"),
                             QStringLiteral("日本語.bmp"), QStringLiteral(".hidden"),
                             QStringLiteral("x.BMP.png"),
                             QString(251, QLatin1Char('n')) + QStringLiteral(".bmp"),
                             QString(83, QChar(0x65E5)) + QStringLiteral(".bmp")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        ASSERT_TRUE(platform::writeBmp(img, path));
        EXPECT_EQ(readAll(path), platform::encodeBmp(img));
        // No extension is added, not even to a name that has none.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bmp")));
        // Saved again, the file is replaced.
        ASSERT_TRUE(platform::writeBmp(second, path));
        EXPECT_EQ(readAll(path), platform::encodeBmp(second));
    }
    // One file per name: no save left a helper file behind. Hidden files are counted too, both for
    // ".hidden" and for leftovers whose names start with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), std::size(names));

    // A relative path is taken from the working folder.
    const QString cwd = QDir::currentPath();
    // The working folder belongs to the whole process, so it is put back before the result is
    // asserted; an early return would leave later tests in a folder that is about to be removed.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool ok = platform::writeBmp(img, QStringLiteral("relative"));
    QDir::setCurrent(cwd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("relative"))), platform::encodeBmp(img));
}

// A replaced file keeps its permission bits, and its owner where the saver
// may give files away (as root); the rows that need root are left out
// otherwise.
TEST(BmpWriter, ReplacesAnExistingFileKeepingItsModeAndOwner)
{
    struct Case
    {
        const char *name;
        mode_t mode;
        bool otherOwner; // the file belongs to another user (needs root)
        // A row with otherOwner must set this as well, since only a privileged process may give a
        // file away.
        bool needsRoot;
    };
    const Case cases[] = {
        {"group-readable", 0640, false, false},
        {"setuid", 04755, false, false},
        {"setgid and sticky", 03750, false, false},
        {"read-only (root may write it)", 0444, false, true},
        {"another user's private file", 0600, true, true},
    };
    const bool root = ::geteuid() == 0;
    for (const Case &c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.bmp"));
        // The old file is far longer than the new picture, 100000 bytes against 54 + 24 * 3 = 126,
        // so a file that was not cut to length would be noticed.
        writeFile(path, QByteArray(100000, 'x'), c.mode);
        const QByteArray file = QFile::encodeName(path);
        struct stat before;
        if (c.otherOwner) {
            ASSERT_EQ(::chown(file.constData(), 65534, 65534), 0);
        }
        // Set again after the chown, which may clear the setuid and setgid bits.
        ASSERT_EQ(::chmod(file.constData(), c.mode), 0);
        ASSERT_EQ(::stat(file.constData(), &before), 0);
        // The system may drop the setgid bit without an error, for instance when the file's group
        // is not one of the caller's; the comparison after the save would then prove nothing.
        ASSERT_EQ(before.st_mode & 07777, c.mode); // the system took every bit
        const QImage img = picture(7, 3);
        ASSERT_TRUE(platform::writeBmp(img, path));
        EXPECT_EQ(readAll(path), platform::encodeBmp(img));
        struct stat after;
        ASSERT_EQ(::stat(file.constData(), &after), 0);
        // The mask includes setuid, setgid and sticky. Writing to a file as an ordinary user
        // clears setuid, so a writer has to restore the bits after its last write.
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(BmpWriter, NewFilesTakeTheUsualPermissions)
{
    QTemporaryDir dir;
    // A fixed umask makes the expected mode certain: 0666 without 022 is 0644. A temporary file
    // created as 0600 and merely renamed would fail here. The old mask returns before any
    // assertion can leave the test.
    const mode_t mask = ::umask(022);
    const QString path = dir.filePath(QStringLiteral("new.bmp"));
    const bool ok = platform::writeBmp(picture(2, 2), path);
    ::umask(mask);
    ASSERT_TRUE(ok);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Renaming a finished file over the given path would replace the link itself and leave the real
// file old; both are checked.
TEST(BmpWriter, FollowsASymbolicLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.bmp"));
    const QString link = dir.filePath(QStringLiteral("link.bmp"));
    writeFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    const QImage img = picture(3, 3);
    ASSERT_TRUE(platform::writeBmp(img, link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), platform::encodeBmp(img));
}

// Links are followed as the shell's ">" follows them: the file at the end
// of the chain gets the picture, created if it does not exist, and every
// link stays a link.
TEST(BmpWriter, WritesWhereTheLinksLead)
{
    struct Case
    {
        const char *name;
        // The first link is the path that is saved to; the others continue the chain.
        std::vector<std::pair<const char *, const char *>> links; // link, its target
        const char *file;    // where the picture must land, below the folder
        bool existed;
    };
    // A relative target counts from the folder of its link, not from the working folder:
    // "../new.bmp" in sub/link.bmp leads to new.bmp beside sub.
    const Case cases[] = {
        {"to a file", {{"link.bmp", "real.bmp"}}, "real.bmp", true},
        {"dangling", {{"link.bmp", "new.bmp"}}, "new.bmp", false},
        {"dangling, into a subfolder", {{"link.bmp", "sub/new.bmp"}}, "sub/new.bmp", false},
        {"relative from a subfolder", {{"sub/link.bmp", "../new.bmp"}}, "new.bmp", false},
        {"a chain, dangling at the end",
         {{"link.bmp", "middle.bmp"}, {"middle.bmp", "sub/end.bmp"}}, "sub/end.bmp", false},
        {"absolute", {{"link.bmp", "@/sub/abs.bmp"}}, "sub/abs.bmp", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        if (c.existed)
            writeFile(dir.filePath(QString::fromUtf8(c.file)), "old");
        for (const auto &[link, target] : c.links) {
            QString to = QString::fromUtf8(target);
            // "@" stands for the temporary folder, whose path is known only at run time, and so
            // makes an absolute target.
            to.replace(QLatin1Char('@'), dir.path());
            // symlink stores the target text as it is and does not ask whether it exists, which
            // the dangling rows need.
            ASSERT_EQ(::symlink(QFile::encodeName(to).constData(),
                                QFile::encodeName(dir.filePath(QString::fromUtf8(link))).constData()),
                      0);
        }
        const QImage img = picture(5, 3);
        ASSERT_TRUE(platform::writeBmp(img, dir.filePath(QString::fromUtf8(c.links[0].first))));
        EXPECT_EQ(readAll(dir.filePath(QString::fromUtf8(c.file))), platform::encodeBmp(img));
        for (const auto &[link, target] : c.links)
            EXPECT_TRUE(QFileInfo(dir.filePath(QString::fromUtf8(link))).isSymLink()) << link;
    }
}

// A file anyone may write, in a folder that nobody but root may add files
// to; the path of the file.
QString readOnlyFolderWithWritableFile(const QString &root)
{
    // The file is made before the folder is closed, because creating it needs write permission
    // there. Afterwards an ordinary user can still overwrite it in place, but can neither add a
    // temporary file beside it nor rename one over it.
    QDir(root).mkdir(QStringLiteral("ro"));
    const QString path = root + QStringLiteral("/ro/inside.bmp");
    writeFile(path, QByteArray(5000, 'r'), 0666);
    ::chmod(QFile::encodeName(root + QStringLiteral("/ro")).constData(), 0555);
    return path;
}

// Every folder below `root` open again, so that any user may remove them.
void openFolders(const QString &root)
{
    // Removing a folder's contents needs write permission on that folder, so the temporary folder
    // could not be cleaned up otherwise. Links are left out because chmod would follow them.
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ::chmod(QFile::encodeName(it.next()).constData(), 0777);
}

// A save that ends in the middle of its writes, killed with no chance to
// clean up, leaves the old file or the whole new one, never a part.
TEST(BmpWriter, AKillWhileWritingLeavesTheOldFileOrTheNewOne)
{
    // The encoded picture is 54 + 900 * 300 = 270054 bytes and the old file 5000, so a save cut
    // off at half, 135027 bytes, equals neither.
    const QImage img = picture(300, 300);
    const QByteArray fresh = platform::encodeBmp(img);
    for (const bool readOnlyFolder : {false, true}) {
        SCOPED_TRACE(readOnlyFolder ? "a folder that cannot be written" : "a writable folder");
        QTemporaryDir dir;
        const QString root = dir.path();
        ::chmod(QFile::encodeName(root).constData(), 0777);
        QString path = root + QStringLiteral("/keep.bmp");
        if (readOnlyFolder)
            path = readOnlyFolderWithWritableFile(root);
        else
            writeFile(path, QByteArray(5000, 'k'), 0666);
        const QByteArray old = readAll(path);

        // The limits and the signal hit a child process, so the test itself survives to look at
        // the file.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The write that takes the file past half the picture ends the
            // process there, as a kill would: no handler runs.
            AsOrdinaryUser user;
            // The signal's default action also dumps core; a size of zero keeps a core file from
            // being written.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // If the signal were ignored, an inherited setting, the write would fail with an error
            // and the writer could clean up, which is another case than a kill.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit half{rlim_t(fresh.size() / 2), rlim_t(fresh.size() / 2)};
            ::setrlimit(RLIMIT_FSIZE, &half);
            // The result does not matter here. The child leaves by _exit so that it does not run
            // the destructor of QTemporaryDir, which would delete the folder the parent is about
            // to examine.
            platform::writeBmp(img, path);
            ::_exit(0);
        }
        int status = 0;
        // The file is read only after the child has ended.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (!readOnlyFolder) { // there the save may refuse before writing at all
            // Proof that the kill really struck during the save; without it, a save that finished
            // undisturbed would pass too.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        }
        const QByteArray now = readAll(path);
        EXPECT_TRUE(now == old || now == fresh) << now.size() << " bytes";
        openFolders(root);
    }
}

// prepare runs with the test's full rights, before the "before" snapshot and before the rights or
// the file size are restricted, so what it creates counts as part of the old state.
struct Failure
{
    const char *name;
    // Prepares the folder and gives the path to save to.
    std::function<QString(const QString &root)> prepare;
    // Needed by the rows that rest on permission bits, which do not stop root.
    bool unprivileged = false;
    // A limit on the file size plays the full disk: writes fail beyond it.
    bool diskFull = false;
};

// The test framework prints a failing row's parameter with this, by name.
std::ostream &operator<<(std::ostream &os, const Failure &f) { return os << f.name; }

class BmpWriterFailure : public ::testing::TestWithParam<Failure>
{
};

// Whatever fails, the existing file and everything around it stay as they
// were, byte for byte, and nothing new is left behind.
TEST_P(BmpWriterFailure, ChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // QTemporaryDir makes its folder accessible to its owner alone; opening it lets the
    // unprivileged rows reach the files, and makes sure it is not this folder that stops them.
    const QString root = dir.path();
    ::chmod(QFile::encodeName(root).constData(), 0777);
    // Longer than the new picture's 30054 bytes and not uniform, so a cut, an overwritten start or
    // shifted contents all show.
    QByteArray old(60000, '\0');
    for (int i = 0; i < old.size(); ++i)
        old[i] = char(i * 7);
    writeFile(root + QStringLiteral("/keep.bmp"), old);
    const QString path = GetParam().prepare(root);
    const auto before = snapshot(root);
    ASSERT_GE(before.size(), 1u);

    // Starts as true, so the expectation below holds only if the save itself reported failure.
    bool ok = true;
    {
        // Both restrictions end with this block, so the snapshot that follows is taken with the
        // same rights as the first one.
        std::optional<AsOrdinaryUser> user;
        std::optional<FileSizeLimit> limit;
        if (GetParam().unprivileged)
            user.emplace();
        // The picture needs 54 + 300 * 100 = 30054 bytes, so the limit strikes well before it is
        // complete.
        if (GetParam().diskFull)
            limit.emplace(4096);
        ok = platform::writeBmp(picture(100, 100), path);
    }
    EXPECT_FALSE(ok);
    // Names, kinds and modes are compared along with contents, so a leftover temporary file or a
    // changed permission fails as well.
    EXPECT_EQ(snapshot(root), before);
    EXPECT_EQ(readAll(root + QStringLiteral("/keep.bmp")), old);
    openFolders(root);
}

// The trailing flags of a row are unprivileged, then diskFull. The names become part of the test
// names, so they are limited to letters, digits and underscores, and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpWriterFailure,
    ::testing::Values(
        Failure{"empty_path", [](const QString &) { return QString(); }},
        Failure{"missing_folder",
                [](const QString &r) { return r + QStringLiteral("/missing/keep.bmp"); }},
        Failure{"target_is_a_folder",
                [](const QString &r) {
                    QDir(r).mkdir(QStringLiteral("sub"));
                    // The inner file would betray a save that emptied or replaced the folder.
                    writeFile(r + QStringLiteral("/sub/inner"), "inner");
                    return r + QStringLiteral("/sub");
                }},
        Failure{"path_ends_in_a_slash",
                [](const QString &r) {
                    QDir(r).mkdir(QStringLiteral("sub"));
                    return r + QStringLiteral("/sub/");
                }},
        Failure{"folder_part_is_a_file",
                [](const QString &r) { return r + QStringLiteral("/keep.bmp/x.bmp"); }},
        Failure{"target_is_a_pipe",
                [](const QString &r) {
                    // Opening a pipe for writing waits until a reader comes, and none does: a save
                    // that simply opened its target would hang here.
                    const QString p = r + QStringLiteral("/fifo");
                    ::mkfifo(QFile::encodeName(p).constData(), 0666);
                    return p;
                }},
        Failure{"file_cannot_be_written",
                [](const QString &r) {
                    ::chmod(QFile::encodeName(r + QStringLiteral("/keep.bmp")).constData(), 0444);
                    // The folder is writable, so renaming a new file over this one would be
                    // possible; the save must still respect that the file itself is read-only.
                    return r + QStringLiteral("/keep.bmp");
                },
                true},
        Failure{"new_file_in_a_folder_that_cannot_be_written",
                [](const QString &r) {
                    // With no file to overwrite in place and no right to create one, nothing can
                    // be written.
                    QDir(r).mkdir(QStringLiteral("ro"));
                    ::chmod(QFile::encodeName(r + QStringLiteral("/ro")).constData(), 0555);
                    return r + QStringLiteral("/ro/new.bmp");
                },
                true},
        Failure{"disk_full_replacing",
                [](const QString &r) { return r + QStringLiteral("/keep.bmp"); }, false, true},
        Failure{"replacing_in_a_folder_that_cannot_be_written",
                [](const QString &r) { return readOnlyFolderWithWritableFile(r); }, true},
        Failure{"disk_full_replacing_in_a_folder_that_cannot_be_written",
                [](const QString &r) { return readOnlyFolderWithWritableFile(r); }, true, true},
        Failure{"disk_full_new_file",
                [](const QString &r) { return r + QStringLiteral("/new.bmp"); }, false, true},
        Failure{"loop_of_links",
                [](const QString &r) {
                    // QFile::link takes the target first: a.bmp leads to b.bmp and b.bmp back to
                    // a.bmp, so the chain has no end to write to.
                    QFile::link(r + QStringLiteral("/b.bmp"), r + QStringLiteral("/a.bmp"));
                    QFile::link(r + QStringLiteral("/a.bmp"), r + QStringLiteral("/b.bmp"));
                    return r + QStringLiteral("/a.bmp");
                }},
        Failure{"dangling_link_into_a_missing_folder",
                [](const QString &r) {
                    // Unlike a dangling link into an existing folder, which gets its file created,
                    // this one has no folder to create it in, and the save must not make one.
                    QFile::link(r + QStringLiteral("/missing/new.bmp"),
                                r + QStringLiteral("/link.bmp"));
                    return r + QStringLiteral("/link.bmp");
                }},
        Failure{"dangling_link_into_a_folder_that_cannot_be_written",
                [](const QString &r) {
                    QDir(r).mkdir(QStringLiteral("ro"));
                    ::chmod(QFile::encodeName(r + QStringLiteral("/ro")).constData(), 0555);
                    // The link lies in the open folder and its target in the closed one: the
                    // rights where the link leads decide, not those beside the link.
                    QFile::link(r + QStringLiteral("/ro/new.bmp"), r + QStringLiteral("/link.bmp"));
                    return r + QStringLiteral("/link.bmp");
                },
                true},
        Failure{"link_to_a_file_that_cannot_be_written",
                [](const QString &r) {
                    ::chmod(QFile::encodeName(r + QStringLiteral("/keep.bmp")).constData(), 0444);
                    // A relative target, counted from the link's own folder. The read-only mode of
                    // keep.bmp must stop the save, although the link could be replaced.
                    QFile::link(QStringLiteral("keep.bmp"), r + QStringLiteral("/link.bmp"));
                    return r + QStringLiteral("/link.bmp");
                },
                true}),
    [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

} // namespace

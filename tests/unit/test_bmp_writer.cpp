// SPDX-License-Identifier: GPL-3.0-or-later
// Saving pictures as BMP files: what standard readers see, and that a
// failed save leaves every file as it was.

#include "support/file_faults.h"
#include "platform/bmp_writer.h"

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
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Each channel mixes x and y differently, so swapped channels or shifted rows and columns change
// the pixels: (1, 0) is red 37, green 0, blue 1, while (0, 1) is red 1, green 11, blue 1. The
// result depends on the size alone.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 37 + y) & 255, (y * 11) & 255, (x ^ y) & 255));
    return img;
}

// A file that cannot be opened reads as empty, just like an empty file. Comparing the result with
// an encoded picture, which has at least a header, still fails in both cases.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The chmod sets the mode after the file exists, so the umask has no say in it. A failed ASSERT
// returns from this helper only; the calling test runs on.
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
    // Hidden and System bring in dot files, pipes and dangling links, so a leftover of one of
    // these kinds also shows up as a difference.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // lstat describes a link itself rather than its target, so a link replaced by a file
        // changes the entry, and dangling or looping links can be recorded too.
        struct stat st;
        ::lstat(QFile::encodeName(path).constData(), &st);
        // The mode holds the file type as well as the permissions: a regular file with 0644 starts
        // its entry with "100644". Contents are added for regular files alone, since opening a
        // pipe to read would wait for a writer.
        QByteArray entry = QByteArray::number(st.st_mode, 8);
        if (S_ISREG(st.st_mode))
            entry += ":" + readAll(path);
        // Keys are relative to the root, such as "/keep.bmp".
        out[path.mid(root.size())] = entry;
    }
    return out;
}

// Stops at the first differing pixel. The alpha byte is forced to opaque on both sides, so only
// the colours count. The ASSERT macros need a function that returns void.
void expectSamePixels(const QImage &read, const QImage &written)
{
    ASSERT_FALSE(read.isNull());
    ASSERT_EQ(read.size(), written.size());
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            ASSERT_EQ(read.pixel(x, y) | 0xFF000000u, written.pixel(x, y) | 0xFF000000u)
                << x << "," << y;
}

// Bytes go through uchar first because char may be signed, and a byte from 0x80 up would otherwise
// spread ones into the higher bits. Bytes 36 01 00 00 (hex) give 0x36 + 0x100 = 310. The caller
// makes sure that at + 3 is inside the array.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8
        | quint32(uchar(b[at + 2])) << 16 | quint32(uchar(b[at + 3])) << 24;
}

// Checks the file three ways: header fields by offset, pixels through Qt's own BMP reader, and the
// whole against encodeBmp. The last lets the other tests use encodeBmp as the expected contents.
TEST(BmpWriter, StandardReadersSeeTheExactPixels)
{
    QTemporaryDir dir;
    // Widths 1 to 5 need every amount of row padding.
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(5, 4), QSize(33, 33),
                             QSize(640, 7)}) {
        const QImage img = picture(size.width(), size.height());
        const QString path = dir.filePath(QStringLiteral("p.bmp"));
        ASSERT_TRUE(platform::writeBmp(img, path));
        const QByteArray bytes = readAll(path);
        // Rows are rounded up to a multiple of four bytes: width 5 has 15 bytes of pixels, and (15
        // + 3) / 4 * 4 is 16. Width 640 has 1920 and needs no padding.
        const qint64 stride = (size.width() * 3 + 3) / 4 * 4;
        // The 54 bytes are the 14-byte file header and the 40-byte info header. This has to be an
        // ASSERT, as the lines below index into the array; even the 1 x 1 picture then has 58
        // bytes.
        ASSERT_EQ(bytes.size(), 54 + stride * size.height());
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        EXPECT_EQ(le32(bytes, 2), quint32(bytes.size()));
        EXPECT_EQ(le32(bytes, 18), quint32(size.width()));
        EXPECT_EQ(le32(bytes, 22), quint32(size.height())); // bottom-up
        EXPECT_EQ(uchar(bytes[28]), 24);
        EXPECT_EQ(le32(bytes, 30), 0u); // uncompressed
        // The last row comes first, each pixel blue, green, red.
        const QRgb first = img.pixel(0, size.height() - 1);
        EXPECT_EQ(uchar(bytes[54]), qBlue(first));
        EXPECT_EQ(uchar(bytes[55]), qGreen(first));
        EXPECT_EQ(uchar(bytes[56]), qRed(first));
        expectSamePixels(QImage(path, "BMP"), img);
        EXPECT_EQ(bytes, platform::encodeBmp(img));
    }
}

TEST(BmpWriter, WritesThePathExactlyAsGiven)
{
    QTemporaryDir dir;
    const QImage img = picture(4, 4);
    for (const char *name : {"plain", "with space.bmp", "日本語.bmp", ".hidden", "x.BMP.png"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(platform::writeBmp(img, path)) << name;
        EXPECT_EQ(readAll(path), platform::encodeBmp(img)) << name;
        // Catches an extension being added to a name that was given without one.
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bmp"))) << name;
    }
    // One file per name, counted with hidden ones, so a temporary file left in the folder would
    // make it six. The count comes before "relative" is added below.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);

    // A relative path is taken from the working folder.
    const QString cwd = QDir::currentPath();
    // The working folder belongs to the whole process, so it is set back before the result is
    // asserted; a failed ASSERT would otherwise leave later tests in a folder that is about to be
    // deleted.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool ok = platform::writeBmp(img, QStringLiteral("relative"));
    QDir::setCurrent(cwd);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("relative"))), platform::encodeBmp(img));
}

TEST(BmpWriter, ReplacesAnExistingFileKeepingItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.bmp"));
    // The old file is far longer than the new one, which takes 54 + 24 * 3 = 126 bytes, so a tail
    // left over would show. Mode 0640 differs from the 0644 a new file commonly gets.
    writeFile(path, QByteArray(100000, 'x'), 0640);
    const QImage img = picture(7, 3);
    ASSERT_TRUE(platform::writeBmp(img, path));
    EXPECT_EQ(readAll(path), platform::encodeBmp(img));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(BmpWriter, NewFilesTakeTheUsualPermissions)
{
    QTemporaryDir dir;
    // With the umask fixed, the expected mode does not depend on who runs the tests: 0666 without
    // 022 is 0644. It is process-wide too, and so put back before the first ASSERT.
    const mode_t mask = ::umask(022);
    const QString path = dir.filePath(QStringLiteral("new.bmp"));
    const bool ok = platform::writeBmp(picture(2, 2), path);
    ::umask(mask);
    ASSERT_TRUE(ok);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(BmpWriter, FollowsASymbolicLink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.bmp"));
    const QString link = dir.filePath(QStringLiteral("link.bmp"));
    writeFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    const QImage img = picture(3, 3);
    ASSERT_TRUE(platform::writeBmp(img, link));
    // Replacing the link itself with a regular file would fail here.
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
        // The save goes through the first link in the list. A '@' in a target stands for the
        // temporary folder, whose path is not known until the test runs.
        std::vector<std::pair<const char *, const char *>> links; // link, its target
        const char *file;    // where the picture must land, below the folder
        bool existed;
    };
    // A relative target counts from the folder of its link, not from the working folder:
    // "../new.bmp" in "sub/link.bmp" leads to "new.bmp" beside "sub".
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
            to.replace(QLatin1Char('@'), dir.path());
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

// Without the right to add a file to the folder, a file that may be written
// is written in place: the save succeeds and nothing else appears.
TEST(BmpWriter, WritesInPlaceInAFolderThatCannotBeWritten)
{
    // QTemporaryDir creates its folder for the owner alone, so it is opened up here for the save
    // made as another user.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    const QString folder = dir.filePath(QStringLiteral("ro"));
    QDir(dir.path()).mkdir(QStringLiteral("ro"));
    const QString path = folder + QStringLiteral("/keep.bmp");
    // The file has to be created before its folder loses write permission.
    writeFile(path, "read-only folder", 0666);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    const QImage img = picture(9, 4);
    bool ok = false;
    {
        // The guard covers the save alone, so restoring the folder's mode, which lets its contents
        // be deleted afterwards, and the checks come after its end.
        AsOrdinaryUser user;
        ok = platform::writeBmp(img, path);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(ok);
    EXPECT_EQ(readAll(path), platform::encodeBmp(img));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.bmp"});
}

struct Failure
{
    // Also becomes the test's name through the generator at the end of the suite, so it keeps to
    // letters, digits and underscores and must be unique.
    const char *name;
    // Prepares the folder and gives the path to save to.
    std::function<QString(const QString &root)> prepare;
    // Needed where permission bits cause the failure, because root is not held back by them.
    bool unprivileged = false;
    bool diskFull = false;
};

// Lets GoogleTest print a parameter by its name instead of as raw bytes.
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
    const QString root = dir.path();
    ::chmod(QFile::encodeName(root).constData(), 0777);
    // A patterned file of 60000 bytes, longer than the 30054 bytes of the new picture, so that
    // cutting it short or overwriting its start both show.
    QByteArray old(60000, '\0');
    for (int i = 0; i < old.size(); ++i)
        old[i] = char(i * 7);
    writeFile(root + QStringLiteral("/keep.bmp"), old);
    // Runs before the snapshot, so that the folders, links and modes it sets up count as the state
    // to be kept.
    const QString path = GetParam().prepare(root);
    const auto before = snapshot(root);
    // Guards against two empty snapshots passing as equal.
    ASSERT_GE(before.size(), 1u);

    bool ok = true;
    {
        // Declared outside the ifs so that the guards last until the save is done. They end with
        // the block, before the second snapshot reads the files back.
        std::optional<AsOrdinaryUser> user;
        std::optional<FileSizeLimit> limit;
        if (GetParam().unprivileged)
            user.emplace();
        if (GetParam().diskFull)
            limit.emplace(4096);
        // The picture needs 54 + 300 * 100 = 30054 bytes, well over the 4096 given as the limit.
        ok = platform::writeBmp(picture(100, 100), path);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(snapshot(root), before);
    EXPECT_EQ(readAll(root + QStringLiteral("/keep.bmp")), old);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpWriterFailure,
    ::testing::Values(
        Failure{"empty_path", [](const QString &) { return QString(); }},
        Failure{"missing_folder",
                [](const QString &r) { return r + QStringLiteral("/missing/keep.bmp"); }},
        Failure{"target_is_a_folder",
                [](const QString &r) {
                    QDir(r).mkdir(QStringLiteral("sub"));
                    // Puts a file in the folder, so that losing its contents would show as well.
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
                    // Nothing reads from this pipe, so a plain blocking open for writing would
                    // hang the test rather than fail.
                    const QString p = r + QStringLiteral("/fifo");
                    ::mkfifo(QFile::encodeName(p).constData(), 0666);
                    return p;
                }},
        Failure{"file_cannot_be_written",
                [](const QString &r) {
                    ::chmod(QFile::encodeName(r + QStringLiteral("/keep.bmp")).constData(), 0444);
                    return r + QStringLiteral("/keep.bmp");
                },
                true},
        Failure{"new_file_in_a_folder_that_cannot_be_written",
                [](const QString &r) {
                    QDir(r).mkdir(QStringLiteral("ro"));
                    ::chmod(QFile::encodeName(r + QStringLiteral("/ro")).constData(), 0555);
                    return r + QStringLiteral("/ro/new.bmp");
                },
                true},
        Failure{"disk_full_replacing",
                [](const QString &r) { return r + QStringLiteral("/keep.bmp"); }, false, true},
        Failure{"disk_full_new_file",
                [](const QString &r) { return r + QStringLiteral("/new.bmp"); }, false, true},
        Failure{"loop_of_links",
                [](const QString &r) {
                    // Each link names the other, so following them never reaches a file.
                    QFile::link(r + QStringLiteral("/b.bmp"), r + QStringLiteral("/a.bmp"));
                    QFile::link(r + QStringLiteral("/a.bmp"), r + QStringLiteral("/b.bmp"));
                    return r + QStringLiteral("/a.bmp");
                }},
        Failure{"dangling_link_into_a_missing_folder",
                [](const QString &r) {
                    QFile::link(r + QStringLiteral("/missing/new.bmp"),
                                r + QStringLiteral("/link.bmp"));
                    return r + QStringLiteral("/link.bmp");
                }},
        Failure{"dangling_link_into_a_folder_that_cannot_be_written",
                [](const QString &r) {
                    QDir(r).mkdir(QStringLiteral("ro"));
                    ::chmod(QFile::encodeName(r + QStringLiteral("/ro")).constData(), 0555);
                    // The link sits in a folder that can be written; the refusal comes from the
                    // folder it leads to.
                    QFile::link(r + QStringLiteral("/ro/new.bmp"), r + QStringLiteral("/link.bmp"));
                    return r + QStringLiteral("/link.bmp");
                },
                true},
        Failure{"link_to_a_file_that_cannot_be_written",
                [](const QString &r) {
                    ::chmod(QFile::encodeName(r + QStringLiteral("/keep.bmp")).constData(), 0444);
                    // The target is relative, so it is looked up beside the link and finds the
                    // read-only keep.bmp.
                    QFile::link(QStringLiteral("keep.bmp"), r + QStringLiteral("/link.bmp"));
                    return r + QStringLiteral("/link.bmp");
                },
                true}),
    [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

} // namespace

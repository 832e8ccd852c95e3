// SPDX-License-Identifier: GPL-3.0-or-later
// Faults from outside the program: a capture that brings no picture, a
// clipboard taken by someone else, a full disk, a path that is a folder, a
// read-only file, a folder whose name is not valid UTF-8. Each must end in
// what the program promises: an unchanged picture, or the failure message
// with every existing file as it was. Never a crash, never a hang.

#include "app/forms.h"
#include "app/startup.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "platform/display/screen_capture.h"
#include "platform/runtime/common_dialog.h"
#include "platform/runtime/message_box.h"
#include "save/form3.h"
#include "selection/form1a.h"
#include "selection/module1.h"
#include "support/file_faults.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QImage screenPicture(int seed)
{
    QImage img(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(2 * x + seed, 3 * y, 0x80 + seed));
    return img;
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class Faults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Module1::Reset();
        platform::setScreenGrabber([this] { return grab ? grab() : screenPicture(0); });
        platform::setMessageBoxHandler([this](const QString &text, platform::MsgIcon) {
            messages.push_back(text);
        });
    }
    void TearDown() override
    {
        app::destroyAll();
        settle();
        platform::CommonDialog::resetChoosers();
        platform::setMessageBoxHandler({});
        platform::setScreenGrabber({});
        Module1::Reset();
    }

    std::function<QImage()> grab;
    std::vector<QString> messages;
};

// --- Captures ---------------------------------------------------------------

// Someone else takes the clipboard while the program waits for its capture.
void takeClipboard(std::function<void(QClipboard *)> how)
{
    QTimer::singleShot(0, qGuiApp, [how] { how(QGuiApplication::clipboard()); });
}

struct CaptureFault
{
    const char *name;
    std::function<QImage()> grab;
};

std::ostream &operator<<(std::ostream &os, const CaptureFault &f) { return os << f.name; }

class CaptureFaults : public Faults, public ::testing::WithParamInterface<CaptureFault>
{
};

// The save tool keeps showing the last good capture; the next good one
// replaces it as usual.
TEST_P(CaptureFaults, LeaveThePicturesAsTheyWere)
{
    app::startUp();
    settle();
    Form2 &palette = app::form2();
    Form1A &selection = app::form1A();
    palette.Option13->setValue(true);
    const QImage before = selection.picView->Image();
    ASSERT_EQ(before, screenPicture(0));

    grab = GetParam().grab;
    palette.Option13->setValue(true);
    settle();

    EXPECT_EQ(selection.picView->Image(), before);
    EXPECT_EQ(selection.picImage->Image(), before);
    EXPECT_TRUE(messages.empty());

    grab = [] { return screenPicture(40); };
    palette.Option13->setValue(true);
    EXPECT_EQ(selection.picView->Image(), screenPicture(40));
}

// Hidden after a visit, the selection window gave its pictures back: a
// capture that fails then has nothing of the screen to show. The window
// stays hidden, the user is told, and the canvas keeps its picture.
TEST_P(CaptureFaults, AfterAVisitTellTheUserAndShowNothing)
{
    app::startUp();
    settle();
    Form2 &palette = app::form2();
    Form1A &selection = app::form1A();
    Form1 &canvas = app::form1();
    palette.Option13->setValue(true);
    ASSERT_TRUE(selection.isVisible());
    palette.Option1->setValue(true);
    palette.Timer1->tick();
    ASSERT_TRUE(selection.isHidden());
    const QImage frozen = canvas.Image();

    grab = GetParam().grab;
    palette.Option13->setValue(true);
    settle();

    EXPECT_TRUE(selection.isHidden());
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("画面を取り込めませんでした。")});
    EXPECT_EQ(canvas.Image(), frozen);

    grab = [] { return screenPicture(40); };
    palette.Option13->setValue(true);
    EXPECT_TRUE(selection.isVisible());
    EXPECT_EQ(selection.picView->Image(), screenPicture(40));
    EXPECT_EQ(selection.picImage->Image(), screenPicture(40));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CaptureFaults,
    ::testing::Values(
        CaptureFault{"no_picture_from_the_screen", [] { return QImage(); }},
        CaptureFault{"clipboard_emptied",
                     [] {
                         takeClipboard([](QClipboard *c) { c->clear(); });
                         return screenPicture(20);
                     }},
        CaptureFault{"clipboard_holds_text",
                     [] {
                         takeClipboard([](QClipboard *c) { c->setText(QStringLiteral("text")); });
                         return screenPicture(20);
                     }},
        CaptureFault{"clipboard_holds_no_format",
                     [] {
                         takeClipboard([](QClipboard *c) { c->setMimeData(new QMimeData); });
                         return screenPicture(20);
                     }}),
    [](const ::testing::TestParamInfo<CaptureFault> &info) { return std::string(info.param.name); });

// No picture of the screen at all from the start: the program still comes
// up, with its palette, and draws; the save tool tells the user it has no
// picture.
TEST_F(Faults, StartsWithoutAnyPictureOfTheScreen)
{
    grab = [] { return QImage(); };
    app::startUp();
    settle();
    Form1 &canvas = app::form1();
    canvas.Timer1->tick();
    EXPECT_TRUE(canvas.isVisible());
    EXPECT_TRUE(app::form2().isVisible());
    EXPECT_TRUE(app::form2().Option1->Value());

    canvas.Form_MouseDown(1, 0, 300, 300);
    canvas.Form_MouseMove(1, 0, 900, 600);
    canvas.Form_MouseUp(1, 0, 900, 600);
    EXPECT_TRUE(messages.empty());
    // The save tool has no picture of the screen to show: it says so, and
    // shows no window that would pass a blank one for the screen.
    app::form2().Option13->setValue(true);
    EXPECT_TRUE(app::form1A().isHidden());
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("画面を取り込めませんでした。")});
}

// --- Saving -----------------------------------------------------------------

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below `root` with its bytes.
std::map<QByteArray, QByteArray> snapshot(const QString &root)
{
    std::map<QByteArray, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QFile::encodeName(path)] = it.fileInfo().isFile() ? readAll(path) : QByteArray("dir");
    }
    return files;
}

struct SaveFault
{
    const char *name;
    // Prepares the folder and gives the path to type (or to pick, below).
    std::function<QString(const QString &root)> prepare;
    bool ordinaryUser = false;
    bool fullDisk = false;
    bool picked = false; // chosen with the browse button instead of typed
};

std::ostream &operator<<(std::ostream &os, const SaveFault &f) { return os << f.name; }

class SaveFaults : public Faults, public ::testing::WithParamInterface<SaveFault>
{
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The failure message, both windows still open, and every file as it was.
TEST_P(SaveFaults, ReportTheFailureAndChangeNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ::chmod(QFile::encodeName(root).constData(), 0777);
    writeFile(root + QStringLiteral("/keep.bmp"), QByteArray(40000, 'k'));
    const QString path = GetParam().prepare(root);
    if (HasFatalFailure())
        return;
    const auto before = snapshot(root);

    app::startUp();
    settle();
    app::form2().Option13->setValue(true);
    Form1A &selection = app::form1A();
    selection.picView_MouseDown(1, 0, 10, 10);
    selection.picView_MouseUp(1, 0, 90, 60); // 80 x 50 pixels: 12 kB as BMP
    Form3 &dialog = app::form3();
    if (GetParam().picked) {
        platform::CommonDialog::Choosers choosers;
        choosers.saveFile = [path](const QString &, const QString &, QWidget *) { return path; };
        platform::CommonDialog::setChoosers(choosers);
        dialog.Command1->click();
        ASSERT_EQ(dialog.Text1->Text(), path);
    } else {
        dialog.Text1->setText(path);
    }
    {
        std::optional<AsOrdinaryUser> user;
        std::optional<FileSizeLimit> limit;
        if (GetParam().ordinaryUser)
            user.emplace();
        if (GetParam().fullDisk)
            limit.emplace(4096);
        dialog.Command2->click();
    }

    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("ファイルが存在しません")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(selection.isVisible());
    EXPECT_EQ(snapshot(root), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveFaults,
    ::testing::Values(
        SaveFault{"path_is_a_folder",
                  [](const QString &r) {
                      QDir(r).mkdir(QStringLiteral("pictures"));
                      return r + QStringLiteral("/pictures");
                  }},
        SaveFault{"read_only_file",
                  [](const QString &r) {
                      const QString p = r + QStringLiteral("/keep.bmp");
                      ::chmod(QFile::encodeName(p).constData(), 0444);
                      return p;
                  },
                  true},
        SaveFault{"full_disk_replacing_a_file",
                  [](const QString &r) { return r + QStringLiteral("/keep.bmp"); }, false, true},
        SaveFault{"full_disk_new_file",
                  [](const QString &r) { return r + QStringLiteral("/new.bmp"); }, false, true},
        // The file system takes any bytes as a name; Qt spells names as
        // Unicode, so a folder whose name is not valid UTF-8 cannot be named
        // again: the save must fail cleanly, not write elsewhere.
        SaveFault{"folder_name_not_valid_utf8",
                  [](const QString &r) {
                      const QByteArray folder = QFile::encodeName(r) + "/pictures\xff\xfe";
                      EXPECT_EQ(::mkdir(folder.constData(), 0777), 0);
                      const QByteArray kept = folder + "/keep.bmp";
                      EXPECT_EQ(::close(::open(kept.constData(), O_WRONLY | O_CREAT, 0666)), 0);
                      return QFile::decodeName(kept);
                  },
                  false, false, true}),
    [](const ::testing::TestParamInfo<SaveFault> &info) { return std::string(info.param.name); });

// A real full disk: a tiny file system of its own, mounted in a private
// mount namespace of this thread so nothing outside sees it. Needs root.
TEST_F(Faults, SaveOnAFullFileSystem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root; the size-limit case covers this";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::unshare(CLONE_NEWNS) != 0
        || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no private mount namespace here: " << std::strerror(errno);
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount(at.constData()); }
    } unmount{mountPoint};
    const QString keep = dir.path() + QStringLiteral("/keep.bmp");
    writeFile(keep, QByteArray(4000, 'k'));
    const auto before = snapshot(dir.path());

    app::startUp();
    settle();
    app::form2().Option13->setValue(true);
    Form1A &selection = app::form1A();
    selection.picView_MouseDown(1, 0, 0, 0);
    selection.picView_MouseUp(1, 0, 96, 64); // 18 kB as BMP: more than fits
    Form3 &dialog = app::form3();
    dialog.Text1->setText(keep);
    dialog.Command2->click();

    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("ファイルが存在しません")});
    EXPECT_EQ(snapshot(dir.path()), before);
}

} // namespace

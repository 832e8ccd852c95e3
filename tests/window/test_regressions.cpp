// SPDX-License-Identifier: GPL-3.0-or-later
// Faults that the event storm found, each pinned by the smallest sequence
// that shows it.

#include "app/forms.h"
#include "platform/display/screen_capture.h"
#include "platform/runtime/controls.h"
#include "platform/runtime/message_box.h"
#include "save/form3.h"
#include "selection/form1a.h"
#include "selection/module1.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

QImage capture()
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    return img;
}

class Regressions : public ::testing::Test
{
protected:
    void SetUp() override { platform::setScreenGrabber(capture); }
    void TearDown() override
    {
        app::destroyAll();
        platform::setScreenGrabber({});
        Module1::Reset();
    }
};

// A picture box shrunk to no area kept its old, larger picture and gave it
// back as its image.
TEST(SurfaceRegressions, ShrunkToNothingHoldsNoPicture)
{
    platform::PictureBox container(nullptr); // in pixels, as picSelect's window
    auto *box = new platform::PictureBox(&container);
    box->setAutoRedraw(true);
    box->Move(0, 0, 20, 10);
    box->Cls();
    ASSERT_EQ(box->Image().size(), QSize(20, 10));

    box->Move(0, 0, 0, 10);

    EXPECT_TRUE(box->Image().isNull());
}

// A drag less than half a pixel wide (pointer positions are fractional on
// scaled screens) lifts a rectangle whose box rounds to no width. picSelect
// then still held the previous lift's pixels, which a save would write.
TEST_F(Regressions, SubPixelLiftKeepsNoStalePixels)
{
    Form1A &selection = app::form1A();
    Module1::TrackSelection(5, 5, 1, 1);
    Module1::TrackSelection(25, 15, 3, 1); // lifts 20 x 10
    ASSERT_EQ(selection.picSelect->Image().size(), QSize(20, 10));
    Module1::TrackSelection(40, 40, 1, 1); // drops it, starts anew

    Module1::TrackSelection(40.3f, 44, 3, 1);

    ASSERT_EQ(Module1::SelActive, -1);
    const QImage lifted = selection.picSelect->Image();
    EXPECT_TRUE(lifted.isNull() || lifted.size() == selection.picSelect->size())
        << lifted.width() << "x" << lifted.height() << " in a " << selection.picSelect->width()
        << "x" << selection.picSelect->height() << " box";
}

// Saving that sub-pixel rectangle reported "保存完了" and wrote a blank
// picture of the dialog's previous size.
TEST_F(Regressions, SavingASubPixelLiftSavesNothing)
{
    std::vector<QString> messages;
    platform::setMessageBoxHandler([&](const QString &text, platform::MsgIcon) {
        messages.push_back(text);
    });
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lifted.bmp"));
    Module1::TrackSelection(5, 5, 1, 1);
    Module1::TrackSelection(25, 15, 3, 1);
    Form3 &dialog = app::form3();
    dialog.Text1->setText(path);
    dialog.Command2->click(); // a real save first: the dialog's picture is 20 x 10
    ASSERT_EQ(messages, std::vector<QString>{QStringLiteral("保存完了")});
    QFile::remove(path);
    messages.clear();
    Module1::TrackSelection(40, 40, 1, 1);
    Module1::TrackSelection(40.3f, 44, 3, 1);

    dialog.Command2->click();

    platform::setMessageBoxHandler({});
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("ファイルが存在しません")});
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace

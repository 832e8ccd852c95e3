// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/forms.h"
#include "app/startup.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "platform/display/screen_capture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

// Tearing the program down and building it again, as the tests and the
// palette's title-bar close do. Run under the sanitizers these catch use of
// a window while it is being destroyed.

namespace {

class Teardown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::setScreenGrabber([] {
            QImage screen(64, 48, QImage::Format_RGB32);
            screen.fill(0x336699);
            return screen;
        });
    }
    void TearDown() override
    {
        app::destroyAll();
        platform::setScreenGrabber({});
    }
};

TEST_F(Teardown, DestroyingTheShownProgramLeavesNoWindow)
{
    app::startUp();
    QCoreApplication::processEvents();
    app::form1().Timer1->tick(); // the palette is up and watched
    ASSERT_TRUE(app::form2().isVisible());

    app::destroyAll();

    EXPECT_FALSE(app::form2Exists());
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(Teardown, ClosedPaletteIsRebuiltByTheCanvasTimer)
{
    app::startUp();
    app::form1().Timer1->tick();
    app::form2().HScroll1->setValue(7);

    app::form2().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(app::form2Exists());

    app::form1().Timer1->tick();
    ASSERT_TRUE(app::form2Exists());
    EXPECT_TRUE(app::form2().isVisible());
    EXPECT_EQ(app::form2().HScroll1->Value(), 1);
}

// The canvas watches each palette it builds; a closed palette's watches go
// with it, however often the user closes it.
TEST_F(Teardown, ARebuiltPaletteLeavesNoWatchesOfTheOldOneOnTheCanvas)
{
    app::startUp();
    app::form1().Timer1->tick();
    const qsizetype held = app::form1().children().size();
    for (int round = 0; round < 3; ++round) {
        app::form2().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(app::form2Exists());
        app::form1().Timer1->tick();
        ASSERT_TRUE(app::form2().isVisible());
        EXPECT_EQ(app::form1().children().size(), held) << round;
    }
}

// The canvas timer that brings the palette back sleeps while the palette is
// up, and wakes each time it is hidden or closed, a rebuilt palette too.
TEST_F(Teardown, HidingOrClosingThePaletteWakesTheCanvasTimer)
{
    app::startUp();
    for (int round = 0; round < 2; ++round) {
        for (int hide = 0; hide < 2; ++hide) {
            app::form1().Timer1->tick();
            ASSERT_TRUE(app::form2().isVisible());
            EXPECT_FALSE(app::form1().Timer1->Enabled()) << round << hide;
            app::form2().hide();
            EXPECT_TRUE(app::form1().Timer1->Enabled()) << round << hide;
        }
        app::form1().Timer1->tick();
        app::form1().Timer1->setEnabled(false);
        app::form2().close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(app::form2Exists());
        EXPECT_TRUE(app::form1().Timer1->Enabled()) << round;
    }
}

} // namespace

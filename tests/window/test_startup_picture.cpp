// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas freezes the desktop as the program's own capture saw it while
// the palette loaded, before any window of the program was on the screen;
// later activations read the screen afresh.
#include "app/forms.h"
#include "app/startup.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "platform/display/screen_capture.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <gtest/gtest.h>

#include <vector>

namespace {

class StartupPicture : public ::testing::Test
{
protected:
    std::vector<QRgb> handedOut; // each picture's colour, in the order taken

    void SetUp() override
    {
        app::destroyAll();
        platform::takeLastScreenGrab(); // nothing left from an earlier case
        platform::setScreenGrabber([this] {
            const QRgb colour = qRgb(10 + 20 * int(handedOut.size()), 100, 200);
            handedOut.push_back(colour);
            QImage screen(QGuiApplication::primaryScreen()->geometry().size(),
                          QImage::Format_RGB32);
            screen.fill(colour);
            return screen;
        });
    }

    void TearDown() override
    {
        app::destroyAll();
        platform::setScreenGrabber({});
    }
};

} // namespace

TEST_F(StartupPicture, TheFirstActivationCopiesTheLastCaptureOfTheStartAndTakesNoOther)
{
    Form1 &canvas = app::form1(); // loads the palette, which captures the screen
    const std::size_t whileLoading = handedOut.size();
    ASSERT_GE(whileLoading, 1u);
    app::startUp();
    EXPECT_EQ(handedOut.size(), whileLoading);
    EXPECT_EQ(canvas.Image().pixel(5, 5), handedOut.back());
}

TEST_F(StartupPicture, IsHandedOverOnceAndLaterActivationsReadTheScreen)
{
    app::startUp();
    EXPECT_TRUE(platform::takeLastScreenGrab().isNull());
    Form1 &canvas = app::form1();
    ASSERT_TRUE(canvas.AutoRedraw());
    const std::size_t before = handedOut.size();
    canvas.Form_Activate();
    ASSERT_EQ(handedOut.size(), before + 1);
    EXPECT_EQ(canvas.Image().pixel(5, 5), handedOut.back());
}

// Once persistent mode is off the copy would only put back what the screen
// shows: no capture is taken for it, however persistent mode went off.
TEST_F(StartupPicture, ActivationsTakeNoCaptureOncePersistentModeIsOff)
{
    struct Case
    {
        const char *name;
        void (*turnOff)(Form1 &);
    };
    const Case cases[] = {
        {"a press on the canvas",
         [](Form1 &c) {
             c.Form_MouseDown(1, 0, 300, 300);
             c.Form_MouseUp(1, 0, 300, 300);
         }},
        {"the palette parked", [](Form1 &) { app::form2().Form_DblClick(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app::destroyAll();
        app::startUp();
        Form1 &canvas = app::form1();
        c.turnOff(canvas);
        ASSERT_FALSE(canvas.AutoRedraw());
        const std::size_t before = handedOut.size();
        const QImage frozen = canvas.Image();
        for (int i = 0; i < 3; ++i)
            canvas.Form_Activate();
        EXPECT_EQ(handedOut.size(), before);
        EXPECT_EQ(canvas.Image(), frozen);
    }
}

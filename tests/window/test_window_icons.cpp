// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/forms.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "platform/display/screen_capture.h"
#include "platform/runtime/icons.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage pixels(const QIcon &icon)
{
    // QImage equality also compares the pixel format, so this and resource() convert to the same
    // one before their results are compared.
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage resource(const char *name)
{
    // A name that can't be loaded yields a null image, whose size is 0x0 and not 32x32.
    return QImage(QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32);
}

class WindowIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a test creates its forms, so a capture gets this plain 64x48 white picture
        // instead of the real screen.
        platform::setScreenGrabber([] {
            QImage screen(64, 48, QImage::Format_RGB32);
            screen.fill(Qt::white);
            return screen;
        });
    }
    void TearDown() override { app::destroyAll(); }
};

} // namespace

TEST_F(WindowIcons, PaletteAndCanvasCarryTheirOwn32PixelIcons)
{
    const QImage palette = resource(":/icons/torvelin.png");
    const QImage canvas = resource(":/icons/torvelin-canvas.png");
    // The size checks catch a resource that failed to load; the inequality ensures that swapped
    // icons would fail the comparisons below.
    ASSERT_EQ(palette.size(), QSize(32, 32));
    ASSERT_EQ(canvas.size(), QSize(32, 32));
    ASSERT_NE(palette, canvas);

    EXPECT_EQ(pixels(app::form1().windowIcon()), canvas);
    EXPECT_EQ(pixels(app::form2().windowIcon()), palette);
}

TEST_F(WindowIcons, AnIconHoldsItsPictureOrNothing)
{
    for (const char *name : {":/icons/torvelin.png", ":/icons/torvelin-canvas.png"}) {
        const QIcon icon = platform::pngIcon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull()) << name;
        // With 32x32 as the one size held, pixels() gets the stored picture without scaling.
        EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)}) << name;
        EXPECT_EQ(pixels(icon), resource(name)) << name;
    }
    EXPECT_TRUE(platform::pngIcon(QStringLiteral(":/icons/missing.png")).isNull());
}

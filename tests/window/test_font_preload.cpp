// SPDX-License-Identifier: GPL-3.0-or-later
// The captions' fonts looked up on a thread of their own while this thread
// lays captions out: the captions come out the same as once the lookup has
// ended, and the lookup can be waited for at any time.

#include "platform/runtime/controls.h"
#include "platform/runtime/font_preload.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Captions of every script the palette mixes, with Latin and digits.
const char *const kCaptions[] = {"文字", "スポイト", "線の太さ", "グラデーション", "泡2", "15",
                                 "Label1"};

struct Drawn
{
    QImage picture;
    QList<int> widths;
    QString family;
};

Drawn drawCaptions(const QFont &font)
{
    Drawn d;
    d.picture = QImage(400, 40 * int(std::size(kCaptions)), QImage::Format_RGB32);
    d.picture.fill(Qt::white);
    QPainter p(&d.picture);
    p.setFont(font);
    int y = 30;
    for (const char *caption : kCaptions) {
        const QString text = QString::fromUtf8(caption);
        d.widths.append(QFontMetrics(font).horizontalAdvance(text));
        p.drawText(4, y, text);
        y += 40;
    }
    d.family = QFontInfo(font).family();
    return d;
}

TEST(FontPreload, CaptionsComeOutAlikeWhileTheLookupRunsAndAfterIt)
{
    platform::installFontSubstitutes();
    platform::startFontPreload();
    // Laid out here at once, side by side with the lookup.
    const Drawn during = drawCaptions(platform::captionFont());
    const Drawn duringDefault = drawCaptions(QFont());
    platform::finishFontPreload();
    const Drawn after = drawCaptions(platform::captionFont());
    const Drawn afterDefault = drawCaptions(QFont());
    EXPECT_EQ(during.family, after.family);
    EXPECT_EQ(during.widths, after.widths);
    EXPECT_TRUE(during.picture == after.picture);
    EXPECT_EQ(duringDefault.widths, afterDefault.widths);
    EXPECT_TRUE(duringDefault.picture == afterDefault.picture);
    // Something was drawn: a white picture would compare equal too.
    EXPECT_NE(after.picture.pixel(after.picture.width() / 2, 0), 0u);
    bool inked = false;
    for (int y = 0; y < after.picture.height() && !inked; ++y)
        for (int x = 0; x < after.picture.width() && !inked; ++x)
            inked = after.picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(inked);
}

TEST(FontPreload, WaitingIsSafeAtAnyTime)
{
    platform::finishFontPreload(); // nothing started: returns at once
    platform::startFontPreload();
    platform::startFontPreload(); // the running lookup is the one
    platform::finishFontPreload();
    platform::finishFontPreload();
    platform::startFontPreload(); // and it can run again
    platform::finishFontPreload();
    EXPECT_GT(QFontMetrics(platform::captionFont()).height(), 0);
}

} // namespace

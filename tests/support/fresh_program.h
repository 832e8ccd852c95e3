// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/forms.h"
#include "app/startup.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "platform/display/screen_capture.h"
#include "platform/runtime/common_dialog.h"
#include "platform/runtime/message_box.h"
#include "platform/runtime/random.h"
#include "selection/form1a.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

// The desktop the tests' screen shows: a pattern in which neighbouring
// pixels differ, with one block of a single known colour.
inline constexpr QRgb kBlockColour = 0xFF0AC81E; // (10, 200, 30)
inline const QRect kBlock(400, 300, 100, 100);

inline QRgb desktopPixel(int x, int y)
{
    if (kBlock.contains(x, y))
        return kBlockColour;
    return qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF);
}

inline QImage desktopPicture()
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = desktopPixel(x, y);
    }
    return img;
}

inline void processEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline Form1 &canvas() { return app::form1(); }
inline Form2 &palette() { return app::form2(); }

// Pixel coordinates to the canvas's twips.
inline float tw(double px) { return float(px * platform::Surface::twipsPerPixel()); }

// Pointer events in canvas pixels, handed to the handlers in twips.
inline void press(int button, double x, double y)
{
    canvas().Form_MouseDown(button, 0, tw(x), tw(y));
}
inline void move(int held, double x, double y)
{
    canvas().Form_MouseMove(held, 0, tw(x), tw(y));
}
inline void release(int button, double x, double y)
{
    canvas().Form_MouseUp(button, 0, tw(x), tw(y));
}
// Press at the first point, move through the others, release at the last.
inline void drag(int button, const std::vector<QPointF> &points)
{
    press(button, points.front().x(), points.front().y());
    for (std::size_t i = 1; i < points.size(); ++i)
        move(button, points[i].x(), points[i].y());
    release(button, points.back().x(), points.back().y());
}

// Pixels where the canvas no longer shows the frozen desktop.
inline std::vector<QPoint> changedPixels()
{
    std::vector<QPoint> out;
    const QImage img = canvas().screenImage();
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000u) != desktopPixel(x, y))
                out.emplace_back(x, y);
    }
    return out;
}

// A colour of the program (0x00BBGGRR) as the pixel it paints.
inline QRgb pixelOf(platform::Colour c)
{
    return qRgb(platform::redOf(c), platform::greenOf(c), platform::blueOf(c));
}

// What the canvas shows at a pixel.
inline QRgb shown(int x, int y) { return canvas().screenImage().pixel(x, y) | 0xFF000000u; }
inline QRgb shownAt(QPoint p) { return shown(p.x(), p.y()); }
inline QRgb frozen(int x, int y) { return canvas().Image().pixel(x, y) | 0xFF000000u; }

// Runs the event loop until `done` holds or two seconds pass (a loaded
// machine may be slow to deliver timer ticks); returns whether it held.
template<typename Pred>
bool processEventsUntil(Pred done, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Starts each case from a fresh program over the known desktop: canvas
// shown and frozen, palette up, messages and choosers answered by the test.
class FreshProgram : public ::testing::Test
{
protected:
    std::vector<QString> messages;
    std::vector<platform::MsgIcon> messageIcons;

    void SetUp() override
    {
        app::destroyAll();
        platform::setScreenGrabber([] { return desktopPicture(); });
        platform::setMessageBoxHandler(
            [this](const QString &text, platform::MsgIcon icon) {
                messages.push_back(text);
                messageIcons.push_back(icon);
            });
        app::startUp();
        // The first activation freezes the desktop; offscreen it may need a
        // turn of the event loop.
        processEventsUntil([] { return canvas().Image().pixel(1, 1) == desktopPixel(1, 1); });
        ASSERT_EQ(canvas().Image().pixel(1, 1), desktopPixel(1, 1)) << "desktop not frozen";
        processEventsUntil([] { return palette().isVisible(); }); // the palette comes up
        platform::Random::seed(20261220);
    }

    void TearDown() override
    {
        app::destroyAll();
        platform::setScreenGrabber({});
        platform::setMessageBoxHandler({});
        platform::CommonDialog::resetChoosers();
    }

};

} // namespace testsupport

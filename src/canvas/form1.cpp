// SPDX-License-Identifier: GPL-3.0-or-later
#include "canvas/form1.h"

#include "app/forms.h"
#include "canvas/eraser_picture.h"
#include "palette/form2.h"
#include "platform/backend/event_watch.h"
#include "platform/display/screen_capture.h"
#include "platform/display/window_presence.h"
#include "platform/pixels/rounding.h"
#include "platform/runtime/geometry.h"
#include "platform/runtime/icons.h"
#include "platform/runtime/random.h"
#include "platform/runtime/window_stack.h"

#include <QCloseEvent>
#include <QEvent>
#include <QScreen>

#include <utility>

using platform::Colour;

Form1::Form1()
    : platform::Surface(Unit::Twips)
{
    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(platform::pngIcon(QStringLiteral(":/icons/torvelin-canvas.png")));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setBackColor(0x00FFFFFFu);
    setDrawStyle(DrawInsideSolid);
    setCursor(Qt::CrossCursor);
    platform::place(this, 1065, 12285, 7170, 3195);

    Label1 = new platform::Label(QStringLiteral("Label1"), this);
    Label1->setTransparent(true);
    Label1->setAutoSize(true);
    platform::place(Label1, 1530, 1410, 495, 180);

    Picture1 = new platform::PictureBox(this);
    Picture1->setAutoRedraw(true);
    platform::place(Picture1, 1110, 1650, 285, 405);
    Picture1->setPicture(eraserPicture());
    // The eraser image follows the pointer on every move. Qt moves an opaque
    // child by copying its pixels within the window's buffer, which on X11
    // is a copy on the display server and a flush of its own at every move;
    // painting its few pixels at the new place costs far less. (What it
    // uncovers shows the persistent image either way.)
    Picture1->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The canvas covers the screen: shown straight from its pictures, it
    // needs no second full-screen copy in a window buffer. (After its
    // children are made: made before, they would get native windows.)
    presentDirectly();

    // Timer1 and Timer2 tick every millisecond in principle. A tick that
    // cannot change anything is not run: Timer1 wakes only while the palette
    // is hidden or gone, Timer2 only while random bubbles ("泡1") is held.
    // Timer1 first wakes once the canvas is shown: a tick while the windows
    // are still loading (their captures let pending events run) would bring
    // the palette up before the desktop is frozen, and into the picture of
    // it.
    Timer1 = new platform::Timer(this, 1, false, [this] { Timer1_Timer(); });
    Timer2 = new platform::Timer(this, 1, false, [this] { Timer2_Timer(); });
    Timer3 = new platform::Timer(this, 1, false, [this] { Timer3_Timer(); });
    // Bubbles and spray stay as dense on a busy system: a late wakeup also
    // draws the few ticks that were due meanwhile.
    Timer2->setCatchUp(4);
    Timer3->setCatchUp(4);
    // The swatch follows the pen colour the moment it changes.
    connect(this, &platform::Surface::foreColorChanged, this, [this] { showPenColour(); });
    // Activation moves between the program's windows: the canvas becomes
    // active again only after another of them was.
    platform::onActiveWindowChange(this, [this](QWidget *window) {
        if (window != this)
            active_ = false;
    });
}

void Form1::Load()
{
    Label1->setCaption(QString());
    setAutoRedraw(true);
    app::form2().setVisible(false); // creates the palette first
    wakeTimer1WhenPaletteHides();
    Picture1->setVisible(false);
    platform::Random::seedFromClock();
}

void Form1::showCanvas()
{
    // The capture the palette just took shows the desktop before any window
    // of ours appeared; the first activation copies that.
    startPicture_ = platform::takeLastScreenGrab();
    platform::coverScreen(this);
    // The window system reports the activation some time after the window
    // is mapped, or never when no window manager focuses new windows. The
    // canvas counts as active from its first show, so the frozen desktop is
    // in place before the first paint and before the palette can come up.
    active_ = true;
    Form_Activate();
    show();
    raise();
    platform::focusNewWindow(this);
    // The palette stayed off the screen while it loaded; the timer's first
    // tick brings it up.
    if (app::form2Exists())
        app::form2().setAttribute(Qt::WA_DontShowOnScreen, false);
    Timer1->setEnabled(true);
}

void Form1::Form_Activate()
{
    if (!AutoRedraw()) {
        // The copy would go to the screen, which already shows these pixels:
        // no capture is taken for it (30 ms at 4K, and a whole screen of
        // memory).
        return;
    }
    // The desktop's device context, copied to the canvas's client origin;
    // the start-up picture stands for it once.
    const QImage desktop = startPicture_.isNull() ? platform::grabScreenAsShown()
                                                  : std::exchange(startPicture_, QImage());
    const QPoint origin = platform::clientToDesktop(this);
    BitBlt(desktop, origin.x(), origin.y());
}

void Form1::Form_DblClick()
{
    app::form2().recall();
}

void Form1::Timer1_Timer()
{
    Form2 &palette = app::form2();
    palette.setVisible(true);
    // Unmapped by another client, it comes back too. Minimised (by the
    // window manager, a task bar, or parked by the user's double-click), it
    // stays so (putBackOnScreen leaves a minimised window alone): only the
    // canvas's double-click recalls it.
    if (std::exchange(paletteTaken_, false))
        platform::putBackOnScreen(&palette);
    wakeTimer1WhenPaletteHides();
    // Nothing for this timer to do until the palette is hidden again.
    if (palette.isVisible())
        Timer1->setEnabled(false);
}

// Timer1 brings the palette back, so it runs only while the palette is
// hidden or gone. Watching again (on every tick, or for a rebuilt palette)
// replaces the earlier watch.
void Form1::wakeTimer1WhenPaletteHides()
{
    if (!app::form2Exists())
        return;
    QObject *palette = &app::form2();
    platform::onEvents(
        palette, {QEvent::Hide}, this,
        [this, palette](QEvent *) {
            // While the palette is being destroyed it is no longer a Form2,
            // and its hide then needs nothing: the destroyed signal wakes
            // the timer.
            if (qobject_cast<Form2 *>(palette))
                startTimer1();
        },
        "canvas.paletteHidden");
    connect(palette, &QObject::destroyed, this, &Form1::startTimer1, Qt::UniqueConnection);
    platform::onTakenOffScreen(&app::form2(), this, [this] {
        paletteTaken_ = true;
        startTimer1();
    });
}

// Closed by the window manager (Alt+F4), the canvas ends the program as
// "終了" does: without it there is nothing left to draw on.
void Form1::closeEvent(QCloseEvent *event)
{
    event->ignore();
    app::End();
}

void Form1::startTimer1()
{
    Timer1->setEnabled(true);
}

bool Form1::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        activate();
    return platform::Surface::event(event);
}

void Form1::activate()
{
    if (std::exchange(active_, true))
        return;
    Form_Activate();
}

void Form1::MouseDown(int b, int s, float x, float y)
{
    // A click activates the window it lands in before the window hears of
    // the press. A window manager's word on it can come after the press
    // itself (it hands the focus over with a message that the toolkit
    // answers in its own time), and the press turns persistent mode off:
    // the activation that follows would then copy nothing.
    activate();
    Form_MouseDown(b, s, x, y);
}
void Form1::MouseMove(int b, int s, float x, float y) { Form_MouseMove(b, s, x, y); }
void Form1::MouseUp(int b, int s, float x, float y) { Form_MouseUp(b, s, x, y); }
void Form1::DblClick() { Form_DblClick(); }

Colour Form1::RandomColour()
{
    const float r1 = platform::Random::next();
    const float r2 = platform::Random::next();
    const float r3 = platform::Random::next();
    return platform::RGB(platform::roundHalfEven(255.0 * r1), platform::roundHalfEven(255.0 * r2),
                         platform::roundHalfEven(255.0 * r3));
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "storm/storm.h"

#include "app/forms.h"
#include "app/startup.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "platform/runtime/random.h"
#include "platform/surface/surface.h"
#include "selection/form1a.h"
#include "selection/module1.h"
#include "text/form4.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <array>
#include <cstdio>

namespace storm {

namespace {

std::string format(const char *fmt, auto... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

// X11 carries pointer positions as 16-bit pixels: nothing reaches a window
// from further away than this, in twips.
constexpr double kFarthest = 32768.0 * 15;

// A coordinate along a surface `extent` twips long: mostly on it, often at
// or just past its edges, sometimes far beyond (negative, past the 16-bit
// range of twips, out to the farthest a pointer event can come from).
float coordinate(Dice &dice, double extent)
{
    switch (dice.below(20)) {
    case 0: case 1: case 2:
        return float(dice.chance(0.5) ? dice.real(-4, 4) : extent + dice.real(-4, 4));
    case 3: case 4:
        return float(dice.real(-extent, 2 * extent));
    case 5:
        return float((dice.chance(0.5) ? -1 : 1) * dice.real(32767, kFarthest));
    case 6:
        if (dice.chance(0.2))
            return float(dice.chance(0.5) ? kFarthest - 15 : -kFarthest);
        return float(dice.chance(0.5) ? 32767 + dice.between(-2, 2) : -32768 + dice.between(-2, 2));
    default:
        // Whole pixels, as a mouse gives them, or anywhere in between.
        return dice.chance(0.7) ? float(dice.below(int(extent / 15) + 1) * 15)
                                : float(dice.real(0, extent));
    }
}

// A coordinate on the selection window, in pixels. The window covers the
// primary screen and the pointer cannot leave the X screen, so positions off
// the window reach only as far as other monitors do: up to three screens.
// (A synthetic event from 32767 pixels away would lift a rectangle of
// several gigabytes, pixel for pixel as asked.)
float pixelCoordinate(Dice &dice, double extent)
{
    if (dice.chance(0.9))
        return std::clamp(coordinate(dice, extent * 15) / 15.0f, float(-3 * extent),
                          float(4 * extent));
    return float(dice.real(-3 * extent, 4 * extent));
}

// The button of a press or release: mostly one button, sometimes a
// combination no single event carries, or none at all.
int pressButton(Dice &dice)
{
    static const std::array<int, 10> buttons{1, 1, 1, 1, 1, 2, 2, 4, 3, 0};
    return dice.chance(0.95) ? buttons[std::size_t(dice.below(10))] : dice.between(0, 7);
}

// The buttons held during a move: what was pressed, or anything at all.
int heldButtons(Dice &dice, int held)
{
    return dice.chance(0.8) ? held : dice.between(0, 7);
}

struct Pointer
{
    int canvasHeld = 0;
    int viewHeld = 0;
};
Pointer pointer;

std::string canvasPointer(Dice &dice)
{
    Form1 &canvas = app::form1();
    const double w = canvas.width() * platform::Surface::twipsPerPixel();
    const double h = canvas.height() * platform::Surface::twipsPerPixel();
    const float x = coordinate(dice, w);
    const float y = coordinate(dice, h);
    const int shift = dice.below(8);
    switch (dice.below(10)) {
    case 0: case 1: {
        const int b = pressButton(dice);
        pointer.canvasHeld |= b;
        canvas.Form_MouseDown(b, shift, x, y);
        return format("canvas down b=%d (%.9g, %.9g)", b, x, y);
    }
    case 2: case 3: {
        const int b = dice.chance(0.8) && pointer.canvasHeld ? pointer.canvasHeld & -pointer.canvasHeld
                                                             : pressButton(dice);
        pointer.canvasHeld &= ~b;
        canvas.Form_MouseUp(b, shift, x, y);
        return format("canvas up b=%d (%.9g, %.9g)", b, x, y);
    }
    case 4:
        canvas.Form_DblClick();
        return "canvas double-click";
    default: {
        const int b = heldButtons(dice, pointer.canvasHeld);
        canvas.Form_MouseMove(b, shift, x, y);
        return format("canvas move b=%d (%.9g, %.9g)", b, x, y);
    }
    }
}

std::string canvasTimer(Dice &dice)
{
    Form1 &canvas = app::form1();
    // A timer ticks only while it is enabled, as it does in the event loop.
    switch (dice.below(4)) {
    case 0:
        if (canvas.Timer1->Enabled())
            canvas.Timer1->tick();
        return "canvas Timer1";
    case 1:
        if (canvas.Timer3->Enabled())
            canvas.Timer3->tick();
        return "canvas Timer3";
    default:
        if (canvas.Timer2->Enabled())
            canvas.Timer2->tick();
        return "canvas Timer2";
    }
}

std::string paletteTool(Dice &dice)
{
    Form2 &palette = app::form2();
    const std::array<platform::OptionButton *, 14> tools{
        palette.Option1, palette.Option2, palette.Option3, palette.Option4, palette.Option5,
        palette.Option6, palette.Option7, palette.Option8, palette.Option9, palette.Option10,
        palette.Option11, palette.Option12, palette.Option13, palette.Option14};
    const int i = dice.below(14);
    // A click does nothing on a disabled button, as for a user.
    tools[std::size_t(i)]->click();
    return format("palette Option%d click", i + 1);
}

std::string paletteOther(Dice &dice)
{
    Form2 &palette = app::form2();
    switch (dice.below(8)) {
    case 0: case 1: case 2: {
        const int v = dice.chance(0.3) ? dice.between(1, 2) : dice.between(1, 100);
        palette.HScroll1->setValue(v);
        return format("palette width %d", v);
    }
    case 3:
        palette.Command3->click();
        return "palette clear";
    case 4:
        palette.Command2->click();
        return "palette colour chooser";
    case 5:
        palette.Command4->click();
        return "palette Command4";
    case 6:
        if (palette.Timer1->Enabled())
            palette.Timer1->tick();
        return "palette Timer1";
    default:
        if (dice.chance(0.5)) {
            palette.Form_DblClick();
            return "palette double-click";
        }
        palette.close();
        return "palette title-bar close";
    }
}

const std::vector<QString> &texts()
{
    static const std::vector<QString> t{
        QString(), QStringLiteral("a"), QStringLiteral("文字列の挿入"),
        QStringLiteral("line 1\nline 2\n\n"), QString(300, QLatin1Char('W')),
        QStringLiteral("<b>not markup</b> &amp;"), QStringLiteral("\t\r\n"),
        QString(QChar(0xD800)) + QStringLiteral("lone surrogate"),
        QStringLiteral("🎨 emoji"), QString(QChar(0)) + QStringLiteral("nul")};
    return t;
}

std::string textDialog(Dice &dice)
{
    Form2 &palette = app::form2();
    if (!app::form4Exists() || dice.chance(0.1)) {
        palette.Option14->click();
        return "palette Option14 click (text dialog)";
    }
    Form4 &dialog = app::form4();
    switch (dice.below(8)) {
    case 0: case 1: case 2: {
        const QString &t = dice.pickFrom(texts());
        dialog.Text1->setText(t);
        return format("text dialog set %d chars", int(t.size()));
    }
    case 3: {
        dialog.Text1->insertPlainText(dice.pickFrom(texts()).left(3));
        return "text dialog insert";
    }
    case 4: case 5:
        dialog.Command2->click();
        return "text dialog font";
    case 6:
        dialog.Command1->click();
        return "text dialog OK";
    default:
        dialog.close();
        return "text dialog title-bar close";
    }
}

std::string selectionPointer(Dice &dice)
{
    Form1A &selection = app::form1A();
    const double w = std::max(1, selection.picView->width());
    const double h = std::max(1, selection.picView->height());
    const float x = pixelCoordinate(dice, w);
    const float y = pixelCoordinate(dice, h);
    const int shift = dice.below(8);
    switch (dice.below(10)) {
    case 0: case 1: {
        const int b = pressButton(dice);
        pointer.viewHeld |= b;
        selection.picView_MouseDown(b, shift, x, y);
        return format("picView down b=%d (%.9g, %.9g)", b, x, y);
    }
    case 2: {
        const int b = dice.chance(0.8) && pointer.viewHeld ? pointer.viewHeld & -pointer.viewHeld
                                                           : pressButton(dice);
        pointer.viewHeld &= ~b;
        selection.picView_MouseUp(b, shift, x, y);
        return format("picView up b=%d (%.9g, %.9g)", b, x, y);
    }
    default: {
        const int b = heldButtons(dice, pointer.viewHeld);
        selection.picView_MouseMove(b, shift, x, y);
        return format("picView move b=%d (%.9g, %.9g)", b, x, y);
    }
    }
}

std::string restart(Dice &)
{
    // Quitting and starting again: a fresh program in the same process.
    app::End();
    app::destroyAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pointer = {};
    // A new process starts with the selection state at zero.
    Module1::Reset();
    app::startUp();
    return "quit and start again";
}

struct Action
{
    int weight;
    std::string (*run)(Dice &);
};

} // namespace

std::string runStep(Dice &dice, Sandbox &sandbox)
{
    static const std::array<Action, 6> actions{{
        {40, canvasPointer},
        {25, canvasTimer},
        {8, paletteTool},
        {6, paletteOther},
        {5, textDialog},
        {12, selectionPointer},
    }};
    // The program's own generator is reseeded from the storm's at every step,
    // so a seed replays the same run.
    platform::Random::seed(dice.raw());

    constexpr int saveWeight = 8;
    std::string done;
    if (dice.below(10000) == 0) {
        done = restart(dice);
    } else {
        int total = saveWeight;
        for (const Action &a : actions)
            total += a.weight;
        int roll = dice.below(total);
        for (const Action &a : actions) {
            if (roll < a.weight) {
                done = a.run(dice);
                break;
            }
            roll -= a.weight;
        }
        if (done.empty())
            done = saveDialogStep(dice, sandbox);
    }
    // What the event loop would deliver next without waiting: deferred
    // deletes of closed windows, queued calls, repaints.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    return done;
}

} // namespace storm

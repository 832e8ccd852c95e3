// SPDX-License-Identifier: GPL-3.0-or-later
#include "storm/storm.h"

#include "app/forms.h"
#include "canvas/form1.h"
#include "palette/form2.h"
#include "selection/form1a.h"
#include "selection/module1.h"

#include <QApplication>

#include <cmath>
#include <cstdio>

namespace storm {

namespace {

// Looks for contradictions in the program's state across its forms, timers and surfaces. Each
// check returns an empty string when its rule holds and otherwise a sentence with the offending
// values, which this helper formats and cuts at 255 characters. brokenInvariant is the way in: it
// runs the checks in a fixed order and reports the first one that fails.
std::string why(const char *fmt, auto... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

std::string selectionInvariant()
{
    using namespace Module1;
    // Written as a negated >= so that a NaN is reported too; a plain SelW < 0 would let it
    // through.
    if (!(SelW >= 0) || !(SelH >= 0))
        return why("selection size negative: SelW %g SelH %g", double(SelW), double(SelH));
    // Only 0 and -1 are accepted as the flag's values, so even a 1 is reported.
    if (SelActive != 0 && SelActive != -1)
        return why("SelActive is %d", int(SelActive));
    if (SelActive == -1) {
        // The size may differ by up to one pixel, as the rectangle need not be whole: for a SelW
        // of 31.5 a box 31 or 32 wide passes, and one 33 wide is off by 1.5 and fails.
        const platform::PictureBox *picSelect = app::form1A().picSelect;
        // picSelect holds the lifted pixels: its size is the rectangle's.
        if (std::abs(picSelect->width() - SelW) > 1 || std::abs(picSelect->height() - SelH) > 1)
            return why("picSelect is %dx%d for a %gx%g selection", picSelect->width(),
                       picSelect->height(), double(SelW), double(SelH));
        const QImage lifted = picSelect->Image();
        if (!lifted.isNull() && lifted.size() != picSelect->size())
            return why("picSelect's picture is %dx%d in a %dx%d box", lifted.width(),
                       lifted.height(), picSelect->width(), picSelect->height());
    }
    return {};
}

std::string paletteInvariant()
{
    if (!app::form2Exists())
        return {};
    Form2 &palette = app::form2();
    int selected = 0;
    // Only buttons placed directly on the palette are counted. No selected tool is accepted; two
    // at once are not.
    for (auto *b : palette.findChildren<platform::OptionButton *>(Qt::FindDirectChildrenOnly))
        selected += b->Value();
    if (selected > 1)
        return why("%d tools selected at once", selected);
    if (palette.LineWidth < 1 || palette.LineWidth > 100)
        return why("line width %d", int(palette.LineWidth));
    // The scroll bar, the variable, the canvas's pen and the caption agree.
    const int width = palette.HScroll1->Value();
    // The scroll bar's value is the reference for the other three, and the caption has to be the
    // bare decimal number.
    if (palette.LineWidth != width || app::form1().DrawWidth() != width
        || palette.Label2->Caption() != QString::number(width))
        return why("width %d, LineWidth %d, DrawWidth %d, caption %s", width,
                   int(palette.LineWidth), app::form1().DrawWidth(),
                   qPrintable(palette.Label2->Caption()));
    // At width 1 both buttons must be enabled. From width 2 up both must be disabled and neither
    // may still be selected.
    const bool styles = width == 1;
    if (palette.Option2->isEnabled() != styles || palette.Option3->isEnabled() != styles
        || (!styles && (palette.Option2->Value() || palette.Option3->Value())))
        return why("dash and dot buttons wrong at width %d", width);
    return {};
}

// The timers sleep while a tick could change nothing; whenever one could,
// its timer must be awake, or the program would stop doing it.
std::string timerInvariant()
{
    Form1 &canvas = app::form1();
    // Without a visible palette only the canvas's Timer1 matters, and the checks below, which read
    // the palette's buttons and timer, are skipped.
    if (!app::form2Exists() || !app::form2().isVisible()) {
        if (!canvas.Timer1->Enabled())
            return "the palette is hidden or gone and nothing will bring it back";
        return {};
    }
    Form2 &palette = app::form2();
    if (app::form1A().isVisible() && !palette.Option13->Value() && !palette.Timer1->Enabled())
        return "the selection window is up without the save tool and nothing will hide it";
    if (palette.Option7->Value() && (canvas.PressCount == 1 || canvas.PressCount == 2)
        && !canvas.Timer2->Enabled())
        return why("bubble tool held (PressCount %d) and no bubbles will come",
                   int(canvas.PressCount));
    // A swatch that lags behind the pen is accepted as long as Timer2 runs; the two must match
    // only once it is off.
    if (!canvas.Timer2->Enabled() && palette.Picture1->BackColor() != canvas.ForeColor())
        return why("swatch %06x for pen %06x and no tick will catch up",
                   unsigned(palette.Picture1->BackColor()), unsigned(canvas.ForeColor()));
    return {};
}

// Every surface's persistent and screen images agree wherever no screen
// drawing is remembered.
std::string surfaceInvariant()
{
    // The cast gives null for widgets that are not surfaces, so those are passed over.
    for (QWidget *w : QApplication::allWidgets())
        if (const auto *s = qobject_cast<platform::Surface *>(w); s && !s->buffersConsistent())
            return why("the buffers of a %s disagree", s->metaObject()->className());
    return {};
}

} // namespace

std::string brokenInvariant()
{
    // Every chooser and message box is scripted: a real one would wait for
    // a user who is not there.
    if (QWidget *modal = QApplication::activeModalWidget())
        return why("a modal window is open: %s", modal->metaObject()->className());
    // The order decides what is reported: a failure here hides those of the checks after it.
    for (const auto &check : {savePostcondition, selectionInvariant, paletteInvariant,
                              timerInvariant, surfaceInvariant})
        if (std::string broken = check(); !broken.empty())
            return broken;
    return {};
}

} // namespace storm

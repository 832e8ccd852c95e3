// SPDX-License-Identifier: GPL-3.0-or-later
#include "storm/dialogs.h"
#include "storm/storm.h"

#include "app/forms.h"
#include "save/form3.h"
#include "save/form5.h"
#include "selection/form1a.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <optional>

namespace storm {

namespace {

// What was wrong with the latest faulty save, empty when nothing is pending. save() fills it and
// savePostcondition() empties it.
std::string saveProblem;

// Nothing for a missing path, a folder or a file that cannot be opened. An existing empty file
// gives an empty array instead, so the two states compare as different.
std::optional<QByteArray> contents(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

bool samePixels(const QImage &saved, const QImage &lifted)
{
    if (saved.size() != lifted.size())
        return false;
    // One common format lets a 24-bit file compare with a picture of another depth. The mask below
    // drops the top byte, leaving only red, green and blue to count.
    const QImage a = saved.convertToFormat(QImage::Format_RGB32);
    const QImage b = lifted.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) ^ b.pixel(x, y)) & 0xFFFFFF)
                return false;
    return true;
}

// "保存": the only message is the outcome; a success wrote exactly the lifted
// pixels, a failure left whatever was at the path as it was.
std::string save(Form3 &dialog, Sandbox &sandbox)
{
    const QString path = dialog.Text1->Text();
    // Noted before the click, so a file left by a failed save is not taken for a stray one.
    sandbox.noteAsked(path);
    // The old bytes and the lifted picture must be read before the click, which may change both.
    const std::optional<QByteArray> before = contents(path);
    const QImage lifted = app::form1A().picSelect->Image();
    // Drops messages from earlier in the step, so that the count below covers this save alone.
    takeMessages();
    dialog.Command2->click();
    const std::vector<QString> shown = takeMessages();
    if (shown.size() != 1) {
        saveProblem = "a save showed " + std::to_string(shown.size()) + " messages";
    } else if (shown[0] == QStringLiteral("保存完了")) {
        // The format is named because some save paths have no .bmp ending.
        if (const QImage saved(path, "BMP"); !samePixels(saved, lifted))
            saveProblem = "a save reported success but the file is not the lifted picture: "
                          + path.toStdString() + " holds " + std::to_string(saved.width()) + "x"
                          + std::to_string(saved.height()) + ", lifted "
                          + std::to_string(lifted.width()) + "x" + std::to_string(lifted.height());
    } else if (shown[0] == QStringLiteral("ファイルが存在しません")) {
        // Covers both cases: a path that held no file must still hold none, and an existing file
        // must keep its bytes.
        if (contents(path) != before)
            saveProblem = "a failed save changed " + path.toStdString();
    } else {
        saveProblem = "a save said: " + shown[0].toStdString();
    }
    return "save dialog save to \"" + path.toStdString() + "\" -> "
           + (shown.empty() ? std::string("nothing") : shown[0].toStdString());
}

std::string preview(Dice &dice)
{
    // With no preview window the button is the only choice, and no dice are rolled. With one open,
    // the button gets 50%, the timer 40% and the double-click 10%.
    if (!app::form5Exists() || dice.chance(0.5)) {
        app::form3().Command4->click();
        return "save dialog preview";
    }
    Form5 &window = app::form5();
    if (dice.chance(0.8)) {
        if (window.Timer1->Enabled())
            window.Timer1->tick();
        return "preview Timer1";
    }
    window.Picture1_DblClick();
    return "preview picture double-click";
}

} // namespace

std::string savePostcondition()
{
    std::string out;
    // The swap clears the stored text, so one bad save is reported once and not again on later
    // steps.
    out.swap(saveProblem);
    return out;
}

std::string saveDialogStep(Dice &dice, Sandbox &sandbox)
{
    // Without the dialog the other actions have no target, so the step is spent on a mouse release
    // that may open it, with button 1 four times in five.
    if (!app::form3Exists()) {
        app::form1A().picView_MouseUp(dice.chance(0.8) ? 1 : 2, 0, 10, 10);
        return "picView up (opens the save dialog)";
    }
    Form3 &dialog = app::form3();
    // Out of twelve: three set a path, three save, one browses, two preview, one cancels and two
    // (10 and 11) close the window.
    switch (dice.below(12)) {
    case 0: case 1: case 2: {
        const QString path = sandbox.savePath(dice);
        dialog.Text1->setText(path);
        return "save dialog path \"" + path.toStdString() + "\"";
    }
    case 3: case 4: case 5:
        return save(dialog, sandbox);
    case 6:
        dialog.Command1->click();
        // Read after the click, so the trace shows the path that browsing left behind.
        return "save dialog browse -> \"" + dialog.Text1->Text().toStdString() + "\"";
    case 7: case 8:
        return preview(dice);
    case 9:
        dialog.Command3->click();
        return "save dialog cancel";
    default:
        dialog.close();
        return "save dialog title-bar close";
    }
}

} // namespace storm

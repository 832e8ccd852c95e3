// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/common_dialog.h"

#include "platform/window_stack.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QWidget>

namespace platform {

namespace {

// Runs the colour, font and save dialogs behind an object whose fields are both input and output.
// Each Show method hands its current fields to a replaceable function from one set shared by the
// whole process, and writes fields back only when a value is returned, so a cancelled dialog
// changes nothing. The Qt functions here fill that set on first use; substitutes then serve every
// CommonDialog until they are reset.
std::optional<Colour> qtColour(Colour initial, QWidget *owner)
{
    QColorDialog dialog(toQColor(initial), owner);
    keepAboveOthers(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return fromQColor(dialog.selectedColor());
}

// Qt's font dialog has no colour; the "effects" flag adds one after the font,
// so a single choice still yields both, as the program expects.
std::optional<CommonDialog::FontChoice> qtFont(const CommonDialog::FontChoice &initial,
                                               int flags, QWidget *owner)
{
    QFontDialog dialog(initial.font, owner);
    keepAboveOthers(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    CommonDialog::FontChoice choice{dialog.selectedFont(), initial.colour};
    // Cancelling this second dialog does not undo the font choice: the font is still returned,
    // with the initial colour.
    if (flags & 256) {
        QColorDialog colours(toQColor(initial.colour), owner);
        keepAboveOthers(&colours);
        if (colours.exec() == QDialog::Accepted)
            choice.colour = fromQColor(colours.selectedColor());
    }
    return choice;
}

std::optional<QString> qtSaveFile(const QString &initial, const QString &filter, QWidget *owner)
{
    QFileDialog dialog(owner, QString(), initial, CommonDialog::qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program writes exactly the path chosen; no suffix is added.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    keepAboveOthers(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

CommonDialog::Choosers defaults()
{
    return {qtColour, qtFont, qtSaveFile};
}

CommonDialog::Choosers &choosers()
{
    static CommonDialog::Choosers c = defaults();
    return c;
}

} // namespace

CommonDialog::CommonDialog(QWidget *owner)
    : QObject(owner)
    , owner_(owner)
{
}

void CommonDialog::ShowColor()
{
    if (auto c = choosers().colour(Color, owner_))
        Color = *c;
}

void CommonDialog::ShowFont()
{
    FontChoice initial;
    // An empty name or a size of zero or less leaves the default QFont's value in place.
    if (!FontName.isEmpty())
        initial.font.setFamily(FontName);
    if (FontSize > 0)
        initial.font.setPointSizeF(FontSize);
    initial.font.setBold(FontBold);
    initial.font.setItalic(FontItalic);
    initial.colour = Color;
    if (auto f = choosers().font(initial, Flags, owner_)) {
        FontName = f->font.family();
        FontBold = f->font.bold();
        FontItalic = f->font.italic();
        // pointSizeF gives -1 for a font sized in pixels, which the next ShowFont skips as unset.
        FontSize = float(f->font.pointSizeF());
        if (Flags & 256)
            Color = f->colour;
    }
}

void CommonDialog::ShowSave()
{
    if (auto f = choosers().saveFile(FileName, Filter, owner_))
        FileName = *f;
}

// Turns description and pattern pairs into Qt's form: "Text|*.txt;*.log|All|*.*" becomes "Text
// (*.txt *.log);;All (*.*)". A last description without a pattern is dropped.
QString CommonDialog::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the description's last parentheses; a
        // description that already ends with them is taken as it is.
        const QString shown = QLatin1Char('(') + pattern + QLatin1Char(')');
        // The comparison uses the pattern with spaces, so "Bitmap (*.bmp)|*.bmp" stays "Bitmap
        // (*.bmp)", while a description ending in "(*.a;*.b)" gets a second group.
        if (parts[i].endsWith(shown))
            out << parts[i];
        else
            out << parts[i] + QLatin1Char(' ') + shown;
    }
    return out.join(QStringLiteral(";;"));
}

void CommonDialog::setChoosers(Choosers c)
{
    // An empty function in c selects the Qt dialog, not a substitute installed earlier.
    Choosers d = defaults();
    choosers() = {c.colour ? c.colour : d.colour, c.font ? c.font : d.font,
                  c.saveFile ? c.saveFile : d.saveFile};
}

void CommonDialog::resetChoosers()
{
    choosers() = defaults();
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/common_dialog.h"

#include "platform/runtime/window_stack.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QSettings>
#include <QWidget>

namespace platform {

namespace {

// Qt's choosers keep their own state in the user's settings: the file
// chooser its folder history and last folder (written when it closes, read
// when it opens), the colour chooser its custom colours (written at exit).
// The program keeps nothing between runs, so those settings live at a path
// that can never be created: nothing is read, and every write fails quietly.
// The choosers of the desktop (a portal, another toolkit's) keep histories
// of their own, so Qt's are used.
void keepNoChooserState()
{
    static const bool done = [] {
        const QString nowhere = QStringLiteral("/dev/null");
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
                QSettings::setPath(format, scope, nowhere);
        return true;
    }();
    (void)done;
}

std::optional<Colour> qtColour(Colour initial, QWidget *owner)
{
    keepNoChooserState();
    QColorDialog dialog(toQColor(initial), owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    keepAboveOthers(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return fromQColor(dialog.selectedColor());
}

// Qt's font dialog has no colour; the "effects" flag adds one after the font,
// so a single choice still yields both, as the program expects. It stays
// one choice: a cancel in either dialog cancels the whole of it, and font,
// size, style and colour all stay as they were.
std::optional<CommonDialog::FontChoice> qtFont(const CommonDialog::FontChoice &initial,
                                               int flags, QWidget *owner)
{
    keepNoChooserState();
    QFontDialog dialog(initial.font, owner);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    keepAboveOthers(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    CommonDialog::FontChoice choice{dialog.selectedFont(), initial.colour};
    if (flags & CommonDialog::kFontEffects) {
        QColorDialog colours(toQColor(initial.colour), owner);
        colours.setOption(QColorDialog::DontUseNativeDialog);
        keepAboveOthers(&colours);
        if (colours.exec() != QDialog::Accepted)
            return std::nullopt;
        choice.colour = fromQColor(colours.selectedColor());
    }
    return choice;
}

std::optional<QString> qtSaveFile(const QString &initial, const QString &filter, QWidget *owner)
{
    keepNoChooserState();
    QFileDialog dialog(owner, QString(), initial, CommonDialog::qtFilter(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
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
        FontSize = float(f->font.pointSizeF());
        if (Flags & kFontEffects)
            Color = f->colour;
    }
}

void CommonDialog::ShowSave()
{
    if (auto f = choosers().saveFile(FileName, Filter, owner_))
        FileName = *f;
}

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
        if (parts[i].endsWith(shown))
            out << parts[i];
        else
            out << parts[i] + QLatin1Char(' ') + shown;
    }
    return out.join(QStringLiteral(";;"));
}

void CommonDialog::setChoosers(Choosers c)
{
    Choosers d = defaults();
    choosers() = {c.colour ? c.colour : d.colour, c.font ? c.font : d.font,
                  c.saveFile ? c.saveFile : d.saveFile};
}

void CommonDialog::resetChoosers()
{
    choosers() = defaults();
}

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/pixels/colour.h"

#include <QFont>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

// The standard colour, font and save-file choosers. An instance keeps its
// values between uses; the program reads them after a chooser closes and
// never asks whether the user confirmed, so a cancelled chooser leaves the
// previous values in place.
class CommonDialog : public QObject
{
    Q_OBJECT

public:
    explicit CommonDialog(QWidget *owner);

    Colour Color = 0;
    QString FontName;
    bool FontBold = false;
    bool FontItalic = false;
    float FontSize = 0;
    QString FileName;
    QString Filter; // "description|pattern|..." pairs
    int Flags = 0;

    // Flags of the font chooser, added together: which fonts it lists, and
    // whether it offers effects, the font colour among them.
    static constexpr int kScreenFonts = 1;
    static constexpr int kPrinterFonts = 2;
    static constexpr int kFontEffects = 256;

    void ShowColor();
    void ShowFont();
    void ShowSave();

    // Qt's form of Filter: "Bitmap|*.bmp|" becomes "Bitmap (*.bmp)", and
    // "bmp(*.bmp)|*.bmp|", which already shows its pattern, "bmp(*.bmp)".
    static QString qtFilter(const QString &filter);

    // What a chooser answers; an empty optional is a cancel.
    struct FontChoice
    {
        QFont font;
        Colour colour = 0;
    };
    struct Choosers
    {
        std::function<std::optional<Colour>(Colour initial, QWidget *owner)> colour;
        std::function<std::optional<FontChoice>(const FontChoice &initial, int flags,
                                                QWidget *owner)> font;
        std::function<std::optional<QString>(const QString &initial, const QString &filter,
                                             QWidget *owner)> saveFile;
    };
    // Replaces the choosers (tests script the answers); the defaults are Qt's.
    static void setChoosers(Choosers choosers);
    static void resetChoosers();

private:
    QWidget *owner_;
};

} // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "storm/dialogs.h"

#include "platform/runtime/common_dialog.h"
#include "platform/runtime/message_box.h"

#include <QFont>

namespace storm {

namespace {

// Plays the user at the colour, font and save-file choosers and at message boxes. scriptDialogs()
// has to run first, because the choosers reach the dice and the sandbox through the two pointers
// here, so both objects must outlive the last chooser call. Message texts pile up in the vector
// until takeMessages() empties it.
Dice *scriptDice = nullptr;
Sandbox *scriptSandbox = nullptr;
std::vector<QString> shownMessages;

} // namespace

// Every chooser answers at once, as a user would: a choice, or a cancel.
void scriptDialogs(Dice &dice, Sandbox &sandbox)
{
    scriptDice = &dice;
    scriptSandbox = &sandbox;
    platform::CommonDialog::Choosers choosers;
    choosers.colour = [](platform::Colour, QWidget *) -> std::optional<platform::Colour> {
        if (scriptDice->chance(0.2))
            return std::nullopt;
        static const std::vector<platform::Colour> colours{0x000000u, 0xFFFFFFu, 0x0000FFu,
                                                           0x00FF00u, 0xFF0000u, 0x808080u};
        // Half the colours come from the fixed list and half from the low 24 bits of a raw draw:
        // 0x123456789A gives 0x56789A.
        return scriptDice->chance(0.5) ? scriptDice->pickFrom(colours)
                                       : platform::Colour(scriptDice->raw() & 0xFFFFFFu);
    };
    choosers.font = [](const platform::CommonDialog::FontChoice &, int,
                       QWidget *) -> std::optional<platform::CommonDialog::FontChoice> {
        if (scriptDice->chance(0.2))
            return std::nullopt;
        static const std::vector<QString> families{
            QStringLiteral("Noto Sans CJK JP"), QStringLiteral("DejaVu Sans"), QString(),
            QStringLiteral("No Such Font"), QStringLiteral("ＭＳ Ｐゴシック")};
        static const std::vector<double> sizes{1, 6, 8.25, 12, 36, 96, 200};
        platform::CommonDialog::FontChoice choice;
        // Each draw is its own statement, so the order is fixed; swapping two changes what a given
        // seed replays from here on.
        choice.font.setFamily(scriptDice->pickFrom(families));
        choice.font.setPointSizeF(scriptDice->pickFrom(sizes));
        choice.font.setBold(scriptDice->chance(0.5));
        choice.font.setItalic(scriptDice->chance(0.5));
        choice.colour = platform::Colour(scriptDice->raw() & 0xFFFFFFu);
        return choice;
    };
    choosers.saveFile = [](const QString &, const QString &,
                           QWidget *) -> std::optional<QString> {
        if (scriptDice->chance(0.3))
            return std::nullopt;
        return scriptSandbox->savePath(*scriptDice);
    };
    platform::CommonDialog::setChoosers(choosers);
    // The handler only records the text, so no box waits for a click.
    platform::setMessageBoxHandler([](const QString &text, platform::MsgIcon) {
        shownMessages.push_back(text);
    });
}

std::vector<QString> takeMessages()
{
    // The swap leaves the store empty, so each message is handed over once.
    std::vector<QString> out;
    out.swap(shownMessages);
    return out;
}

bool isKnownMessage(const QString &text)
{
    // The whole text must match exactly; a box with any other wording makes the storm fail, so new
    // messages belong here.
    static const QStringList known{QStringLiteral("この機能はまだできていません。"),
                                   QStringLiteral("保存完了"),
                                   QStringLiteral("ファイルが存在しません"),
                                   // the save tool's capture failed: the storm's
                                   // screen gives no picture now and then
                                   QStringLiteral("画面を取り込めませんでした。")};
    return known.contains(text);
}

} // namespace storm

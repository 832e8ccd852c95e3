// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storm/storm.h"

#include <QString>

#include <vector>

namespace storm {

// Scripts the colour, font and save-file choosers and the message boxes.
void scriptDialogs(Dice &dice, Sandbox &sandbox);
// The message boxes shown since the last call.
std::vector<QString> takeMessages();
// Whether a message box text is one the program has.
bool isKnownMessage(const QString &text);

} // namespace storm

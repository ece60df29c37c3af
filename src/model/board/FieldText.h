// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/Text.h"

#include <QString>
#include <QStringView>

#include <optional>

// Values live as text in the board's edit fields; these turn that text into what is stored or stepped.
namespace board {

using storage::trimmedText;

// The whole number an edit field shows: optional blanks, an optional sign, decimal digits and nothing after
// them, within signed 32 bits; -1 for any other text.
int fieldNumber(QStringView text);

// The number a field is saved as: its trimmed text read as a whole number, -1 when it is not one.
int savedNumber(QStringView text);

// Hit points by arithmetic: whole numbers joined by "+" and "-", with at least one of them after a number ("32-7",
// "18+4-2", "25 - 7", "-7+3"; blanks around the numbers and signs), give their result, limited to MinHitPoints to
// MaxHitPoints. Anything else, a single number ("-7") included, gives nullopt: it keeps its usual meaning.
std::optional<int> hitPointArithmetic(QStringView text);

// A change of hit points typed as an amount, for several combatants at once: the same arithmetic, or a single
// number. "-17" and "17" take 17 off (an amount without a sign is damage), "+5" adds 5, "-10-7" takes 17 off;
// nullopt for anything else. At most the whole range of hit points either way.
std::optional<int> hitPointChange(QStringView text);
// The hit points current (a whole number) after change, moved towards and within MinHitPoints to MaxHitPoints as an
// arrow moves them; nullopt when current is not a whole number.
std::optional<int> hitPointsAfter(QStringView current, int change);

} // namespace board

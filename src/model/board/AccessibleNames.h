// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/BoardLayout.h"

#include <QString>
#include <QStringList>

#include <functional>

// What a screen reader says for the controls of a panel: whose the control is and what it holds ("Spieler 2,
// Lebenspunkte", "Monster 7, Initiative"), and for the controls that need one a short hint of use. Names are put
// together from a few words, each looked up in the interface language, so a translation lists these words
// rather than every name of the board. No widgets: plain texts only.
namespace board {

// The controls of a panel besides the seven value fields.
enum class PanelControl { NameField, CreatureBox, DownArrow, UpArrow };

// The translation of a word of the design (German), or the word itself.
using WordLookup = std::function<QString(const QString& word)>;

// The context under which the translations look up these words.
QString accessibleWordsContext();
// Every word the names and hints are built from, as the design writes them.
QStringList accessibleWords();

// The combatant's number within its kind: players and NPCs 1 to 6 by column, monsters 1 to 12 (row 3 holds 1
// to 6, row 4 holds 7 to 12, left to right).
int combatantNumber(int row, int column);

QString accessibleName(PanelControl control, int row, int column, const WordLookup& word);
QString accessibleName(Value value, int row, int column, const WordLookup& word);
// Empty for the controls whose name says all.
QString accessibleDescription(PanelControl control, const WordLookup& word);

} // namespace board

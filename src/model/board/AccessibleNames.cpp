// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/AccessibleNames.h"

namespace board {

namespace {

// The words of the design, besides those of the kinds (CombatantKind.h) and of the values (Combatant.h).
const QString NameWord = board::Name.word.toString();
// These strings are set up during static initialization, so the functions below must not be called
// from another file's static initializers.
const QString Creature = QStringLiteral("Kreatur");
const QString LowerHitPoints = QStringLiteral("Lebenspunkte senken");
const QString RaiseHitPoints = QStringLiteral("Lebenspunkte erhöhen");
const QString ArrowHint = QStringLiteral("Jeder Klick: um 1");
const QString CreatureHint = QStringLiteral("Kreatur wählen: tippen oder Liste öffnen");

QString kindWord(int row)
{
    return facts(kindOfRow(row)).word.toString();
}

QString valueWord(Value value)
{
    return facts(value).word.toString();
}

const QString& controlWord(PanelControl control)
{
    // There is no default label, so a compiler can warn about an enumerator left out. UpArrow
    // leaves the switch for the final return, which also gives every path a result; a control not
    // handled here would be named as raising hit points.
    switch (control) {
    case PanelControl::NameField:
        return NameWord;
    case PanelControl::CreatureBox:
        return Creature;
    case PanelControl::DownArrow:
        return LowerHitPoints;
    case PanelControl::UpArrow:
        break;
    }
    return RaiseHitPoints;
}

// "Spieler 2, Lebenspunkte": whose, then what.
QString whoseWhat(int row, int column, const QString& what, const WordLookup& word)
{
    // The two words are looked up separately, while their order, the number and the comma are
    // fixed for every language. The lookup must hold a callable, since calling an empty
    // std::function throws.
    return word(kindWord(row)) + u' ' + QString::number(combatantNumber(row, column)) + QStringLiteral(", ") +
           word(what);
}

} // namespace

QString accessibleWordsContext()
{
    return QStringLiteral("TForm1.Accessible");
}

QStringList accessibleWords()
{
    // Each text handed to a lookup in this file has to be in this list as well, or translators
    // working from it would not see the word.
    QStringList words;
    for (const KindFacts& kind : Kinds)
        words.append(kind.word.toString());
    words += QStringList{NameWord, Creature, LowerHitPoints, RaiseHitPoints};
    for (const ValueFacts& value : Values)
        words.append(value.word.toString());
    return words + QStringList{ArrowHint, CreatureHint};
}

int combatantNumber(int row, int column)
{
    // Rows and columns count from 1. Row 4, column 2 is a monster whose kind starts at row 3, so
    // (4 - 3) * 6 + 2 gives 8; in a kind's first row the number is just the column.
    return (row - facts(kindOfRow(row)).firstRow) * ColumnCount + column;
}

QString accessibleName(PanelControl control, int row, int column, const WordLookup& word)
{
    return whoseWhat(row, column, controlWord(control), word);
}

QString accessibleName(Value value, int row, int column, const WordLookup& word)
{
    return whoseWhat(row, column, valueWord(value), word);
}

QString accessibleDescription(PanelControl control, const WordLookup& word)
{
    switch (control) {
    case PanelControl::CreatureBox:
        return word(CreatureHint);
    case PanelControl::DownArrow:
    case PanelControl::UpArrow:
        return word(ArrowHint);
    case PanelControl::NameField:
        break;
    }
    // Reached for the name field, without any call of the lookup.
    return {};
}

} // namespace board

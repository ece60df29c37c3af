// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/AccessibleNames.h"

namespace board {

namespace {

// The words of the design.
const QString Player = QStringLiteral("Spieler");
const QString Npc = QStringLiteral("NSC");
const QString Monster = QStringLiteral("Monster");
const QString NameWord = board::Name.word.toString();
const QString Creature = QStringLiteral("Kreatur");
const QString LowerHitPoints = QStringLiteral("Lebenspunkte senken");
const QString RaiseHitPoints = QStringLiteral("Lebenspunkte erhöhen");
const QString ArrowHint = QStringLiteral("Jeder Klick: um 1");
const QString CreatureHint = QStringLiteral("Kreatur wählen: tippen oder Liste öffnen");

const QString& kindWord(int row)
{
    switch (kindOfRow(row)) {
    case CombatantKind::Player:
        return Player;
    case CombatantKind::Npc:
        return Npc;
    case CombatantKind::Monster:
        break;
    }
    return Monster;
}

QString valueWord(Value value)
{
    return facts(value).word.toString();
}

const QString& controlWord(PanelControl control)
{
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
    QStringList words = {Player, Npc, Monster, NameWord, Creature, LowerHitPoints, RaiseHitPoints};
    for (const ValueFacts& value : Values)
        words.append(value.word.toString());
    return words + QStringList{ArrowHint, CreatureHint};
}

int combatantNumber(int row, int column)
{
    return kindOfRow(row) == CombatantKind::Monster ? (row - NpcRow - 1) * ColumnCount + column : column;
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
    return {};
}

} // namespace board

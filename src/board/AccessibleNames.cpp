/*
 * Composes the spoken names and descriptions of the board's controls from a fixed set of German
 * words. Each word passes through the caller's WordLookup on its own, so the German text doubles
 * as the lookup key, while the number and punctuation are added here untranslated. Both
 * accessibleName overloads pick a word by control or value and share whoseWhat for the rest.
 */
#include "board/AccessibleNames.h"

namespace board {

namespace {

// The words of the design.
const QString Player = QStringLiteral("Spieler");
const QString Npc = QStringLiteral("NSC");
const QString Monster = QStringLiteral("Monster");
const QString Name = QStringLiteral("Name");
const QString Creature = QStringLiteral("Kreatur");
const QString HitPoints = QStringLiteral("Lebenspunkte");
const QString LowerHitPoints = QStringLiteral("Lebenspunkte senken");
const QString RaiseHitPoints = QStringLiteral("Lebenspunkte erhöhen");
const QString Defence = QStringLiteral("Abwehr");
const QString CloseCombat = QStringLiteral("Nahkampf");
const QString RangedCombat = QStringLiteral("Fernkampf");
const QString Initiative = QStringLiteral("Initiative");
const QString Spell = QStringLiteral("Zauber");
const QString TargetedSpell = QStringLiteral("Zielzauber");
const QString ArrowHint = QStringLiteral("Jeder Klick: um 1");
const QString CreatureHint = QStringLiteral("Kreatur wählen: tippen oder Liste öffnen");

// The last kind leaves the switch by break, so the function returns a valid reference on every
// path. Having no default label lets the compiler warn when a new kind is not handled.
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

const QString& valueWord(Value value)
{
    switch (value) {
    case Value::HP:
        return HitPoints;
    case Value::PA:
        return Defence;
    case Value::S1:
        return CloseCombat;
    case Value::S2:
        return RangedCombat;
    case Value::INI:
        return Initiative;
    case Value::Zauber:
        return Spell;
    case Value::ZielZauber:
        break;
    }
    return TargetedSpell;
}

const QString& controlWord(PanelControl control)
{
    switch (control) {
    case PanelControl::NameField:
        return Name;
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

// Lists the untranslated keys; a word added above has to be added here too, or this list no longer
// covers what the lookup can be asked for.
QStringList accessibleWords()
{
    return {Player,  Npc,         Monster,      Name,       Creature, HitPoints,     LowerHitPoints, RaiseHitPoints,
            Defence, CloseCombat, RangedCombat, Initiative, Spell,    TargetedSpell, ArrowHint,      CreatureHint};
}

int combatantNumber(int row, int column)
{
    // Monsters fill several rows but are numbered as one run: the first row after NpcRow counts
    // from column, the next continues at ColumnCount + column. With NpcRow 2, row 4 and column 3
    // give ColumnCount + 3. Players and NPCs have one row each, so their column is the number.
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

// Depends on the control alone, as the hint is the same for each combatant; a name field yields an
// empty string without consulting the lookup.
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

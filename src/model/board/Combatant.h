// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/TCharacter.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>

// What a combatant is made of: a name and seven values. This table is the one home of the facts about them: the
// name part of each value field ("Edit_HP_2_3"), the key of a player panel in the board file ("HP"), the key of
// the bestiary column in the board file ("Lebenskraft") with its default, the field of the creature record and
// the word a screen reader says. Every list of them in the program (loading and saving the player row, the
// template of a new board, reading the bestiary, a pick, the fight file, the names for screen readers) is read
// from here, in this order, which is the order of the board file and of the creature record.
namespace board {

// The seven values of a combatant.
enum class Value { HP, PA, S1, S2, INI, Zauber, ZielZauber };
inline constexpr std::size_t ValueCount = 7;

struct ValueFacts {
    Value value;
    QStringView name;        // in control names, as a panel key in the board file and in the fight file
    QStringView bestiaryKey; // the board file's key of the bestiary column that holds the value
    int defaultColumn;       // that column when the board file does not say
    int TCharacter::*field;  // where a creature keeps it
    QStringView word;        // what a screen reader calls it, a word of the design (German)
};

inline constexpr std::array<ValueFacts, ValueCount> Values = {{
    {Value::HP, u"HP", u"Lebenskraft", 2, &TCharacter::HP, u"Lebenspunkte"},
    {Value::PA, u"PA", u"Abwehr", 3, &TCharacter::PA, u"Abwehr"},
    {Value::S1, u"S1", u"Schlagen", 4, &TCharacter::S1, u"Nahkampf"},
    {Value::S2, u"S2", u"Schiessen", 5, &TCharacter::S2, u"Fernkampf"},
    {Value::INI, u"INI", u"Initiative", 6, &TCharacter::INI, u"Initiative"},
    {Value::Zauber, u"Zauber", u"Zauber", 7, &TCharacter::Zauber, u"Zauber"},
    {Value::ZielZauber, u"ZielZauber", u"Zielzauber", 8, &TCharacter::ZielZauber, u"Zielzauber"},
}};

// The name, which the seven values follow wherever the board file and the bestiary list them.
struct NameFacts {
    QStringView key;         // the player panel's key in the board file and the fight file
    QStringView bestiaryKey; // the board file's key of the bestiary column of the names
    int defaultColumn;
    QStringView word; // what a screen reader calls a player's name field
};
inline constexpr NameFacts Name = {u"Name", u"Name", 1, u"Name"};

constexpr const ValueFacts& facts(Value value)
{
    return Values[static_cast<std::size_t>(value)];
}

inline constexpr std::array<Value, ValueCount> AllValues = [] {
    std::array<Value, ValueCount> values{};
    for (std::size_t i = 0; i < ValueCount; ++i)
        values[i] = Values[i].value;
    return values;
}();

// The table must list the values in the order of the enumeration, which indexes it.
static_assert([] {
    for (std::size_t i = 0; i < ValueCount; ++i)
        if (static_cast<std::size_t>(Values[i].value) != i)
            return false;
    return true;
}());

} // namespace board

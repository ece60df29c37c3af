// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Marks a value cell of the bestiary that is not a whole number; shown as an empty field.
inline constexpr int NO_VALUE = -1000;

// One creature of the bestiary.
struct TCharacter {
    QString Name;
    int HP = NO_VALUE;
    int PA = NO_VALUE;
    int S1 = NO_VALUE;
    int S2 = NO_VALUE;
    int INI = NO_VALUE;
    int Zauber = NO_VALUE;
    int ZielZauber = NO_VALUE;

    friend bool operator==(const TCharacter&, const TCharacter&) = default;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bestiary/BestiarySettings.h"
#include "model/bestiary/CreatureList.h"
#include "model/board/TCharacter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QLocale>

#include <stop_token>

namespace board {

// The creatures of one bestiary file: the rows whose kind cell marks a monster, and the others (NPCs). Each
// list is in ascending order of its rows' normalised lines (name, kind flag and the seven value cells joined
// by the separator), compared without regard to case in the collation of a locale.
struct Bestiary {
    CreatureList npcs;
    CreatureList monsters;

    // Reads bestiary bytes (taken byte for byte; names are UTF-8) with a board's column settings. A read whose
    // stop is asked for ends with board::Stopped.
    static Bestiary parse(QByteArrayView bytes, const BestiarySettings& settings,
                          const QLocale& collationLocale = QLocale::system().collation(),
                          const std::stop_token& stop = {});
    // The same, freeing the bytes as soon as they are read, so that they and the lists are never held at once.
    static Bestiary parse(QByteArray&& bytes, const BestiarySettings& settings,
                          const QLocale& collationLocale = QLocale::system().collation(),
                          const std::stop_token& stop = {});

    // Whether any line of bytes gives a creature with the settings' columns, as parse reads them: it stops at the
    // first.
    static bool hasCreature(QByteArrayView bytes, const BestiarySettings& settings);

    // The cells of one line, untrimmed, split at separator with '"' as quote character.
    static QList<QByteArray> splitLine(QByteArrayView line, QByteArrayView separator);

    // A value cell as a number: decimal, optional sign, leading zeros allowed, 32-bit range; else NO_VALUE.
    static int toValue(QByteArrayView cell);

private:
    static Bestiary parse(QByteArrayView bytes, QByteArray* owner, const BestiarySettings& settings,
                          const QLocale& collationLocale, const std::stop_token& stop);
};

} // namespace board

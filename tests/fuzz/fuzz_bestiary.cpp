// SPDX-License-Identifier: GPL-3.0-or-later
// The bestiary reader with fuzzed settings: the first bytes choose the separator, the kind column, the seven
// value columns and the name column, and the monster mark; the rest is the file.

#include "FuzzSupport.h"

#include "model/bestiary/Bestiary.h"
#include "model/bestiary/BestiarySettings.h"

#include <cstddef>
#include <cstdint>

namespace {

// A column number around the ones in use, the invalid ones below 1 included.
int column(std::uint8_t byte)
{
    return int(byte % 16) - 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t Header = 12;
    if (size < Header)
        return 0;
    board::BestiarySettings settings;
    // Any one UTF-16 unit as separator: ASCII most of the time, lone surrogates included.
    settings.separator =
        data[0] < 0x80 ? QString(QChar(char16_t(data[0]))) : QString(QChar(char16_t((data[0] & 0x7F) << 9 | data[1])));
    settings.checkMonsterCol = column(data[2]);
    for (std::size_t i = 0; i < settings.columns.size(); ++i)
        settings.columns[i] = column(data[3 + i]);
    const std::size_t markSize = std::min<std::size_t>(data[11] % 4, size - Header);
    settings.checkMonster = QString::fromUtf8(reinterpret_cast<const char*>(data + Header), qsizetype(markSize));
    const QByteArrayView file(data + Header + markSize, qsizetype(size - Header - markSize));

    static const QLocale collation(QLocale::German, QLocale::Germany);
    const board::Bestiary bestiary = board::Bestiary::parse(file, settings, collation);
    const qsizetype lines = file.count('\n') + file.count('\r') + 1;
    fuzz::check(bestiary.npcs.size() + bestiary.monsters.size() <= lines, "more creatures than lines");
    for (const TCharacter& c : bestiary.monsters)
        fuzz::check(!c.Name.isNull(), "a monster without a name");
    return 0;
}

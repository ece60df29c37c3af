// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/colors/ColorScheme.h"

#include "storage/IniFile.h"
#include "storage/Keys.h"

#include <array>

namespace appearance {

namespace keys = storage::keys;
using board::colorFromValue;
using board::CombatantKind;
using board::defaultBackground;
using board::DefaultFontColor;

// The name part comes from the kinds table, so a changed name there changes the keys looked up
// here, and colours stored under the old key would read as the defaults.
QString backgroundKey(CombatantKind kind)
{
    QString key = QStringLiteral("Background ");
    return key += board::facts(kind).name;
}

QString fontKey(CombatantKind kind)
{
    QString key = QStringLiteral("Font ");
    return key += board::facts(kind).name;
}

QString boldKey(CombatantKind kind)
{
    return fontKey(kind) + QStringLiteral(" Bold");
}

KindScheme readKindScheme(const storage::IniFile& boardFile, CombatantKind kind)
{
    KindScheme scheme;
    // The default is a colour value like the stored one, so one conversion serves both: 16759413
    // for Npc is 117 + 256 * 186 + 65536 * 255, which is red 117, green 186, blue 255.
    scheme.background =
        colorFromValue(boardFile.readInteger(keys::ColorsSection, backgroundKey(kind), defaultBackground(kind)));
    scheme.font = colorFromValue(boardFile.readInteger(keys::ColorsSection, fontKey(kind), DefaultFontColor));
    scheme.bold = boardFile.readBool(keys::ColorsSection, boldKey(kind), DefaultBold);
    return scheme;
}

QList<QColor> presetCustomColors()
{
    // Written as colour values in hexadecimal, so blue comes first: 0000FF is red.
    static constexpr std::array<int, 20> values = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x0000FF,
        0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
    };
    QList<QColor> colors;
    colors.reserve(qsizetype(values.size()));
    // Converted one by one, so the list keeps the table's order: 0xF0CAA6 becomes blue F0, green
    // CA, red A6.
    for (const int value : values)
        colors.append(colorFromValue(value));
    return colors;
}

} // namespace appearance

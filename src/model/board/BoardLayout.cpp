// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardLayout.h"

namespace board {

namespace {

// Both numbers are written as given, counted from 1 and without padding; callers that number
// differently, as creatureBoxName does, shift the row beforehand.
QString rowColumn(int row, int column)
{
    return QString::number(row) + u'_' + QString::number(column);
}

} // namespace

QStringView iconName(Icon icon)
{
    switch (icon) {
    case Icon::Schild:
        return u"Schild";
    case Icon::Schwert:
        return u"Schwert";
    case Icon::Pfeil:
        return u"Pfeil";
    case Icon::INI:
        return u"INI";
    case Icon::Zauber:
        return u"Zauber";
    case Icon::Zielzauber:
        return u"Zielzauber";
    }
    return {};
}

QString panelName(int row, int column)
{
    return QStringLiteral("Panel_") + rowColumn(row, column);
}

QString nameFieldName(int column)
{
    return QStringLiteral("Edit_Name_") + QString::number(column);
}

QString creatureBoxName(int row, int column)
{
    // The box of row r is numbered r - 1: ComboBox_1_c sits in the NPC row.
    return QStringLiteral("ComboBox_") + rowColumn(row - 1, column);
}

QString valueFieldName(Value value, int row, int column)
{
    QString name = QStringLiteral("Edit_");
    name += facts(value).name;
    return name + u'_' + rowColumn(row, column);
}

// The middle part comes from the one-argument overload, not from facts(value).name: the icon is
// spelled Zielzauber, the field ZielZauber.
QString iconName(Icon icon, int row, int column)
{
    QString name = QStringLiteral("Image_");
    name += iconName(icon);
    return name + u'_' + rowColumn(row, column);
}

QString arrowName(Direction direction, int row, int column)
{
    // Row and column must lie within 1 to 4 and 1 to 6, as the table is read unchecked. Row 4,
    // column 6 holds 47, so its up arrow is Arrow48.
    const int down = DownArrowNumbers[row - 1][column - 1];
    return QStringLiteral("Arrow") + QString::number(direction == Direction::Down ? down : down + 1);
}

QColor colorFromValue(int value)
{
    // Going through an unsigned type keeps the bit pattern of negative values: -1 has all low 24
    // bits set and gives white. Red sits in the lowest byte, so 255 is pure red.
    const auto bits = static_cast<quint32>(value);
    return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                  static_cast<int>((bits >> 16) & 0xFFu));
}

int valueOfColor(const QColor& color)
{
    // Converting first lets colours held in another model, such as HSV, be read as RGB. Red 1,
    // green 2, blue 3 gives 1 + 512 + 196608 = 197121, which colorFromValue turns back into the
    // same three parts.
    const QColor rgb = color.toRgb();
    return rgb.red() + 256 * rgb.green() + 65536 * rgb.blue();
}

} // namespace board

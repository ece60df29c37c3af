// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/ColorSchemeApplier.h"

#include "model/board/BoardLayout.h"
#include "model/colors/ColorScheme.h"
#include "storage/IniFile.h"

#include <QPalette>
#include <QWidget>

#include <array>

namespace appearance {

namespace {

void setPanelBackground(QWidget* panel, const QColor& color)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

// The style is replaced whole, so a field never keeps an italic or underline it had before.
void setFieldStyle(QWidget* field, bool bold)
{
    QFont font = field->font();
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setOverline(false);
    field->setFont(font);
}

void setFieldFontColor(QWidget* field, const QColor& color)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    field->setPalette(palette);
}

// An edit field paints its own background from Base; without a frame it then reads as text on the panel.
void setFieldBackground(QWidget* field, const QColor& color)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    field->setPalette(palette);
    field->setAutoFillBackground(true);
}

} // namespace

void applyColorScheme(const ControlFinder& findControl, const storage::IniFile& boardFile)
{
    for (int row = 1; row <= board::RowCount; ++row) {
        // Rows 3 and 4 read the monster keys each, so both always look alike.
        const KindScheme scheme = readKindScheme(boardFile, board::kindOfRow(row));
        for (int column = 1; column <= board::ColumnCount; ++column) {
            // The board's layout is fixed; a control that is missing anyway is skipped rather than crashed on.
            if (QWidget* panel = findControl(board::panelName(row, column)))
                setPanelBackground(panel, scheme.background);

            // The frameless value fields of the panel, each printed over its icon.
            std::array<QWidget*, board::IconSlots.size()> fields{};
            for (std::size_t i = 0; i < board::IconSlots.size(); ++i)
                fields[i] = findControl(board::valueFieldName(board::IconSlots[i].value, row, column));
            for (QWidget* field : fields)
                if (field)
                    setFieldStyle(field, scheme.bold);
            for (QWidget* field : fields)
                if (field)
                    setFieldFontColor(field, scheme.font);
            for (QWidget* field : fields)
                if (field)
                    setFieldBackground(field, scheme.background);
        }
    }
}

} // namespace appearance

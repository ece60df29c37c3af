// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The sections and keys of the settings file and of the board files, spelt as they are stored.
namespace storage::keys {

// Settings file
inline const QString SettingsSection = QStringLiteral("Settings");
inline const QString Language = QStringLiteral("language");
inline const QString ScreenSection = QStringLiteral("Screen");
inline const QString XPos = QStringLiteral("X-POS");
inline const QString YPos = QStringLiteral("Y-POS");

// Board file: player panels, section "Panel " + column; the keys of a panel are the combatant's name and values
// (board/Combatant.h).
QString panelSection(int column);

// Board file: colour scheme; its keys are named after the kinds of combatant (colors/ColorScheme.h).
inline const QString ColorsSection = QStringLiteral("Colors");

// Board file: bestiary settings
inline const QString CsvSection = QStringLiteral("CSV Reading Defaults");
inline const QString HttpUrl = QStringLiteral("HTTP URL NEW CSV LIST");
inline const QString UseHttps = QStringLiteral("Use https");
inline const QString CsvFilename = QStringLiteral("CSV Filename");
inline const QString CheckMonster = QStringLiteral("Check Monster");
inline const QString CheckMonsterCol = QStringLiteral("Check Monster COL");
inline const QString Trenner = QStringLiteral("Trenner");
// ... and the columns of the name and the values (board/Combatant.h).

inline const QString DefaultCsvFilename = QStringLiteral("Vitrack.csv");

} // namespace storage::keys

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

// Board file: player panels, section "Panel " + column
QString panelSection(int column);
inline const QString PanelName = QStringLiteral("Name");
inline const QString PanelHP = QStringLiteral("HP");
inline const QString PanelPA = QStringLiteral("PA");
inline const QString PanelS1 = QStringLiteral("S1");
inline const QString PanelS2 = QStringLiteral("S2");
inline const QString PanelINI = QStringLiteral("INI");
inline const QString PanelZauber = QStringLiteral("Zauber");
inline const QString PanelZielZauber = QStringLiteral("ZielZauber");

// Board file: colour scheme
inline const QString ColorsSection = QStringLiteral("Colors");
inline const QString BackgroundPlayer = QStringLiteral("Background Player");
inline const QString FontPlayer = QStringLiteral("Font Player");
inline const QString FontPlayerBold = QStringLiteral("Font Player Bold");
inline const QString BackgroundNPC = QStringLiteral("Background NPC");
inline const QString FontNPC = QStringLiteral("Font NPC");
inline const QString FontNPCBold = QStringLiteral("Font NPC Bold");
inline const QString BackgroundMonster = QStringLiteral("Background Monster");
inline const QString FontMonster = QStringLiteral("Font Monster");
inline const QString FontMonsterBold = QStringLiteral("Font Monster Bold");

// Board file: bestiary settings
inline const QString CsvSection = QStringLiteral("CSV Reading Defaults");
inline const QString HttpUrl = QStringLiteral("HTTP URL NEW CSV LIST");
inline const QString UseHttps = QStringLiteral("Use https");
inline const QString CsvFilename = QStringLiteral("CSV Filename");
inline const QString CheckMonster = QStringLiteral("Check Monster");
inline const QString CheckMonsterCol = QStringLiteral("Check Monster COL");
inline const QString Trenner = QStringLiteral("Trenner");
inline const QString ColName = QStringLiteral("Name");
inline const QString ColLebenskraft = QStringLiteral("Lebenskraft");
inline const QString ColAbwehr = QStringLiteral("Abwehr");
inline const QString ColSchlagen = QStringLiteral("Schlagen");
inline const QString ColSchiessen = QStringLiteral("Schiessen");
inline const QString ColInitiative = QStringLiteral("Initiative");
inline const QString ColZauber = QStringLiteral("Zauber");
inline const QString ColZielzauber = QStringLiteral("Zielzauber");

inline const QString DefaultCsvFilename = QStringLiteral("Vitrack.csv");

} // namespace storage::keys

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace storage {

// The program folder is the folder of the executable; every path is program folder + folder + "/" + file.
namespace Folder {
inline const QString Languages = QStringLiteral("languages");
inline const QString Ini = QStringLiteral("ini");
inline const QString Csv = QStringLiteral("csv");
inline const QString Setup = QStringLiteral("setup");
} // namespace Folder

inline const QString SettingsFileName = QStringLiteral("Vitrack Settings.set");

// The program folder with a trailing "/".
QString programFolder();
// Points the program folder elsewhere (tests use a temporary folder); an empty folder restores the default.
void setProgramFolder(const QString& folder);

// program folder + folder (no trailing separator)
QString folderPath(const QString& folder);
// program folder + folder + "/" + fileName
QString filePath(const QString& folder, const QString& fileName);

// Whether name names a file directly in a folder: not empty, not "." or "..", no path separator ("/" or "\")
// and no NUL, so program folder + folder + "/" + name cannot lead anywhere else.
bool isPlainFileName(QStringView name);

// The path below a folder that a name leads to, with "/" between its parts, or nullopt when the name could lead
// out of the folder. "/" and "\" both separate parts (files written on Windows use "\"); empty and "." parts
// are dropped, so "a\\b", "a//b" and "./a/./b" all give "a/b"; every other part is kept as written, case
// included. Refused: a name that starts with a separator (absolute or network paths), one whose first part
// (after "." parts) is a drive such as "C:", one with a ".." part, and one holding NUL. A name with no part left,
// such as "" or ".", gives "": the folder itself. A path given back is given back unchanged when passed again.
std::optional<QString> relativePathInFolder(QStringView name);

// Where the program keeps what it remembers for a user rather than for a program folder (the fights of its boards,
// see fight/FightFile.h): $XDG_STATE_HOME/vitrack, or ~/.local/state/vitrack, without a trailing "/".
QString stateFolder();
// Points the state folder elsewhere (tests use a temporary folder); an empty folder restores the default.
void setStateFolder(const QString& folder);

QString settingsFilePath();
// The board file of a board file name such as "Goblins.ini".
QString boardFilePath(const QString& boardFileName);

} // namespace storage

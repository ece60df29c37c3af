// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/FileAccess.h"
#include "storage/FileNames.h"

#include <QString>
#include <QStringView>

#include <algorithm>

// A board and the files named after it: its board file "<board name>.ini" in the folder ini, and its fight file
// "<board name>.<folder tag>.json" in the state folder's fights. Every name of a board's file is made here, and
// every board name read from a file name is read here.
namespace board {

// The board file name of a board: "Goblins" -> "Goblins.ini".
QString boardFileName(const QString& boardName);
// Whether fileName is the name of a board file: it ends in ".ini", in small letters, as the board window opens
// board name + ".ini" (so "X.INI" is not the board "X").
bool isBoardFileName(QStringView fileName);
// The board name of a board file name: the name without its ".ini" ("Goblins.ini" -> "Goblins", "Orks.v2.ini" ->
// "Orks.v2"). A file named ".ini" is the board whose name is empty: it is listed, opened and deleted as any
// other, though no new board can be given that name. A name without ".ini" is its own board name.
QString boardNameOfFile(const QString& fileName);

// The number of letters of a folder tag: hexadecimal digits that tell the program folder a fight belongs to.
inline constexpr qsizetype FolderTagLength = 8;
// The fight file name of a board: "Goblins" and "1a2b3c4d" -> "Goblins.1a2b3c4d.json".
QString fightFileName(const QString& boardName, QStringView folderTag);

// The board name of a name typed for a new board: the typed text without its extension. Only a "." after the
// last path separator ("/" or "\") counts, and not one that is the first character after it (or of the
// text): "Orks.ini" and "Orks.txt" give "Orks", "Ork.Lager" gives "Ork", ".hidden" stays ".hidden".
QString newBoardName(const QString& typed);

// What a board's files add to the board name in their names, at most, in bytes: the board file (".ini") and the
// fight file ("." + folder tag + ".json"), each with what a write of it adds for its temporary file or its file
// aside.
inline constexpr qsizetype BoardFileNameExtraBytes = 4;
inline constexpr qsizetype FightFileNameExtraBytes = 1 + FolderTagLength + 5;
inline constexpr qsizetype BoardNameExtraBytes =
    std::max(BoardFileNameExtraBytes, FightFileNameExtraBytes) +
    std::max(storage::TemporaryNameExtraBytes, storage::AsideNameExtraBytes);
// The longest board name, in UTF-8 bytes, whose files all fit the file system: its board and its fight are kept.
inline constexpr qsizetype MaxBoardNameBytes = storage::MaxFileNameBytes - BoardNameExtraBytes;

// Whether name can be a board name: not empty, not "." or "..", no path separator, no control character, valid
// Unicode, and at most MaxBoardNameBytes long.
bool isValidBoardName(const QString& name);

} // namespace board

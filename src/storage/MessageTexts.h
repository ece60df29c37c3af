// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Every text the program builds itself for a message or a window of its own, in English, as the translations
// look it up ("%1" and on are the places of its arguments). One home for them, so that the shipped translations
// can be held against the whole list. The fixed texts of the windows' design are not here: the translator takes
// those from the windows themselves.
namespace storage::texts {

// Files and folders
inline const QString CannotReadFile = QStringLiteral("Cannot read file \"%1\": %2");
inline const QString CannotWriteFile = QStringLiteral("Cannot write file \"%1\": %2");
inline const QString CannotCreateFolder = QStringLiteral("Cannot create folder \"%1\"");
inline const QString ItIsAFolder = QStringLiteral("it is a folder");
inline const QString NotARegularFile = QStringLiteral("it is not a regular file");
inline const QString LargerThanMiB = QStringLiteral("it is larger than %1 MiB");
inline const QString LargerThanBytes = QStringLiteral("it is larger than %1 bytes");
inline const QString KeptAside =
    QStringLiteral("The file \"%1\" was being changed by another program. It was left as that program wrote it, and "
                   "what this window holds was written to \"%2\".");
inline const QString KeptAsideTwice = QStringLiteral(
    "The file \"%1\" was being changed by other programs. It was left as one of them wrote it; what this window "
    "holds was written to \"%2\", and what another program wrote meanwhile to \"%3\".");
inline const QString NoBoardOpen = QStringLiteral("No board is open.");
inline const QString UnknownError = QStringLiteral("Unknown error");

// The bestiary
inline const QString BestiaryRefused =
    QStringLiteral("The bestiary \"%1\" was not read: \"CSV Filename\" must name a file directly in the folder csv.");
inline const QString CannotReadBestiary = QStringLiteral("Cannot read the bestiary file \"%1\": %2");

// The start window's keys, as a screen reader hears them
inline const QString BoardListKeys = QStringLiteral("Enter opens the board, Insert adds a board, Delete deletes it");
inline const QString NewBoardKey = QStringLiteral("Insert in the list of boards");
inline const QString DeleteBoardKey = QStringLiteral("Delete in the list of boards");

// The download's progress window
inline const QString DownloadTitle = QStringLiteral("Download");
inline const QString BytesReceived = QStringLiteral("%1 bytes received");
inline const QString NoDownloadModule =
    QStringLiteral("The download cannot start: its program file \"%1\" is missing or cannot be loaded. Installing "
                   "Vitrack again brings it back.");

// The fight kept beside a board
inline const QString FightFileUnreadable = QStringLiteral("The kept fight \"%1\" cannot be read: %2");
inline const QString NotAFightFile = QStringLiteral("it holds no fight of Vitrack");
inline const QString DamagedFightFile = QStringLiteral("it is damaged");
inline const QString FightNotKept = QStringLiteral("The fight cannot be kept: %1");
inline const QString RestoreTitle = QStringLiteral("Restore the fight");
inline const QString RestoreQuestion =
    QStringLiteral("The board was not closed the last time it was open.\nRestore the fight of %1?");

// Whose turn it is
inline const QString RoundMark = QStringLiteral("R%1");
inline const QString CurrentTurn = QStringLiteral("Current turn, round %1");
inline const QString NextTurn = QStringLiteral("Acts next");

// The help window (F1): its title, the keys and what they do
inline const QString HelpTitle = QStringLiteral("Keys of the board");
inline const QString HelpClose = QStringLiteral("Close");
inline const QString KeySetup = QStringLiteral("Ctrl+S");
inline const QString DoesSetup = QStringLiteral("Colours and bestiary download");
inline const QString KeyChangeBoard = QStringLiteral("Ctrl+I");
inline const QString DoesChangeBoard = QStringLiteral("Save and change boards");
inline const QString KeyUndo = QStringLiteral("Ctrl+Z");
inline const QString DoesUndo = QStringLiteral("Undo the last change");
inline const QString KeyRedo = QStringLiteral("Ctrl+Y, Ctrl+Shift+Z");
inline const QString DoesRedo = QStringLiteral("Redo the change undone last");
inline const QString KeyRestore = QStringLiteral("Ctrl+R");
inline const QString DoesRestore = QStringLiteral("Bring back the last fight of this board");
inline const QString KeyNextTurn = QStringLiteral("Ctrl+N");
inline const QString DoesNextTurn = QStringLiteral("The turn passes to the next combatant");
inline const QString KeyPreviousTurn = QStringLiteral("Ctrl+Shift+N");
inline const QString DoesPreviousTurn = QStringLiteral("The turn goes back to the one before");
inline const QString KeyHelp = QStringLiteral("F1");
inline const QString DoesHelp = QStringLiteral("This list of keys");

// Every text above, and the descriptions of the system's errors that the translations carry.
QList<QString> all();

// The system errors (errno values) whose descriptions the shipped translations carry; others show in English.
QList<int> translatedSystemErrors();

} // namespace storage::texts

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
inline const QString NoBoardOpen = QStringLiteral("No board is open.");
inline const QString UnknownError = QStringLiteral("Unknown error");

// The bestiary
inline const QString BestiaryRefused =
    QStringLiteral("The bestiary \"%1\" was not read: \"CSV Filename\" must name a file directly in the folder csv.");
inline const QString CannotReadBestiary = QStringLiteral("Cannot read the bestiary file \"%1\": %2");

// The download's progress window
inline const QString DownloadTitle = QStringLiteral("Download");
inline const QString BytesReceived = QStringLiteral("%1 bytes received");

// Every text above, and the descriptions of the system's errors that the translations carry.
QList<QString> all();

// The system errors (errno values) whose descriptions the shipped translations carry; others show in English.
QList<int> translatedSystemErrors();

} // namespace storage::texts

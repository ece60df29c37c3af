// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace storage {

// File names and paths as the program holds them. The system names a file by bytes, and Qt reads them as UTF-8,
// turning every byte that is no UTF-8 into U+FFFD: "K\xE4mpfer.ini" of an older system could then be listed but
// never opened. Here bytes that are valid UTF-8 are their characters, and each byte that is not stands as a
// character of its own from U+DC80 to U+DCFF (a lone surrogate, which no valid text holds), so that every name on
// the disk has a text that leads back to its very bytes. Every file the program opens, writes, lists or removes
// goes through these.

// The longest name of a file (one part of a path) that the file systems take, in bytes.
inline constexpr qsizetype MaxFileNameBytes = 255;

// The text of a name or path as the system gives its bytes.
QString fileNameFromBytes(QByteArrayView bytes);
// The bytes the system takes for a name or path: the inverse of fileNameFromBytes.
QByteArray fileNameBytes(QStringView name);
// Whether name holds bytes that are no UTF-8.
bool hasForeignBytes(QStringView name);
// How a name or path shows to the user: each part between "/" whose bytes are no UTF-8 reads as Windows-1252, the
// encoding such names were written in by older programs ("K\xE4mpfer" shows as "Kämpfer"); other parts show as
// they are.
QString readableFileName(QStringView name);

// The names of the entries directly in folder (not "." and ".."), each as fileNameFromBytes gives it; empty when
// the folder cannot be read.
QStringList folderEntries(const QString& folder);
// Whether path leads to something (a file, a folder; a link to what it leads to), as QFile::exists says.
bool fileExists(const QString& path);
// Whether something stands at path, a link that leads nowhere included.
bool pathExists(const QString& path);
// Removes the file at path; false when it could not be removed.
bool removeFile(const QString& path);

} // namespace storage

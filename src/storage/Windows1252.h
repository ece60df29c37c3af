// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace storage {

// Windows-1252, the encoding of files written by older Windows programs, converted exactly both ways. The five
// bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) stand for the characters U+0081, U+008D, U+008F,
// U+0090 and U+009D, so that every byte sequence converts to text and back to the same bytes.
QString fromWindows1252(QByteArrayView bytes);
// The bytes of text, or nullopt when text holds a character that Windows-1252 has no byte for.
std::optional<QByteArray> toWindows1252(QStringView text);

} // namespace storage

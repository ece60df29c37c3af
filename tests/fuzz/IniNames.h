// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sections and keys some bytes may hold as an INI file, for the INI fuzz targets to ask of every reading.

#include "storage/Text.h"
#include "storage/Windows1252.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <utility>

namespace fuzz {

struct IniNames {
    QStringList sections;
    QList<std::pair<QString, QString>> keys; // section, key
};

// Found leniently (leading byte-order marks and blanks skipped), so that a name one reading sees and the other
// does not is asked of both; at most so many sections and keys, so that a large input stays quick. One section
// and key every board has are always asked.
inline IniNames candidateNames(const QByteArray& bytes, qsizetype maxSections, qsizetype maxKeys)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = storage::fromWindows1252(bytes);
    IniNames names;
    QString section;
    qsizetype start = 0;
    while (start <= text.size() && (names.sections.size() < maxSections || names.keys.size() < maxKeys)) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        QString line = text.mid(start, end - start);
        start = end + 1;
        while (!line.isEmpty() && (line.at(0) == QChar(0xFEFF) || line.at(0).isSpace()))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (names.sections.size() < maxSections)
                names.sections.append(section);
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && names.keys.size() < maxKeys) {
            names.keys.append({section, line.left(eq).trimmed()});
        }
    }
    names.sections.append(QStringLiteral("Panel 1"));
    names.keys.append({QStringLiteral("Panel 1"), QStringLiteral("Name")});
    return names;
}

// A section name, key or value as a write gives it and a read gives it back: what would break its line made a
// blank, without outer blanks.
inline QString asWritten(const QString& text)
{
    return storage::withoutLineBreaks(text).trimmed();
}

} // namespace fuzz

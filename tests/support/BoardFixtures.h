// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>

// A new board file, byte for byte, as the "+" button writes it.
inline const QByteArray NewBoardBytes = "[CSV Reading Defaults]\n"
                                        "HTTP URL NEW CSV LIST=\n"
                                        "Use https=0\n"
                                        "CSV Filename=\n"
                                        "Check Monster COL=0\n"
                                        "Trenner=;\n"
                                        "Name=0\n"
                                        "Lebenskraft=0\n"
                                        "Abwehr=0\n"
                                        "Schlagen=0\n"
                                        "Schiessen=0\n"
                                        "Initiative=0\n"
                                        "Zauber=0\n"
                                        "Zielzauber=0\n";

// The lines of one section of an INI file's bytes, without the header.
inline QByteArrayList sectionLines(const QByteArray& bytes, const QByteArray& section)
{
    QByteArrayList lines;
    bool inside = false;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.startsWith('['))
            inside = line == '[' + section + ']';
        else if (inside && !line.isEmpty())
            lines.append(line);
    }
    return lines;
}

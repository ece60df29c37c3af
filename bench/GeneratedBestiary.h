// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

namespace bench {

// A bestiary in the usual layout: kind, name, seven values. About one name in ten has an umlaut, values are
// mostly numbers with some empty cells, names repeat now and then. Kinds alternate at random, or every line
// is a monster.
inline QByteArray generateBestiary(int lines, bool monstersOnly = false)
{
    static const char* const first[] = {"Gor", "Ul",  "Mar", "Thal", "Bri", "Kor", "Ess", "Vin",
                                        "Ald", "Rho", "Sig", "Fen",  "Hal", "Dra", "Ot",  "Yr"};
    static const char* const second[] = {"ak", "ina", "gar", "dor", "wen", "rik", "uun", "ella", "osch", "im"};
    static const char* const umlaut[] = {"Ärger", "Öde", "Über", "Bär", "Größ", "Füch", "Weiß"};
    static const char* const kinds[] = {"Monster", "NSC"};
    QRandomGenerator random(20240601);
    QByteArray csv = "# generated bestiary\n"
                     "Typ;Name;Lebenskraft;Abwehr;Schlagen;Schiessen;Initiative;Zauber;Zielzauber\n";
    csv.reserve(qsizetype(lines) * 48);
    for (int i = 2; i < lines; ++i) {
        QByteArray name =
            random.bounded(10) == 0 ? QByteArray(umlaut[random.bounded(7)]) : QByteArray(first[random.bounded(16)]);
        name += second[random.bounded(10)];
        if (random.bounded(3) != 0)
            name += ' ' + QByteArray(first[random.bounded(16)]) + second[random.bounded(10)];
        csv += kinds[monstersOnly ? 0 : random.bounded(2)];
        csv += ';' + name;
        for (int v = 0; v < 7; ++v) {
            csv += ';';
            if (random.bounded(6) != 0)
                csv += QByteArray::number(int(random.bounded(40)) - 2);
        }
        csv += '\n';
    }
    return csv;
}

} // namespace bench

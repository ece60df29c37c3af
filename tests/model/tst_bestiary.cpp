// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/Bestiary.h"
#include "model/bestiary/BestiaryLoad.h"
#include "model/bestiary/BestiarySettings.h"
#include "model/bestiary/LineCollation.h"
#include "storage/IniFile.h"
#include "support/TestFolder.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <algorithm>
#include <numeric>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using board::Bestiary;
using board::BestiaryLoad;
using board::BestiarySettings;

namespace {

// One creature as "Name:HP,PA,S1,S2,INI,Zauber,ZielZauber", with "_" for a value that is no number.
QString describe(const TCharacter& c)
{
    // The order of the seven values is part of the test tables: the expected strings below list
    // them as HP, PA, S1, S2, INI, Zauber, ZielZauber. A cell "-1000" also shows as "_", because
    // convertsValues() expects it to equal NO_VALUE.
    QStringList values;
    for (const int v : {c.HP, c.PA, c.S1, c.S2, c.INI, c.Zauber, c.ZielZauber})
        values.append(v == NO_VALUE ? QStringLiteral("_") : QString::number(v));
    return c.Name + u':' + values.join(u',');
}

// Keeps the list's order and its duplicates, so comparing the result checks sorting as well as
// content.
QStringList describe(const QList<TCharacter>& list)
{
    QStringList result;
    for (const TCharacter& c : list)
        result.append(describe(c));
    return result;
}

// The settings of a board file whose section "CSV Reading Defaults" holds the given key lines.
BestiarySettings settingsFrom(const QByteArray& keyLines)
{
    // The folder and board.ini are deleted when this function returns, so the returned settings
    // must carry their values themselves and cannot go back to the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("board.ini"));
    QFile file(path);
    // QVERIFY is no option here: on failure it leaves with a plain return, which a function that
    // returns a value does not allow. qFatal ends the whole test program instead.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("[CSV Reading Defaults]\n" + keyLines);
    // QFile buffers what is written; closing it puts the text on disk before IniFile opens the
    // same path.
    file.close();
    return BestiarySettings::fromBoardFile(storage::IniFile(path));
}

// A fixed locale, so that the expected German order does not depend on the settings of the machine
// that runs the tests.
const QLocale german(QLocale::German, QLocale::Germany);

// Builds one line for the default columns: kind in cell 0, name in cell 1 and the values 1 to 7 in
// cells 2 to 8. The name goes in unquoted, so one that holds ";" or begins with a quote needs a
// hand-written line instead. Under the default settings "NSC" makes an NPC, as the monster kind is
// then the empty text.
QByteArray creature(const char* name)
{
    return QByteArray("NSC;") + name + ";1;2;3;4;5;6;7\n";
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in order of declaration. A
// slot ending in _data fills the table for the test of the same name, which then runs once for
// each row. A new test needs its slot declared here, or it never runs.
class TestBestiary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsSettings_data();
    void readsSettings();
    void splitsLines_data();
    void splitsLines();
    void convertsValues_data();
    void convertsValues();
    void parses_data();
    void parses();
    void sortsForTheLocale_data();
    void sortsForTheLocale();
    void readsFixtureWithMixedLineEnds();
    void ordersLikeQCollator_data();
    void ordersLikeQCollator();
    void takesFastPathOnlyWhereExact();
    void loads_data();
    void loads();
    void resolvesBestiaryFile_data();
    void resolvesBestiaryFile();
    void boardReadsBestiaryFromSubfolder();
    void readsLinesOfManyCells_data();
    void readsLinesOfManyCells();
    void keepsMemoryInProportion();
};

// The bestiary settings take their defaults when absent or not integers, and keep present empty texts.
void TestBestiary::readsSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("csvFilename");
    QTest::addColumn<QString>("checkMonster");
    QTest::addColumn<int>("checkMonsterCol");
    QTest::addColumn<QString>("separator");
    // The list holds the column numbers in the order Name, Lebenskraft, Abwehr, Schlagen,
    // Schiessen, Initiative, Zauber, Zielzauber, counted from 0. The defaults start at 1 because
    // column 0 is the default place of the kind.
    QTest::addColumn<QList<int>>("columns");

    QTest::newRow("no keys") << QByteArray() << u"Vitrack.csv"_s << u""_s << 0 << u";"_s
                             << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    // Present but empty differs from absent: "CSV Filename=" gives an empty name here, while the
    // row above falls back to Vitrack.csv. A column set to 0 is likewise a real value and does not
    // mean unset.
    QTest::newRow("new board") << QByteArray("HTTP URL NEW CSV LIST=\nUse https=0\nCSV Filename=\nCheck Monster COL=0\n"
                                             "Trenner=;\nName=0\nLebenskraft=0\nAbwehr=0\nSchlagen=0\nSchiessen=0\n"
                                             "Initiative=0\nZauber=0\nZielzauber=0\n")
                               << u""_s << u""_s << 0 << u";"_s << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("not integers") << QByteArray("Name=abc\nLebenskraft=1.5\nAbwehr=\nCheck Monster COL=x\n")
                                  << u"Vitrack.csv"_s << u""_s << 0 << u";"_s << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    // Shows three rules at once: control characters around a text are trimmed, keys match whatever
    // their case ("name" and "zielzauber"), and only the first character of "Trenner=,;" counts.
    // Columns without a key keep their defaults, so 10 and 5 replace just the first and last
    // entries.
    QTest::newRow("set") << QByteArray("CSV Filename=\x01goblins.csv\x02\nCheck Monster=Monster\nCheck Monster COL=9\n"
                                       "Trenner=,;\nname=10\nzielzauber=5\n")
                         << u"goblins.csv"_s << u"Monster"_s << 9 << u","_s << QList<int>{10, 2, 3, 4, 5, 6, 7, 5};
    QTest::newRow("empty separator keeps the semicolon")
        << QByteArray("Trenner=\n") << u"Vitrack.csv"_s << u""_s << 0 << u";"_s << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
    // The first character is taken, not the first byte: "§" is two bytes in UTF-8 and must come
    // through whole.
    QTest::newRow("separator beyond ASCII")
        << QByteArray("Trenner=§x\n") << u"Vitrack.csv"_s << u""_s << 0 << u"§"_s << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
}

void TestBestiary::readsSettings()
{
    QFETCH(QByteArray, ini);
    const BestiarySettings s = settingsFrom(ini);
    QTEST(s.csvFilename, "csvFilename");
    QTEST(s.checkMonster, "checkMonster");
    QTEST(s.checkMonsterCol, "checkMonsterCol");
    QTEST(s.separator, "separator");
    // QTEST needs the same type as the table column, so the columns are copied into a QList<int>
    // before the comparison.
    QTEST(QList<int>(s.columns.begin(), s.columns.end()), "columns");
}

// A line splits into cells at the separator, with quoted cells, doubled quotes and text after a closing quote.
void TestBestiary::splitsLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QList<QByteArray>>("cells");
    using L = QList<QByteArray>;

    QTest::newRow("two cells") << QByteArray("a;b") << QByteArray(";") << L{"a", "b"};
    QTest::newRow("empty cell between") << QByteArray("a;;b") << QByteArray(";") << L{"a", "", "b"};
    // Each separator starts a new cell, even with nothing behind it. Rows that end in ";" rely on
    // this, since the empty last cell can be the one that makes a line long enough.
    QTest::newRow("separator at the end") << QByteArray("a;b;") << QByteArray(";") << L{"a", "b", ""};
    QTest::newRow("separator at the start") << QByteArray(";a") << QByteArray(";") << L{"", "a"};
    QTest::newRow("quoted separator") << QByteArray("\"x;y\";z") << QByteArray(";") << L{"x;y", "z"};
    QTest::newRow("doubled quotes") << QByteArray("\"a \"\"b\"\" c\";d") << QByteArray(";") << L{"a \"b\" c", "d"};
    // After a closing quote, whatever stands before the next separator becomes a cell of its own.
    // This moves the later cells one place to the right, which the parses() table shows again with
    // a whole creature.
    QTest::newRow("text after closing quote") << QByteArray("\"x\"y;z") << QByteArray(";") << L{"x", "y", "z"};
    QTest::newRow("blank after closing quote") << QByteArray("\"a\" ;b") << QByteArray(";") << L{"a", " ", "b"};
    QTest::newRow("unclosed quote") << QByteArray("a;\"b;c") << QByteArray(";") << L{"a", "b;c"};
    // The two quotes after "a" stand for one literal quote and do not close the cell. It therefore
    // stays open to the end of the line and takes in the separator: a";b.
    QTest::newRow("doubled quote then end") << QByteArray("\"a\"\";b") << QByteArray(";") << L{"a\";b"};
    // A quote opens a quoted cell only as the cell's very first byte. Here it follows "a", so it
    // is plain text and the ";" still splits. The next row shows that even a single blank in front
    // has that effect.
    QTest::newRow("quote inside a plain cell") << QByteArray("a\"b;c\"") << QByteArray(";") << L{"a\"b", "c\""};
    QTest::newRow("blank before quote") << QByteArray(" \"x;y\"") << QByteArray(";") << L{" \"x", "y\""};
    QTest::newRow("empty quoted cells") << QByteArray("\"\";\"\"") << QByteArray(";") << L{"", ""};
    QTest::newRow("blanks kept") << QByteArray(" a ; b ") << QByteArray(";") << L{" a ", " b "};
    QTest::newRow("comma") << QByteArray("a,b;c") << QByteArray(",") << L{"a", "b;c"};
    // The literal is broken in two because "\xa7b" would read as one longer hexadecimal escape.
    // The separator must match as a whole sequence of two bytes.
    QTest::newRow("two-byte separator") << QByteArray("a\xc2\xa7"
                                                      "b\xc2\xa7")
                                        << QByteArray("\xc2\xa7") << L{"a", "b", ""};
}

void TestBestiary::splitsLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, separator);
    // splitLine() is called without settings or locale, so a failure here lies in the splitting
    // itself and not in trimming or conversion.
    QTEST(Bestiary::splitLine(line, separator), "cells");
}

// Value cells convert as whole signed 32-bit decimal numbers, anything else as NO_VALUE.
void TestBestiary::convertsValues_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<int>("value");

    QTest::newRow("12") << QByteArray("12") << 12;
    QTest::newRow("-3") << QByteArray("-3") << -3;
    QTest::newRow("+5") << QByteArray("+5") << 5;
    QTest::newRow("leading zeros") << QByteArray("007") << 7;
    // Leading zeros must not count towards a limit on digits: these 20 digits still mean -12.
    QTest::newRow("many leading zeros") << QByteArray("-00000000000000000012") << -12;
    QTest::newRow("zero") << QByteArray("0") << 0;
    // A well-formed number, yet its result cannot be told from a missing value.
    QTest::newRow("-1000") << QByteArray("-1000") << NO_VALUE;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483648LL);
    // One past the largest value. Overflow has to give NO_VALUE and must not wrap round to a
    // negative number; the two rows below ask the same of the lower end and of a number with 20
    // digits.
    QTest::newRow("past 32 bits") << QByteArray("2147483648") << NO_VALUE;
    QTest::newRow("below 32 bits") << QByteArray("-2147483649") << NO_VALUE;
    QTest::newRow("far past 32 bits") << QByteArray("99999999999999999999") << NO_VALUE;
    QTest::newRow("empty") << QByteArray("") << NO_VALUE;
    QTest::newRow("word") << QByteArray("x") << NO_VALUE;
    QTest::newRow("fraction") << QByteArray("1.5") << NO_VALUE;
    QTest::newRow("sign alone") << QByteArray("-") << NO_VALUE;
    QTest::newRow("two signs") << QByteArray("--1") << NO_VALUE;
    QTest::newRow("hexadecimal") << QByteArray("0x1F") << NO_VALUE;
    QTest::newRow("dollar hexadecimal") << QByteArray("$1F") << NO_VALUE;
    QTest::newRow("exponent") << QByteArray("1e3") << NO_VALUE;
    QTest::newRow("inner blank") << QByteArray("1 2") << NO_VALUE;
    // A digit outside ASCII is not accepted, even though Unicode counts it as a decimal digit.
    QTest::newRow("arabic-indic digit") << QByteArray("\xd9\xa3") << NO_VALUE;
}

void TestBestiary::convertsValues()
{
    QFETCH(QByteArray, cell);
    QTEST(Bestiary::toValue(cell), "value");
}

// Whole files: which lines become creatures, of which kind, with which values, in which order.
void TestBestiary::parses_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("npcs");
    QTest::addColumn<QStringList>("monsters");
    // The suffix that describe() gives a creature with the values 1 to 7, as creature() writes
    // them; "none" is the one for a row without a single number.
    const QString v = QStringLiteral(":1,2,3,4,5,6,7");
    const QString none = QStringLiteral(":_,_,_,_,_,_,_");

    QTest::newRow("names sorted ignoring case")
        << QByteArray() << creature("ork") + creature("Goblin") + creature("Troll")
        << QStringList{u"Goblin"_s + v, u"ork"_s + v, u"Troll"_s + v} << QStringList{};
    QTest::newRow("names sorted whatever the file order")
        << QByteArray() << creature("Troll") + creature("ork") + creature("Goblin")
        << QStringList{u"Goblin"_s + v, u"ork"_s + v, u"Troll"_s + v} << QStringList{};
    // With case ignored the three names tie, and the text after them decides. It compares as text
    // and not by number: "10;0" comes before "10;1", and both before "9", because "1" sorts before
    // "9".
    QTest::newRow("equal names ordered by the rest of the line")
        << QByteArray() << QByteArray("NSC;Ork;9;1;1;1;1;1;1\nNSC;ork;10;1;1;1;1;1;1\nNSC;ORK;10;0;1;1;1;1;1\n")
        << QStringList{u"ORK:10,0,1,1,1,1,1"_s, u"ork:10,1,1,1,1,1,1"_s, u"Ork:9,1,1,1,1,1,1"_s} << QStringList{};
    // A header is known by the literal text "Name;", whatever the separator is. With commas the
    // heading line therefore becomes a creature called Name without values. Both lines have cells
    // 0 to 7 only, so kind column 8 is missing and makes them NPCs.
    QTest::newRow("comma separator reads a Name header as a row")
        << QByteArray("Trenner=,\nName=0\nLebenskraft=1\nAbwehr=2\nSchlagen=3\nSchiessen=4\nInitiative=5\n"
                      "Zauber=6\nZielzauber=7\nCheck Monster COL=8\n")
        << QByteArray("Name,Lebenskraft,Abwehr,Schlagen,Schiessen,Initiative,Zauber,Zielzauber\nOrk,18,9,11,9,8,,\n")
        << QStringList{u"Name"_s + none, u"Ork:18,9,11,9,8,_,_"_s} << QStringList{};
    // The two Al lines are skipped, the second because blanks before "Name;" do not count. "name;"
    // and "Name ;" are no headers, as case and an inner blank do count. The last line begins with
    // "Typ;", so it reads as a creature called Name.
    QTest::newRow("header lines begin with Name;")
        << QByteArray()
        << QByteArray("Name;Al;1;2;3;4;5;6;7\n\t Name;Al;1;2;3;4;5;6;7\nname;Bob;1;2;3;4;5;6;7\n"
                      "Name ;Eve;1;2;3;4;5;6;7\n"
                      "Typ;Name;Lebenskraft;Abwehr;Schlagen;Schiessen;Initiative;Zauber;Zielzauber\n")
        << QStringList{u"Bob"_s + v, u"Eve"_s + v, u"Name"_s + none} << QStringList{};
    // Blanks before "#" make the line data, unlike the header test, which looks past them. The
    // kind cell is then "#NSC", which is not the empty monster kind, so Bob is an NPC.
    QTest::newRow("comment only at the very first character")
        << QByteArray() << QByteArray("#NSC;Al;1;2;3;4;5;6;7\n  #NSC;Bob;1;2;3;4;5;6;7\n") << QStringList{u"Bob"_s + v}
        << QStringList{};
    // The largest default column is 8, so a line needs nine cells. "Eight" has eight and is
    // dropped, while the final ";" of "Trail" supplies an empty ninth cell that reads as no value.
    QTest::newRow("row needs the largest column")
        << QByteArray() << QByteArray("NSC;Nine;1;2;3;4;5;6;7\nNSC;Eight;1;2;3;4;5;6\nNSC;Trail;1;2;3;4;5;6;\n")
        << QStringList{u"Nine"_s + v, u"Trail:1,2,3,4,5,6,_"_s} << QStringList{};
    // Zauber alone moves to cell 12, which holds 11 in the first line; Zielzauber stays at cell 8
    // with 7. The second line ends at cell 11 and is dropped as a whole.
    QTest::newRow("row needs a far configured column")
        << QByteArray("Zauber=12\n") << QByteArray("NSC;Long;1;2;3;4;5;6;7;8;9;10;11\nNSC;Short;1;2;3;4;5;6;7;8;9;10\n")
        << QStringList{u"Long:1,2,3,4,5,11,7"_s} << QStringList{};
    QTest::newRow("cells beyond the columns are ignored")
        << QByteArray() << QByteArray("NSC;Ork;1;2;3;4;5;6;7;extra;\"more\n") << QStringList{u"Ork"_s + v}
        << QStringList{};
    // A missing kind cell and an empty one differ. The first line ends at cell 8, so it has no
    // cell 9 and gives an NPC. The ";" at the end of the second line creates an empty cell 9,
    // which equals the empty default kind and gives a monster.
    QTest::newRow("missing kind cell makes an NPC")
        << QByteArray("Check Monster COL=9\n") << QByteArray("NSC;Npc;1;2;3;4;5;6;7\nNSC;Mon;1;2;3;4;5;6;7;\n")
        << QStringList{u"Npc"_s + v} << QStringList{u"Mon"_s + v};
    QTest::newRow("kind compared trimmed and upper-cased")
        << QByteArray("Check Monster= monster \n")
        << QByteArray("Monster;A;1;2;3;4;5;6;7\n MONSTER\t;B;1;2;3;4;5;6;7\nmonster;C;1;2;3;4;5;6;7\n"
                      "Monster2;D;1;2;3;4;5;6;7\n\"monster\";E;1;2;3;4;5;6;7\n")
        << QStringList{u"D"_s + v} << QStringList{u"A"_s + v, u"B"_s + v, u"C"_s + v, u"E"_s + v};
    // The sharp s has to stay as it is when the kind is upper-cased. "straße" becomes "STRAßE" and
    // matches A and B, but neither "STRASSE" nor the spelling with a capital sharp s.
    QTest::newRow("only ASCII letters change case")
        << QByteArray("Check Monster=straße\n")
        << QByteArray("STRAßE;A;1;2;3;4;5;6;7\nStraße;B;1;2;3;4;5;6;7\nSTRASSE;C;1;2;3;4;5;6;7\n"
                      "STRAẞE;D;1;2;3;4;5;6;7\n")
        << QStringList{u"C"_s + v, u"D"_s + v} << QStringList{u"A"_s + v, u"B"_s + v};
    QTest::newRow("empty kind cell is a monster by default")
        << QByteArray() << QByteArray(";A;1;2;3;4;5;6;7\n \t;B;1;2;3;4;5;6;7\nNSC;C;1;2;3;4;5;6;7\n")
        << QStringList{u"C"_s + v} << QStringList{u"A"_s + v, u"B"_s + v};
    // The kind column does not take part in the length a line must have: C ends at cell 8 and
    // still reads, as an NPC. B has an empty cell 10, which is not "M".
    QTest::newRow("kind column beyond the values")
        << QByteArray("Check Monster=M\nCheck Monster COL=10\n")
        << QByteArray("x;A;1;2;3;4;5;6;7;;M\nx;B;1;2;3;4;5;6;7;;\nx;C;1;2;3;4;5;6;7\n")
        << QStringList{u"B"_s + v, u"C"_s + v} << QStringList{u"A"_s + v};
    QTest::newRow("doubled quotes in a name")
        << QByteArray() << QByteArray("NSC;\"Ork \"\"der Große\"\"\";1;2;3;4;5;6;7\n")
        << QStringList{u"Ork \"der Große\""_s + v} << QStringList{};
    QTest::newRow("separator inside a quoted name stays")
        << QByteArray() << QByteArray("NSC;\"Ork;Bube\";1;2;3;4;5;6;7\nNSC;Ork;1;2;3;4;5;6;7\n")
        << QStringList{u"Ork"_s + v, u"Ork;Bube"_s + v} << QStringList{};
    QTest::newRow("name beginning with a quote") << QByteArray() << QByteArray("NSC;\"\"\"Bob\"\"\";1;2;3;4;5;6;7\n")
                                                 << QStringList{u"\"Bob\""_s + v} << QStringList{};
    // "Bube" becomes a cell of its own in the place of HP and is no number. The values 1 to 6 then
    // move one field along, and the 7 falls beyond the last column.
    QTest::newRow("text after a closing quote shifts the cells")
        << QByteArray() << QByteArray("NSC;\"Ork\"Bube;1;2;3;4;5;6;7\n") << QStringList{u"Ork:_,1,2,3,4,5,6"_s}
        << QStringList{};
    QTest::newRow("values")
        << QByteArray()
        << QByteArray("NSC;V;12;-3;+5;;x;1.5;-1000\nNSC;W; 007 ;2147483647;-2147483648;2147483648;0x1F;1e3;- 5\n")
        << QStringList{u"V:12,-3,5,_,_,_,_"_s, u"W:7,2147483647,-2147483648,_,_,_,_"_s} << QStringList{};
    // Blanks, tabs and \x01 are trimmed at the ends of a cell, but \x7f is not, so the last cell
    // is no number.
    QTest::newRow("cells trimmed") << QByteArray() << QByteArray("NSC;\t Ork \x01;\t1 ;2;3;4;5;6;\x7f 7\n")
                                   << QStringList{u"Ork:1,2,3,4,5,6,_"_s} << QStringList{};
    QTest::newRow("identical rows give two entries") << QByteArray() << creature("Ork") + creature("Ork")
                                                     << QStringList{u"Ork"_s + v, u"Ork"_s + v} << QStringList{};
    QTest::newRow("empty names dropped") << QByteArray()
                                         << QByteArray(
                                                "NSC; \t;1;2;3;4;5;6;7\nNSC;;1;2;3;4;5;6;7\nNSC;\"\";1;2;3;4;5;6;7\n")
                                         << QStringList{} << QStringList{};
    QTest::newRow("zero bytes") << QByteArray() << QByteArray() << QStringList{} << QStringList{};
    QTest::newRow("only blank, comment and header lines")
        << QByteArray() << QByteArray("\n\r\n \t\x01\x1f\n#x;Ork;1;2;3;4;5;6;7\nName;Ork;1;2;3;4;5;6;7")
        << QStringList{} << QStringList{};
    // The byte-order mark is not removed. "#" is then no longer the first character of the line,
    // and what looks like a comment reads as a creature.
    QTest::newRow("byte-order mark starts a data row")
        << QByteArray() << QByteArray("\xef\xbb\xbf#c;Bob;1;2;3;4;5;6;7\n") << QStringList{u"Bob"_s + v}
        << QStringList{};
    // Here the mark keeps the line from beginning with "Name;", so the heading reads as a
    // creature, and the mark stays in its name.
    QTest::newRow("byte-order mark before a header")
        << QByteArray("Name=0\nLebenskraft=1\nAbwehr=2\nSchlagen=3\nSchiessen=4\nInitiative=5\nZauber=6\n"
                      "Zielzauber=7\nCheck Monster COL=8\n")
        << QByteArray("\xef\xbb\xbfName;Lebenskraft;Abwehr;Schlagen;Schiessen;Initiative;Zauber;Zielzauber\n")
        << QStringList{u"\uFEFFName"_s + none} << QStringList{};
    // A lone CR ends a line just as LF and CR LF do. Pairs such as LF CR or CR CR at most add
    // empty lines, which yield nothing, and the last line needs no line end.
    QTest::newRow("CR, LF and CR LF line ends")
        << QByteArray()
        << QByteArray("NSC;A;1;2;3;4;5;6;7\rNSC;B;1;2;3;4;5;6;7\r\nNSC;C;1;2;3;4;5;6;7\n\rNSC;D;1;2;3;4;5;6;7\r\r"
                      "NSC;E;1;2;3;4;5;6;7")
        << QStringList{u"A"_s + v, u"B"_s + v, u"C"_s + v, u"D"_s + v, u"E"_s + v} << QStringList{};
    // A negative value column can never be found in a line, so no line qualifies. For the kind
    // column the next row shows a milder result: the line reads, but always as an NPC, even with
    // an empty first cell.
    QTest::newRow("negative column reads no row")
        << QByteArray("Schiessen=-1\n") << creature("Ork") << QStringList{} << QStringList{};
    QTest::newRow("negative kind column makes NPCs")
        << QByteArray("Check Monster COL=-1\n") << QByteArray(";Ork;1;2;3;4;5;6;7\n") << QStringList{u"Ork"_s + v}
        << QStringList{};
    QTest::newRow("separator beyond ASCII") << QByteArray("Trenner=§\n") << QByteArray("NSC§Ork;Bube§1§2§3§4§5§6§7\n")
                                            << QStringList{u"Ork;Bube"_s + v} << QStringList{};
    // Several fields may share one column, and the kind may share it too. With column 0 for
    // everything a single cell is enough: "5" equals the monster kind and "6" does not.
    QTest::newRow("all fields from one column")
        << QByteArray("Name=0\nLebenskraft=0\nAbwehr=0\nSchlagen=0\nSchiessen=0\nInitiative=0\nZauber=0\nZielzauber=0\n"
                      "Check Monster=5\n")
        << QByteArray("5\n6;x\n") << QStringList{u"6:6,6,6,6,6,6,6"_s} << QStringList{u"5:5,5,5,5,5,5,5"_s};
    // Bytes that are not valid UTF-8 do not drop the line; each of the two turns into the
    // replacement character U+FFFD.
    QTest::newRow("names are UTF-8") << QByteArray() << creature("Bürgermeisterin") + creature("\xff\xfe")
                                     << QStringList{u"Bürgermeisterin"_s + v, u"\uFFFD\uFFFD"_s + v} << QStringList{};
}

void TestBestiary::parses()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, csv);
    // The "C" locale keeps the expected order the same on each machine. The settings pass through
    // a real board file, so the table covers the path from key lines to creatures.
    const Bestiary bestiary = Bestiary::parse(csv, settingsFrom(ini), QLocale::c());
    QTEST(describe(bestiary.npcs), "npcs");
    QTEST(describe(bestiary.monsters), "monsters");
}

// Names with umlauts sort as a German reader expects under a German locale, by code point under "C".
void TestBestiary::sortsForTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("German") << german << QStringList{u"Adler"_s, u"Äffin"_s, u"ähre"_s,   u"Bär"_s,
                                                     u"Ofen"_s,  u"Öse"_s,   u"Straße"_s, u"Zwerg"_s};
    // Case is ignored here too, which is why "ähre" comes before "Öse". By raw code points the
    // capital Ö (U+00D6) would precede the small ä (U+00E4); once both are lower case, ä (U+00E4)
    // precedes ö (U+00F6).
    QTest::newRow("C") << QLocale::c() << QStringList{u"Adler"_s, u"Bär"_s,   u"Ofen"_s, u"Straße"_s,
                                                      u"Zwerg"_s, u"Äffin"_s, u"ähre"_s, u"Öse"_s};
}

void TestBestiary::sortsForTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, names);
    QByteArray csv;
    // The names are added in an order that matches neither expected list, so a reader that kept
    // the file order would fail both rows.
    for (const char* name : {"Zwerg", "Öse", "Bär", "ähre", "Straße", "Ofen", "Äffin", "Adler"})
        csv += creature(name);
    QStringList sorted;
    // The loop runs over a data member of the temporary Bestiary, which keeps that temporary alive
    // until the loop ends. With a function returning a reference in its place this would not hold.
    for (const TCharacter& c : Bestiary::parse(csv, BestiarySettings{}, locale).npcs)
        sorted.append(c.Name);
    QCOMPARE(sorted, names);
}

// A bestiary with every kind of line end, a comment, a header, blank lines and umlauts reads whole.
void TestBestiary::readsFixtureWithMixedLineEnds()
{
    QFile file(TestFolder::fixturePath(QStringLiteral("bestiary/mixed-line-ends.bin")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Bestiary bestiary = Bestiary::parse(file.readAll(), settingsFrom("Check Monster=Monster\n"), german);
    // The extra parentheses keep the preprocessor from taking the commas inside the braces for
    // further macro arguments. An entry called Name without values is expected, the same outcome
    // that parses() gives for a heading that does not begin with "Name;".
    QCOMPARE(describe(bestiary.npcs), (QStringList{u"Adler:9,4,6,_,14,0,0"_s, u"Bürgermeisterin:20,9,8,_,10,3,1"_s,
                                                   u"Name:_,_,_,_,_,_,_"_s, u"Wirt:12,8,9,_,8,_,_"_s}));
    QCOMPARE(describe(bestiary.monsters),
             (QStringList{u"Äffin:0,5,7,_,12,_,_"_s, u"Ork:18,9,11,9,8,_,_"_s, u"Troll:40,10,14,-2,7,_,_"_s}));
}

// The line order equals a stable sort with QCollator (case ignored) for many locales and mixes of text, for
// short lines and for long ones that share long beginnings, whose keys differ only past their first sixteen bytes.
void TestBestiary::ordersLikeQCollator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("nonAsciiPercent");
    QTest::addColumn<bool>("longLines");

    const QList<QByteArray> locales = {"C",     "de_DE", "en_US", "fr_FR", "sv_SE",
                                       "da_DK", "cs_CZ", "tr_TR", "lt_LT", "ja_JP"};
    for (const QByteArray& locale : locales) {
        // 0 leaves each line pure ASCII and 100 puts one piece beyond ASCII into each; the values
        // between mix both sorts in one list. With ten locales and two line lengths this makes 80
        // rows.
        for (const int percent : {0, 1, 30, 100}) {
            QTest::addRow("%s, %d%% beyond ASCII", locale.constData(), percent)
                << QString::fromLatin1(locale) << percent << false;
            QTest::addRow("%s, %d%% beyond ASCII, long lines", locale.constData(), percent)
                << QString::fromLatin1(locale) << percent << true;
        }
    }
}

void TestBestiary::ordersLikeQCollator()
{
    QFETCH(QString, locale);
    QFETCH(int, nonAsciiPercent);
    QFETCH(bool, longLines);

    // Short lines over small alphabets, so that ties, prefixes and case pairs are frequent; long lines begin
    // with one of a few long beginnings, in either case.
    const QStringList beginnings = {u"Goblin Krieger;0;12;"_s, u"goblin krieger;1;12;"_s, u"Goblin Kriegerin;0;1"_s,
                                    u"Schwarzer Drache;1;"_s, u"\x01Schwarzer Drache;1;"_s};
    // The list is split at blanks, so the blank itself has to be added afterwards. Pairs such as
    // "ch" and "aa" matter because some locales sort them as one letter.
    const QStringList ascii =
        QString::fromLatin1("a A b c C h ch aa i I y z Z 0 1 9 ; , - + # \" _ \t \x01 \x7f ~ .").split(u' ') << u" "_s;
    const QStringList other = u"ä Ä ö ß é ø å č ı İ Ω ẞ ﬁ 😀"_s.split(u' ');
    // The fixed seed gives a repeated run the same lines, so a reported difference can be looked
    // at again.
    QRandomGenerator random(4711);
    QStringList lines;
    for (int i = 0; i < 3000; ++i) {
        const bool beyond = int(random.bounded(100)) < nonAsciiPercent;
        QString line = longLines ? beginnings.at(int(random.bounded(qsizetype(beginnings.size())))) : QString();
        // One to seven pieces. A long line gets them behind its beginning, so that many lines
        // agree far into the text and differ only near the end.
        const int length = 1 + int(random.bounded(7));
        for (int k = 0; k < length; ++k)
            line += ascii.at(int(random.bounded(qsizetype(ascii.size()))));
        // The upper bound of bounded() is not included, so the + 1 allows the end of the line as a
        // place too. The line is still pure ASCII at this point, so the insertion cannot cut a
        // character in half.
        if (beyond)
            line.insert(int(random.bounded(line.size() + 1)), other.at(int(random.bounded(qsizetype(other.size())))));
        lines.append(line);
    }

    QCollator collator{QLocale(locale)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sorts line numbers instead of lines, because order() returns numbers as well. The stable
    // sort keeps equal lines in input order, so order() must do the same: for "a" at 5 and "A" at
    // 9, 5 has to come first.
    QList<int> expected(lines.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return collator.compare(lines.at(a), lines.at(b)) < 0; });

    QList<QByteArray> utf8;
    for (const QString& line : lines)
        utf8.append(line.toUtf8());
    // The views own nothing and point into the arrays held by utf8, which must therefore be
    // complete before this line and stay unchanged until order() has returned.
    const std::vector<QByteArrayView> views(utf8.begin(), utf8.end());
    const std::vector<int> order = board::LineCollation(QLocale(locale)).order(views);
    const QList<int> actual(order.begin(), order.end());
    // The comparison below could report only line numbers, so the first two lines that disagree
    // are printed as text beforehand.
    if (actual != expected) {
        for (qsizetype i = 0; i < actual.size(); ++i) {
            if (actual.at(i) != expected.at(i)) {
                qWarning() << u"first difference at"_s << i << lines.at(actual.at(i)) << lines.at(expected.at(i));
                break;
            }
        }
    }
    QCOMPARE(actual, expected);
}

// ASCII lines take the quick comparison in German, not where "ch" is a letter of its own.
void TestBestiary::takesFastPathOnlyWhereExact()
{
    QVERIFY(board::LineCollation(german).asciiFastPath());
    QVERIFY(board::LineCollation(QLocale::c()).asciiFastPath());
    // In Czech "ch" sorts after "h" and not between "c" and "d". Comparing ASCII lines character
    // by character would misplace it, so the quick way must be off even for pure ASCII text.
    QVERIFY(!board::LineCollation(QLocale(QStringLiteral("cs_CZ"))).asciiFastPath());
}

// The loader tells a read file from a missing one, a refused name and a file it cannot read.
void TestBestiary::loads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("path"); // relative to the program folder
    QTest::addColumn<QStringList>("npcs");

    QTest::newRow("readable") << u"Vitrack.csv"_s << int(BestiaryLoad::Loaded) << u"csv/Vitrack.csv"_s
                              << QStringList{u"Goblin:1,2,3,4,5,6,7"_s};
    QTest::newRow("zero bytes") << u"empty.csv"_s << int(BestiaryLoad::Loaded) << u"csv/empty.csv"_s << QStringList{};
    QTest::newRow("missing") << u"none.csv"_s << int(BestiaryLoad::Missing) << u"csv/none.csv"_s << QStringList{};
    // An empty name, like "." below, leads to the folder csv itself. That counts as no file chosen
    // and gives Missing, whereas a folder named like a file further down gives Unreadable.
    QTest::newRow("empty name") << u""_s << int(BestiaryLoad::Missing) << u"csv"_s << QStringList{};
    QTest::newRow("dot") << u"."_s << int(BestiaryLoad::Missing) << u"csv"_s << QStringList{};
    QTest::newRow("folder") << u"folder.csv"_s << int(BestiaryLoad::Unreadable) << u"csv/folder.csv"_s << QStringList{};
    // The path column stays empty for refused names, because loads() then compares load.path with
    // the name as it was given.
    QTest::newRow("parent folder") << u"../outside.csv"_s << int(BestiaryLoad::Refused) << u""_s << QStringList{};
    QTest::newRow("parent") << u".."_s << int(BestiaryLoad::Refused) << u""_s << QStringList{};
    QTest::newRow("absolute") << u"/etc/passwd"_s << int(BestiaryLoad::Refused) << u""_s << QStringList{};
    QTest::newRow("subfolder") << u"sub/inner.csv"_s << int(BestiaryLoad::Loaded) << u"csv/sub/inner.csv"_s
                               << QStringList{u"Inner:1,2,3,4,5,6,7"_s};
    QTest::newRow("backslash") << u"sub\\inner.csv"_s << int(BestiaryLoad::Loaded) << u"csv/sub/inner.csv"_s
                               << QStringList{u"Inner:1,2,3,4,5,6,7"_s};
    QTest::newRow("drive") << u"C:\\Vitrack.csv"_s << int(BestiaryLoad::Refused) << u""_s << QStringList{};
    QTest::newRow("missing subfolder") << u"none/Vitrack.csv"_s << int(BestiaryLoad::Missing)
                                       << u"csv/none/Vitrack.csv"_s << QStringList{};
}

void TestBestiary::loads()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QString, path);

    // load() is given no folder, so the test folder has to be set up before the call and must live
    // until the last comparison.
    TestFolder folder;
    folder.makeWorkingFolders();
    folder.write(QStringLiteral("csv/Vitrack.csv"), creature("Goblin"));
    folder.write(QStringLiteral("csv/empty.csv"), QByteArray());
    QDir().mkpath(folder.filePath(QStringLiteral("csv/folder.csv")));
    // This file really exists outside csv. If "../outside.csv" were followed, the row would show
    // the creature Outsider instead of a refusal.
    folder.write(QStringLiteral("outside.csv"), creature("Outsider"));
    folder.write(QStringLiteral("csv/sub/inner.csv"), creature("Inner"));
    // Where a backslash is an ordinary character in file names, this is a separate file directly
    // in csv. Its content equals that of sub/inner.csv, so it is the path comparison that shows
    // which one was read.
    folder.write(QStringLiteral("csv/sub\\inner.csv"), creature("Inner"));

    BestiarySettings settings;
    settings.csvFilename = name;
    const BestiaryLoad load = BestiaryLoad::load(settings, QLocale::c());
    QCOMPARE(int(load.status), status);
    QCOMPARE(load.path, status == BestiaryLoad::Refused ? name : folder.filePath(path));
    // A reason is expected for Unreadable and for no other status; the other three must leave it
    // empty.
    QCOMPARE(load.reason.isEmpty(), status != BestiaryLoad::Unreadable);
    QTEST(describe(load.bestiary.npcs), "npcs");
    QVERIFY(load.bestiary.monsters.isEmpty());
}

// A "CSV Filename" value names a path below the folder csv: "/" and "\\" separate, empty and "." parts are dropped,
// case and blanks inside stay, and only names that could lead out of csv are refused (nullopt).
void TestBestiary::resolvesBestiaryFile_data()
{
    QTest::addColumn<QString>("value");
    // Two results must stay apart: nullopt means the name is refused, while a present but empty
    // path means the folder csv itself.
    QTest::addColumn<std::optional<QString>>("path");
    const std::optional<QString> refused;
    const auto in = [](const QString& path) { return std::optional<QString>(path); };
    QTest::newRow("plain") << u"Vitrack.csv"_s << in(u"Vitrack.csv"_s);
    QTest::newRow("case kept") << u"BESTIARIEN/orks.CSV"_s << in(u"BESTIARIEN/orks.CSV"_s);
    QTest::newRow("slash") << u"Bestiarien/Orks.csv"_s << in(u"Bestiarien/Orks.csv"_s);
    QTest::newRow("backslash") << u"Bestiarien\\Orks.csv"_s << in(u"Bestiarien/Orks.csv"_s);
    QTest::newRow("two levels, mixed") << u"a\\b/c.csv"_s << in(u"a/b/c.csv"_s);
    QTest::newRow("double backslash") << u"a\\\\b"_s << in(u"a/b"_s);
    QTest::newRow("double slash") << u"a//b"_s << in(u"a/b"_s);
    QTest::newRow("dot parts dropped") << u"./a/./b.csv"_s << in(u"a/b.csv"_s);
    QTest::newRow("trailing separator") << u"a/b.csv/"_s << in(u"a/b.csv"_s);
    QTest::newRow("dots inside a name") << u"my..list.csv"_s << in(u"my..list.csv"_s);
    // Only a part of exactly two dots means the parent folder. Three dots, or dots inside a longer
    // name, are ordinary names.
    QTest::newRow("three dots") << u".../x.csv"_s << in(u".../x.csv"_s);
    QTest::newRow("blanks inside") << u"Neue Liste/Orks 2.csv"_s << in(u"Neue Liste/Orks 2.csv"_s);
    // A colon marks a drive only when it follows a single letter at the start; here two letters
    // precede it.
    QTest::newRow("colon later") << u"ab:c.csv"_s << in(u"ab:c.csv"_s);
    QTest::newRow("control characters trimmed") << u"\x01 Vitrack.csv\x02\t"_s << in(u"Vitrack.csv"_s);
    QTest::newRow("empty: folder csv") << QString() << in(QString());
    QTest::newRow("blanks only: folder csv") << u" \t"_s << in(QString());
    QTest::newRow("dot: folder csv") << u"."_s << in(QString());
    QTest::newRow("dot slash: folder csv") << u"./"_s << in(QString());
    QTest::newRow("absolute") << u"/etc/passwd"_s << refused;
    // As a backslash separates parts just like "/", one at the start makes the path absolute.
    QTest::newRow("absolute backslash") << u"\\x.csv"_s << refused;
    QTest::newRow("network path") << u"\\\\server\\share\\x.csv"_s << refused;
    QTest::newRow("drive") << u"C:\\x.csv"_s << refused;
    QTest::newRow("drive-relative") << u"c:x.csv"_s << refused;
    QTest::newRow("drive only") << u"D:"_s << refused;
    // Found by fuzzing: the drive came first only once the "." part was dropped.
    QTest::newRow("drive after a dot part") << u".\\i:\\x.csv"_s << refused;
    // Trimming and the removal of "." parts must both come before the test for a drive: " ./.\C:x"
    // is reduced to "C:x" and refused.
    QTest::newRow("drive after dot parts and blanks") << u" ./.\\C:x"_s << refused;
    QTest::newRow("dot dot") << u".."_s << refused;
    QTest::newRow("parent first") << u"../x.csv"_s << refused;
    // This path would end up inside csv again, yet it is refused: a ".." part is never worked out
    // against the part before it.
    QTest::newRow("parent inside") << u"a/../x.csv"_s << refused;
    QTest::newRow("parent after backslash") << u"a\\..\\..\\x.csv"_s << refused;
    QTest::newRow("parent last") << u"a/.."_s << refused;
    // The NUL is joined in as a QChar and makes the name refused instead of being cut off or
    // dropped.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b.csv") << refused;
}

void TestBestiary::resolvesBestiaryFile()
{
    QFETCH(QString, value);
    QTEST(board::bestiaryRelativePath(value), "path");
}

// A board file written on Windows that names "Bestiarien\\Orks.csv" offers the creatures of
// csv/Bestiarien/Orks.csv.
void TestBestiary::boardReadsBestiaryFromSubfolder()
{
    TestFolder folder;
    folder.makeWorkingFolders();
    folder.write(u"csv/Bestiarien/Orks.csv"_s, creature("Ork"));
    // The default file exists as well and holds another creature, so falling back to it would show
    // up as Goblin.
    folder.write(u"csv/Vitrack.csv"_s, creature("Goblin"));
    // The CR of the Windows line end must not become part of the file name, and the single
    // backslash has to survive reading the board file.
    const BestiarySettings settings = settingsFrom("CSV Filename=Bestiarien\\Orks.csv\r\n");
    const BestiaryLoad load = BestiaryLoad::load(settings, QLocale::c());
    QCOMPARE(int(load.status), int(BestiaryLoad::Loaded));
    QCOMPARE(load.path, folder.filePath(u"csv/Bestiarien/Orks.csv"_s));
    QCOMPARE(describe(load.bestiary.npcs), QStringList{u"Ork:1,2,3,4,5,6,7"_s});
}

// A line of many thousands of cells yields the creature of its configured columns, wherever those lie, and the
// lines around it read as usual.
void TestBestiary::readsLinesOfManyCells_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("npcs");
    QTest::addColumn<QStringList>("monsters");

    // 50,000 quoted cells with doubled quotes, the configured ones among them.
    QList<QByteArray> cells(50000, QByteArray("\"a\"\"b\""));
    cells[20001] = "\"Ork \"\"X\"\"\"";
    cells[40002] = "\"31\"";
    // Columns 3 to 6 keep their default places and get the values 2 to 5. With 31 in cell 40002, 6
    // in cell 30000 and 7 in cell 8 the monster reads 31,2,3,4,5,6,7.
    for (const int column : {3, 4, 5, 6})
        cells[column] = QByteArray::number(column - 1);
    cells[30000] = "6";
    cells[8] = "7";
    cells[49999] = "M";
    QTest::newRow("long tail after the values")
        << QByteArray()
        << creature("Aal") + "NSC;Ork;1;2;3;4;5;6;7" + QByteArray(100000, ';') + "\n" + creature("Zwerg")
        << QStringList{u"Aal:1,2,3,4,5,6,7"_s, u"Ork:1,2,3,4,5,6,7"_s, u"Zwerg:1,2,3,4,5,6,7"_s} << QStringList{};
    // The second line, Zwerg, has only nine cells. Name at column 20001 is out of its reach, so it
    // is dropped and the NPC list stays empty.
    QTest::newRow("columns far out between quoted cells")
        << QByteArray("Name=20001\nLebenskraft=40002\nZauber=30000\nCheck Monster=M\nCheck Monster COL=49999\n")
        << cells.join(';') + '\n' + creature("Zwerg") << QStringList{} << QStringList{u"Ork \"X\":31,2,3,4,5,6,7"_s};
    // The text up to "7" ends at cell 8. With 59990 more separators the first line ends at cell
    // 59998, short of the kind column 60000, so Ork is an NPC. With 59992 the second line reaches
    // cell 60000, finds "M" there and gives a monster.
    QTest::newRow("far kind column missing")
        << QByteArray("Check Monster=M\nCheck Monster COL=60000\n")
        << "M;Ork;1;2;3;4;5;6;7" + QByteArray(59990, ';') + "\nM;Orkan;1;2;3;4;5;6;7" + QByteArray(59992, ';') + "M\n"
        << QStringList{u"Ork:1,2,3,4,5,6,7"_s} << QStringList{u"Orkan:1,2,3,4,5,6,7"_s};
}

void TestBestiary::readsLinesOfManyCells()
{
    QFETCH(QByteArray, ini);
    QFETCH(QByteArray, csv);
    const Bestiary bestiary = Bestiary::parse(csv, settingsFrom(ini), QLocale::c());
    QTEST(describe(bestiary.npcs), "npcs");
    QTEST(describe(bestiary.monsters), "monsters");
}

// Reading a bestiary whose one line is 8 MiB of separators takes memory in proportion to the file, not a record
// for each of its eight million cells.
void TestBestiary::keepsMemoryInProportion()
{
    const qsizetype size = 8 * 1024 * 1024;
    QByteArray csv = "NSC;Ork;1;2;3;4;5;6;7";
    // One byte is left for the "M", so the line comes to exactly 8 MiB. The first 21 bytes hold 8
    // separators and size - 22 follow, so "M" lies in cell size - 14, the kind column set below.
    // The reader has to go through the whole line to find it.
    csv.append(size - csv.size() - 1, ';');
    csv.append('M');
    const BestiarySettings settings =
        settingsFrom(QByteArrayLiteral("Check Monster=M\nCheck Monster COL=") + QByteArray::number(size - 14) + '\n');
    // On Linux ru_maxrss is the highest memory use of the process so far, in KiB. It never falls,
    // so buffers that parse() has already freed again still count.
    const auto peakKiB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_maxrss);
    };
    // Measured only once the file text and the settings exist, so that the difference covers the
    // parsing alone.
    const qint64 before = peakKiB();
    const Bestiary bestiary = Bestiary::parse(csv, settings, QLocale::c());
    const qint64 grown = peakKiB() - before;
    // The result is checked as well: only a reader that really reached the last cell can report
    // Ork as a monster.
    QCOMPARE(describe(bestiary.monsters), QStringList{u"Ork:1,2,3,4,5,6,7"_s});
    // The file itself is in memory already; twice its size more leaves room for the reader's own buffers.
    QVERIFY2(grown * 1024 <= 2 * size, qPrintable(u"peak grew by %1 KiB"_s.arg(grown)));
}

// Supplies main() with a QCoreApplication, so no display is needed. As the Q_OBJECT class is
// declared in a .cpp file, its generated moc code has to be included below, or the program would
// not link.
QTEST_GUILESS_MAIN(TestBestiary)
#include "tst_bestiary.moc"

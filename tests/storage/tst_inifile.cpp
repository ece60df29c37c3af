// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardTemplate.h"
#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/IniFile.h"
#include "storage/Windows1252.h"

#include "support/BoardFixtures.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using storage::IniFile;

Q_DECLARE_METATYPE(std::optional<QString>)

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsValues_data();
    void readsValues();
    void writesInPlace_data();
    void writesInPlace();
    void roundTripsThroughDisk();
    void newBoardTemplateBytes();
    void readingNeverCreatesTheFile();
    void writeCreatesMissingFolder();
    void failedWriteNamesPathAndKeepsOldFile();
    void parseInteger_data();
    void parseInteger();
    void writesNoLineBreaks_data();
    void writesNoLineBreaks();
    void keepsTheFilesEncoding_data();
    void keepsTheFilesEncoding();
    void windows1252RoundTrip();
    void batchStoresOnce();
    void keepsWhatOthersWrote_data();
    void keepsWhatOthersWrote();
    void valuesReadAndWrittenBackAreNoChange_data();
    void valuesReadAndWrittenBackAreNoChange();
    void storeNeverWritesWhatCannotBeRead();
    void rejectedWriteStaysRejected_data();
    void rejectedWriteStaysRejected();
    void keepsLineEnds_data();
    void keepsLineEnds();
    void readsFromBytesAsFromAFile_data();
    void readsFromBytesAsFromAFile();
    void largeLayouts_data();
    void largeLayouts();
    void findsKeysInTheirOwnSection_data();
    void findsKeysInTheirOwnSection();
    void indexStaysSmall_data();
    void indexStaysSmall();
};

namespace {

ssize_t diskFull(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

} // namespace

// Reads follow the INI conventions: case-insensitive names, trimmed values, ';' inside values, typed defaults.
void TestIniFile::readsValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    const QByteArray board = "; a comment line\n"
                             "[CSV Reading Defaults]\n"
                             "HTTP URL NEW CSV LIST=\n"
                             "Use https=0\n"
                             "CSV Filename=\n"
                             "Trenner=;\n"
                             "Name=abc\n"
                             "zielzauber=5\n"
                             "  Check Monster  =  Monster  \n"
                             "Big=2147483648\n"
                             "Neg=-17\n"
                             "\n"
                             "[Colors]\n"
                             "Font NPC Bold=true\n"
                             "Font Player Bold=1\n"
                             "Font Monster Bold=10\n"
                             "Background NPC=x\n"
                             "   ; Name=commented out\n";

    QTest::newRow("present empty text is empty") << board << "text"
                                                 << "CSV Reading Defaults"
                                                 << "CSV Filename"
                                                 << "Vitrack.csv"
                                                 << "";
    QTest::newRow("semicolon value") << board << "text"
                                     << "CSV Reading Defaults"
                                     << "Trenner"
                                     << ";"
                                     << ";";
    QTest::newRow("section and key ignore case") << board << "text"
                                                 << "csv reading defaults"
                                                 << "TRENNER"
                                                 << "?"
                                                 << ";";
    QTest::newRow("lower-case key found") << board << "int"
                                          << "CSV Reading Defaults"
                                          << "Zielzauber"
                                          << "8"
                                          << "5";
    QTest::newRow("blanks around key and value") << board << "text"
                                                 << "CSV Reading Defaults"
                                                 << "Check Monster"
                                                 << ""
                                                 << "Monster";
    QTest::newRow("non-numeric integer gives default") << board << "int"
                                                       << "CSV Reading Defaults"
                                                       << "Name"
                                                       << "1"
                                                       << "1";
    QTest::newRow("missing integer gives default") << board << "int"
                                                   << "CSV Reading Defaults"
                                                   << "Abwehr"
                                                   << "3"
                                                   << "3";
    QTest::newRow("empty integer gives default") << board << "int"
                                                 << "CSV Reading Defaults"
                                                 << "HTTP URL NEW CSV LIST"
                                                 << "7"
                                                 << "7";
    QTest::newRow("past 32 bits gives default") << board << "int"
                                                << "CSV Reading Defaults"
                                                << "Big"
                                                << "4"
                                                << "4";
    QTest::newRow("negative integer") << board << "int"
                                      << "CSV Reading Defaults"
                                      << "Neg"
                                      << "0"
                                      << "-17";
    QTest::newRow("yes/no 0") << board << "bool"
                              << "CSV Reading Defaults"
                              << "Use https"
                              << "1"
                              << "0";
    QTest::newRow("yes/no true is no") << board << "bool"
                                       << "Colors"
                                       << "Font NPC Bold"
                                       << "1"
                                       << "0";
    QTest::newRow("yes/no 1") << board << "bool"
                              << "Colors"
                              << "Font Player Bold"
                              << "0"
                              << "1";
    QTest::newRow("yes/no 10 is yes") << board << "bool"
                                      << "Colors"
                                      << "Font Monster Bold"
                                      << "0"
                                      << "1";
    QTest::newRow("yes/no empty gives default") << board << "bool"
                                                << "CSV Reading Defaults"
                                                << "CSV Filename"
                                                << "1"
                                                << "1";
    QTest::newRow("comment is no key") << board << "text"
                                       << "Colors"
                                       << "Name"
                                       << "none"
                                       << "none";
    QTest::newRow("missing section") << board << "text"
                                     << "Panel 3"
                                     << "Name"
                                     << ""
                                     << "";
    QTest::newRow("missing file") << QByteArray() << "int"
                                  << "Settings"
                                  << "language"
                                  << "0"
                                  << "0";
    QTest::newRow("crlf line ends") << QByteArray("[Screen]\r\nX-POS=12\r\nY-POS=34\r\n") << "int"
                                    << "Screen"
                                    << "Y-POS"
                                    << "0"
                                    << "34";
    QTest::newRow("cr line ends") << QByteArray("[Screen]\rX-POS=12\r") << "int"
                                  << "screen"
                                  << "x-pos"
                                  << "0"
                                  << "12";
    QTest::newRow("first of duplicate keys") << QByteArray("[S]\nk=1\nk=2\n") << "text"
                                             << "S"
                                             << "k"
                                             << ""
                                             << "1";
    QTest::newRow("value keeps its equals signs") << QByteArray("[S]\nurl=http://x/?a=b\n") << "text"
                                                  << "S"
                                                  << "url"
                                                  << ""
                                                  << "http://x/?a=b";
}

void TestIniFile::readsValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, type);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);

    TestFolder folder;
    if (!file.isNull())
        folder.write(QStringLiteral("f.ini"), file);
    const IniFile ini(folder.filePath(QStringLiteral("f.ini")));
    QString actual;
    if (type == QLatin1String("text"))
        actual = ini.readString(section, key, defaultValue);
    else if (type == QLatin1String("int"))
        actual = QString::number(ini.readInteger(section, key, defaultValue.toInt()));
    else
        actual =
            ini.readBool(section, key, defaultValue == QLatin1String("1")) ? QStringLiteral("1") : QStringLiteral("0");
    QCOMPARE(actual, expected);
}

// Writes keep every line in place, add new keys at the end of their section and new sections at the end.
void TestIniFile::writesInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("writes"); // section, key, value triples
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file, first section")
        << QByteArray() << QStringList{"Settings", "language", "1"} << QByteArray("[Settings]\nlanguage=1\n");
    QTest::newRow("existing key keeps place and spelling")
        << QByteArray("[Panel 1]\nname=Alrik\nHP=3\n") << QStringList{"Panel 1", "Name", "Mira"}
        << QByteArray("[Panel 1]\nname=Mira\nHP=3\n");
    QTest::newRow("new key before the empty line ending its section")
        << QByteArray("[A]\nx=1\n\n[B]\ny=2\n") << QStringList{"a", "z", "3"}
        << QByteArray("[A]\nx=1\nz=3\n\n[B]\ny=2\n");
    QTest::newRow("new section after an empty line")
        << QByteArray("[A]\nx=1\n") << QStringList{"Screen", "X-POS", "5", "Screen", "Y-POS", "-6"}
        << QByteArray("[A]\nx=1\n\n[Screen]\nX-POS=5\nY-POS=-6\n");
    QTest::newRow("comments, unknown lines and preamble survive")
        << QByteArray("# made by hand\n[A]\n; keep me\nodd line\nx=1\n") << QStringList{"A", "x", "2"}
        << QByteArray("# made by hand\n[A]\n; keep me\nodd line\nx=2\n");
    QTest::newRow("empty section name changes nothing")
        << QByteArray("[A]\nx=1\n") << QStringList{"", "x", "2"} << QByteArray("[A]\nx=1\n");
    QTest::newRow("empty key changes nothing")
        << QByteArray("[A]\nx=1\n") << QStringList{"A", "", "2"} << QByteArray("[A]\nx=1\n");
    QTest::newRow("crlf file keeps crlf")
        << QByteArray("[A]\r\nx=1\r\n") << QStringList{"A", "y", "2"} << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    QTest::newRow("semicolon value") << QByteArray() << QStringList{"CSV", "Trenner", ";"}
                                     << QByteArray("[CSV]\nTrenner=;\n");
    // A mark the reader left hid the first section, and the write appended a second one.
    QTest::newRow("two byte-order marks, Windows-1252")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Panel 1]\nName=J\xF6rg\n") << QStringList{"Panel 1", "Name", "Mira"}
        << QByteArray("[Panel 1]\nName=Mira\n");
    QTest::newRow("three byte-order marks")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[Panel 1]\nName=Alrik\n")
        << QStringList{"Panel 1", "Name", "Mira"} << QByteArray("[Panel 1]\nName=Mira\n");
}

void TestIniFile::writesInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);

    TestFolder folder;
    if (!before.isEmpty())
        folder.write(QStringLiteral("f.ini"), before);
    IniFile ini(folder.filePath(QStringLiteral("f.ini")));
    for (int i = 0; i + 2 < writes.size(); i += 3)
        ini.writeString(writes[i], writes[i + 1], writes[i + 2]);
    if (writes.first().isEmpty() || writes.at(1).isEmpty()) {
        // A refused write must not even rewrite the file.
        QCOMPARE(folder.read(QStringLiteral("f.ini")), before);
        return;
    }
    QCOMPARE(folder.read(QStringLiteral("f.ini")), after);
    QCOMPARE(ini.serialize(), after);
}

// Every write reaches the disk at once, and a reopened file reads back what was written.
void TestIniFile::roundTripsThroughDisk()
{
    TestFolder folder;
    const QString path = folder.filePath(QStringLiteral("ini/Goblins.ini"));
    {
        IniFile ini(path);
        ini.writeString(QStringLiteral("Panel 2"), QStringLiteral("Name"), QStringLiteral("Jörg"));
        ini.writeInteger(QStringLiteral("Panel 2"), QStringLiteral("HP"), -1);
        ini.writeBool(QStringLiteral("Colors"), QStringLiteral("Font NPC Bold"), true);
        QVERIFY(QFile::exists(path));
        ini.writeInteger(QStringLiteral("Panel 2"), QStringLiteral("HP"), 12);
        ini.close();
    }
    const IniFile reopened(path);
    QCOMPARE(reopened.readString(QStringLiteral("panel 2"), QStringLiteral("name"), QString()), QStringLiteral("Jörg"));
    QCOMPARE(reopened.readInteger(QStringLiteral("Panel 2"), QStringLiteral("HP"), 0), 12);
    QCOMPARE(reopened.readBool(QStringLiteral("Colors"), QStringLiteral("Font NPC Bold"), false), true);
    QCOMPARE(folder.read(QStringLiteral("ini/Goblins.ini")),
             QByteArray("[Panel 2]\nName=Jörg\nHP=12\n\n[Colors]\nFont NPC Bold=1\n"));
}

// A new board file holds exactly one section with thirteen keys in the template's order.
void TestIniFile::newBoardTemplateBytes()
{
    TestFolder folder;
    IniFile ini(folder.filePath(QStringLiteral("ini/Orks.ini")));
    board::writeBoardTemplate(ini);
    ini.close();
    QCOMPARE(folder.read(QStringLiteral("ini/Orks.ini")), NewBoardBytes);
    const IniFile reopened(folder.filePath(QStringLiteral("ini/Orks.ini")));
    // Present but empty: the empty text, not the default.
    QCOMPARE(reopened.readString(QStringLiteral("CSV Reading Defaults"), QStringLiteral("CSV Filename"),
                                 QStringLiteral("Vitrack.csv")),
             QString());
    QCOMPARE(reopened.readBool(QStringLiteral("CSV Reading Defaults"), QStringLiteral("Use https"), true), false);
}

// Opening and reading a missing file leaves no file behind.
void TestIniFile::readingNeverCreatesTheFile()
{
    TestFolder folder;
    const IniFile ini(folder.filePath(QStringLiteral("setup/Vitrack Settings.set")));
    QCOMPARE(ini.readInteger(QStringLiteral("Settings"), QStringLiteral("language"), 0), 0);
    QVERIFY(!folder.exists(QStringLiteral("setup")));
}

// A write creates the missing folders on its path.
void TestIniFile::writeCreatesMissingFolder()
{
    TestFolder folder;
    IniFile ini(folder.filePath(QStringLiteral("setup/deeper/Vitrack Settings.set")));
    ini.writeInteger(QStringLiteral("Settings"), QStringLiteral("language"), 1);
    QCOMPARE(folder.read(QStringLiteral("setup/deeper/Vitrack Settings.set")), QByteArray("[Settings]\nlanguage=1\n"));
}

// A write that cannot complete raises an error naming the path and leaves the earlier content whole.
void TestIniFile::failedWriteNamesPathAndKeepsOldFile()
{
    TestFolder folder;
    folder.write(QStringLiteral("ini/Goblins.ini"), "[Panel 1]\nName=Alrik\n");
    IniFile ini(folder.filePath(QStringLiteral("ini/Goblins.ini")));
    // A folder standing where the file should be: the rename onto it cannot succeed.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("ini/Goblins.ini"))));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("ini/Goblins.ini/keep"))));
    try {
        ini.writeString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QStringLiteral("Mira"));
        QFAIL("the write should have failed");
    } catch (const storage::IoError& error) {
        QVERIFY2(error.message().contains(folder.filePath(QStringLiteral("ini/Goblins.ini"))),
                 qPrintable(error.message()));
    }
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("ini/Goblins.ini"))).isDir());

    // A file that cannot be replaced keeps its bytes: a file where the folder should be blocks the write.
    folder.write(QStringLiteral("setup"), "not a folder");
    IniFile settings(folder.filePath(QStringLiteral("setup/Vitrack Settings.set")));
    QVERIFY_THROWS_EXCEPTION(storage::IoError,
                             settings.writeInteger(QStringLiteral("Screen"), QStringLiteral("X-POS"), 3));
    QCOMPARE(folder.read(QStringLiteral("setup")), QByteArray("not a folder"));

    // And the earlier content of a board survives a failed rewrite: no temporary files are left either.
    folder.write(QStringLiteral("ini2/A.ini"), "[Panel 1]\nName=Alrik\n");
    IniFile board(folder.filePath(QStringLiteral("ini2/A.ini")));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("ini2/A.ini.lock"))));
    board.writeString(QStringLiteral("Panel 1"), QStringLiteral("HP"), QStringLiteral("4"));
    QCOMPARE(folder.read(QStringLiteral("ini2/A.ini")), QByteArray("[Panel 1]\nName=Alrik\nHP=4\n"));
    QCOMPARE(QDir(folder.filePath(QStringLiteral("ini2"))).entryList(QDir::Files),
             QStringList{QStringLiteral("A.ini")});
}

// Whole numbers are signed 32-bit decimals; anything else is not a number.
void TestIniFile::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << true << 42;
    QTest::newRow("plus") << "+5" << true << 5;
    QTest::newRow("minus") << "-15" << true << -15;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("past max") << "2147483648" << false << 0;
    QTest::newRow("far past max") << "99999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("comma") << "123,4" << false << 0;
    QTest::newRow("trailing blank") << "5 " << false << 0;
    QTest::newRow("hex") << "$1F" << false << 0;
    QTest::newRow("word") << "abc" << false << 0;
}

void TestIniFile::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const auto parsed = IniFile::parseInteger(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, value);
}

void TestIniFile::writesNoLineBreaks_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readSection");
    QTest::addColumn<QString>("readKey");
    QTest::addColumn<QString>("readValue");

    QTest::newRow("LF in a value") << "Panel 1"
                                   << "Name"
                                   << "x\nHP=99"
                                   << "Panel 1"
                                   << "Name"
                                   << "x HP=99";
    QTest::newRow("CR LF in a value is one break") << "Panel 1"
                                                   << "Name"
                                                   << "x\r\n[Colors]"
                                                   << "Panel 1"
                                                   << "Name"
                                                   << "x [Colors]";
    QTest::newRow("CR in a value") << "Panel 1"
                                   << "Name"
                                   << "x\rHP=99"
                                   << "Panel 1"
                                   << "Name"
                                   << "x HP=99";
    QTest::newRow("line separator in a value") << "Panel 1"
                                               << "Name" << QStringLiteral("x\u2028HP=99") << "Panel 1"
                                               << "Name"
                                               << "x HP=99";
    QTest::newRow("paragraph separator in a value") << "Panel 1"
                                                    << "Name" << QStringLiteral("x\u2029[Colors]") << "Panel 1"
                                                    << "Name"
                                                    << "x [Colors]";
    QTest::newRow("LF in a key") << "Panel 1"
                                 << "Name\nHP"
                                 << "99"
                                 << "Panel 1"
                                 << "Name HP"
                                 << "99";
    QTest::newRow("LF in a section name") << "Panel 1\n[Colors]"
                                          << "HP"
                                          << "99"
                                          << "Panel 1 [Colors]"
                                          << "HP"
                                          << "99";
    // Names are read without their outer blanks: a break at the end of a name must not leave a name that the
    // second write cannot find again.
    QTest::newRow("line separator ending a section name") << QStringLiteral("Goblin\u2028") << "HP"
                                                          << "99"
                                                          << "Goblin"
                                                          << "HP"
                                                          << "99";
    QTest::newRow("LF ending a key") << "Goblin"
                                     << "HP\n"
                                     << "99"
                                     << "Goblin"
                                     << "HP"
                                     << "99";
}

// A line break in a written section name, key or value becomes a blank, as in a field of the board: after a reread
// the text is there with blanks, and no key or section of its own has sprung from it. Written twice, the second
// value replaces the first.
void TestIniFile::writesNoLineBreaks()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, readSection);
    QFETCH(QString, readKey);
    QFETCH(QString, readValue);

    TestFolder folder;
    const QString path = folder.filePath(QStringLiteral("ini/Goblins.ini"));
    IniFile file(path);
    file.writeString(section, key, QStringLiteral("first"));
    file.writeString(section, key, value);

    const QByteArray bytes = folder.read(QStringLiteral("ini/Goblins.ini"));
    QCOMPARE(bytes.count('\n'), 2);
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(!bytes.contains("\xE2\x80\xA8"));
    QVERIFY(!bytes.contains("\xE2\x80\xA9"));
    const IniFile reread(path);
    QCOMPARE(reread.readString(readSection, readKey, QStringLiteral("missing")), readValue);
    QVERIFY(!reread.hasSection(QStringLiteral("Colors")));
    QVERIFY(!reread.value(QStringLiteral("Panel 1"), QStringLiteral("HP")));
}

void TestIniFile::keepsTheFilesEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("writes"); // section, key, value triples
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("name"); // "Name" of "Panel 1", read before and after the writes

    const QByteArray cp1252 = "; Gruppe J\xF6rg\n[Panel 1]\nName=J\xF6rg\nHP=12\n";
    QTest::newRow("Windows-1252: untouched lines keep their bytes")
        << cp1252 << QStringList{"Panel 1", "HP", "7"}
        << QByteArray("; Gruppe J\xF6rg\n[Panel 1]\nName=J\xF6rg\nHP=7\n") << QStringLiteral("Jörg");
    QTest::newRow("Windows-1252: the euro sign is byte 80")
        << cp1252 << QStringList{"Panel 1", "HP", QStringLiteral("5€")}
        << QByteArray("; Gruppe J\xF6rg\n[Panel 1]\nName=J\xF6rg\nHP=5\x80\n") << QStringLiteral("Jörg");
    QTest::newRow("Windows-1252: a character beyond it makes the file UTF-8")
        << cp1252 << QStringList{"Panel 1", "HP", QStringLiteral("Ω"), "Panel 1", "HP", "3"}
        << QByteArray("; Gruppe J\xC3\xB6rg\n[Panel 1]\nName=J\xC3\xB6rg\nHP=3\n") << QStringLiteral("Jörg");
    QTest::newRow("Windows-1252: the five undefined bytes come back")
        << QByteArray("; \x81\x8D\x8F\x90\x9D \x80\x9F\xFF\n[Panel 1]\nName=\x8A\n")
        << QStringList{"Panel 1", "HP", "1"}
        << QByteArray("; \x81\x8D\x8F\x90\x9D \x80\x9F\xFF\n[Panel 1]\nName=\x8A\nHP=1\n") << QStringLiteral("Š");
    // Found by fuzzing: with "J\xF6rg" gone, the bytes of "Ã¯" read as UTF-8 "ï".
    QTest::newRow("Windows-1252: left readable as UTF-8, the file becomes UTF-8")
        << QByteArray("[Panel 1]\nName=\xC3\xAF\nHP=J\xF6rg\n") << QStringList{"Panel 1", "HP", "7"}
        << QByteArray("[Panel 1]\nName=\xC3\x83\xC2\xAF\nHP=7\n") << QStringLiteral("Ã¯");
    QTest::newRow("UTF-8 stays UTF-8") << QByteArray("[Panel 1]\nName=J\xC3\xB6rg\n")
                                       << QStringList{"Panel 1", "HP", QStringLiteral("5€")}
                                       << QByteArray("[Panel 1]\nName=J\xC3\xB6rg\nHP=5\xE2\x82\xAC\n")
                                       << QStringLiteral("Jörg");
    QTest::newRow("UTF-8 with a byte-order mark is written without it")
        << QByteArray("\xEF\xBB\xBF[Panel 1]\nName=J\xC3\xB6rg\n") << QStringList{"Panel 1", "HP", "1"}
        << QByteArray("[Panel 1]\nName=J\xC3\xB6rg\nHP=1\n") << QStringLiteral("Jörg");
    QTest::newRow("a new file is UTF-8") << QByteArray() << QStringList{"Panel 1", "Name", QStringLiteral("Jörg")}
                                         << QByteArray("[Panel 1]\nName=J\xC3\xB6rg\n") << QStringLiteral("Jörg");
}

// A file of an older program in Windows-1252 shows its names correctly and is written back in Windows-1252, so
// the lines the program does not touch keep their bytes; a character Windows-1252 cannot hold turns the whole
// file into UTF-8, and UTF-8 files stay UTF-8.
void TestIniFile::keepsTheFilesEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);
    QFETCH(QString, name);

    TestFolder folder;
    if (!before.isEmpty())
        folder.write(QStringLiteral("ini/Goblins.ini"), before);
    const QString path = folder.filePath(QStringLiteral("ini/Goblins.ini"));
    IniFile ini(path);
    if (!before.isEmpty())
        QCOMPARE(ini.readString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QString()), name);
    for (int i = 0; i + 2 < writes.size(); i += 3)
        ini.writeString(writes[i], writes[i + 1], writes[i + 2]);
    QCOMPARE(folder.read(QStringLiteral("ini/Goblins.ini")), after);
    QCOMPARE(IniFile(path).readString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QString()), name);
}

// Every byte converts to a character of its own and back, with the code page's characters at 80 to 9F.
void TestIniFile::windows1252RoundTrip()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all.append(char(byte));
    const QString text = storage::fromWindows1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(storage::toWindows1252(text), std::optional<QByteArray>(all));
    QCOMPARE(text.at(0xF6), QChar(u'ö'));
    QCOMPARE(text.at(0x80), QChar(u'€'));
    QCOMPARE(text.at(0x9F), QChar(u'Ÿ'));
    QCOMPARE(text.at(0x81), QChar(0x81));
    QCOMPARE(storage::toWindows1252(u"Ω"), std::nullopt);
    QCOMPARE(storage::toWindows1252(QString(QChar(0x80))), std::nullopt);
}

// Writes inside a batch reach the disk only at its commit, all at once; nested batches store at the outermost
// commit, and a batch abandoned by an error stores nothing, so the file on disk is never half of a change.
void TestIniFile::batchStoresOnce()
{
    TestFolder folder;
    const QString path = folder.filePath(QStringLiteral("ini/Board.ini"));
    folder.write(QStringLiteral("ini/Board.ini"), "[Panel 1]\nName=Alt\nHP=1\n");
    IniFile file(path);
    {
        IniFile::Batch outer(file);
        file.writeString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QStringLiteral("Neu"));
        {
            IniFile::Batch inner(file);
            file.writeInteger(QStringLiteral("Panel 1"), QStringLiteral("HP"), 2);
            inner.commit();
        }
        QCOMPARE(folder.read(QStringLiteral("ini/Board.ini")), QByteArray("[Panel 1]\nName=Alt\nHP=1\n"));
        outer.commit();
    }
    QCOMPARE(folder.read(QStringLiteral("ini/Board.ini")), QByteArray("[Panel 1]\nName=Neu\nHP=2\n"));

    {
        IniFile::Batch abandoned(file);
        file.writeInteger(QStringLiteral("Panel 1"), QStringLiteral("HP"), 3);
        // Until they are stored, reads find the batch's writes under any spelling of their names.
        file.writeString(u"Übung"_s, u"Öl"_s, u"1"_s);
        QCOMPARE(file.readInteger(u"PANEL 1"_s, u"hp"_s, 0), 3);
        QVERIFY(file.hasSection(u"ÜBUNG"_s));
        QCOMPARE(file.readString(u"übung"_s, u"ÖL"_s, QString()), u"1"_s);
    }
    QCOMPARE(folder.read(QStringLiteral("ini/Board.ini")), QByteArray("[Panel 1]\nName=Neu\nHP=2\n"));
    // The abandoned batch took its write back from memory too: outside a batch every write stores at once again,
    // without it.
    QCOMPARE(file.readInteger(QStringLiteral("Panel 1"), QStringLiteral("HP"), 0), 2);
    file.writeInteger(QStringLiteral("Panel 1"), QStringLiteral("PA"), 4);
    QCOMPARE(folder.read(QStringLiteral("ini/Board.ini")), QByteArray("[Panel 1]\nName=Neu\nHP=2\nPA=4\n"));
}

void TestIniFile::keepsWhatOthersWrote_data()
{
    QTest::addColumn<QByteArray>("before");  // the file when it is opened
    QTest::addColumn<QByteArray>("theirs");  // what another program leaves in it meanwhile; null: removed
    QTest::addColumn<QStringList>("writes"); // this program's writes: section, key, value triples
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("their new section and value stay; writing the value read is no change")
        << QByteArray("[Panel 2]\nHP=12\n") << QByteArray("[Panel 2]\nHP=13\n\n[Colors]\nFont Player Bold=1\n")
        << QStringList{"Panel 2", "HP", "12", "Panel 2", "Name", "Mira"}
        << QByteArray("[Panel 2]\nHP=13\nName=Mira\n\n[Colors]\nFont Player Bold=1\n");
    QTest::newRow("the same key changed on both sides: this program's value")
        << QByteArray("[A]\nx=1\n") << QByteArray("[A]\nx=2\ny=5\n") << QStringList{"A", "x", "3"}
        << QByteArray("[A]\nx=3\ny=5\n");
    QTest::newRow("a comment and a key added by hand")
        << QByteArray("[A]\nx=1\n") << QByteArray("; by hand\n[A]\nx=1\nz=9\n") << QStringList{"A", "x", "4"}
        << QByteArray("; by hand\n[A]\nx=4\nz=9\n");
    QTest::newRow("a section this program adds goes after theirs")
        << QByteArray("[A]\nx=1\n") << QByteArray("[A]\nx=1\n\n[B]\ny=2\n") << QStringList{"C", "z", "3"}
        << QByteArray("[A]\nx=1\n\n[B]\ny=2\n\n[C]\nz=3\n");
    QTest::newRow("their Windows-1252 file stays Windows-1252")
        << QByteArray("[A]\nx=1\n") << QByteArray("[A]\nx=1\nName=J\xF6rg\n") << QStringList{"A", "x", "2"}
        << QByteArray("[A]\nx=2\nName=J\xF6rg\n");
    QTest::newRow("a removed file is written with everything this program holds")
        << QByteArray("[A]\nx=1\n") << QByteArray() << QStringList{"A", "y", "2"} << QByteArray("[A]\nx=1\ny=2\n");
    QTest::newRow("a line with blanks around =, written back as read, keeps its bytes")
        << QByteArray("[Panel 1]\nName = Alrik \nPA = 16\n") << QByteArray("[Panel 1]\nName = Alrik \nPA = 16\n")
        << QStringList{"Panel 1", "Name", "Alrik", "Panel 1", "PA", "16"}
        << QByteArray("[Panel 1]\nName = Alrik \nPA = 16\n");
    QTest::newRow("a value with blanks around = changed by hand stays")
        << QByteArray("[Panel 1]\nPA = 16\nHP = 30\n") << QByteArray("[Panel 1]\nPA = 99\nHP = 30\n")
        << QStringList{"Panel 1", "PA", "16", "Panel 1", "HP", "29"} << QByteArray("[Panel 1]\nPA = 99\nHP=29\n");
    QTest::newRow("sections removed by hand stay removed")
        << QByteArray("[A]\nx=1\n\n[B]\ny=2\n") << QByteArray("[A]\nx=1\n") << QStringList{"A", "x", "2", "B", "y", "2"}
        << QByteArray("[A]\nx=2\n");
    QTest::newRow("a file emptied by hand is merged onto as it was left")
        << QByteArray("[A]\nx=1\n\n[B]\ny=2\n") << QByteArray("") << QStringList{"A", "x", "3"}
        << QByteArray("[A]\nx=3\n");
    // The writes of a batch name their sections and keys without regard to letter case, as the file does.
    QTest::newRow("a key written under two spellings is one key")
        << QByteArray("[Colors]\nFont NPC=0\n") << QByteArray("[Colors]\nFont NPC=0\n")
        << QStringList{"Colors", "Font NPC", "1", "colors", "FONT npc", "2"} << QByteArray("[Colors]\nFont NPC=2\n");
    QTest::newRow("a new key written under two spellings is one key, non-ASCII")
        << QByteArray("[Panel 1]\nName=Alrik\n") << QByteArray("[Panel 1]\nName=Alrik\nHP=3\n")
        << QStringList{"Panel 1", "Ärger", "1", "panel 1", "ÄRGER", "2"}
        << QByteArray("[Panel 1]\nName=Alrik\nHP=3\nÄrger=2\n");
    QTest::newRow("a new section written under two spellings is one section, non-ASCII")
        << QByteArray("[A]\nx=1\n") << QByteArray("[A]\nx=5\n")
        << QStringList{"Übung", "Öl", "1", "ÜBUNG", "öL", "2", "übung", "b", "3"}
        << QByteArray("[A]\nx=5\n\n[Übung]\nÖl=2\nb=3\n");
}

// A store writes this program's changes onto what the file holds now: what another program or the user wrote
// since the file was read stays, and the same key changed on both sides gets this program's value.
void TestIniFile::keepsWhatOthersWrote()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, theirs);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);

    TestFolder folder;
    folder.write(QStringLiteral("ini/Board.ini"), before);
    IniFile ini(folder.filePath(QStringLiteral("ini/Board.ini")));
    if (theirs.isNull())
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("ini/Board.ini"))));
    else
        folder.write(QStringLiteral("ini/Board.ini"), theirs);
    {
        IniFile::Batch batch(ini);
        for (int i = 0; i + 2 < writes.size(); i += 3)
            ini.writeString(writes[i], writes[i + 1], writes[i + 2]);
        batch.commit();
    }
    QCOMPARE(folder.read(QStringLiteral("ini/Board.ini")), after);
    QCOMPARE(ini.serialize(), after);
}

void TestIniFile::valuesReadAndWrittenBackAreNoChange_data()
{
    QTest::addColumn<QByteArray>("before");  // the file when it is opened
    QTest::addColumn<QStringList>("reads");  // this program's reads: section, key, default triples
    QTest::addColumn<QByteArray>("theirs");  // what another program leaves in it meanwhile
    QTest::addColumn<QStringList>("writes"); // this program's writes: section, key, value triples
    QTest::addColumn<QByteArray>("after");

    const QByteArray fourPanels = "[Panel 4]\nName=Liandra\nHP=24\n";
    const QStringList panel5 = {"Panel 5", "Name", "", "Panel 5", "HP", "0"};
    QTest::newRow("a panel the file lacked, read and written back: another copy's panel stays")
        << fourPanels << panel5 << fourPanels + "\n[Panel 5]\nName=Mira\nHP=30\n"
        << panel5 << fourPanels + "\n[Panel 5]\nName=Mira\nHP=30\n";
    QTest::newRow("a panel the file lacked, added by hand with a name only: the rest is filled in")
        << fourPanels << panel5 << fourPanels + "\n[Panel 5]\nName=Mira\n"
        << panel5 << fourPanels + "\n[Panel 5]\nName=Mira\nHP=0\n";
    QTest::newRow("nobody else wrote: the keys the file lacked are added")
        << fourPanels << panel5 << fourPanels << panel5 << fourPanels + "\n[Panel 5]\nName=\nHP=0\n";
    QTest::newRow("an integer read as its default and written back")
        << QByteArray("[Screen]\nY-POS=4\n") << QStringList{"Screen", "X-POS", "0"}
        << QByteArray("[Screen]\nX-POS=200\nY-POS=4\n") << QStringList{"Screen", "X-POS", "0", "Screen", "Y-POS", "5"}
        << QByteArray("[Screen]\nX-POS=200\nY-POS=5\n");
    QTest::newRow("a value changed from what was read is this program's change")
        << fourPanels << panel5 << fourPanels + "\n[Panel 5]\nName=Mira\n"
        << QStringList{"Panel 5", "Name", "Alrik"} << fourPanels + "\n[Panel 5]\nName=Alrik\n";
}

// A value is this program's change only when it differs from what this program read for it: writing back the
// default read for a key the file lacked changes nothing that another program or a hand edit put there meanwhile,
// and fills the key only where the file still lacks it.
void TestIniFile::valuesReadAndWrittenBackAreNoChange()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, reads);
    QFETCH(QByteArray, theirs);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);

    TestFolder folder;
    folder.write(QStringLiteral("ini/Board.ini"), before);
    IniFile ini(folder.filePath(QStringLiteral("ini/Board.ini")));
    for (int i = 0; i + 2 < reads.size(); i += 3) {
        // As the board reads them: names and values as text, positions as integers.
        if (reads[i] == u"Screen")
            QCOMPARE(ini.readInteger(reads[i], reads[i + 1], reads[i + 2].toInt()), reads[i + 2].toInt());
        else
            QCOMPARE(ini.readString(reads[i], reads[i + 1], reads[i + 2]), reads[i + 2]);
    }
    if (theirs != before)
        folder.write(QStringLiteral("ini/Board.ini"), theirs);
    {
        IniFile::Batch batch(ini);
        for (int i = 0; i + 2 < writes.size(); i += 3)
            ini.writeString(writes[i], writes[i + 1], writes[i + 2]);
        batch.commit();
    }
    QCOMPARE(folder.read(QStringLiteral("ini/Board.ini")), after);
    QCOMPARE(ini.serialize(), after);
}

// A store that would make the file larger than the reader takes (16 MiB) is refused with the path and the limit,
// and the file keeps its bytes: the program never writes a file it would then refuse to open.
void TestIniFile::storeNeverWritesWhatCannotBeRead()
{
    TestFolder folder;
    QByteArray bytes = "[Panel 1]\nName=\n; ";
    bytes.append(QByteArray(IniFile::MaxFileSize - bytes.size() - 6, 'x'));
    bytes.append('\n');
    folder.write(QStringLiteral("ini/Board.ini"), bytes);
    IniFile ini(folder.filePath(QStringLiteral("ini/Board.ini")));
    try {
        ini.writeString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QStringLiteral("Alexander"));
        QFAIL("a file over 16 MiB was written");
    } catch (const storage::IoError& error) {
        QVERIFY2(error.message().contains(folder.filePath(QStringLiteral("ini/Board.ini"))),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"larger than 16 MiB"_s), qPrintable(error.message()));
    }
    QCOMPARE(folder.read(QStringLiteral("ini/Board.ini")), bytes);
    QCOMPARE(IniFile(folder.filePath(QStringLiteral("ini/Board.ini"))).readString(u"Panel 1"_s, u"Name"_s, u"-"_s),
             QString());
    // Within the limit the same board saves.
    ini.writeString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QStringLiteral("Al"));
    QCOMPARE(IniFile(folder.filePath(QStringLiteral("ini/Board.ini"))).readString(u"Panel 1"_s, u"Name"_s, u"-"_s),
             u"Al"_s);
}

void TestIniFile::rejectedWriteStaysRejected_data()
{
    QTest::addColumn<bool>("inBatch");
    QTest::newRow("a single write") << false;
    QTest::newRow("a batch") << true;
}

// A write whose store fails (a full disk) is taken back from memory: the file reads as before, and the next store
// that succeeds does not carry the rejected value to the disk.
void TestIniFile::rejectedWriteStaysRejected()
{
    QFETCH(bool, inBatch);

    TestFolder folder;
    folder.write(QStringLiteral("ini/Board.ini"), "[Colors]\nFont Player Bold=0\n");
    IniFile ini(folder.filePath(QStringLiteral("ini/Board.ini")));
    storage::setWriteFunctionForTests(diskFull);
    try {
        if (inBatch) {
            IniFile::Batch batch(ini);
            ini.writeBool(QStringLiteral("Colors"), QStringLiteral("Font Player Bold"), true);
            ini.writeInteger(QStringLiteral("Colors"), QStringLiteral("Background Player"), 7);
            batch.commit();
        } else {
            ini.writeBool(QStringLiteral("Colors"), QStringLiteral("Font Player Bold"), true);
        }
        storage::setWriteFunctionForTests(nullptr);
        QFAIL("the store should have failed");
    } catch (const storage::IoError&) {
        storage::setWriteFunctionForTests(nullptr);
    }
    QCOMPARE(ini.readBool(QStringLiteral("Colors"), QStringLiteral("Font Player Bold"), true), false);
    QVERIFY(!ini.value(QStringLiteral("Colors"), QStringLiteral("Background Player")));

    ini.writeBool(QStringLiteral("Colors"), QStringLiteral("Font NPC Bold"), true);
    QCOMPARE(folder.read(QStringLiteral("ini/Board.ini")),
             QByteArray("[Colors]\nFont Player Bold=0\nFont NPC Bold=1\n"));
}

void TestIniFile::keepsLineEnds_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("writes"); // section, key, value triples
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("CR LF") << QByteArray("; x\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=1\r\n")
                           << QStringList{"A", "x", "2", "A", "z", "3", "C", "w", "4"}
                           << QByteArray("; x\r\n[A]\r\nx=2\r\nz=3\r\n\r\n[B]\r\ny=1\r\n\r\n[C]\r\nw=4\r\n");
    QTest::newRow("CR") << QByteArray("[A]\rx=1\r") << QStringList{"A", "y", "2"} << QByteArray("[A]\rx=1\ry=2\r");
    QTest::newRow("LF") << QByteArray("[A]\nx=1\n") << QStringList{"A", "x", "5"} << QByteArray("[A]\nx=5\n");
    QTest::newRow("mixed: each line keeps its own, new ones take the first line's")
        << QByteArray("[A]\r\nx=1\ny=1\r\n") << QStringList{"A", "x", "2", "A", "z", "3"}
        << QByteArray("[A]\r\nx=2\ny=1\r\nz=3\r\n");
    QTest::newRow("a last line without a line end gets one before what follows")
        << QByteArray("[A]\r\nx=1") << QStringList{"A", "y", "2"} << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    QTest::newRow("a changed last line keeps having none")
        << QByteArray("[A]\r\nx=1") << QStringList{"A", "x", "2"} << QByteArray("[A]\r\nx=2");
    QTest::newRow("Windows-1252 with CR LF") << QByteArray("[A]\r\nName=J\xF6rg\r\n") << QStringList{"A", "HP", "3"}
                                             << QByteArray("[A]\r\nName=J\xF6rg\r\nHP=3\r\n");
    QTest::newRow("a new file has LF") << QByteArray() << QStringList{"A", "x", "1", "B", "y", "2"}
                                       << QByteArray("[A]\nx=1\n\n[B]\ny=2\n");
}

// A file keeps its line ends as it keeps its encoding: every line the program does not touch keeps its bytes,
// line end included; a changed line keeps its line end; a new line takes the line end of the file's first line.
void TestIniFile::keepsLineEnds()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, writes);
    QFETCH(QByteArray, after);

    TestFolder folder;
    if (!before.isEmpty())
        folder.write(QStringLiteral("f.ini"), before);
    IniFile ini(folder.filePath(QStringLiteral("f.ini")));
    for (int i = 0; i + 2 < writes.size(); i += 3)
        ini.writeString(writes[i], writes[i + 1], writes[i + 2]);
    QCOMPARE(folder.read(QStringLiteral("f.ini")), after);
}

void TestIniFile::readsFromBytesAsFromAFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("board") << QByteArray("; c\r\n[Panel 1]\r\nName=Alrik\r\n  hp = 5 \r\n[panel 1]\r\nName=x\r\n");
    QTest::newRow("Windows-1252 with marks") << QByteArray("\xEF\xBB\xBF[Panel 1]\nName=J\xF6rg\n");
    QTest::newRow("empty") << QByteArray();
}

// The reader from bytes reads as open() reads a file of those bytes, and its writes stay in memory.
void TestIniFile::readsFromBytesAsFromAFile()
{
    QFETCH(QByteArray, bytes);
    TestFolder folder;
    folder.write(QStringLiteral("f.ini"), bytes);
    const IniFile fromFile(folder.filePath(QStringLiteral("f.ini")));
    IniFile fromBytes = IniFile::fromBytes(bytes);
    QCOMPARE(fromBytes.serialize(), fromFile.serialize());
    for (const QString& key : {QStringLiteral("Name"), QStringLiteral("HP")})
        QCOMPARE(fromBytes.value(QStringLiteral("PANEL 1"), key), fromFile.value(QStringLiteral("Panel 1"), key));
    fromBytes.writeString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QStringLiteral("Mira"));
    QCOMPARE(fromBytes.readString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QString()),
             QStringLiteral("Mira"));
    QCOMPARE(folder.read(QStringLiteral("f.ini")), bytes);
}

void TestIniFile::largeLayouts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section"); // a section asked for, and a key of it with its value
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QByteArray sections;
    for (int i = 0; i < 200000; ++i)
        sections += "[S" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + '\n';
    QTest::newRow("200,000 sections, the last") << sections << "s199999"
                                                << "K"
                                                << "199999";
    QTest::newRow("200,000 sections, one in the middle") << sections << "S100000"
                                                         << "k"
                                                         << "100000";
    QByteArray keys = "[A]\n";
    for (int i = 0; i < 200000; ++i)
        keys += "key" + QByteArray::number(i) + '=' + QByteArray::number(i) + '\n';
    QTest::newRow("200,000 keys in one section") << keys << "a"
                                                 << "KEY123456"
                                                 << "123456";
    QByteArray same;
    for (int i = 0; i < 100000; ++i)
        same += "[A]\nk=" + QByteArray::number(i) + '\n';
    QTest::newRow("100,000 sections of one name: the first") << same << "A"
                                                             << "k"
                                                             << "0";
    QTest::newRow("a million empty lines") << QByteArray(1000000, '\n') + "[Z]\r\nz=1\n"
                                           << "z"
                                           << "z"
                                           << "1";
}

// Files of very many sections, keys or lines find every value as a small file does, and a write changes only the
// line it writes.
void TestIniFile::largeLayouts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    IniFile ini = IniFile::fromBytes(bytes);
    QCOMPARE(ini.value(section, key), std::optional<QString>(value));
    ini.writeString(section, key, QStringLiteral("x"));
    QCOMPARE(ini.serialize().size(), bytes.size() - value.size() + 1);
    QCOMPARE(ini.readString(section, key, QString()), QStringLiteral("x"));
}

void TestIniFile::findsKeysInTheirOwnSection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::optional<QString>>("value");

    using V = std::optional<QString>;
    QTest::newRow("a key of the section before") << QByteArray("[A]\nx=1\n[B]\ny=2\n") << u"B"_s << u"x"_s << V();
    QTest::newRow("a key of the section after") << QByteArray("[A]\nx=1\n[B]\ny=2\n") << u"A"_s << u"y"_s << V();
    QTest::newRow("a key of a later section of the same name")
        << QByteArray("[A]\nx=1\n[B]\n[a]\ny=2\n") << u"A"_s << u"y"_s << V();
    QTest::newRow("a key after a later section of the same name")
        << QByteArray("[A]\nx=1\n[a]\ny=2\n[C]\nz=3\n") << u"C"_s << u"z"_s << V(u"3"_s);
    QTest::newRow("ASCII name, value in UTF-8, then the name again")
        << QByteArray("[A]\nk = \xC3\xA4\nK=2\n") << u"a"_s << u"k"_s << V(u"\u00E4"_s);
    // Found by fuzz_inifile: a value read on its own lost a byte-order mark it starts with.
    QTest::newRow("a value starting with a byte-order mark")
        << QByteArray("[A]\nk=\xEF\xBB\xBFx\n") << u"A"_s << u"k"_s << V(u"\uFEFFx"_s);
    QTest::newRow("name in Windows-1252, then the name again")
        << QByteArray("[\xC4]\n\xE4=1\n\xC4=2\n") << u"\u00E4"_s << u"\u00C4"_s << V(u"1"_s);
    // 10,000 keys, then the same keys again and again: more names than the reader remembers while counting.
    QByteArray rounds = "[A]\n";
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 10000; ++i)
            rounds += "k" + QByteArray::number(i) + '=' + QByteArray::number(round) + '\n';
    QTest::newRow("10,000 keys twenty times, the first") << rounds << u"A"_s << u"K0"_s << V(u"0"_s);
    QTest::newRow("10,000 keys twenty times, the last") << rounds << u"A"_s << u"k9999"_s << V(u"0"_s);
    QTest::newRow("10,000 keys twenty times, one missing") << rounds << u"A"_s << u"k10000"_s << V();
}

// A key is found only among the lines of the first section of its name, as its first line of that name, however
// the names are spelled and however often they come again.
void TestIniFile::findsKeysInTheirOwnSection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(std::optional<QString>, value);

    QCOMPARE(IniFile::fromBytes(bytes).value(section, key), value);
}

void TestIniFile::indexStaysSmall_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("most"); // bytes the index may take

    constexpr qsizetype Size = 1024 * 1024;
    const auto filled = [](const std::function<QByteArray(int)>& lines) {
        QByteArray bytes = "[Panel 1]\nHP=3\n";
        for (int i = 0; bytes.size() < Size; ++i)
            bytes += lines(i);
        return bytes;
    };
    // Names that differ without regard to case: printable ASCII without capitals, "=" and ";".
    QByteArray letters;
    for (char c = '!'; c <= '~'; ++c)
        if ((c < 'A' || c > 'Z') && c != '=' && c != ';')
            letters += c;
    const auto name = [letters](int number) {
        QByteArray text(4, ' ');
        for (int i = 3; i >= 0; --i, number /= int(letters.size()))
            text[i] = letters.at(number % letters.size());
        return text;
    };
    QTest::newRow("empty lines") << filled([](int) { return QByteArray("\r\n"); }) << qsizetype(1024);
    QTest::newRow("one section again and again") << filled([](int) { return QByteArray("[S]\n"); }) << qsizetype(1024);
    QTest::newRow("one key again and again") << filled([](int) { return QByteArray("k=\n"); }) << qsizetype(1024);
    QTest::newRow("sections of new names") << filled([&](int i) { return '[' + name(i) + "]\n"; }) << 2 * Size;
    QTest::newRow("new keys, 66 to a section") << filled([&](int i) {
        QByteArray text = '[' + name(i) + "]\n";
        for (const char c : letters)
            text += c + QByteArray("=\n");
        return text;
    }) << 2 * Size;
}

// The index of a file's sections and keys takes no more than twice the file's bytes for the layouts with the
// most names, and a few bytes for files that repeat the same name on every line, so that reading a file costs
// memory of a few times its size.
void TestIniFile::indexStaysSmall()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, most);
    const IniFile ini = IniFile::fromBytes(bytes);
    QVERIFY2(qsizetype(ini.indexBytes()) <= most, qPrintable(QString::number(ini.indexBytes())));
    QCOMPARE(ini.value(QStringLiteral("Panel 1"), QStringLiteral("HP")), std::optional<QString>(u"3"_s));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"

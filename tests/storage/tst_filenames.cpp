// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/FileAccess.h"
#include "storage/FileNames.h"
#include "support/TestFolder.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFileNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void typedNamesAreTheirUtf8();
    void filesNamedInOtherBytes();
};

// A name from the system leads back to its very bytes: UTF-8 reads as its characters, each byte that is no UTF-8
// stands for itself, and a name shows with every part whose bytes are no UTF-8 read as Windows-1252.
void TestFileNames::names_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("Goblins.ini") << false << u"Goblins.ini"_s;
    QTest::newRow("UTF-8") << QByteArray("K\xC3\xA4mpfer.ini") << false << u"K\u00E4mpfer.ini"_s;
    QTest::newRow("beyond the BMP") << QByteArray("Drache \xF0\x9F\x90\x89.ini") << false << u"Drache \U0001F409.ini"_s;
    QTest::newRow("Windows-1252") << QByteArray("K\xE4mpfer.ini") << true << u"K\u00E4mpfer.ini"_s;
    QTest::newRow("Windows-1252 of the bytes 80 to 9F")
        << QByteArray("\x80\x8A\x9F") << true << u"\u20AC\u0160\u0178"_s;
    QTest::newRow("UTF-8 and a stray byte: all Windows-1252")
        << QByteArray("M\xC3\xBC\xE4") << true << u"M\u00C3\u00BC\u00E4"_s;
    QTest::newRow("a sequence cut short") << QByteArray("a\xE2\x82") << true << u"a\u00E2\u201A"_s;
    QTest::newRow("an encoded surrogate") << QByteArray("\xED\xB2\x80") << true << u"\u00ED\u00B2\u20AC"_s;
    // Found by fuzz_names: QString::fromUtf8 drops a byte-order mark at the start.
    QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF") << false << u"\uFEFF"_s;
    QTest::newRow("a byte-order mark after a foreign byte")
        << QByteArray("\xE4\xEF\xBB\xBF") << true << u"\u00E4\u00EF\u00BB\u00BF"_s;
    QTest::newRow("a path: each part on its own")
        << QByteArray("/home/J\xC3\xBCrgen/ini/K\xE4mpfer.ini") << true << u"/home/J\u00FCrgen/ini/K\u00E4mpfer.ini"_s;
}

void TestFileNames::names()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, foreign);
    QFETCH(QString, shown);
    const QString name = storage::fileNameFromBytes(bytes);
    QCOMPARE(storage::fileNameBytes(name), bytes);
    QCOMPARE(storage::hasForeignBytes(name), foreign);
    QCOMPARE(storage::readableFileName(name), shown);
}

// A name typed by the user is written in UTF-8, a character beyond the BMP included.
void TestFileNames::typedNamesAreTheirUtf8()
{
    const QString typed = u"Dr\u00E4che \U0001F409"_s;
    QCOMPARE(storage::fileNameBytes(typed), typed.toUtf8());
    QVERIFY(!storage::hasForeignBytes(typed));
    QCOMPARE(storage::readableFileName(typed), typed);
}

// A file whose name is no UTF-8 is listed, read, written, found and removed under its own bytes.
void TestFileNames::filesNamedInOtherBytes()
{
    TestFolder folder;
    folder.makeWorkingFolders();
    folder.writeNamed("ini/K\xE4mpfer.ini", "[Panel 1]\n");
    const QStringList names = storage::folderEntries(folder.filePath(u"ini"_s));
    QCOMPARE(names.size(), 1);
    const QString path = folder.filePath(u"ini/"_s) + names.first();
    QVERIFY(storage::isRegularFile(path));
    QVERIFY(storage::fileExists(path));
    QCOMPARE(storage::readRegularFile(path), QByteArray("[Panel 1]\n"));
    storage::writeFileSafely(path, "[Panel 2]\n");
    QCOMPARE(folder.namesIn(u"ini"_s), QList<QByteArray>{"K\xE4mpfer.ini"});
    QCOMPARE(folder.readNamed("ini/K\xE4mpfer.ini"), QByteArray("[Panel 2]\n"));
    QVERIFY(storage::removeFile(path));
    QVERIFY(!storage::pathExists(path));
    QCOMPARE(folder.namesIn(u"ini"_s), QList<QByteArray>());
}

QTEST_GUILESS_MAIN(TestFileNames)
#include "tst_filenames.moc"

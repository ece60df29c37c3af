// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/BestiaryLoad.h"
#include "model/bestiary/BestiaryPreload.h"
#include "model/bestiary/BestiarySettings.h"

#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QByteArray Bestiary = "Typ;Name;LK;AB;SC;SS;IN;ZA;ZZ\n"
                            "NSC;Alrik;30;10;12;8;11;0;0\n"
                            "Monster;Ork;25;9;13;0;10;0;0\n"
                            "Monster;Troll;60;8;16;0;7;0;0\n";
// The same size as Bestiary, one value changed.
const QByteArray SameSizeChange = "Typ;Name;LK;AB;SC;SS;IN;ZA;ZZ\n"
                                  "NSC;Alrik;31;10;12;8;11;0;0\n"
                                  "Monster;Ork;25;9;13;0;10;0;0\n"
                                  "Monster;Troll;60;8;16;0;7;0;0\n";

const QByteArray BoardFile = "[CSV Reading Defaults]\nCSV Filename=b.csv\nCheck Monster=Monster\n";

board::BestiarySettings boardSettings()
{
    board::BestiarySettings settings;
    settings.csvFilename = QStringLiteral("b.csv");
    settings.checkMonster = QStringLiteral("Monster");
    return settings;
}

} // namespace

class TestBestiaryPreload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readAheadIsTakenWhileTheFileHoldsWhatWasRead_data();
    void readAheadIsTakenWhileTheFileHoldsWhatWasRead();
    void onlyABestiaryThatWasReadIsHandedOut_data();
    void onlyABestiaryThatWasReadIsHandedOut();
    void aReadAheadIsTakenOnce();
    void boardFileIsTakenWhileItHoldsWhatWasRead_data();
    void boardFileIsTakenWhileItHoldsWhatWasRead();
    void aNewSelectionStopsTheReadAheadUnderWay();
};

void TestBestiaryPreload::readAheadIsTakenWhileTheFileHoldsWhatWasRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("taken");
    QTest::newRow("unchanged") << QString() << true;
    QTest::newRow("rewritten, same size") << QStringLiteral("rewrite") << false;
    QTest::newRow("replaced by another file") << QStringLiteral("replace") << false;
    QTest::newRow("grown") << QStringLiteral("append") << false;
    QTest::newRow("removed") << QStringLiteral("remove") << false;
    QTest::newRow("a folder in its place") << QStringLiteral("folder") << false;
    QTest::newRow("other settings") << QStringLiteral("settings") << false;
    QTest::newRow("other collation") << QStringLiteral("locale") << false;
}

// A bestiary read ahead is handed to the board only while its file still holds the very bytes that were read
// and the board asks with the same settings and collation; a file changed in any way is read anew.
void TestBestiaryPreload::readAheadIsTakenWhileTheFileHoldsWhatWasRead()
{
    QFETCH(QString, change);
    QFETCH(bool, taken);
    TestFolder folder;
    folder.makeWorkingFolders();
    folder.write(QStringLiteral("csv/b.csv"), Bestiary);
    folder.write(QStringLiteral("ini/A.ini"), BoardFile);
    const QLocale german(QLocale::German, QLocale::Germany);

    board::BestiaryPreload preload;
    preload.start(folder.filePath(QStringLiteral("ini/A.ini")), german);
    preload.wait();

    board::BestiarySettings settings = boardSettings();
    QLocale locale = german;
    const QString csv = folder.filePath(QStringLiteral("csv/b.csv"));
    if (change == u"rewrite") {
        folder.write(QStringLiteral("csv/b.csv"), SameSizeChange);
    } else if (change == u"replace") {
        folder.write(QStringLiteral("csv/new.csv"), SameSizeChange);
        QVERIFY(QFile::remove(csv));
        QVERIFY(QFile::rename(folder.filePath(QStringLiteral("csv/new.csv")), csv));
    } else if (change == u"append") {
        folder.write(QStringLiteral("csv/b.csv"), Bestiary + "Monster;Drache;200;5;20;0;12;0;0\n");
    } else if (change == u"remove") {
        QVERIFY(QFile::remove(csv));
    } else if (change == u"folder") {
        QVERIFY(QFile::remove(csv));
        QVERIFY(QDir().mkpath(csv));
    } else if (change == u"settings") {
        settings.checkMonster = QStringLiteral("NSC");
    } else if (change == u"locale") {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }

    const std::optional<board::BestiaryLoad> got = preload.take(settings, locale);
    QCOMPARE(got.has_value(), taken);
    if (taken) {
        const board::BestiaryLoad direct = board::BestiaryLoad::load(settings, locale);
        QCOMPARE(got->status, board::BestiaryLoad::Loaded);
        QCOMPARE(got->path, direct.path);
        QCOMPARE(got->bestiary.npcs, direct.bestiary.npcs);
        QCOMPARE(got->bestiary.monsters, direct.bestiary.monsters);
        QCOMPARE(got->bestiary.monsters.size(), 2);
    }
}

void TestBestiaryPreload::onlyABestiaryThatWasReadIsHandedOut_data()
{
    QTest::addColumn<QByteArray>("boardFile");
    QTest::addColumn<bool>("writeBestiary");
    QTest::newRow("bestiary missing") << BoardFile << false;
    QTest::newRow("name leads out of csv") << QByteArray("[CSV Reading Defaults]\nCSV Filename=../b.csv\n") << true;
    QTest::newRow("no board file") << QByteArray() << true;
}

// A missing, refused or unreadable bestiary is never handed out: the board looks at it again when it opens, so
// its message comes then and says what is true then.
void TestBestiaryPreload::onlyABestiaryThatWasReadIsHandedOut()
{
    QFETCH(QByteArray, boardFile);
    QFETCH(bool, writeBestiary);
    TestFolder folder;
    folder.makeWorkingFolders();
    if (writeBestiary)
        folder.write(QStringLiteral("csv/b.csv"), Bestiary);
    if (!boardFile.isEmpty())
        folder.write(QStringLiteral("ini/A.ini"), boardFile);

    board::BestiaryPreload preload;
    preload.start(folder.filePath(QStringLiteral("ini/A.ini")));
    preload.wait();
    // Whatever the board asks for, nothing read ahead answers it.
    QVERIFY(!preload.take(boardSettings()).has_value());
}

// A read ahead answers one open: asking again, or asking without a read ahead, finds nothing.
void TestBestiaryPreload::aReadAheadIsTakenOnce()
{
    TestFolder folder;
    folder.makeWorkingFolders();
    folder.write(QStringLiteral("csv/b.csv"), Bestiary);
    folder.write(QStringLiteral("ini/A.ini"), BoardFile);
    board::BestiaryPreload preload;
    QVERIFY(!preload.take(boardSettings()).has_value());
    preload.start(folder.filePath(QStringLiteral("ini/A.ini")));
    QVERIFY(preload.take(boardSettings()).has_value());
    QVERIFY(!preload.take(boardSettings()).has_value());
}

void TestBestiaryPreload::boardFileIsTakenWhileItHoldsWhatWasRead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("taken");
    QTest::newRow("unchanged") << QString() << true;
    QTest::newRow("a value changed") << QStringLiteral("rewrite") << false;
    QTest::newRow("removed") << QStringLiteral("remove") << false;
    QTest::newRow("another board asked for") << QStringLiteral("other") << false;
    QTest::newRow("asked for twice") << QStringLiteral("twice") << false;
}

// Opening a board takes the board file as the read ahead parsed it, so that it is parsed once, but only while the
// file still holds the very bytes that were read, for the board that was read ahead, and only once.
void TestBestiaryPreload::boardFileIsTakenWhileItHoldsWhatWasRead()
{
    QFETCH(QString, change);
    QFETCH(bool, taken);
    TestFolder folder;
    folder.makeWorkingFolders();
    folder.write(QStringLiteral("csv/b.csv"), Bestiary);
    folder.write(QStringLiteral("ini/A.ini"), BoardFile);
    const QString path = folder.filePath(QStringLiteral("ini/A.ini"));

    board::BestiaryPreload preload;
    preload.start(path);
    preload.wait();
    QString asked = path;
    if (change == u"rewrite")
        folder.write(QStringLiteral("ini/A.ini"),
                     "[CSV Reading Defaults]\nCSV Filename=c.csv\nCheck Monster=Monster\n");
    else if (change == u"remove")
        QVERIFY(QFile::remove(path));
    else if (change == u"other")
        asked = folder.filePath(QStringLiteral("ini/B.ini"));
    else if (change == u"twice")
        QVERIFY(preload.takeBoardFile(path).has_value());

    const std::optional<storage::IniFile> file = preload.takeBoardFile(asked);
    QCOMPARE(file.has_value(), taken);
    if (taken) {
        QCOMPARE(file->path(), path);
        QCOMPARE(file->readString(QStringLiteral("CSV Reading Defaults"), QStringLiteral("CSV Filename"), QString()),
                 QStringLiteral("b.csv"));
    }
}

// Starting the read ahead of another board never waits for the one under way (held here before it reads, so a
// start that waited would never return): that one is told to stop and ends on its own, and the bestiary handed out
// is the other board's.
void TestBestiaryPreload::aNewSelectionStopsTheReadAheadUnderWay()
{
    TestFolder folder;
    folder.makeWorkingFolders();
    folder.write(QStringLiteral("csv/b.csv"), Bestiary);
    folder.write(QStringLiteral("csv/c.csv"), "Monster;Basilisk;44;11;12;;6;9;9\n");
    folder.write(QStringLiteral("ini/A.ini"), BoardFile);
    folder.write(QStringLiteral("ini/B.ini"), "[CSV Reading Defaults]\nCSV Filename=c.csv\nCheck Monster=Monster\n");
    const auto release = qScopeGuard([] { board::BestiaryPreload::holdReads(false); });
    board::BestiaryPreload::holdReads(true);
    const int stoppedBefore = board::BestiaryPreload::stoppedReads();

    board::BestiaryPreload preload;
    QSignalSpy ended(&preload, &board::BestiaryPreload::readAheadEnded);
    preload.start(folder.filePath(QStringLiteral("ini/A.ini")));
    QVERIFY(preload.isReading());
    preload.start(folder.filePath(QStringLiteral("ini/B.ini")));
    QVERIFY(preload.isReading());
    QTRY_COMPARE(board::BestiaryPreload::stoppedReads(), stoppedBefore + 1);
    QVERIFY(ended.isEmpty());

    board::BestiaryPreload::holdReads(false);
    QVERIFY(ended.wait());
    QCOMPARE(ended.size(), 1);
    QVERIFY(!preload.isReading());
    board::BestiarySettings settings = boardSettings();
    settings.csvFilename = QStringLiteral("c.csv");
    QVERIFY(!preload.takeBoardFile(folder.filePath(QStringLiteral("ini/A.ini"))).has_value());
    const std::optional<board::BestiaryLoad> got = preload.take(settings);
    QVERIFY(got.has_value());
    QCOMPARE(got->bestiary.monsters.size(), 1);
    QCOMPARE(got->bestiary.monsters.at(0).Name, QStringLiteral("Basilisk"));
    QVERIFY(got->bestiary.npcs.isEmpty());
}

QTEST_GUILESS_MAIN(TestBestiaryPreload)
#include "tst_bestiarypreload.moc"

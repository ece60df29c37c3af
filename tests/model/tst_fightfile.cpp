// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"
#include "storage/FileAccess.h"
#include "storage/Paths.h"

#include "support/TestFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

// A fight with something in every kind of panel, texts that need escaping, and a turn.
fight::KeptFight sampleFight()
{
    fight::KeptFight kept;
    kept.written = QDateTime(QDate(2026, 12, 17), QTime(15, 35, 21, 123), Qt::UTC);
    kept.snapshot.at(1, 1).name = u"Alrik"_s;
    kept.snapshot.at(1, 1).value(board::Value::HP) = u"29"_s;
    kept.snapshot.at(1, 6).name = u"Zora \"die Kühne\" \\ ü"_s;
    kept.snapshot.at(1, 6).value(board::Value::PA) = u"abc"_s;
    kept.snapshot.at(2, 3) = fight::Panel{u"Ork"_s, 5, {u"12"_s, u"8"_s, u"9"_s, u""_s, u"8"_s, u""_s, u""_s}};
    kept.snapshot.at(4, 6) = fight::Panel{u"Troll"_s, 2, {u"-15"_s, u"10"_s, u"14"_s, u""_s, u"7"_s, u""_s, u"3"_s}};
    kept.snapshot.turn = fight::Turn{3, fight::Snapshot::indexOf(4, 6)};
    return kept;
}

QJsonObject sampleJson()
{
    return QJsonDocument::fromJson(fight::toJson(sampleFight(), u"Gruft.ini"_s)).object();
}

QByteArray bytesOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

// The sample with one change made to its JSON.
QByteArray changed(const std::function<void(QJsonObject&)>& change)
{
    QJsonObject root = sampleJson();
    change(root);
    return bytesOf(root);
}

// The sample with one change made to one of its panels.
QByteArray changedPanel(int index, const std::function<void(QJsonObject&)>& change)
{
    return changed([&](QJsonObject& root) {
        QJsonArray panels = root.value(u"panels"_s).toArray();
        QJsonObject panel = panels.at(index).toObject();
        change(panel);
        panels.replace(index, panel);
        root.insert(u"panels"_s, panels);
    });
}

ssize_t noSpaceLeft(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

} // namespace

class TestFightFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsEveryPanelAndTheTurn();
    void livesInTheStateFolderPerProgramFolder();
    void damagedOrForeignFilesAreNoFight_data();
    void damagedOrForeignFilesAreNoFight();
    void keeperWritesAfterAChangeThroughTheSafeWriter();
    void keeperReportsAFailedWriteOnceAndKeepsTheOldFile();
};

// A fight read back from its file is the fight that was written: every panel's name, entry and values as typed,
// whose turn it is, when it was written and whether its board was closed since; names and values keep the
// board file's keys.
void TestFightFile::keepsEveryPanelAndTheTurn()
{
    for (const bool ended : {false, true}) {
        fight::KeptFight kept = sampleFight();
        kept.ended = ended;
        const QByteArray bytes = fight::toJson(kept, u"Gruft.ini"_s);
        storage::Message problem;
        const std::optional<fight::KeptFight> read = fight::fromJson(bytes, &problem);
        QVERIFY2(read, qPrintable(problem.toString()));
        QCOMPARE(*read, kept);
    }
    const QJsonObject panel = sampleJson().value(u"panels"_s).toArray().at(8).toObject();
    QCOMPARE(panel.keys(), (QStringList{u"HP"_s, u"INI"_s, u"Name"_s, u"PA"_s, u"S1"_s, u"S2"_s, u"Zauber"_s,
                                        u"ZielZauber"_s, u"column"_s, u"entry"_s, u"row"_s}));
    QCOMPARE(panel.value(u"Name"_s).toString(), u"Ork"_s);
}

// Each board has its fight file in the state folder, never in the program folder, and boards of one name in two
// program folders have two files.
void TestFightFile::livesInTheStateFolderPerProgramFolder()
{
    TestFolder folder;
    const QString path = fight::fightFilePath(u"Gruft.ini"_s);
    QVERIFY2(path.startsWith(folder.statePath() + u"fights/Gruft."_s), qPrintable(path));
    QVERIFY(path.endsWith(u".json"_s));
    QVERIFY(!path.startsWith(folder.path()));
    QVERIFY(fight::fightFilePath(u"Orks.ini"_s) != path);
    storage::setProgramFolder(folder.path() + u"elsewhere"_s);
    QVERIFY(fight::fightFilePath(u"Gruft.ini"_s) != path);
}

void TestFightFile::damagedOrForeignFilesAreNoFight_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QString damaged = u"it is damaged"_s;
    const QString foreign = u"it holds no fight of Vitrack"_s;
    QTest::newRow("empty") << QByteArray() << damaged;
    QTest::newRow("cut in half") << fight::toJson(sampleFight(), u"Gruft.ini"_s).left(700) << damaged;
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13{\"panels\":\x80", 14) << damaged;
    QTest::newRow("a list") << QByteArray("[1, 2, 3]") << damaged;
    QTest::newRow("another program's JSON")
        << QByteArray("{\"program\": \"Editor\", \"content\": \"fight\"}") << foreign;
    QTest::newRow("a later version") << changed([](QJsonObject& root) { root.insert(u"version"_s, 2); }) << foreign;
    QTest::newRow("no time") << changed([](QJsonObject& root) { root.remove(u"written"_s); }) << damaged;
    QTest::newRow("23 panels") << changed([](QJsonObject& root) {
        QJsonArray panels = root.value(u"panels"_s).toArray();
        panels.removeLast();
        root.insert(u"panels"_s, panels);
    }) << damaged;
    QTest::newRow("a panel twice") << changedPanel(1, [](QJsonObject& panel) { panel.insert(u"column"_s, 1); })
                                   << damaged;
    QTest::newRow("row 5") << changedPanel(3, [](QJsonObject& panel) { panel.insert(u"row"_s, 5); }) << damaged;
    QTest::newRow("a value as a number") << changedPanel(0, [](QJsonObject& panel) { panel.insert(u"HP"_s, 29); })
                                         << damaged;
    QTest::newRow("a value missing") << changedPanel(20, [](QJsonObject& panel) { panel.remove(u"ZielZauber"_s); })
                                     << damaged;
    QTest::newRow("negative entry") << changedPanel(8, [](QJsonObject& panel) { panel.insert(u"entry"_s, -1); })
                                    << damaged;
    QTest::newRow("turn off the board") << changed([](QJsonObject& root) {
        root.insert(u"turn"_s, QJsonObject{{u"row"_s, 0}, {u"column"_s, 3}});
    }) << damaged;
    QTest::newRow("a turn without a round")
        << changed([](QJsonObject& root) { root.insert(u"round"_s, 0); }) << damaged;
    QTest::newRow("a round past the last")
        << changed([](QJsonObject& root) { root.insert(u"round"_s, fight::MaxRound + 1); }) << damaged;
    QTest::newRow("the largest round of a number, a turn from its wrap")
        << changed([](QJsonObject& root) { root.insert(u"round"_s, 2147483647); }) << damaged;
    QTest::newRow("larger than 1 MiB") << QByteArray(1024 * 1024 + 1, ' ') << u"it is larger than 1 MiB"_s;
    QTest::newRow("a folder") << QByteArray() << u"it is a folder"_s;
}

// A fight file that is damaged, of another program or version, too large, or no file at all is read as no fight,
// with a message that names it and says why; nothing crashes.
void TestFightFile::damagedOrForeignFilesAreNoFight()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    TestFolder folder;
    const QString path = fight::fightFilePath(u"Gruft.ini"_s);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (reason == u"it is a folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const fight::FightFileRead read = fight::readFightFile(path);
    QCOMPARE(read.status, fight::FightFileRead::Unreadable);
    QCOMPARE(read.problem.toString(), u"The kept fight \"%1\" cannot be read: %2"_s.arg(path, reason));
    QCOMPARE(fight::readFightFile(path + u".missing"_s).status, fight::FightFileRead::None);
}

// A change reaches the fight file after the keeper's short delay, without the window doing anything more, written
// whole through the safe writer; later changes go into later writes, and a fight finished on leaving the board is
// written at once and marked as ended.
void TestFightFile::keeperWritesAfterAChangeThroughTheSafeWriter()
{
    TestFolder folder;
    fight::KeptFight current = sampleFight();
    fight::FightKeeper keeper;
    QSignalSpy written(&keeper, &fight::FightKeeper::written);
    keeper.start(u"Gruft.ini"_s, [&current] { return current; });
    QVERIFY(fight::FightKeeper::Delay < 1000);

    keeper.changed();
    QVERIFY(keeper.isBusy());
    QVERIFY(written.wait());
    fight::FightFileRead read = fight::readFightFile(keeper.path());
    QCOMPARE(read.status, fight::FightFileRead::Read);
    QCOMPARE(read.fight.snapshot, current.snapshot);
    QVERIFY(!read.fight.ended);

    current.snapshot.at(3, 2).value(board::Value::HP) = u"4"_s;
    keeper.changed();
    keeper.changed();
    QVERIFY(written.wait());
    QCOMPARE(fight::readFightFile(keeper.path()).fight.snapshot, current.snapshot);

    current.ended = true;
    current.snapshot.at(3, 2).value(board::Value::HP) = u"3"_s;
    keeper.finish(current);
    read = fight::readFightFile(keeper.path());
    QCOMPARE(read.fight.snapshot, current.snapshot);
    QVERIFY(read.fight.ended);
    // Only the file itself is left: every write went through a temporary file renamed over it.
    QCOMPARE(QDir(QFileInfo(keeper.path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(keeper.path()).fileName()});
    // Finished, the keeper writes no more.
    keeper.changed();
    QVERIFY(!keeper.isBusy());
}

// When the disk is full the keeper says so once, however many writes fail, the fight file keeps the fight written
// last, and once writing works again the next change is written and a later failure is said again.
void TestFightFile::keeperReportsAFailedWriteOnceAndKeepsTheOldFile()
{
    TestFolder folder;
    fight::KeptFight current = sampleFight();
    fight::FightKeeper keeper;
    QSignalSpy written(&keeper, &fight::FightKeeper::written);
    QSignalSpy failed(&keeper, &fight::FightKeeper::writeFailed);
    keeper.start(u"Gruft.ini"_s, [&current] { return current; });
    keeper.changed();
    QVERIFY(written.wait());
    const QByteArray kept = folder.read(keeper.path().mid(folder.path().size()));

    storage::setWriteFunctionForTests(noSpaceLeft);
    const auto restore = qScopeGuard([] { storage::setWriteFunctionForTests(nullptr); });
    for (int i = 0; i < 3; ++i) {
        current.snapshot.at(1, 1).value(board::Value::HP) = QString::number(i);
        keeper.changed();
        QTRY_VERIFY(!keeper.isBusy());
        QCoreApplication::processEvents();
    }
    QCOMPARE(failed.size(), 1);
    const storage::Message error = failed.first().first().value<storage::Message>();
    QVERIFY2(error.toString().contains(keeper.path()), qPrintable(error.toString()));
    QVERIFY2(error.toString().contains(u"No space left on device"_s), qPrintable(error.toString()));
    QCOMPARE(fight::readFightFile(keeper.path()).fight.snapshot, sampleFight().snapshot);

    storage::setWriteFunctionForTests(nullptr);
    keeper.changed();
    QVERIFY(written.wait());
    QCOMPARE(fight::readFightFile(keeper.path()).fight.snapshot, current.snapshot);
    storage::setWriteFunctionForTests(noSpaceLeft);
    keeper.changed();
    QTRY_COMPARE(failed.size(), 2);
}

QTEST_GUILESS_MAIN(TestFightFile)
#include "tst_fightfile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"
#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/IniFile.h"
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
    kept.snapshot.at(2, 3) = fight::Panel{u"Ork"_s, 5, {u"12"_s, u"8"_s, u"9"_s, u""_s, u"8"_s, u""_s, u""_s}, {}};
    kept.snapshot.at(4, 6) =
        fight::Panel{u"Troll"_s, 2, {u"-15"_s, u"10"_s, u"14"_s, u""_s, u"7"_s, u""_s, u"3"_s}, {}};
    kept.snapshot.turn = fight::Turn{3, fight::Snapshot::indexOf(4, 6)};
    return kept;
}

// The fight as two copies of the program open the board: two players and an orc.
fight::KeptFight openedFight()
{
    fight::KeptFight opened;
    opened.written = QDateTime::currentDateTimeUtc();
    opened.snapshot.at(1, 1) =
        fight::Panel{u"Alrik"_s, 0, {u"32"_s, u"14"_s, u"13"_s, u"11"_s, u"12"_s, u"0"_s, u"0"_s}, {}};
    opened.snapshot.at(1, 2) =
        fight::Panel{u"Mira"_s, 0, {u"27"_s, u"12"_s, u"10"_s, u"15"_s, u"14"_s, u"8"_s, u"6"_s}, {}};
    opened.snapshot.at(3, 1) = fight::Panel{u"Ork"_s, 4, {u"20"_s, u"8"_s, u"9"_s, u"0"_s, u"7"_s, u"0"_s, u"0"_s}, {}};
    return opened;
}

// Gives a panel of the fight a keeper keeps new hit points, and waits until the keeper wrote them.
void setHitPoints(fight::FightKeeper& keeper, QSignalSpy& written, fight::KeptFight& fight, int row, int column,
                  const QString& hitPoints)
{
    fight.snapshot.at(row, column).value(board::Value::HP) = hitPoints;
    keeper.changed();
    QVERIFY(written.wait());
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
    void twoCopiesKeepOneFight_data();
    void twoCopiesKeepOneFight();
    void copyComingBackMergesIntoTheOthersFight();
    void keptFightBelongsToItsBoard_data();
    void keptFightBelongsToItsBoard();
    void fightTooLargeToReadIsNotWritten();
};

// A fight read back from its file is the fight that was written: every panel's name, entry and values as typed,
// whose turn it is, when it was written and whether its board was closed since; names and values keep the
// board file's keys.
void TestFightFile::keepsEveryPanelAndTheTurn()
{
    for (const bool ended : {false, true}) {
        fight::KeptFight kept = sampleFight();
        kept.ended = ended;
        // The copies that keep it, with numbers past a double's 53 bits.
        if (!ended)
            kept.keepers = {fight::Keeper{storage::ProcessIdentity{u"boot"_s, 4242, 987654}, 0xfedcba9876543211},
                            fight::Keeper{storage::ProcessIdentity{u"boot"_s, 77, 12}, 3}};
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

    // A file of the earlier layout names the one copy that wrote it.
    const QJsonObject writer{
        {u"boot"_s, u"boot"_s}, {u"process"_s, u"4242"_s}, {u"started"_s, u"987654"_s}, {u"keeper"_s, u"5"_s}};
    const std::optional<fight::KeptFight> earlier =
        fight::fromJson(changed([&writer](QJsonObject& root) { root.insert(u"writer"_s, writer); }));
    QVERIFY(earlier);
    QCOMPARE(earlier->keepers,
             (QList<fight::Keeper>{fight::Keeper{storage::ProcessIdentity{u"boot"_s, 4242, 987654}, 5}}));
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
    QTest::newRow("a board file that is no identity")
        << changed([](QJsonObject& root) { root.insert(u"boardFiles"_s, QJsonArray{u"Gruft.ini"_s}); }) << damaged;
    QTest::newRow("keepers that are no list")
        << changed([](QJsonObject& root) { root.insert(u"keepers"_s, QJsonObject{}); }) << damaged;
    QTest::newRow("a keeper without its process") << changed([](QJsonObject& root) {
        root.insert(u"keepers"_s, QJsonArray{QJsonObject{{u"boot"_s, u"b"_s}, {u"keeper"_s, u"1"_s}}});
    }) << damaged;
    QTest::newRow("larger than 16 MiB") << QByteArray(16 * 1024 * 1024 + 1, ' ') << u"it is larger than 16 MiB"_s;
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

void TestFightFile::twoCopiesKeepOneFight_data()
{
    QTest::addColumn<bool>("secondOpensLater"); // the second copy opens the board after the first kept its fight
    QTest::addColumn<bool>("firstWritesLast");
    QTest::addColumn<bool>("firstFinishesFirst");
    QTest::newRow("both open, the second writes last, the first leaves first") << false << false << true;
    QTest::newRow("both open, the first writes last, the second leaves first") << false << true << false;
    QTest::newRow("the second opens later, writes last, leaves last") << true << false << false;
    QTest::newRow("the second opens later, the first writes last and leaves first") << true << true << true;
}

// Two copies of the program with one board open keep one fight: the first steps player 1's hit points down three
// times, the second player 2's twice. Whichever writes last, the fight file holds both copies' panels, so a crash
// of both restores both; and whichever leaves first, the fight kept at the end holds both.
void TestFightFile::twoCopiesKeepOneFight()
{
    QFETCH(bool, secondOpensLater);
    QFETCH(bool, firstWritesLast);
    QFETCH(bool, firstFinishesFirst);
    TestFolder folder;
    fight::KeptFight first = openedFight();
    fight::KeptFight second = openedFight();
    fight::FightKeeper firstKeeper;
    fight::FightKeeper secondKeeper;
    QSignalSpy firstWritten(&firstKeeper, &fight::FightKeeper::written);
    QSignalSpy secondWritten(&secondKeeper, &fight::FightKeeper::written);
    const auto step = [](fight::FightKeeper& keeper, QSignalSpy& written, fight::KeptFight& fight, int column) {
        setHitPoints(keeper, written, fight, 1, column,
                     QString::number(fight.snapshot.at(1, column).value(board::Value::HP).toInt() - 1));
    };

    firstKeeper.start(u"Gruft.ini"_s, [&first] { return first; });
    QVERIFY(!firstKeeper.sharedWithAnotherCopy());
    if (!secondOpensLater)
        secondKeeper.start(u"Gruft.ini"_s, [&second] { return second; });
    for (int i = 0; i < (firstWritesLast ? 2 : 3); ++i)
        step(firstKeeper, firstWritten, first, 1);
    if (secondOpensLater) {
        secondKeeper.start(u"Gruft.ini"_s, [&second] { return second; });
        QVERIFY(secondKeeper.sharedWithAnotherCopy());
    }
    for (int i = 0; i < 2; ++i)
        step(secondKeeper, secondWritten, second, 2);
    if (firstWritesLast)
        step(firstKeeper, firstWritten, first, 1);

    fight::FightFileRead read = fight::readFightFile(firstKeeper.path());
    QCOMPARE(read.status, fight::FightFileRead::Read);
    QCOMPARE(read.fight.snapshot.at(1, 1).value(board::Value::HP), u"29"_s);
    QCOMPARE(read.fight.snapshot.at(1, 2).value(board::Value::HP), u"25"_s);
    QVERIFY(!read.fight.ended);

    first.ended = second.ended = true;
    fight::FightKeeper& leavesFirst = firstFinishesFirst ? firstKeeper : secondKeeper;
    fight::FightKeeper& leavesLast = firstFinishesFirst ? secondKeeper : firstKeeper;
    leavesFirst.finish(firstFinishesFirst ? first : second);
    // The other copy still has the board open: the fight is not ended, and it is still that copy's to merge into.
    read = fight::readFightFile(firstKeeper.path());
    QVERIFY(!read.fight.ended);
    QVERIFY(read.keptByRunningCopy);
    QCOMPARE(read.fight.snapshot.at(1, 1).value(board::Value::HP), u"29"_s);
    QCOMPARE(read.fight.snapshot.at(1, 2).value(board::Value::HP), u"25"_s);
    leavesLast.finish(firstFinishesFirst ? second : first);
    read = fight::readFightFile(firstKeeper.path());
    QCOMPARE(read.fight.snapshot.at(1, 1).value(board::Value::HP), u"29"_s);
    QCOMPARE(read.fight.snapshot.at(1, 2).value(board::Value::HP), u"25"_s);
    QVERIFY(read.fight.ended);
    QVERIFY(!read.keptByRunningCopy);
}

// A copy that leaves the board and opens it again while the other copy still has it open comes back into the
// fight the other copy keeps: its writes merge with that copy's panels, none of which is lost, and the fight ends
// only when both have left.
void TestFightFile::copyComingBackMergesIntoTheOthersFight()
{
    TestFolder folder;
    const fight::KeptFight opened = openedFight();
    fight::KeptFight first = opened;
    fight::KeptFight second = opened;
    fight::FightKeeper firstKeeper;
    fight::FightKeeper secondKeeper;
    QSignalSpy firstWritten(&firstKeeper, &fight::FightKeeper::written);
    QSignalSpy secondWritten(&secondKeeper, &fight::FightKeeper::written);
    firstKeeper.start(u"Gruft.ini"_s, [&first] { return first; });
    secondKeeper.start(u"Gruft.ini"_s, [&second] { return second; });

    // The first copy hits the monster, the second the player; then the second leaves.
    setHitPoints(firstKeeper, firstWritten, first, 3, 1, u"13"_s);
    setHitPoints(secondKeeper, secondWritten, second, 1, 1, u"30"_s);
    second.ended = true;
    secondKeeper.finish(second);

    // The second copy opens the board again, as it stands in the board file (the monster blank), and steps the
    // player once more.
    fight::KeptFight again = opened;
    again.snapshot.at(3, 1) = fight::Panel{};
    again.snapshot.at(1, 1).value(board::Value::HP) = u"30"_s;
    secondKeeper.start(u"Gruft.ini"_s, [&again] { return again; });
    QVERIFY(secondKeeper.sharedWithAnotherCopy());
    setHitPoints(secondKeeper, secondWritten, again, 1, 1, u"29"_s);

    fight::FightFileRead read = fight::readFightFile(firstKeeper.path());
    QCOMPARE(read.status, fight::FightFileRead::Read);
    QVERIFY(!read.fight.ended);
    QCOMPARE(read.fight.snapshot.at(3, 1).name, u"Ork"_s);
    QCOMPARE(read.fight.snapshot.at(3, 1).value(board::Value::HP), u"13"_s);
    QCOMPARE(read.fight.snapshot.at(1, 1).value(board::Value::HP), u"29"_s);

    first.ended = again.ended = true;
    firstKeeper.finish(first);
    read = fight::readFightFile(firstKeeper.path());
    QVERIFY(!read.fight.ended);
    secondKeeper.finish(again);
    read = fight::readFightFile(firstKeeper.path());
    QVERIFY(read.fight.ended);
    QVERIFY(!read.keptByRunningCopy);
    QCOMPARE(read.fight.snapshot.at(3, 1).value(board::Value::HP), u"13"_s);
    QCOMPARE(read.fight.snapshot.at(1, 1).value(board::Value::HP), u"29"_s);
}

void TestFightFile::keptFightBelongsToItsBoard_data()
{
    QTest::addColumn<QString>("after"); // what happens to the board file after the fight was last kept
    QTest::addColumn<bool>("offered");
    QTest::newRow("nothing") << u"nothing"_s << true;
    QTest::newRow("saved by the program while the fight is kept") << u"saved"_s << true;
    QTest::newRow("edited in place") << u"edited in place"_s << true;
    QTest::newRow("deleted and made anew") << u"made anew"_s << false;
    QTest::newRow("another file put in its place") << u"replaced"_s << false;
    QTest::newRow("deleted") << u"deleted"_s << false;
}

// A kept fight belongs to the board file it was kept for: the file as the file system tells files apart, followed
// through the program's own saves. A board deleted and made anew under the same name, or another file put in the
// board file's place, does not get the fight of the board that was there before; the board saved by the program,
// or edited in place, does.
void TestFightFile::keptFightBelongsToItsBoard()
{
    QFETCH(QString, after);
    QFETCH(bool, offered);
    TestFolder folder;
    const QByteArray board = "[Panel 1]\nName=Alrik\nHP=30\n";
    folder.write(u"ini/Gruft.ini"_s, board);
    const QString boardPath = folder.filePath(u"ini/Gruft.ini"_s);
    fight::KeptFight current = sampleFight();
    {
        fight::FightKeeper keeper;
        QSignalSpy written(&keeper, &fight::FightKeeper::written);
        keeper.start(u"Gruft.ini"_s, [&current] { return current; });
        current.snapshot.at(1, 1).value(board::Value::HP) = u"28"_s;
        keeper.changed();
        QVERIFY(written.wait());
        if (after == u"saved") {
            storage::IniFile file(boardPath);
            file.writeInteger(u"Panel 1"_s, u"HP"_s, 28);
        }
        // The keeper goes as with a crash: the fight stays not ended.
        keeper.stop();
    }
    if (after == u"edited in place") {
        QFile file(boardPath);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
        file.write("PA=3\n");
    } else if (after == u"made anew" || after == u"deleted") {
        QVERIFY(QFile::remove(boardPath));
        if (after == u"made anew")
            folder.write(u"ini/Gruft.ini"_s, board);
    } else if (after == u"replaced") {
        folder.write(u"elsewhere/Gruft.ini"_s, board);
        QVERIFY(::rename(QFile::encodeName(folder.filePath(u"elsewhere/Gruft.ini"_s)).constData(),
                         QFile::encodeName(boardPath).constData()) == 0);
    }
    const fight::FightFileRead read = fight::readFightFile(fight::fightFilePath(u"Gruft.ini"_s));
    QCOMPARE(read.status, offered ? fight::FightFileRead::Read : fight::FightFileRead::None);
    if (offered)
        QCOMPARE(read.fight.snapshot, current.snapshot);
}

// A fight whose file would be larger than a fight file is read is not written: the keeper reports it with the
// file's name and the fight file keeps the fight written before, which still reads.
void TestFightFile::fightTooLargeToReadIsNotWritten()
{
    TestFolder folder;
    fight::KeptFight current = sampleFight();
    fight::FightKeeper keeper;
    keeper.start(u"Gruft.ini"_s, [&current] { return current; });
    keeper.finish(current);
    current.snapshot.at(1, 2).name = QString(int(fight::MaxFightFileSize), u'x');
    try {
        keeper.finish(current);
        QFAIL("a fight file too large to read was written");
    } catch (const storage::IoError& error) {
        QVERIFY2(error.message().contains(keeper.path()), qPrintable(error.message()));
        QVERIFY2(error.message().contains(u"larger than 16 MiB"_s), qPrintable(error.message()));
    }
    QCOMPARE(fight::readFightFile(keeper.path()).fight.snapshot, sampleFight().snapshot);
}

QTEST_GUILESS_MAIN(TestFightFile)
#include "tst_fightfile.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardName.h"
#include "model/fight/FightFile.h"
#include "storage/IniFile.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <signal.h>
#include <time.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Kills = 200;
// A fight is kept within this many milliseconds of a change.
constexpr long long KeptWithin = 1000;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in the folders that is not a board, a bestiary, a settings file or a reference copy of this test.
QStringList leftovers(const TestFolder& folder)
{
    QStringList found;
    for (const QString& sub : {u"ini"_s, u"csv"_s, u"setup"_s})
        for (const QString& name : QDir(folder.filePath(sub)).entryList(QDir::Files | QDir::Hidden))
            if (name.endsWith(u".vitrack-tmp"_s))
                found << sub + u'/' + name;
    return found;
}

long long monotonicMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What one run of the fight loop did: the fight it started from, then each change with its time.
struct FightRun {
    QByteArray restored;
    QList<std::pair<long long, QByteArray>> changes;

    // Whether every change came in the second before until: a kill then may come before the first fight of the
    // board was kept.
    bool changedOnlyInTheSecondBefore(long long until) const
    {
        return changes.isEmpty() || changes.first().first > until - KeptWithin;
    }

    // The fights the panels showed at some moment from a second before until: the one shown a second before,
    // and every one after it.
    QList<QByteArray> shownInTheSecondBefore(long long until) const
    {
        QByteArray atStart = restored;
        QList<QByteArray> shown;
        for (const auto& [at, digest] : changes) {
            if (at <= until - KeptWithin)
                atStart = digest;
            else if (at <= until)
                shown.append(digest);
        }
        return QList<QByteArray>{atStart} + shown;
    }
};

// The round the fight file of a board is in.
int lastRound(const QString& boardName)
{
    return fight::readFightFile(fight::fightFilePath(board::boardFileName(boardName))).fight.snapshot.turn.round;
}

// The longest board name the program takes for a new board, in UTF-8 with letters of two bytes.
QString longestBoardName()
{
    const QString start = u"Kampf "_s;
    const qsizetype rest = board::MaxBoardNameBytes - start.size();
    return start + QString(rest / 2, u'ö') + QString(rest % 2, u'x');
}

} // namespace

// A save killed at any moment leaves each file whole: the board file, the settings file and a downloaded
// bestiary always hold either their old or their new bytes, never a mixture of the two, and what a killed save
// left behind is never listed as a board and goes when the next run of the program lists the boards.
class TestKilledSaves : public QObject {
    Q_OBJECT

private:
    // Starts save_loop in mode, waits until it saves, lets it run for a random moment and kills it.
    bool killMidSave(const QString& mode, const TestFolder& folder)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(SAVE_LOOP_PATH), {mode, folder.path()});
        if (!child.waitForStarted(10000))
            return false;
        while (!child.canReadLine())
            if (!child.waitForReadyRead(20000))
                return false;
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        return child.exitStatus() == QProcess::CrashExit;
    }

    // The board names a fresh run of the program lists.
    static QStringList listedBoards(const TestFolder& folder)
    {
        QProcess child;
        child.start(QStringLiteral(SAVE_LOOP_PATH), {u"list"_s, folder.path()});
        child.waitForFinished(20000);
        return QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Starts the fight loop and reads how it started: the fight on the board in *restored, and in *offered whether
    // the program offered a fight to restore.
    static bool startFightLoop(QProcess& child, const TestFolder& folder, const QString& boardName, int seed,
                               QByteArray* restored, bool* offered)
    {
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QStringLiteral(SAVE_LOOP_PATH),
                    {u"fight"_s, folder.path(), folder.statePath(), QString::number(seed), boardName});
        if (!child.waitForStarted(10000))
            return false;
        QList<QByteArray> lines;
        while (lines.size() < 2) {
            while (!child.canReadLine())
                if (!child.waitForReadyRead(20000))
                    return false;
            lines.append(child.readLine().trimmed());
        }
        const QList<QByteArray> first = lines.at(0).split(' ');
        if (first.size() != 2 || (first.at(0) != "restored" && first.at(0) != "opened") || lines.at(1) != "changing")
            return false;
        *restored = first.at(1);
        *offered = first.at(0) == "restored";
        return true;
    }

private Q_SLOTS:
    void killedPlayerRowSave()
    {
        TestFolder folder;
        folder.makeWorkingFolders();
        folder.copyFixture(u"board/Stammtisch.ini"_s, u"ini/Kampf.ini"_s);
        QCOMPARE(QProcess::execute(QStringLiteral(SAVE_LOOP_PATH), {u"reference"_s, folder.path()}), 0);
        const QString board = folder.filePath(u"ini/Kampf.ini"_s);
        const QString settings = folder.filePath(u"setup/Vitrack Settings.set"_s);
        const QByteArray boardStates[2] = {readAll(board + u".state0"_s), readAll(board + u".state1"_s)};
        const QByteArray settingsStates[2] = {readAll(settings + u".state0"_s), readAll(settings + u".state1"_s)};
        QVERIFY(boardStates[0] != boardStates[1]);
        QVERIFY(settingsStates[0] != settingsStates[1]);

        int seenNew = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            folder.write(u"ini/Kampf.ini"_s, boardStates[0]);
            folder.write(u"setup/Vitrack Settings.set"_s, settingsStates[0]);
            QVERIFY2(killMidSave(u"board"_s, folder), "the save loop did not run");
            const QByteArray boardNow = readAll(board);
            const QByteArray settingsNow = readAll(settings);
            QVERIFY2(boardNow == boardStates[0] || boardNow == boardStates[1],
                     qPrintable(u"kill %1 left a board file that is neither old nor new:\n"_s.arg(kill) +
                                QString::fromUtf8(boardNow)));
            QVERIFY2(settingsNow == settingsStates[0] || settingsNow == settingsStates[1],
                     qPrintable(u"kill %1 left a mixed settings file"_s.arg(kill)));
            // The file as written parses whole: the last panel's last key is there.
            storage::IniFile parsed(board);
            QVERIFY(parsed.value(u"Panel 6"_s, u"ZielZauber"_s).has_value());
            seenNew += boardNow == boardStates[1];
        }
        // Not a check of timing: only that the kills did not all land before the first store.
        qInfo("%d of %d kills found the new board", seenNew, Kills);

        QCOMPARE(listedBoards(folder), QStringList{u"Kampf"_s});
        // A leftover is removed only when it is older than the run that finds it, to the second; the start of a
        // process is known to a second only.
        QThread::sleep(2);
        listedBoards(folder);
        QVERIFY2(leftovers(folder).filter(u"ini/"_s).isEmpty(), qPrintable(leftovers(folder).join(u", "_s)));
    }

    void killedFight_data()
    {
        QTest::addColumn<QString>("boardName");
        QTest::addColumn<bool>("longest"); // a name one byte longer is not taken for a new board
        QTest::addColumn<int>("kills");
        QTest::newRow("board") << u"Kampf"_s << false << Kills;
        // Every file named after it fits, the fight file and the files its writes make beside it included.
        QTest::newRow("the longest board name") << longestBoardName() << true << Kills / 4;
    }

    // A child changes the panels of a board and moves the turn again and again, through the window, and saves the
    // board now and then; it is killed at a random moment, over and over. Each next run of the program restores a
    // fight (panels, turn and round) that equals the board as it was at most one second before the kill, and the
    // board file is always whole. Only a kill in the first second of the first fight may come before anything was
    // kept; the next run then opens the board as it stands, the players as last saved, with nothing to restore.
    void killedFight()
    {
        QFETCH(QString, boardName);
        QFETCH(bool, longest);
        QFETCH(int, kills);
        QVERIFY(board::isValidBoardName(boardName));
        QCOMPARE(board::isValidBoardName(boardName + u'x'), !longest);
        TestFolder folder;
        folder.makeWorkingFolders();
        const QString boardFile = u"ini/"_s + board::boardFileName(boardName);
        folder.copyFixture(u"board/Stammtisch.ini"_s, boardFile);
        folder.write(u"csv/Stammtisch.csv"_s, "NSC;Hexe;20;4;3;;11;9;10\nNSC;Wirt;9;2;3;;5;;\n"
                                              "Monster;Goblin;12;5;6;4;9;;\nMonster;Ork;15;8;9;;8;;\n"
                                              "Monster;Troll;30;10;14;;7;;\nMonster;Wolf;14;6;7;;12;;\n");
        const QString board = folder.filePath(boardFile);
        FightRun previous;
        long long killedAt = 0;
        int restoredChanges = 0;
        int openedWithoutFight = 0;
        for (int run = 0; run <= kills; ++run) {
            QProcess child;
            QByteArray restored;
            bool offered = false;
            QVERIFY2(startFightLoop(child, folder, boardName, run, &restored, &offered),
                     "the fight loop did not start");
            if (run > 0 && !offered) {
                QVERIFY2(previous.changedOnlyInTheSecondBefore(killedAt),
                         qPrintable(u"run %1 found no fight to restore, though the run before changed the board "
                                    "more than a second before the kill"_s.arg(run)));
                ++openedWithoutFight;
            } else if (run > 0) {
                const QList<QByteArray> shown = previous.shownInTheSecondBefore(killedAt);
                QVERIFY2(shown.contains(restored),
                         qPrintable(u"run %1 restored a fight that was not on the board in the second before the "
                                    "kill (%2 changes before it)"_s.arg(run)
                                        .arg(previous.changes.size())));
                restoredChanges += restored != previous.restored;
            }
            if (run == kills) {
                ::kill(pid_t(child.processId()), SIGKILL);
                child.waitForFinished(10000);
                break;
            }
            QThread::msleep(QRandomGenerator::global()->bounded(1200));
            killedAt = monotonicMilliseconds();
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished(10000);
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            previous = FightRun{restored, {}};
            for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.trimmed().split(' ');
                if (parts.size() == 2)
                    previous.changes.append({parts.at(0).toLongLong(), parts.at(1)});
            }
            // The board file as written parses whole: the last panel's last key is there.
            storage::IniFile parsed(board);
            QVERIFY2(parsed.value(u"Panel 6"_s, u"ZielZauber"_s).has_value(), qPrintable(u"run %1"_s.arg(run)));
        }
        // Not a check of timing: only that the kills did not all land before the first fight was kept.
        qInfo("%d of %d runs restored a fight that its run before had changed, the last in round %d; %d found none",
              restoredChanges, kills, lastRound(boardName), openedWithoutFight);
        // The fight was kept in the file named after the board.
        QVERIFY(QFileInfo::exists(fight::fightFilePath(board::boardFileName(boardName))));
    }

    void killedBestiaryStore()
    {
        TestFolder folder;
        folder.makeWorkingFolders();
        QByteArray states[2];
        for (int i = 0; i < 2000; ++i)
            states[0] += "Goblin " + QByteArray::number(i) + ";7;1;2;3;4;5;6\r\n";
        states[1] = QByteArray(states[0]).replace("Goblin", "Troll ");
        const QString path = folder.filePath(u"csv/Vitrack.csv"_s);
        for (int kill = 0; kill < Kills; ++kill) {
            folder.write(u"csv/Vitrack.csv"_s, states[0]);
            QVERIFY2(killMidSave(u"bestiary"_s, folder), "the store loop did not run");
            const QByteArray now = readAll(path);
            QVERIFY2(now == states[0] || now == states[1],
                     qPrintable(u"kill %1 left a bestiary of %2 bytes that is neither old nor new"_s.arg(kill).arg(
                         now.size())));
        }
    }
};

QTEST_GUILESS_MAIN(TestKilledSaves)
#include "tst_killedsaves.moc"

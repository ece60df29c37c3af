// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightController.h"
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"

#include "support/TestFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using board::Value;

namespace {

const QString Board = u"Gruft.ini"_s;

// Alrik (INI 12) and Zora (INI 7) among the players, a Goblin (INI 9) among the monsters.
fight::Snapshot loadedBoard()
{
    fight::Snapshot snapshot;
    snapshot.at(1, 1).name = u"Alrik"_s;
    snapshot.at(1, 1).value(Value::HP) = u"30"_s;
    snapshot.at(1, 1).value(Value::INI) = u"12"_s;
    snapshot.at(1, 2).name = u"Zora"_s;
    snapshot.at(1, 2).value(Value::INI) = u"7"_s;
    snapshot.at(3, 1).name = u"Goblin"_s;
    snapshot.at(3, 1).entry = 1;
    snapshot.at(3, 1).value(Value::INI) = u"9"_s;
    return snapshot;
}

// The fight the file holds once the keeper wrote what it had to.
std::optional<fight::KeptFight> keptFight(fight::FightController& controller)
{
    if (!QTest::qWaitFor([&controller] { return !controller.keeper().isBusy(); }, 10000))
        return std::nullopt;
    const fight::FightFileRead read = fight::readFightFile(fight::fightFilePath(Board));
    return read.status == fight::FightFileRead::Read ? std::optional(read.fight) : std::nullopt;
}

} // namespace

class TestFightController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepsAreUndoneAndKept();
    void typingIsKeptButNoStep();
    void endingKeepsTheFightForTheNextOpening();
};

// The controller alone, without a window, runs a fight: each finished text, pick and turn is one step, undo and redo
// put whole snapshots back for the window to show, and the fight file follows every step.
void TestFightController::stepsAreUndoneAndKept()
{
    TestFolder folder;
    fight::FightController controller;
    const fight::FightController::Opening opening = controller.begin(Board, loadedBoard());
    QVERIFY(!opening.crashed && !opening.problem);
    QSignalSpy replaced(&controller, &fight::FightController::panelsReplaced);

    // Arithmetic is worked out as the typing finishes.
    QCOMPARE(controller.finishText(0, Value::HP, u"30-7"_s), u"23"_s);
    QCOMPARE(controller.fight().at(1, 1).value(Value::HP), u"23"_s);
    controller.stepTurn(true);
    QCOMPARE(controller.fight().turn, (fight::Turn{1, 0}));
    fight::Panel troll;
    troll.name = u"Troll"_s;
    troll.entry = 2;
    controller.changePanel(fight::Snapshot::indexOf(4, 6), troll);
    QCOMPARE(keptFight(controller)->snapshot, controller.fight());

    // Three steps back: the troll, the turn, the hit; each shown whole.
    const fight::Snapshot afterAll = controller.fight();
    QVERIFY(controller.undo());
    QVERIFY(controller.undo());
    QVERIFY(controller.undo());
    QVERIFY(!controller.undo());
    QCOMPARE(controller.fight(), loadedBoard());
    QCOMPARE(replaced.size(), 3);
    QCOMPARE(replaced.last().at(0).value<fight::Snapshot>(), loadedBoard());
    QCOMPARE(keptFight(controller)->snapshot, loadedBoard());
    while (controller.redo()) {
    }
    QCOMPARE(controller.fight(), afterAll);
    QCOMPARE(keptFight(controller)->snapshot, afterAll);
}

// Typing in progress reaches the fight file before it is finished, but is no step: there is nothing to undo until
// the field is left, and then the whole typing is one step.
void TestFightController::typingIsKeptButNoStep()
{
    TestFolder folder;
    fight::FightController controller;
    controller.begin(Board, loadedBoard());
    controller.typing(1, std::nullopt, u"Zor"_s);
    const std::optional<fight::KeptFight> typed = keptFight(controller);
    QVERIFY(typed);
    QCOMPARE(typed->snapshot.at(1, 2).name, u"Zor"_s);
    QCOMPARE(controller.fight().at(1, 2).name, u"Zora"_s);
    QVERIFY(!controller.undo());

    controller.finishText(1, std::nullopt, u"Zorana"_s);
    QCOMPARE(keptFight(controller)->snapshot.at(1, 2).name, u"Zorana"_s);
    QVERIFY(controller.undo());
    QCOMPARE(keptFight(controller)->snapshot.at(1, 2).name, u"Zora"_s);
}

// Ending the fight writes it as ended: the next opening offers nothing, Ctrl+R brings it back as one step, and a
// board deleted takes its fight with it.
void TestFightController::endingKeepsTheFightForTheNextOpening()
{
    TestFolder folder;
    {
        fight::FightController controller;
        controller.begin(Board, loadedBoard());
        controller.finishText(0, Value::HP, u"12"_s);
        controller.end();
        QVERIFY(!controller.isBegun());
    }
    fight::FightController controller;
    const fight::FightController::Opening opening = controller.begin(Board, loadedBoard());
    QVERIFY(!opening.crashed && !opening.problem);
    QVERIFY(controller.restoreLastFight());
    QCOMPARE(controller.fight().at(1, 1).value(Value::HP), u"12"_s);
    QVERIFY(controller.undo());
    QCOMPARE(controller.fight(), loadedBoard());
    controller.end();

    QVERIFY(QFile::exists(fight::fightFilePath(Board)));
    fight::FightController::forgetFight(Board);
    QVERIFY(!QFile::exists(fight::fightFilePath(Board)));
}

QTEST_GUILESS_MAIN(TestFightController)
#include "tst_fightcontroller.moc"

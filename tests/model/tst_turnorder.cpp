// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/TurnOrder.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using fight::Snapshot;
using fight::Turn;

namespace {

// A board from a description: "r,c:name:ini" per combatant, separated by "|" ("1,1:Alrik:12|3,2:Ork:x").
Snapshot boardOf(const QString& description)
{
    Snapshot snapshot;
    for (const QString& combatant : description.split(u'|', Qt::SkipEmptyParts)) {
        const QStringList parts = combatant.split(u':');
        const QStringList place = parts.at(0).split(u',');
        fight::Panel& panel = snapshot.at(place.at(0).toInt(), place.at(1).toInt());
        panel.name = parts.at(1);
        panel.value(board::Value::INI) = parts.value(2);
    }
    return snapshot;
}

// Panels as "r,c", for reading the tables.
QStringList places(const QList<int>& order)
{
    QStringList result;
    for (int index : order)
        result.append(u"%1,%2"_s.arg(Snapshot::rowOf(index)).arg(Snapshot::columnOf(index)));
    return result;
}

QString describe(const Turn& turn)
{
    if (!turn.isMarked())
        return u"none"_s;
    return u"round %1 at %2,%3"_s.arg(turn.round).arg(Snapshot::rowOf(turn.panel)).arg(Snapshot::columnOf(turn.panel));
}

} // namespace

class TestTurnOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderFollowsInitiative_data();
    void orderFollowsInitiative();
    void stepsCountRounds_data();
    void stepsCountRounds();
    void emptiedPanelPassesTheTurn_data();
    void emptiedPanelPassesTheTurn();
};

void TestTurnOrder::orderFollowsInitiative_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("highest first") << u"1,1:A:5|2,1:B:12|3,1:C:9"_s << QStringList{u"2,1"_s, u"3,1"_s, u"1,1"_s};
    QTest::newRow("ties: players, NPCs, monsters")
        << u"4,6:M:7|2,2:N:7|1,3:P:7|3,1:Q:7"_s << QStringList{u"1,3"_s, u"2,2"_s, u"3,1"_s, u"4,6"_s};
    QTest::newRow("ties among monsters: row, then column")
        << u"4,1:A:7|3,6:B:7|3,2:C:7"_s << QStringList{u"3,2"_s, u"3,6"_s, u"4,1"_s};
    QTest::newRow("panels without a name take no part") << u"1,1::20|1,2:  :20|2,1:Hexe:3"_s << QStringList{u"2,1"_s};
    QTest::newRow("not a number after all numbers") << u"1,1:A:x|1,2:B:|1,3:C:-3|2,1:D:1.5|3,1:E:+4"_s
                                                    << QStringList{u"3,1"_s, u"1,3"_s, u"1,1"_s, u"1,2"_s, u"2,1"_s};
    QTest::newRow("blanks around a number") << u"1,1:A:4|1,2:B: 9 "_s << QStringList{u"1,2"_s, u"1,1"_s};
    QTest::newRow("nobody") << QString() << QStringList{};
}

// The combatants are the panels with a name, highest initiative first, anything but a whole number after all
// numbers; ties go players, NPCs, monsters, then row and column.
void TestTurnOrder::orderFollowsInitiative()
{
    QFETCH(QString, board);
    QTEST(places(fight::turnOrder(boardOf(board))), "order");
}

void TestTurnOrder::stepsCountRounds_data()
{
    QTest::addColumn<QString>("board");
    QTest::addColumn<QStringList>("steps"); // "next", "back", or "ini r,c v" to change a value on the way
    QTest::addColumn<QStringList>("turns");

    const QString three = u"1,1:A:12|3,1:B:9|2,1:C:5"_s;
    QTest::newRow("the first step starts round 1")
        << three << QStringList{u"next"_s} << QStringList{u"round 1 at 1,1"_s};
    QTest::newRow("past the last, the next round")
        << three << QStringList{u"next"_s, u"next"_s, u"next"_s, u"next"_s, u"next"_s}
        << QStringList{u"round 1 at 1,1"_s, u"round 1 at 3,1"_s, u"round 1 at 2,1"_s, u"round 2 at 1,1"_s,
                       u"round 2 at 3,1"_s};
    QTest::newRow("back into the round before")
        << three << QStringList{u"next"_s, u"next"_s, u"next"_s, u"next"_s, u"back"_s, u"back"_s}
        << QStringList{u"round 1 at 1,1"_s, u"round 1 at 3,1"_s, u"round 1 at 2,1"_s,
                       u"round 2 at 1,1"_s, u"round 1 at 2,1"_s, u"round 1 at 3,1"_s};
    QTest::newRow("back past the first of round 1 ends the marking")
        << three << QStringList{u"next"_s, u"back"_s, u"back"_s, u"next"_s}
        << QStringList{u"round 1 at 1,1"_s, u"none"_s, u"none"_s, u"round 1 at 1,1"_s};
    // B types a higher initiative while A acts: the order is worked out again at the next step.
    QTest::newRow("a value changed mid-round counts from the next step")
        << three << QStringList{u"next"_s, u"ini 2,1 20"_s, u"next"_s, u"next"_s, u"next"_s}
        << QStringList{u"round 1 at 1,1"_s, u"round 1 at 1,1"_s, u"round 1 at 3,1"_s, u"round 2 at 2,1"_s,
                       u"round 2 at 1,1"_s};
    QTest::newRow("a single combatant, round after round")
        << u"4,4:Drache:14"_s << QStringList{u"next"_s, u"next"_s, u"back"_s, u"back"_s}
        << QStringList{u"round 1 at 4,4"_s, u"round 2 at 4,4"_s, u"round 1 at 4,4"_s, u"none"_s};
    QTest::newRow("nobody on the board") << QString() << QStringList{u"next"_s, u"back"_s}
                                         << QStringList{u"none"_s, u"none"_s};
    QTest::newRow("the last round a fight counts to: past the last combatant the turn stays")
        << three << QStringList{u"turn 9999 3,1"_s, u"next"_s, u"next"_s, u"next"_s, u"back"_s}
        << QStringList{u"round 9999 at 3,1"_s, u"round 9999 at 2,1"_s, u"round 9999 at 2,1"_s, u"round 9999 at 2,1"_s,
                       u"round 9999 at 3,1"_s};
}

// Each step moves the turn along the order as the board stands at that step, starting round 1 with the first
// combatant and the next round past the last; back steps the other way, and back past the first combatant of
// round 1 ends the marking. Past the last combatant of the last round (9999) the turn stays: it never wraps.
void TestTurnOrder::stepsCountRounds()
{
    QFETCH(QString, board);
    QFETCH(QStringList, steps);
    Snapshot snapshot = boardOf(board);
    QStringList turns;
    for (const QString& step : steps) {
        if (step == u"next") {
            snapshot.turn = fight::nextTurn(snapshot);
        } else if (step == u"back") {
            snapshot.turn = fight::previousTurn(snapshot);
        } else if (step.startsWith(u"turn ")) {
            const QStringList parts = step.split(u' ');
            const QStringList place = parts.at(2).split(u',');
            snapshot.turn = Turn{parts.at(1).toInt(), Snapshot::indexOf(place.at(0).toInt(), place.at(1).toInt())};
        } else {
            const QStringList parts = step.split(u' ');
            const QStringList place = parts.at(1).split(u',');
            snapshot.at(place.at(0).toInt(), place.at(1).toInt()).value(board::Value::INI) = parts.at(2);
        }
        turns.append(describe(snapshot.turn));
    }
    QTEST(turns, "turns");
}

void TestTurnOrder::emptiedPanelPassesTheTurn_data()
{
    QTest::addColumn<QString>("acting"); // r,c and round
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QString>("turn");

    // Order: 1,1 (12), 3,1 (9), 2,1 (5).
    QTest::newRow("to the next") << u"3,1 2"_s << QStringList{u"3,1"_s} << u"round 2 at 2,1"_s;
    QTest::newRow("the last: to the first of the next round")
        << u"2,1 2"_s << QStringList{u"2,1"_s} << u"round 3 at 1,1"_s;
    QTest::newRow("over another emptied at once")
        << u"1,1 1"_s << QStringList{u"1,1"_s, u"3,1"_s} << u"round 1 at 2,1"_s;
    QTest::newRow("nobody left") << u"1,1 4"_s << QStringList{u"1,1"_s, u"3,1"_s, u"2,1"_s} << u"none"_s;
    QTest::newRow("another panel emptied: the turn stays")
        << u"1,1 1"_s << QStringList{u"2,1"_s} << u"round 1 at 1,1"_s;
    QTest::newRow("the last in the last round: to the first, in that round")
        << u"2,1 9999"_s << QStringList{u"2,1"_s} << u"round 9999 at 1,1"_s;
}

// A panel emptied while it holds the turn passes it on to the next combatant as the order stood before, into the
// next round past the last; with nobody left the marking ends.
void TestTurnOrder::emptiedPanelPassesTheTurn()
{
    QFETCH(QString, acting);
    QFETCH(QStringList, emptied);
    Snapshot before = boardOf(u"1,1:A:12|3,1:B:9|2,1:C:5"_s);
    const QStringList parts = acting.split(u' ');
    const QStringList place = parts.at(0).split(u',');
    before.turn = Turn{parts.at(1).toInt(), Snapshot::indexOf(place.at(0).toInt(), place.at(1).toInt())};
    Snapshot after = before;
    for (const QString& panel : emptied) {
        const QStringList at = panel.split(u',');
        after.at(at.at(0).toInt(), at.at(1).toInt()) = fight::Panel{};
    }
    QTEST(describe(fight::turnAfterChange(before, after)), "turn");
}

QTEST_GUILESS_MAIN(TestTurnOrder)
#include "tst_turnorder.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/FieldText.h"
#include "model/fight/FightController.h"
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"

#include "support/TestFolder.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using board::Value;

namespace {

const QString Board = u"Gruft.ini"_s;

// A panel as the little language of the tables names it: "n3" is the third NPC panel, "m1" to "m12" the monsters'.
int panelNamed(const QString& name)
{
    const int number = name.mid(1).toInt();
    if (name.startsWith(u'n'))
        return fight::Snapshot::indexOf(board::NpcRow, number);
    return fight::Snapshot::indexOf(3 + (number - 1) / board::ColumnCount, 1 + (number - 1) % board::ColumnCount);
}

fight::Panel creature(const QString& name, const QString& hitPoints = u"20"_s)
{
    fight::Panel panel;
    panel.name = name;
    panel.entry = 1;
    panel.value(Value::HP) = hitPoints;
    return panel;
}

// The creature panels by what they are called, in panel order: "m1 Ork 1, m2 Ork 2, m3 Goblin".
QString namesOf(const fight::Snapshot& fight)
{
    QStringList names;
    for (int panel = 0; panel < fight::PanelCount; ++panel) {
        if (!fight::isCreaturePanel(panel) || !fight.panels[std::size_t(panel)].hasName())
            continue;
        const bool npc = fight::Snapshot::rowOf(panel) == board::NpcRow;
        const int number =
            npc ? fight::Snapshot::columnOf(panel)
                : (fight::Snapshot::rowOf(panel) - 3) * board::ColumnCount + fight::Snapshot::columnOf(panel);
        names.append(u"%1%2 %3"_s.arg(npc ? u"n"_s : u"m"_s).arg(number).arg(fight::combatantName(fight, panel)));
    }
    return names.join(u", "_s);
}

class Fight {
public:
    Fight() { begin(); }

    // "pick m1 Ork", "empty m1", "undo", "redo", "kill" (a restore after the program ended without closing).
    void run(const QString& step)
    {
        const QStringList words = step.split(u' ');
        if (words.first() == u"pick") {
            m_controller->changePanel(panelNamed(words.at(1)), creature(words.at(2)));
        } else if (words.first() == u"empty") {
            m_controller->changePanel(panelNamed(words.at(1)), fight::Panel{});
        } else if (words.first() == u"undo") {
            QVERIFY(m_controller->undo());
        } else if (words.first() == u"redo") {
            QVERIFY(m_controller->redo());
        } else if (words.first() == u"kill") {
            QVERIFY(QTest::qWaitFor([this] { return !m_controller->keeper().isBusy(); }, 10000));
            m_controller.reset();
            const fight::FightController::Opening opening = begin();
            QVERIFY(opening.crashed);
            m_controller->restore(opening.crashed->snapshot);
        } else {
            QFAIL(qPrintable(u"no such step: "_s + step));
        }
    }

    fight::FightController& controller() { return *m_controller; }

private:
    fight::FightController::Opening begin()
    {
        m_controller = std::make_unique<fight::FightController>();
        return m_controller->begin(Board, fight::Snapshot{});
    }

    TestFolder m_folder;
    std::unique_ptr<fight::FightController> m_controller;
};

} // namespace

class TestCopies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copiesAreNumbered_data();
    void copiesAreNumbered();
    void fillSeveralTakesTheNextEmptyPanels_data();
    void fillSeveralTakesTheNextEmptyPanels();
    void hitPointChangeReadsAmounts_data();
    void hitPointChangeReadsAmounts();
    void damageReachesSeveralAtOnce();
};

void TestCopies::copiesAreNumbered_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("a creature alone has no number; a second copy numbers both, in the order picked")
        << QStringList{u"pick m3 Ork"_s, u"pick m1 Ork"_s, u"pick m2 Goblin"_s}
        << QStringList{u"m3 Ork"_s, u"m1 Ork 2, m3 Ork 1"_s, u"m1 Ork 2, m2 Goblin, m3 Ork 1"_s};
    QTest::newRow("a copy keeps its number when another is emptied; a new one takes the lowest free")
        << QStringList{u"pick m1 Ork"_s, u"pick m2 Ork"_s, u"pick m3 Ork"_s, u"empty m1"_s, u"pick m6 Ork"_s}
        << QStringList{u"m1 Ork"_s, u"m1 Ork 1, m2 Ork 2"_s, u"m1 Ork 1, m2 Ork 2, m3 Ork 3"_s, u"m2 Ork 2, m3 Ork 3"_s,
                       u"m2 Ork 2, m3 Ork 3, m6 Ork 1"_s};
    QTest::newRow("the last copy left shows no number, and keeps it for the next")
        << QStringList{u"pick m1 Ork"_s, u"pick m2 Ork"_s, u"empty m1"_s, u"pick m4 Ork"_s}
        << QStringList{u"m1 Ork"_s, u"m1 Ork 1, m2 Ork 2"_s, u"m2 Ork"_s, u"m2 Ork 2, m4 Ork 1"_s};
    QTest::newRow("another creature picked over a copy: the copy is gone, the new one its own")
        << QStringList{u"pick m1 Ork"_s, u"pick m2 Ork"_s, u"pick m1 Goblin"_s}
        << QStringList{u"m1 Ork"_s, u"m1 Ork 1, m2 Ork 2"_s, u"m1 Goblin, m2 Ork"_s};
    QTest::newRow("copies across the NPCs' and the monsters' rows")
        << QStringList{u"pick n2 Ork"_s, u"pick m7 Ork"_s, u"pick n1 Ork"_s}
        << QStringList{u"n2 Ork"_s, u"n2 Ork 1, m7 Ork 2"_s, u"n1 Ork 3, n2 Ork 1, m7 Ork 2"_s};
    QTest::newRow("undo and redo bring the numbers back with the picks")
        << QStringList{u"pick m1 Ork"_s, u"pick m2 Ork"_s, u"empty m1"_s, u"pick m3 Ork"_s,
                       u"undo"_s,        u"undo"_s,        u"redo"_s}
        << QStringList{u"m1 Ork"_s, u"m1 Ork 1, m2 Ork 2"_s, u"m2 Ork"_s, u"m2 Ork 2, m3 Ork 1"_s,
                       u"m2 Ork"_s, u"m1 Ork 1, m2 Ork 2"_s, u"m2 Ork"_s};
    QTest::newRow("a restore after a kill keeps every copy's number")
        << QStringList{u"pick m1 Ork"_s, u"pick m2 Ork"_s, u"pick m3 Ork"_s, u"empty m2"_s, u"kill"_s, u"pick m5 Ork"_s}
        << QStringList{u"m1 Ork"_s,
                       u"m1 Ork 1, m2 Ork 2"_s,
                       u"m1 Ork 1, m2 Ork 2, m3 Ork 3"_s,
                       u"m1 Ork 1, m3 Ork 3"_s,
                       u"m1 Ork 1, m3 Ork 3"_s,
                       u"m1 Ork 1, m3 Ork 3, m5 Ork 2"_s};
}

// When two or more panels hold the same creature, each is called by its copy's number: 1, 2, 3... as they were
// picked. A copy keeps its number when another leaves, a new copy takes the lowest free number, a creature alone
// shows none; the numbers go with undo and redo and come back with a restore.
void TestCopies::copiesAreNumbered()
{
    QFETCH(QStringList, steps);
    Fight fight;
    QStringList names;
    for (const QString& step : steps) {
        fight.run(step);
        names.append(namesOf(fight.controller().fight()));
    }
    QTEST(names, "names");
}

void TestCopies::fillSeveralTakesTheNextEmptyPanels_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("names");

    QTest::newRow("enough empty panels, in reading order")
        << QStringList{u"m2 Goblin"_s} << u"m1"_s << 3 << 3 << u"m1 Ork 1, m2 Goblin, m3 Ork 2, m4 Ork 3"_s;
    QTest::newRow("over into the second monsters' row")
        << QStringList{} << u"m5"_s << 4 << 4 << u"m5 Ork 1, m6 Ork 2, m7 Ork 3, m8 Ork 4"_s;
    // Copies that come in at once are numbered in panel order.
    QTest::newRow("round to the kind's first panels")
        << QStringList{u"m1 Goblin"_s} << u"m11"_s << 3 << 3 << u"m1 Goblin, m2 Ork 1, m11 Ork 2, m12 Ork 3"_s;
    QTest::newRow("NPCs stay in their row")
        << QStringList{u"n2 Hexe"_s, u"n4 Hexe"_s, u"n5 Hexe"_s, u"n6 Hexe"_s} << u"n1"_s << 4 << 2
        << u"n1 Ork 1, n2 Hexe 1, n3 Ork 2, n4 Hexe 2, n5 Hexe 3, n6 Hexe 4"_s;
    QTest::newRow("too few empty: as many as there are")
        << QStringList{u"m1 Goblin"_s, u"m2 Goblin"_s, u"m3 Goblin"_s, u"m4 Goblin"_s, u"m5 Goblin"_s,
                       u"m6 Goblin"_s, u"m7 Goblin"_s, u"m8 Goblin"_s, u"m9 Goblin"_s}
        << u"m10"_s << 5 << 3
        << u"m1 Goblin 1, m2 Goblin 2, m3 Goblin 3, m4 Goblin 4, m5 Goblin 5, m6 Goblin 6, m7 Goblin 7, m8 Goblin 8, "
           "m9 Goblin 9, m10 Ork 1, m11 Ork 2, m12 Ork 3"_s;
}

// A creature filled into several panels goes into the picked one and the next empty panels of its kind, in reading
// order (round to the kind's first), as many as asked for or as there are; it is one step to undo.
void TestCopies::fillSeveralTakesTheNextEmptyPanels()
{
    QFETCH(QStringList, before);
    QFETCH(QString, panel);
    QFETCH(int, count);
    Fight fight;
    for (const QString& pick : before)
        fight.run(u"pick "_s + pick);
    const fight::Snapshot was = fight.controller().fight();
    QTEST(fight.controller().fillSeveral(panelNamed(panel), creature(u"Ork"_s), count), "filled");
    QTEST(namesOf(fight.controller().fight()), "names");
    QVERIFY(fight.controller().undo());
    QCOMPARE(fight.controller().fight(), was);
}

void TestCopies::hitPointChangeReadsAmounts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("change"); // 0: no amount

    QTest::newRow("damage with a sign") << u"-17"_s << -17;
    QTest::newRow("damage without a sign") << u"17"_s << -17;
    QTest::newRow("healing") << u"+5"_s << 5;
    QTest::newRow("arithmetic, damage") << u"-10-7"_s << -17;
    QTest::newRow("arithmetic without a sign is damage") << u"12+4"_s << -16;
    QTest::newRow("arithmetic, healing") << u"+3+4"_s << 7;
    QTest::newRow("blanks") << u" -8 - 1 "_s << -9;
    QTest::newRow("at most the whole range") << u"-99999"_s << -1014;
    QTest::newRow("not an amount") << u"viel"_s << 0;
    QTest::newRow("a decimal") << u"-2,5"_s << 0;
}

// The amount of a damage or healing reads as the hit-point fields' arithmetic; an amount without a sign of its own
// is damage.
void TestCopies::hitPointChangeReadsAmounts()
{
    QFETCH(QString, amount);
    QFETCH(int, change);
    const std::optional<int> read = board::hitPointChange(amount);
    QCOMPARE(read.value_or(0), change);
    QCOMPARE(read.has_value(), change != 0);
}

// One amount reaches every target: halved toward zero where a save says so, kept within -15 and 999 as the arrows
// keep hit points, hit points that are no number left alone; one step to undo and redo, one line in the log.
void TestCopies::damageReachesSeveralAtOnce()
{
    Fight fight;
    fight::FightController& controller = fight.controller();
    controller.changePanel(panelNamed(u"m1"_s), creature(u"Ork"_s, u"20"_s));
    controller.changePanel(panelNamed(u"m2"_s), creature(u"Ork"_s, u"18"_s));
    controller.changePanel(panelNamed(u"m3"_s), creature(u"Troll"_s, u"5"_s));
    controller.changePanel(panelNamed(u"m4"_s), creature(u"Drache"_s, u"viel"_s));
    controller.changePanel(panelNamed(u"n1"_s), creature(u"Hexe"_s, u"998"_s));
    const fight::Snapshot before = controller.fight();
    const QList<fight::FightController::Hit> hits{{panelNamed(u"m1"_s), false},
                                                  {panelNamed(u"m2"_s), true},
                                                  {panelNamed(u"m3"_s), false},
                                                  {panelNamed(u"m4"_s), false}};
    QVERIFY(controller.changeHitPoints(hits, -17));
    const auto hp = [&controller](const QString& panel) {
        return controller.fight().panels[std::size_t(panelNamed(panel))].value(Value::HP);
    };
    QCOMPARE(hp(u"m1"_s), u"3"_s);
    QCOMPARE(hp(u"m2"_s), u"10"_s); // 17 halved toward zero: 8
    QCOMPARE(hp(u"m3"_s), u"-12"_s);
    QCOMPARE(hp(u"m4"_s), u"viel"_s);
    QCOMPARE(fight::logLine(*controller.fight().log.last()).toString(),
             u"17 damage: Ork 1 20 → 3, Ork 2 18 → 10 (half), Troll 5 → -12"_s);
    QCOMPARE(controller.fight().log.size(), before.log.size() + 1);

    // The limits: -15 below, 999 above.
    QVERIFY(controller.changeHitPoints({{panelNamed(u"m3"_s), false}}, -40));
    QCOMPARE(hp(u"m3"_s), u"-15"_s);
    QVERIFY(controller.changeHitPoints({{panelNamed(u"m3"_s), true}, {panelNamed(u"n1"_s), false}}, +5));
    QCOMPARE(hp(u"m3"_s), u"-13"_s);
    QCOMPARE(hp(u"n1"_s), u"999"_s);
    QCOMPARE(fight::logLine(*controller.fight().log.last()).toString(),
             u"5 healed: Troll -15 → -13 (half), Hexe 998 → 999"_s);

    // Each change one step.
    QVERIFY(controller.undo());
    QVERIFY(controller.undo());
    QVERIFY(controller.undo());
    QCOMPARE(controller.fight(), before);
    QVERIFY(controller.redo());
    QCOMPARE(hp(u"m2"_s), u"10"_s);
}

QTEST_GUILESS_MAIN(TestCopies)
#include "tst_copies.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightController.h"
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"
#include "model/fight/TurnOrder.h"
#include "storage/MessageTexts.h"

#include "support/TestFolder.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using board::Value;

namespace {

const QString Board = u"Gruft.ini"_s;

// The combatants by letter: A (INI 12) and B (9) among the players, C (5) and D (3) among the monsters, in that
// order of the turn.
int panelOf(const QString& letter)
{
    static const QHash<QString, int> panels{{u"A"_s, fight::Snapshot::indexOf(1, 1)},
                                            {u"B"_s, fight::Snapshot::indexOf(1, 2)},
                                            {u"C"_s, fight::Snapshot::indexOf(3, 1)},
                                            {u"D"_s, fight::Snapshot::indexOf(4, 6)}};
    return panels.value(letter, -1);
}

QString letterOf(int panel)
{
    for (const QString& letter : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
        if (panelOf(letter) == panel)
            return letter;
    return u"?"_s;
}

fight::Snapshot boardOf(const QString& letters)
{
    const QHash<QString, QString> initiative{{u"A"_s, u"12"_s}, {u"B"_s, u"9"_s}, {u"C"_s, u"5"_s}, {u"D"_s, u"3"_s}};
    fight::Snapshot snapshot;
    for (const QChar letter : letters) {
        fight::Panel& panel = snapshot.panels[std::size_t(panelOf(QString(letter)))];
        panel.name = QString(letter);
        panel.value(Value::INI) = initiative.value(QString(letter));
        panel.value(Value::HP) = u"20"_s;
    }
    return snapshot;
}

// The fight in a few letters: who acts ("@A", "-" for nobody) and each running condition as "holder:text:turns
// left" ("x" for one that runs until removed), then who waits ("wait A,B").
QString stateOf(const fight::Snapshot& fight)
{
    QStringList parts{fight.turn.isMarked() ? u"@"_s + letterOf(fight.turn.panel) : u"-"_s};
    for (int panel = 0; panel < fight::PanelCount; ++panel)
        for (const fight::Condition& condition : fight.panels[std::size_t(panel)].runningConditions())
            parts.append(u"%1:%2:%3"_s.arg(letterOf(panel), condition.text,
                                           condition.turns > 0 ? QString::number(condition.turnsLeft()) : u"x"_s));
    if (!fight.progress.waiting.isEmpty()) {
        QStringList waiting;
        for (const int panel : fight.progress.waiting)
            waiting.append(letterOf(panel));
        parts.append(u"wait "_s + waiting.join(u','));
    }
    return parts.join(u' ');
}

// A fight run by its controller as the board window runs it, step by step from a little language: "next", "back",
// "undo", "redo", "wait" (Ctrl+D on the acting one), "act B" (Ctrl+D on a waiting one), "give B Gift 1 B end"
// (a condition for a number of turns, 0 until removed, of the panel named, ending at the start or end of its
// turn), "empty B", "ini C 20", and "kill" (the program ends without closing the board; the next one restores).
class Fight {
public:
    explicit Fight(const QString& letters) : m_loaded(boardOf(letters)) { begin(); }

    void run(const QString& step)
    {
        const QStringList words = step.split(u' ');
        const QString verb = words.first();
        if (verb == u"next") {
            m_controller->stepTurn(true);
        } else if (verb == u"back") {
            m_controller->stepTurn(false);
        } else if (verb == u"undo") {
            QVERIFY(m_controller->undo());
        } else if (verb == u"redo") {
            QVERIFY(m_controller->redo());
        } else if (verb == u"wait") {
            m_controller->waitOrActNow(-1);
        } else if (verb == u"act") {
            QVERIFY(m_controller->waitOrActNow(panelOf(words.at(1))));
        } else if (verb == u"give") {
            fight::Condition condition;
            condition.text = words.at(2);
            condition.turns = words.at(3).toInt();
            condition.clock = panelOf(words.at(4));
            condition.ending =
                words.at(5) == u"start" ? fight::Condition::Ending::Start : fight::Condition::Ending::End;
            QVERIFY(m_controller->addCondition(panelOf(words.at(1)), condition) > 0);
        } else if (verb == u"empty") {
            m_controller->finishText(panelOf(words.at(1)), std::nullopt, QString());
        } else if (verb == u"ini") {
            m_controller->finishText(panelOf(words.at(1)), Value::INI, words.at(2));
        } else if (verb == u"kill") {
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
    const fight::Snapshot& fight() const { return m_controller->fight(); }

private:
    fight::FightController::Opening begin()
    {
        m_controller = std::make_unique<fight::FightController>();
        return m_controller->begin(Board, m_loaded);
    }

    TestFolder m_folder;
    fight::Snapshot m_loaded;
    std::unique_ptr<fight::FightController> m_controller;
};

QStringList runAll(Fight& fight, const QStringList& steps)
{
    QStringList states;
    for (const QString& step : steps) {
        fight.run(step);
        states.append(stateOf(fight.fight()));
    }
    return states;
}

} // namespace

class TestConditions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conditionsEndOnTheirPanelsTurns_data();
    void conditionsEndOnTheirPanelsTurns();
    void waitingPanelsKeepTheirOrder_data();
    void waitingPanelsKeepTheirOrder();
    void roundEndTellsWhoStillWaits();
    void logTellsTheFightRoundByRound();
    void logExportsAsMarkdown();
    void conditionsAreKeptInTheFightFile();
};

void TestConditions::conditionsEndOnTheirPanelsTurns_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("its panel after the acting one: at the end of its turn this round")
        << QStringList{u"next"_s, u"give B Gift 1 B end"_s, u"next"_s, u"next"_s}
        << QStringList{u"@A"_s, u"@A B:Gift:1"_s, u"@B B:Gift:1"_s, u"@C"_s};
    QTest::newRow("its panel before the acting one: at the end of its turn next round")
        << QStringList{u"next"_s, u"next"_s, u"give A Gift 1 A end"_s, u"next"_s, u"next"_s, u"next"_s}
        << QStringList{u"@A"_s, u"@B"_s, u"@B A:Gift:1"_s, u"@C A:Gift:1"_s, u"@A A:Gift:1"_s, u"@B"_s};
    QTest::newRow("given on its panel's own turn: not at the end of that turn, at the end of its next")
        << QStringList{u"next"_s, u"give A Segen 1 A end"_s, u"next"_s, u"next"_s, u"next"_s, u"next"_s}
        << QStringList{u"@A"_s, u"@A A:Segen:1"_s, u"@B A:Segen:1"_s, u"@C A:Segen:1"_s, u"@A A:Segen:1"_s, u"@B"_s};
    QTest::newRow("to the start of its next turn")
        << QStringList{u"next"_s, u"give A Betäubt 1 A start"_s, u"next"_s, u"next"_s, u"next"_s}
        << QStringList{u"@A"_s, u"@A A:Betäubt:1"_s, u"@B A:Betäubt:1"_s, u"@C A:Betäubt:1"_s, u"@A"_s};
    QTest::newRow("start against end of the same turn: one at its start, the other at its end")
        << QStringList{u"give C Gift 1 C start"_s,
                       u"give C Blind 1 C end"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s}
        << QStringList{u"- C:Gift:1"_s,
                       u"- C:Gift:1 C:Blind:1"_s,
                       u"@A C:Gift:1 C:Blind:1"_s,
                       u"@B C:Gift:1 C:Blind:1"_s,
                       u"@C C:Blind:1"_s,
                       u"@A"_s};
    QTest::newRow("counted on its own turns, not at the rounds' ends")
        << QStringList{u"give C Gift 2 C end"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s}
        << QStringList{u"- C:Gift:2"_s,  u"@A C:Gift:2"_s, u"@B C:Gift:2"_s, u"@C C:Gift:2"_s,
                       u"@A C:Gift:1"_s, u"@B C:Gift:1"_s, u"@C C:Gift:1"_s, u"@A"_s};
    QTest::newRow("the caster's turns, given in the caster's turn: to the end of the caster's next")
        << QStringList{u"next"_s, u"give C Segen 1 A end"_s, u"next"_s, u"next"_s, u"next"_s, u"next"_s}
        << QStringList{u"@A"_s, u"@A C:Segen:1"_s, u"@B C:Segen:1"_s, u"@C C:Segen:1"_s, u"@A C:Segen:1"_s, u"@B"_s};
    QTest::newRow("its panel emptied: it ends with the combatant; undo brings both back")
        << QStringList{u"next"_s, u"give B Gift 3 B end"_s, u"empty B"_s, u"undo"_s}
        << QStringList{u"@A"_s, u"@A B:Gift:3"_s, u"@A"_s, u"@A B:Gift:3"_s};
    QTest::newRow("the panel whose turns it counts emptied: it ends too")
        << QStringList{u"give C Segen 2 A end"_s, u"empty A"_s} << QStringList{u"- C:Segen:2"_s, u"-"_s};
    QTest::newRow("an initiative changed mid-round: still its own turn that counts")
        << QStringList{u"next"_s, u"give C Gift 1 C end"_s, u"ini C 20"_s, u"next"_s, u"next"_s, u"next"_s}
        << QStringList{u"@A"_s, u"@A C:Gift:1"_s, u"@A C:Gift:1"_s, u"@B C:Gift:1"_s, u"@C C:Gift:1"_s, u"@A"_s};
    QTest::newRow("back past the step it ended at: it runs again, and ends again")
        << QStringList{u"next"_s, u"give B Gift 1 B end"_s, u"next"_s, u"next"_s, u"back"_s, u"next"_s}
        << QStringList{u"@A"_s, u"@A B:Gift:1"_s, u"@B B:Gift:1"_s, u"@C"_s, u"@B B:Gift:1"_s, u"@C"_s};
    QTest::newRow("back past a count: the turn counts again")
        << QStringList{u"give C Gift 2 C end"_s, u"next"_s, u"next"_s, u"next"_s, u"next"_s, u"back"_s, u"back"_s}
        << QStringList{u"- C:Gift:2"_s,  u"@A C:Gift:2"_s, u"@B C:Gift:2"_s, u"@C C:Gift:2"_s,
                       u"@A C:Gift:1"_s, u"@C C:Gift:2"_s, u"@B C:Gift:2"_s};
    QTest::newRow("undo past the step it ended at, and redo")
        << QStringList{u"next"_s, u"give B Gift 1 B end"_s, u"next"_s, u"next"_s, u"undo"_s, u"redo"_s}
        << QStringList{u"@A"_s, u"@A B:Gift:1"_s, u"@B B:Gift:1"_s, u"@C"_s, u"@B B:Gift:1"_s, u"@C"_s};
    QTest::newRow("a restore after a kill keeps the turns left")
        << QStringList{u"give C Gift 3 C end"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s,
                       u"kill"_s,
                       u"next"_s,
                       u"next"_s,
                       u"next"_s,
                       u"back"_s}
        << QStringList{u"- C:Gift:3"_s,  u"@A C:Gift:3"_s, u"@B C:Gift:3"_s, u"@C C:Gift:3"_s, u"@A C:Gift:2"_s,
                       u"@A C:Gift:2"_s, u"@B C:Gift:2"_s, u"@C C:Gift:2"_s, u"@A C:Gift:1"_s, u"@C C:Gift:2"_s};
    QTest::newRow("until removed: never by the turns")
        << QStringList{u"give A Liegend 0 A end"_s, u"next"_s, u"next"_s, u"next"_s, u"next"_s}
        << QStringList{u"- A:Liegend:x"_s, u"@A A:Liegend:x"_s, u"@B A:Liegend:x"_s, u"@C A:Liegend:x"_s,
                       u"@A A:Liegend:x"_s};
}

// A condition counts down only on the turns of the panel it counts, and ends exactly when that panel's turn starts
// or ends: wherever that panel stands in the order, when it was given in that panel's own turn, when the order
// changes mid-round, and after a restore. A step back or an undo brings it back as it was; a combatant who leaves
// takes its conditions with it.
void TestConditions::conditionsEndOnTheirPanelsTurns()
{
    QFETCH(QStringList, steps);
    Fight fight(u"ABC"_s);
    QTEST(runAll(fight, steps), "states");
}

void TestConditions::waitingPanelsKeepTheirOrder_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("two wait; the second acts first; the order goes on after the turn it cut into")
        << QStringList{u"next"_s, u"wait"_s, u"wait"_s, u"act B"_s, u"next"_s, u"act A"_s, u"next"_s, u"next"_s}
        << QStringList{u"@A"_s,        u"@B wait A"_s, u"@C wait A,B"_s, u"@B wait A"_s,
                       u"@D wait A"_s, u"@A"_s,        u"@A"_s,          u"@B"_s};
    QTest::newRow("three wait, and keep their order as they leave the line")
        << QStringList{u"next"_s, u"wait"_s,  u"wait"_s, u"wait"_s, u"act B"_s,
                       u"next"_s, u"act A"_s, u"next"_s, u"act C"_s}
        << QStringList{u"@A"_s,          u"@B wait A"_s,   u"@C wait A,B"_s, u"@D wait A,B,C"_s,
                       u"@B wait A,C"_s, u"@B wait A,C"_s, u"@A wait C"_s,   u"@D wait C"_s,
                       u"@C"_s};
    QTest::newRow("waiting is one step to undo, and a step back puts the line back")
        << QStringList{u"next"_s, u"wait"_s, u"wait"_s, u"undo"_s, u"back"_s, u"undo"_s, u"redo"_s}
        << QStringList{u"@A"_s, u"@B wait A"_s, u"@C wait A,B"_s, u"@B wait A"_s, u"@A"_s, u"@B wait A"_s, u"@A"_s};
    QTest::newRow("a waiting panel's conditions do not end as it waits, but as its turn ends")
        << QStringList{u"give A Segen 1 A end"_s, u"next"_s, u"wait"_s, u"next"_s, u"act A"_s, u"next"_s}
        << QStringList{u"- A:Segen:1"_s,         u"@A A:Segen:1"_s, u"@B A:Segen:1 wait A"_s,
                       u"@C A:Segen:1 wait A"_s, u"@A A:Segen:1"_s, u"@D"_s};
}

// Ctrl+D lets the acting panel wait: it leaves the order until it acts, and the turn passes on. Ctrl+D on a waiting
// panel lets it act now; the order then goes on after the panel whose turn it cut into, which has acted. Several
// waiting panels keep their order. Every step is one step to undo, and Ctrl+Shift+N puts the line back as it was.
void TestConditions::waitingPanelsKeepTheirOrder()
{
    QFETCH(QStringList, steps);
    Fight fight(u"ABCD"_s);
    QTEST(runAll(fight, steps), "states");
}

// A round that ends while panels still wait tells the game master which: the window's notice and a log line name
// them; they still wait in the next round until they act.
void TestConditions::roundEndTellsWhoStillWaits()
{
    Fight fight(u"ABCD"_s);
    QSignalSpy notices(&fight.controller(), &fight::FightController::turnPassed);
    for (const QString& step : {u"next"_s, u"next"_s, u"wait"_s, u"wait"_s})
        fight.run(step);
    QCOMPARE(stateOf(fight.fight()), u"@D wait B,C"_s);
    fight.run(u"next"_s);
    QCOMPARE(stateOf(fight.fight()), u"@A wait B,C"_s);
    QCOMPARE(fight.fight().turn.round, 2);
    const auto notice = notices.last().at(0).value<fight::FightController::TurnNotice>();
    QCOMPARE(notice.stillWaiting, (QList<int>{panelOf(u"B"_s), panelOf(u"C"_s)}));
    QVERIFY(notice.roundStarted);
    const fight::LogEntry* last = fight.fight().log.last();
    QVERIFY(last);
    const QStringList lines = [&] {
        QStringList texts;
        for (const fight::LogEntry& entry : fight.fight().log.entries())
            texts.append(fight::logLine(entry).toString());
        return texts;
    }();
    QVERIFY2(lines.contains(u"Still waiting as the round ends: B, C"_s), qPrintable(lines.join(u" / "_s)));
}

// The log holds each change of the fight by round and turn, in the interface's words: hits and healing with the
// values before and after (arrow after arrow in one turn as one line), picks, conditions given and ended, turns
// and waits. Undoing a step takes its lines away.
void TestConditions::logTellsTheFightRoundByRound()
{
    Fight fight(u"ABC"_s);
    fight::FightController& controller = fight.controller();
    controller.stepTurn(true);
    controller.finishText(panelOf(u"B"_s), Value::HP, u"20-7"_s);
    for (int i = 0; i < 3; ++i)
        controller.stepHitPoints(panelOf(u"C"_s), QString::number(19 - i));
    controller.stepHitPoints(panelOf(u"C"_s), u"18"_s);
    fight::Condition poison;
    poison.text = u"Gift"_s;
    poison.turns = 1;
    poison.clock = panelOf(u"B"_s);
    controller.addCondition(panelOf(u"B"_s), poison);
    fight::Panel troll;
    troll.name = u"Troll"_s;
    troll.entry = 2;
    controller.changePanel(fight::Snapshot::indexOf(3, 2), troll);
    controller.stepTurn(true);
    controller.waitOrActNow(-1);
    controller.stepTurn(true);

    QStringList lines;
    for (const fight::LogEntry& entry : controller.fight().log.entries())
        lines.append(u"%1 %2"_s.arg(entry.round).arg(fight::logLine(entry).toString()));
    const QStringList expected{
        u"1 Round 1"_s,
        u"1 Turn: A"_s,
        u"1 B: 20 → 13 (7 damage)"_s,
        u"1 C: 20 → 17 (3 damage)"_s,
        u"1 C: 17 → 18 (1 healed)"_s,
        u"1 B: Gift, until the end of the next turn of B"_s,
        u"1 Troll joins the fight"_s,
        u"1 Turn: B"_s,
        u"1 B waits"_s,
        u"1 Turn: C"_s,
    };
    QCOMPARE(lines.mid(0, 10), expected.mid(0, 10));
    // Troll (INI empty) acts after all numbers; the last step passes the turn to it.
    QCOMPARE(lines.last(), u"1 Turn: Troll"_s);

    // Each undo takes its step's lines with it.
    const qsizetype before = controller.fight().log.size();
    QVERIFY(controller.undo());
    QVERIFY(controller.fight().log.size() < before);
    while (controller.undo()) {
    }
    QCOMPARE(controller.fight().log.size(), 0);
}

// The export is Markdown: a heading for the fight, one per round, a line per entry, with what Markdown would read
// as its own escaped.
void TestConditions::logExportsAsMarkdown()
{
    Fight fight(u"ABC"_s);
    fight::FightController& controller = fight.controller();
    controller.finishText(panelOf(u"A"_s), std::nullopt, u"*Alrik*"_s);
    controller.stepTurn(true);
    controller.finishText(panelOf(u"C"_s), Value::HP, u"12"_s);
    controller.stepTurn(true);
    controller.stepTurn(true);
    controller.stepTurn(true);
    const QString markdown =
        fight::logAsMarkdown(controller.fight().log, u"Fight on Gruft"_s, [](const QString& source) { return source; });
    QCOMPARE(markdown, u"# Fight on Gruft\n"
                       "\n## Before the first round\n\n"
                       "- A is now called \\*Alrik\\*\n"
                       "\n## Round 1\n\n"
                       "- Turn: \\*Alrik\\*\n"
                       "- C: 20 → 12 (8 damage)\n"
                       "- Turn: B\n"
                       "- Turn: C\n"
                       "\n## Round 2\n\n"
                       "- Turn: \\*Alrik\\*\n"_s);
}

// Conditions with their turns left, who has acted and who waits, and the log are kept in the fight file and read
// back as they were.
void TestConditions::conditionsAreKeptInTheFightFile()
{
    Fight fight(u"ABCD"_s);
    for (const QString& step :
         {u"give C Gift 3 C end"_s, u"next"_s, u"next"_s, u"wait"_s, u"next"_s, u"next"_s, u"give A Segen 0 A end"_s})
        fight.run(step);
    fight::KeptFight kept;
    kept.snapshot = fight.fight();
    kept.written = QDateTime(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC);
    kept.usedConditions = {u"Segen"_s, u"Gift"_s};
    storage::Message problem;
    const std::optional<fight::KeptFight> read = fight::fromJson(fight::toJson(kept, Board), &problem);
    QVERIFY2(read, qPrintable(problem.toString()));
    QCOMPARE(read->snapshot, kept.snapshot);
    QCOMPARE(read->usedConditions, kept.usedConditions);
    QCOMPARE(stateOf(read->snapshot), u"@A A:Segen:x C:Gift:2 wait B"_s);
}

QTEST_GUILESS_MAIN(TestConditions)
#include "tst_conditions.moc"

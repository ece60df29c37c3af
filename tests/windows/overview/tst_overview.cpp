// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VitrackApp.h"
#include "model/fight/FightController.h"
#include "support/BoardSession.h"
#include "support/GruftBoard.h"
#include "ui/Translator.h"
#include "windows/overview/OverviewWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;
using gruft::box;
using gruft::press;

namespace {

// Plays a fight on a board through keys, clicks and calls to the fight controller, and reads back
// what the overview window shows of it: the round label, the turn order and the log. Each test
// builds its own BoardSession and opens the overview with Ctrl+O; the helpers then turn the
// window's tree and list into plain strings, so that a whole state is compared at once. The window
// is looked up among the board's children by object name. Where a test goes on playing with the
// overview open, it activates the board again before sending keys.
OverviewWindow* overview(BoardSession& session)
{
    // The result is null as long as the board has no child of this name, so the first test checks
    // the pointer before it uses it.
    return session.board().findChild<OverviewWindow*>(u"OverviewWindow"_s);
}

// The turn order as the overview lists it: "name|HP|conditions|state" per row.
QStringList rows(OverviewWindow* window)
{
    auto* order = window->findChild<QTreeWidget*>(u"OverviewOrder"_s);
    // An empty cell still gets its separator: a combatant without conditions or state gives
    // "Alrik|30||", four cells and three bars.
    QStringList result;
    for (int i = 0; i < order->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = order->topLevelItem(i);
        QStringList cells;
        for (int column = 0; column < OverviewWindow::ColumnCount; ++column)
            cells.append(item->text(column));
        result.append(cells.join(u'|'));
    }
    return result;
}

QStringList logLines(OverviewWindow* window)
{
    auto* log = window->findChild<QListWidget*>(u"OverviewLog"_s);
    QStringList result;
    for (int i = 0; i < log->count(); ++i)
        result.append(log->item(i)->text());
    return result;
}

} // namespace

class TestOverview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot by its name, once, before the first test.
    void initTestCase();
    void listsTheOrderAndFollowsTheFight();
    void rowTakesTheFocusToItsPanel();
    void logLosesTheLinesOfStepsUndone();
    void exportsTheLogAsMarkdown();
    void speaksTheInterfaceLanguage();
};

// Ctrl+O opens the overview beside the board: the round, the combatants in turn order with their hit points,
// conditions and state, following every step of the fight; Ctrl+O again closes it, and so does leaving the board.
void TestOverview::listsTheOrderAndFollowsTheFight()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session));
    session.pressKey(Qt::Key_O, Qt::ControlModifier);
    OverviewWindow* window = overview(session);
    QVERIFY(window && window->isVisible());
    // Picking monsters does not start a round; the first press below does.
    QCOMPARE(window->findChild<QLabel*>(u"OverviewRound"_s)->text(), u"Before the first round"_s);
    QCOMPARE(rows(window), (QStringList{u"Alrik|30||"_s, u"Goblin|12||"_s, u"Zora|22||"_s, u"Troll|30||"_s}));

    // The overview has just been opened, so the board must become the active window again before
    // it is sent keys.
    session.board().activateWindow();
    press(session);
    press(session);
    // The turn passes on to Zora, which is why the condition below goes to panel (1, 2) and her
    // row reads "acting".
    session.pressKey(Qt::Key_D, Qt::ControlModifier); // the Goblin waits
    fight::Condition blessed;
    blessed.text = u"Gesegnet"_s;
    blessed.turns = 2;
    session.board().fightController().addCondition(fight::Snapshot::indexOf(1, 2), blessed);
    QCOMPARE(window->findChild<QLabel*>(u"OverviewRound"_s)->text(), u"Round 1"_s);
    // The Goblin keeps its second row while it waits, with its place in the line in brackets.
    // "acts next" skips it and falls to the Troll.
    QCOMPARE(rows(window), (QStringList{u"Alrik|30||has acted"_s, u"Goblin|12||waits (1)"_s,
                                        u"Zora|22|Gesegnet, 2 turns left|acting"_s, u"Troll|30||acts next"_s}));

    session.board().activateWindow();
    session.pressKey(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(!window->isVisible());
    session.pressKey(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(window->isVisible());
    session.board().activateWindow();
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(!window->isVisible());
}

// A click on a combatant puts the focus into its panel's name field or creature box.
void TestOverview::rowTakesTheFocusToItsPanel()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session));
    session.pressKey(Qt::Key_O, Qt::ControlModifier);
    auto* order = overview(session)->findChild<QTreeWidget*>(u"OverviewOrder"_s);
    // The tree's rows count from 0: row 3 is the Troll, row 2 is Zora. The Troll sits in panel
    // 4_6, but creature boxes are numbered one row lower than their panels, hence ComboBox_3_6.
    for (const auto& [row, control] : {std::pair{3, u"ComboBox_3_6"_s}, std::pair{2, u"Edit_Name_2"_s}}) {
        QTreeWidgetItem* item = order->topLevelItem(row);
        QTest::mouseClick(order->viewport(), Qt::LeftButton, {}, order->visualItemRect(item).center());
        // For a moment no widget may have the focus while it changes windows, so this waits
        // instead of checking once.
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget* focus = QApplication::focusWidget();
        const QWidget* expected = session.control(control);
        // The focus may be reported for the box itself or for a widget directly inside it, such as
        // the line edit of a combo box.
        QVERIFY2(focus == expected || focus->parentWidget() == expected, qPrintable(focus->objectName()));
    }
}

// The log below the order grows by a line per change; an undone step takes its line away.
void TestOverview::logLosesTheLinesOfStepsUndone()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    // The overview opens before the monsters are picked, so the log has to grow while it is
    // visible, not just be filled on opening.
    session.pressKey(Qt::Key_O, Qt::ControlModifier);
    OverviewWindow* window = overview(session);
    session.board().activateWindow();
    QVERIFY(gruft::pickMonsters(session));
    press(session);
    // The field works out the typed sum: 30 - 8 leaves 22, which the log reports as 8 damage.
    session.retype(session.edit(u"Edit_HP_1_1"_s), u"30-8"_s);
    session.pressKey(Qt::Key_Return);
    const QStringList all{u"Goblin joins the fight"_s, u"Troll joins the fight"_s, u"Round 1"_s, u"Turn: Alrik"_s,
                          u"Alrik: 30 → 22 (8 damage)"_s};
    QCOMPARE(logLines(window), all);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(logLines(window), all.mid(0, 4));
    // Steps are undone, not lines. The press that started the round wrote both "Round 1" and
    // "Turn: Alrik", so this undo takes the log from four lines to two, and the redo below brings
    // both back.
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(logLines(window), all.mid(0, 2));
    session.pressKey(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(logLines(window), all.mid(0, 4));
}

// The export button writes the whole log as Markdown, a heading per round, where the game master chooses.
void TestOverview::exportsTheLogAsMarkdown()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session));
    press(session);
    session.pressKey(Qt::Key_O, Qt::ControlModifier);
    const QString path = session.folder.filePath(u"Gruft-Kampf.md"_s);
    // This name answers the save dialog once. The second click further down finds the queue empty,
    // which counts as cancelling.
    session.dialogs.saveNames.enqueue(path);
    QTest::mouseClick(overview(session)->findChild<QPushButton*>(u"OverviewExport"_s), Qt::LeftButton);
    QCOMPARE(session.dialogs.texts(u"save"_s).size(), 1);
    QVERIFY(session.dialogs.texts(u"save"_s).first().endsWith(u".md"_s));
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    // What happened before the first press gets a heading of its own, ahead of that of round 1.
    QCOMPARE(QString::fromUtf8(session.folder.read(u"Gruft-Kampf.md"_s)),
             u"# Fight on Gruft, "_s + date +
                 u"\n\n## Before the first round\n\n- Goblin joins the fight\n- Troll joins the fight\n"
                 "\n## Round 1\n\n- Turn: Alrik\n"_s);
    // Cancelled: nothing is written, nothing is said.
    QTest::mouseClick(overview(session)->findChild<QPushButton*>(u"OverviewExport"_s), Qt::LeftButton);
    // Comparing with an empty list, rather than checking isEmpty(), prints the unexpected messages
    // when this fails.
    QCOMPARE(session.dialogs.errors(), QStringList());
}

// In German the overview's texts, columns and log lines are German.
void TestOverview::speaksTheInterfaceLanguage()
{
    BoardSession session;
    QFile shipped(QStringLiteral(SHIPPED_LANGUAGES_DIR "/vitrack.de.po"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // The catalogue has to be in the session's folder before the board is opened, or the texts
    // checked below would not be German.
    session.folder.write(u"languages/vitrack.de.po"_s, shipped.readAll());
    QVERIFY(gruft::open(session));
    // Checks the translator by itself first, so that a catalogue that was not loaded shows here
    // and not as a wrong window title.
    QCOMPARE(ui::Translator::text(storage::Message(u"Fight overview"_s)), u"Kampfübersicht"_s);
    QVERIFY(gruft::pickMonsters(session));
    press(session);
    session.pressKey(Qt::Key_O, Qt::ControlModifier);
    OverviewWindow* window = overview(session);
    QCOMPARE(window->windowTitle(), u"Kampfübersicht"_s);
    QCOMPARE(window->findChild<QLabel*>(u"OverviewRound"_s)->text(), u"Runde 1"_s);
    QCOMPARE(window->findChild<QTreeWidget*>(u"OverviewOrder"_s)->headerItem()->text(OverviewWindow::StateColumn),
             u"Stand"_s);
    QCOMPARE(rows(window).first(), u"Alrik|30||am Zug"_s);
    QCOMPARE(logLines(window), (QStringList{u"Goblin tritt in den Kampf ein"_s, u"Troll tritt in den Kampf ein"_s,
                                            u"Runde 1"_s, u"Am Zug: Alrik"_s}));
    QCOMPARE(window->findChild<QPushButton*>(u"OverviewExport"_s)->accessibleName(), u"Protokoll exportieren"_s);
}

void TestOverview::initTestCase()
{
    // The catalogues are named after the program, not after this test.
    ui::Translator::setProgramName(u"vitrack"_s);
}

// The class with Q_OBJECT stands in this source file, so its generated moc code has to be included
// below it.
QTEST_MAIN(TestOverview)
#include "tst_overview.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardLayout.h"
#include "model/fight/FightController.h"
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"
#include "support/BoardSession.h"
#include "support/GruftBoard.h"
#include "ui/Translator.h"
#include "windows/board/ConditionDialog.h"
#include "windows/board/PanelBadge.h"
#include "windows/board/TurnMarks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;
using gruft::box;
using gruft::press;

namespace {

ConditionDialog* conditions(BoardSession& session)
{
    return session.board().conditionDialog();
}

template <typename T> T* in(ConditionDialog* dialog, const char* name)
{
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// Gives the combatant of the focused panel a condition through the conditions window, as the user does: Ctrl+E,
// the text typed, a number of turns (0: until removed), Enter.
bool give(BoardSession& session, const QString& text, int turns = 0)
{
    session.pressKey(Qt::Key_E, Qt::ControlModifier);
    ConditionDialog* dialog = conditions(session);
    if (!dialog || !dialog->isVisible())
        return false;
    auto* field = in<QComboBox>(dialog, "ConditionText");
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
    if (turns > 0) {
        in<QSpinBox>(dialog, "ConditionTurns")->setValue(turns);
        in<QRadioButton>(dialog, "ConditionForTurns")->setChecked(true);
    }
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    dialog->close();
    return true;
}

PanelBadge* badge(BoardSession& session, int row, int column, const char* kind)
{
    return session.control(board::panelName(row, column))
        ->findChild<PanelBadge*>(board::panelName(row, column) + QString::fromLatin1(kind));
}

QString description(BoardSession& session, int row, int column)
{
    QWidget* control =
        row == 1 ? session.control(u"Edit_Name_%1"_s.arg(column)) : static_cast<QWidget*>(box(session, row, column));
    return control->accessibleDescription();
}

} // namespace

class TestTurnStory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void conditionsShowOnTheirPanel();
    void badgesCoverNoNameOrValue();
    void turnStartShowsTheActingPanelsConditions();
    void actedPanelsLookQuieterAndWaitingOnesAreMarked();
    void conditionWindowChangesAndRemoves();
    void conditionWindowSpeaksTheLanguage();
};

// Ctrl+E on a panel gives its combatant a condition: the panel shows a mark with the number of its conditions in
// the free corner left of its arrows, its tooltip lists them with the turns left, a screen reader hears them in the
// panel's description, and each is one step to undo.
void TestTurnStory::conditionsShowOnTheirPanel()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session));
    session.edit(u"Edit_HP_3_1"_s)->setFocus();
    QVERIFY(give(session, u"Vergiftet"_s, 3));
    session.edit(u"Edit_HP_3_1"_s)->setFocus();
    QVERIFY(give(session, u"Liegend"_s));

    PanelBadge* mark = badge(session, 3, 1, "_Conditions");
    QVERIFY(mark && mark->isVisible());
    QCOMPARE(mark->toolTip(), u"Vergiftet, 3 turns left\nLiegend"_s);
    QCOMPARE(session.control(u"Panel_3_1"_s)->toolTip(), u"Conditions: Vergiftet, 3 turns left, Liegend"_s);
    QVERIFY2(description(session, 3, 1).endsWith(u"Conditions: Vergiftet, 3 turns left, Liegend"_s),
             qPrintable(description(session, 3, 1)));
    QVERIFY(!badge(session, 3, 2, "_Conditions")->isVisible());

    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(mark->toolTip(), u"Vergiftet, 3 turns left"_s);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!mark->isVisible());
    QVERIFY(session.dialogs.shown.isEmpty());
}

// The marks sit in the panels' free corners beside the arrows: they cover no name, value or arrow of any panel, and
// neither the round's mark of the acting panel.
void TestTurnStory::badgesCoverNoNameOrValue()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    for (int row = 1; row <= board::RowCount; ++row) {
        for (int column = 1; column <= board::ColumnCount; ++column) {
            QWidget* panel = session.control(board::panelName(row, column));
            for (const QRect& box : {PanelBadge::ConditionsBox, PanelBadge::WaitingBox}) {
                QVERIFY(panel->rect().contains(box));
                for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    const QString name = control->objectName();
                    const bool covered =
                        name.startsWith(u"Edit_"_s) || name.startsWith(u"ComboBox_"_s) || name.startsWith(u"Arrow"_s);
                    if (covered)
                        QVERIFY2(!box.intersects(control->geometry()), qPrintable(name));
                }
            }
        }
    }
    QVERIFY(!PanelBadge::ConditionsBox.intersects(TurnMark::RoundBox));
}

// When a turn starts, the acting panel's conditions and those that just ended show by the acting panel for a
// moment; a turn without any shows nothing.
void TestTurnStory::turnStartShowsTheActingPanelsConditions()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session));
    session.edit(u"Edit_HP_3_1"_s)->setFocus();
    QVERIFY(give(session, u"Stunned"_s, 1));
    press(session); // Alrik
    QVERIFY(!QToolTip::isVisible());
    press(session); // Goblin
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), u"Turn: Goblin\nStunned, 1 turn left"_s);
    press(session); // Zora: Goblin's turn ended, and the condition with it
    QTRY_COMPARE(QToolTip::text(), u"Turn: Zora\nEnded: Stunned (Goblin)"_s);
    QVERIFY(!badge(session, 3, 1, "_Conditions")->isVisible());
}

// Panels that have acted this round look quieter until the next round starts; Ctrl+D lets the acting panel wait,
// which its mark in the corner right of the arrows shows with its place in the line, and a screen reader hears.
void TestTurnStory::actedPanelsLookQuieterAndWaitingOnesAreMarked()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session));
    QWidget* alrik = session.control(u"Panel_1_1"_s);
    const QColor own = alrik->palette().color(QPalette::Window);
    press(session); // Alrik
    press(session); // Goblin: Alrik has acted
    const QColor quieter = alrik->palette().color(QPalette::Window);
    QVERIFY(quieter != own);
    QVERIFY(quieter.hslSaturation() < own.hslSaturation());
    QCOMPARE(quieter.lightness(), own.lightness());
    QCOMPARE(session.edit(u"Edit_PA_1_1"_s)->palette().color(QPalette::Base), quieter);
    QVERIFY(description(session, 1, 1).contains(u"Has acted this round"_s));

    session.pressKey(Qt::Key_D, Qt::ControlModifier); // Goblin waits: Zora acts
    PanelBadge* waiting = badge(session, 3, 1, "_Waiting");
    QVERIFY(waiting->isVisible());
    QCOMPARE(waiting->accessibleName(), u"Waits, 1 in line"_s);
    QVERIFY(description(session, 3, 1).contains(u"Waits, 1 in line"_s));
    QCOMPARE(session.board().fight().turn.panel, fight::Snapshot::indexOf(1, 2));

    // The Goblin, with the focus, acts now; after it the order goes on with the Troll.
    box(session, 3, 1)->setFocus();
    session.pressKey(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(session.board().fight().turn.panel, fight::Snapshot::indexOf(3, 1));
    QVERIFY(!waiting->isVisible());
    press(session);
    QCOMPARE(session.board().fight().turn.panel, fight::Snapshot::indexOf(4, 6));
    press(session); // round 2: every panel in its own colour again
    QCOMPARE(alrik->palette().color(QPalette::Window), own);
}

// The conditions window changes a condition's text and length, and removes one, each one step to undo.
void TestTurnStory::conditionWindowChangesAndRemoves()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    session.edit(u"Edit_HP_1_2"_s)->setFocus();
    QVERIFY(give(session, u"Gesegnet"_s, 2));
    session.edit(u"Edit_HP_1_2"_s)->setFocus();
    session.pressKey(Qt::Key_E, Qt::ControlModifier);
    ConditionDialog* dialog = conditions(session);
    QCOMPARE(dialog->windowTitle(), u"Conditions of Zora"_s);
    auto* list = in<QListWidget>(dialog, "ConditionList");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), u"Gesegnet, 2 turns left"_s);
    list->setCurrentRow(0);
    in<QComboBox>(dialog, "ConditionText")->setEditText(u"Gesegnet (Rondra)"_s);
    in<QRadioButton>(dialog, "ConditionUntilRemoved")->setChecked(true);
    QTest::mouseClick(in<QPushButton>(dialog, "ConditionChange"), Qt::LeftButton);
    QCOMPARE(list->item(0)->text(), u"Gesegnet (Rondra)"_s);
    list->setCurrentRow(0);
    QTest::mouseClick(in<QPushButton>(dialog, "ConditionRemove"), Qt::LeftButton);
    QCOMPARE(list->count(), 0);
    QVERIFY(!badge(session, 1, 2, "_Conditions")->isVisible());

    session.board().fightController().undo();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), u"Gesegnet (Rondra)"_s);
    session.board().fightController().undo();
    QCOMPARE(list->item(0)->text(), u"Gesegnet, 2 turns left"_s);
}

// In German the window, its offered conditions and the panel's words are German; a condition used on the board is
// offered first the next time.
void TestTurnStory::conditionWindowSpeaksTheLanguage()
{
    BoardSession session;
    QFile shipped(QStringLiteral(SHIPPED_LANGUAGES_DIR "/vitrack.de.po"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    session.folder.write(u"languages/vitrack.de.po"_s, shipped.readAll());
    QVERIFY(gruft::open(session));
    session.edit(u"Edit_HP_1_1"_s)->setFocus();
    QVERIFY(give(session, u"Verflucht"_s, 2));
    session.edit(u"Edit_HP_1_1"_s)->setFocus();
    session.pressKey(Qt::Key_E, Qt::ControlModifier);
    ConditionDialog* dialog = conditions(session);
    QCOMPARE(dialog->windowTitle(), u"Zustände von Alrik"_s);
    QCOMPARE(in<QPushButton>(dialog, "ConditionAdd")->text(), u"Hinzufügen"_s);
    auto* offered = in<QComboBox>(dialog, "ConditionText");
    QCOMPARE(offered->itemText(0), u"Verflucht"_s);
    QCOMPARE(offered->itemText(1), u"Vergiftet"_s);
    QCOMPARE(in<QListWidget>(dialog, "ConditionList")->item(0)->text(), u"Verflucht, noch 2 Züge"_s);
    QCOMPARE(in<QComboBox>(dialog, "ConditionEnding")->itemText(1), u"endet am Ende des Zuges"_s);
    QCOMPARE(badge(session, 1, 1, "_Conditions")->accessibleName(), u"Zustände: Verflucht, noch 2 Züge"_s);
}

void TestTurnStory::initTestCase()
{
    // The catalogues are named after the program, not after this test.
    ui::Translator::setProgramName(u"vitrack"_s);
}

QTEST_MAIN(TestTurnStory)
#include "tst_turnstory.moc"

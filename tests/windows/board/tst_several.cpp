// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardLayout.h"
#include "model/fight/FightController.h"
#include "support/BoardSession.h"
#include "support/GruftBoard.h"
#include "ui/Translator.h"
#include "windows/board/ConditionDialog.h"
#include "windows/board/DamageDialog.h"
#include "windows/board/PanelBadge.h"
#include "windows/board/TurnMarks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;
using gruft::box;

namespace {

PanelBadge* badge(BoardSession& session, int row, int column, const char* kind)
{
    return session.control(board::panelName(row, column))
        ->findChild<PanelBadge*>(board::panelName(row, column) + QString::fromLatin1(kind));
}

QString hp(BoardSession& session, int row, int column)
{
    return session.edit(board::valueFieldName(board::Value::HP, row, column))->text();
}

// A Ctrl+click in the gap between a panel's arrows and its icons.
void ctrlClick(BoardSession& session, int row, int column)
{
    QTest::mouseClick(session.control(board::panelName(row, column)), Qt::LeftButton, Qt::ControlModifier,
                      PanelBadge::SelectedBox.center());
}

bool selected(BoardSession& session, int row, int column)
{
    return badge(session, row, column, "_Selected")->isVisible();
}

} // namespace

class TestSeveral : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void copiesShowTheirNumbers();
    void marksCoverNoNameOrValue();
    void shiftEnterFillsSeveralPanels();
    void countTypedBeforeTheNameFillsSeveral_data();
    void countTypedBeforeTheNameFillsSeveral();
    void panelsAreSelectedByCtrlClickAndCtrlSpace();
    void damageReachesTheSelectedPanels();
    void conditionGoesToEverySelectedPanel();
};

void TestSeveral::initTestCase()
{
    ui::Translator::setProgramName(u"vitrack"_s);
}

// Two panels holding the same creature show their copies' numbers in the corner left of the arrows; a screen reader
// and the tooltip call them "Goblin 1" and "Goblin 2"; a creature alone shows none.
void TestSeveral::copiesShowTheirNumbers()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(pick(box(session, 3, 2), 1));
    QVERIFY(!badge(session, 3, 2, "_Copy")->isVisible());
    QVERIFY(pick(box(session, 4, 1), 1));
    PanelBadge* first = badge(session, 3, 2, "_Copy");
    PanelBadge* second = badge(session, 4, 1, "_Copy");
    QVERIFY(first->isVisible() && second->isVisible());
    QCOMPARE(first->accessibleName(), u"Goblin 1"_s);
    QCOMPARE(second->accessibleName(), u"Goblin 2"_s);
    QVERIFY2(box(session, 4, 1)->accessibleDescription().endsWith(u"Goblin 2"_s),
             qPrintable(box(session, 4, 1)->accessibleDescription()));
    QVERIFY(pick(box(session, 3, 2), 0));
    QVERIFY(!second->isVisible());
}

// Every mark sits in the panels' free space: none covers a name, a value, an arrow or another mark.
void TestSeveral::marksCoverNoNameOrValue()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    const QList<QRect> boxes{PanelBadge::CopyBox, PanelBadge::ConditionsBox, PanelBadge::WaitingBox,
                             PanelBadge::SelectedBox};
    for (int row = 1; row <= board::RowCount; ++row) {
        for (int column = 1; column <= board::ColumnCount; ++column) {
            QWidget* panel = session.control(board::panelName(row, column));
            for (const QRect& box : boxes) {
                QVERIFY(panel->rect().contains(box));
                for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    const QString name = control->objectName();
                    if (name.startsWith(u"Edit_"_s) || name.startsWith(u"ComboBox_"_s) || name.startsWith(u"Arrow"_s))
                        QVERIFY2(!box.intersects(control->geometry()), qPrintable(name));
                }
                for (const QRect& other : boxes)
                    QVERIFY(other == box || !other.intersects(box));
                QVERIFY(box == PanelBadge::WaitingBox || !box.intersects(TurnMark::RoundBox));
            }
            // The icons start below the selection's bar.
            for (QWidget* icon : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (icon->objectName().startsWith(u"Image"_s) || icon->objectName().contains(u"Icon"_s))
                    QVERIFY2(icon->geometry().top() >= PanelBadge::SelectedBox.bottom(),
                             qPrintable(icon->objectName()));
        }
    }
}

// Shift+Enter on a picked creature asks how many, and brings that many into this panel and the next empty panels of
// its kind, numbered; it is one step to undo.
void TestSeveral::shiftEnterFillsSeveralPanels()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session)); // Goblin in 3,1, Troll in 4,6
    box(session, 3, 1)->setFocus();
    session.dialogs.inputs.enqueue(u"3"_s);
    session.pressKey(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(session.dialogs.texts(u"input"_s), QStringList{u"How many Goblin, this one counted?"_s});
    for (int column = 1; column <= 3; ++column) {
        QCOMPARE(box(session, 3, column)->currentText(), u"Goblin"_s);
        QCOMPARE(hp(session, 3, column), u"12"_s);
    }
    QCOMPARE(box(session, 3, 4)->currentText().trimmed(), QString());
    QCOMPARE(badge(session, 3, 3, "_Copy")->accessibleName(), u"Goblin 3"_s);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box(session, 3, 2)->currentText().trimmed(), QString());
    QCOMPARE(box(session, 3, 1)->currentText(), u"Goblin"_s);

    // Shift+Enter in a hit-point field is the field's, as before.
    session.edit(u"Edit_HP_3_1"_s)->setFocus();
    session.pressKey(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(session.dialogs.texts(u"input"_s).size(), 1);
}

void TestSeveral::countTypedBeforeTheNameFillsSeveral_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("trolls");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("three") << u"3 Troll"_s << 3 << QStringList{};
    QTest::newRow("a part of the name") << u"2 tro"_s << 2 << QStringList{};
    QTest::newRow("too few empty panels")
        << u"20 Troll"_s << 11 << QStringList{u"11 of 20 Troll came in: no more panels of their kind are empty."_s};
}

// A count typed before a creature's name ("3 Troll") and Enter fill that many panels of its kind, as Shift+Enter
// does; when too few are empty, the game master is told how many came in.
void TestSeveral::countTypedBeforeTheNameFillsSeveral()
{
    QFETCH(QString, typed);
    QFETCH(int, trolls);
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(pick(box(session, 3, 1), 1)); // a Goblin in the first monster panel
    QComboBox* first = box(session, 3, 2);
    first->setFocus();
    first->lineEdit()->selectAll();
    QTest::keyClicks(first->lineEdit(), typed);
    QTest::keyClick(first->lineEdit(), Qt::Key_Return);
    int found = 0;
    for (int row = 3; row <= 4; ++row)
        for (int column = 1; column <= board::ColumnCount; ++column)
            found += box(session, row, column)->currentText() == u"Troll" ? 1 : 0;
    QCOMPARE(found, trolls);
    QCOMPARE(box(session, 3, 1)->currentText(), u"Goblin"_s);
    QTEST(session.dialogs.texts(u"message"_s), "messages");
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box(session, 3, 2)->currentText().trimmed(), QString());
}

// Ctrl+click on a panel (anywhere but its arrows) or Ctrl+Space on the focused one selects it, marked by a bar that
// covers nothing; again unselects it; Esc unselects all. Ctrl+click on an arrow still steps the hit points.
void TestSeveral::panelsAreSelectedByCtrlClickAndCtrlSpace()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session));
    ctrlClick(session, 3, 1);
    QVERIFY(selected(session, 3, 1));
    QTest::mouseClick(session.control(u"Image_Schild_4_6"_s), Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(selected(session, 4, 6));
    session.edit(u"Edit_HP_1_1"_s)->setFocus();
    session.pressKey(Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(selected(session, 1, 1));
    QCOMPARE(session.board().selectedPanels(), (1U << 0) | (1U << 12) | (1U << 23));
    QVERIFY(box(session, 3, 1)->accessibleDescription().contains(u"Selected"_s));
    ctrlClick(session, 3, 1);
    QVERIFY(!selected(session, 3, 1));

    const QString before = hp(session, 1, 2);
    QTest::mouseClick(session.control(board::arrowName(board::Direction::Up, 1, 2)), Qt::LeftButton,
                      Qt::ControlModifier);
    QCOMPARE(hp(session, 1, 2), QString::number(before.toInt() + 1));
    QVERIFY(!selected(session, 1, 2));

    session.pressKey(Qt::Key_Escape);
    QCOMPARE(session.board().selectedPanels(), 0U);
    QVERIFY(!selected(session, 4, 6));
}

// Ctrl+H for the selected panels: one amount, a half tick per combatant with the hit points each will have shown
// before it is applied; Enter applies it as one step.
void TestSeveral::damageReachesTheSelectedPanels()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session)); // Goblin 12 HP, Troll 30 HP
    ctrlClick(session, 3, 1);
    ctrlClick(session, 4, 6);
    session.edit(u"Edit_HP_1_1"_s)->setFocus();
    session.pressKey(Qt::Key_H, Qt::ControlModifier);
    DamageDialog* dialog = session.board().damageDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->panels(), (QList<int>{12, 23}));
    auto* amount = dialog->findChild<QLineEdit*>(u"DamageAmount"_s);
    QTest::keyClicks(amount, u"9+4"_s);
    QTest::mouseClick(dialog->findChild<QCheckBox*>(u"DamageHalf_23"_s), Qt::LeftButton);
    QCOMPARE(dialog->findChild<QLabel*>(u"DamageAfter_12"_s)->text(), u"12 → -1"_s);
    QCOMPARE(dialog->findChild<QLabel*>(u"DamageAfter_23"_s)->text(), u"30 → 24"_s);
    QCOMPARE(dialog->findChild<QCheckBox*>(u"DamageHalf_23"_s)->accessibleName(), u"Half for Troll (a save)"_s);
    QTest::keyClick(amount, Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(hp(session, 3, 1), u"-1"_s);
    QCOMPARE(hp(session, 4, 6), u"24"_s);
    QCOMPARE(fight::logLine(*session.board().fight().log.last()).toString(),
             u"13 damage: Goblin 12 → -1, Troll 30 → 24 (half)"_s);
    session.board().fightController().undo();
    QCOMPARE(hp(session, 3, 1), u"12"_s);
    QCOMPARE(hp(session, 4, 6), u"30"_s);
}

// With panels selected, Ctrl+E gives a condition to each of them at once, one step to undo.
void TestSeveral::conditionGoesToEverySelectedPanel()
{
    BoardSession session;
    QVERIFY(gruft::open(session));
    QVERIFY(gruft::pickMonsters(session));
    ctrlClick(session, 1, 1);
    ctrlClick(session, 1, 2);
    session.pressKey(Qt::Key_E, Qt::ControlModifier);
    ConditionDialog* dialog = session.board().conditionDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), u"Conditions of Alrik, Zora"_s);
    auto* text = dialog->findChild<QComboBox*>(u"ConditionText"_s);
    QTest::keyClicks(text->lineEdit(), u"Gesegnet"_s);
    QTest::keyClick(text->lineEdit(), Qt::Key_Return);
    QVERIFY(badge(session, 1, 1, "_Conditions")->isVisible());
    QVERIFY(badge(session, 1, 2, "_Conditions")->isVisible());
    session.board().fightController().undo();
    QVERIFY(!badge(session, 1, 1, "_Conditions")->isVisible());
    QVERIFY(!badge(session, 1, 2, "_Conditions")->isVisible());
}

QTEST_MAIN(TestSeveral)
#include "tst_several.moc"

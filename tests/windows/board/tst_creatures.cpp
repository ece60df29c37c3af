// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoardSession.h"
#include "ui/Application.h"
#include "ui/Tag.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kValues[] = {u"HP"_s, u"PA"_s, u"S1"_s, u"S2"_s, u"INI"_s, u"Zauber"_s, u"ZielZauber"_s};

// A board whose bestiary is csvName; "Monster" in column 0 marks the monsters.
QByteArray boardWithBestiary(const QByteArray& csvName)
{
    return "[CSV Reading Defaults]\nCSV Filename=" + csvName +
           "\nCheck Monster=Monster\nCheck Monster COL=0\n"
           "Trenner=;\n[Panel 1]\nName=Alrik\nHP=30\n";
}

const QByteArray kBestiary = "#Typ;Name;Lebenskraft;Abwehr;Schlagen;Schiessen;Initiative;Zauber;Zielzauber\n"
                             "NSC;ork;12;8;9;;8;;\n"
                             "NSC;Goblin;7;5;6;4;9;;\n"
                             "NSC;Troll;30;10;14;;7;;\n"
                             "Monster;Zombie;0;-2;5;;x;;3\n"
                             "Monster;Drache;80;15;18;12;14;20;22\n";

const QByteArray kOtherBestiary = "Monster;Basilisk;44;11;12;;6;9;9\n";

// Opens the board "Gruft" on kBestiary in a fresh session and activates its window.
bool openGruft(BoardSession& session)
{
    session.addBoard(u"Gruft"_s, boardWithBestiary("Vitrack.csv"));
    session.folder.write(u"csv/Vitrack.csv"_s, kBestiary);
    return session.open(u"Gruft"_s) && session.activate();
}

QString creatureBox(int row, int column)
{
    return u"ComboBox_%1_%2"_s.arg(row - 1).arg(column);
}

// The seven value fields of a panel, "HP,PA,S1,S2,INI,Zauber,ZielZauber".
QString panelValues(BoardSession& session, int row, int column)
{
    QStringList texts;
    for (const QString& value : kValues)
        texts.append(session.edit(u"Edit_%1_%2_%3"_s.arg(value).arg(row).arg(column))->text());
    return texts.join(u',');
}

// Types text into the box's edit line, replacing what it shows, and presses Enter.
void typeAndEnter(QComboBox* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    box->lineEdit()->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Picks ork in ComboBox_1_3 and tracks its hit points down to 12: the panel then shows "12,8,9,,8,,".
bool pickOrkWithTrackedHitPoints(BoardSession& session, QComboBox* box)
{
    if (!pick(box, 2))
        return false;
    session.edit(u"Edit_HP_2_3"_s)->setText(u"12"_s);
    return panelValues(session, 2, 3) == u"12,8,9,,8,,"_s;
}

} // namespace

class TestCreatures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxesOfferSortedCreatures();
    void listsAreBuiltWhenFirstOpened();
    void pickFillsItsPanelOnly_data();
    void pickFillsItsPanelOnly();
    void pickShowsValuesAsText();
    void pickAgainRestoresFullHitPoints();
    void blankEntryEmptiesThePanel();
    void everyLoadLeavesTheBoardBlank();
    void missingBestiaryKeepsTheEarlierCreatures();
    void unreadableBestiaryIsReported();
    void refusedNameIsReported();
    void typedNameAndEnterPicks_data();
    void typedNameAndEnterPicks();
    void typedNonsenseChangesNothing();
    void boxesShareOneListPerKind();
    void wheelChangesNoCreature_data();
    void wheelChangesNoCreature();
    void arrowKeysOpenTheList_data();
    void arrowKeysOpenTheList();
    void clickThenTypePicks_data();
    void clickThenTypePicks();
    void laterClickPlacesTheCaret();
    void boardShowsItsBestiaryAsItIsWhenOpened_data();
    void boardShowsItsBestiaryAsItIsWhenOpened();
    void selectionMovesWhileABestiaryIsReadAhead();
    void arrowKeysOpenTheListAtTheTypedName_data();
    void arrowKeysOpenTheListAtTheTypedName();
    void enterInAListOfNoMatchClosesIt_data();
    void enterInAListOfNoMatchClosesIt();
    void exactNameWinsOverALongerOne_data();
    void exactNameWinsOverALongerOne();
    void namesWithLineSeparatorsCanBePicked_data();
    void namesWithLineSeparatorsCanBePicked();
};

// The NPC boxes offer the NPCs and the monster boxes the monsters, sorted, after the blank entry; the boxes take
// the font of ComboBox_1_1.
void TestCreatures::boxesOfferSortedCreatures()
{
    BoardSession session;
    QVERIFY(openGruft(session));

    const QFont reference = session.board().findControl<QComboBox>(u"ComboBox_1_1"_s)->font();
    for (int column = 1; column <= 6; ++column) {
        for (int row = 2; row <= 4; ++row) {
            const auto* box = session.board().findControl<QComboBox>(creatureBox(row, column));
            QCOMPARE(items(box), row == 2 ? (QStringList{u" "_s, u"Goblin"_s, u"ork"_s, u"Troll"_s})
                                          : (QStringList{u" "_s, u"Drache"_s, u"Zombie"_s}));
            QCOMPARE(box->font(), reference);
            QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
        }
    }
    QCOMPARE(session.board().NPC_LIST.size(), 3);
    QCOMPARE(session.board().MONSTER_LIST.size(), 2);
    QVERIFY(session.dialogs.shown.isEmpty());
}

// Loading a board builds none of the boxes' lists; each list is built when its box is first opened, at least
// 250 pixels wide and wider than its box, and keeps that width when the board is loaded again.
void TestCreatures::listsAreBuiltWhenFirstOpened()
{
    BoardSession session;
    QVERIFY(openGruft(session));

    QList<QComboBox*> boxes;
    for (int column = 1; column <= 6; ++column)
        for (int row = 2; row <= 4; ++row)
            boxes.append(session.board().findControl<QComboBox>(creatureBox(row, column)));
    for (QComboBox* box : boxes)
        QVERIFY2(box->findChildren<QAbstractItemView*>().isEmpty(), qPrintable(box->objectName()));

    for (int load = 0; load < 2; ++load) {
        for (QComboBox* box : boxes) {
            box->showPopup();
            QAbstractItemView* view = box->view();
            QTRY_VERIFY(view->isVisible());
            QVERIFY2(view->width() >= 250, qPrintable(box->objectName()));
            QVERIFY2(view->width() > box->width(), qPrintable(box->objectName()));
            box->hidePopup();
            QTRY_VERIFY(!view->isVisible());
        }
        session.board().LOAD_PRESETS();
    }
}

// Picking a creature writes its seven values into the panel of that box and nowhere else.
void TestCreatures::pickFillsItsPanelOnly_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("values");

    QTest::newRow("first monster, row 4 column 6") << 4 << 6 << 1 << u"80,15,18,12,14,20,22"_s;
    QTest::newRow("first monster, row 3 column 6") << 3 << 6 << 1 << u"80,15,18,12,14,20,22"_s;
    QTest::newRow("second monster, row 3 column 1") << 3 << 1 << 2 << u"0,-2,5,,,,3"_s;
    QTest::newRow("NPC, row 2 column 2") << 2 << 2 << 2 << u"12,8,9,,8,,"_s;
}

void TestCreatures::pickFillsItsPanelOnly()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, item);
    QFETCH(QString, values);

    BoardSession session;
    QVERIFY(openGruft(session));

    QVERIFY(pick(session.board().findControl<QComboBox>(creatureBox(row, column)), item));
    for (int r = 2; r <= 4; ++r)
        for (int c = 1; c <= 6; ++c)
            QCOMPARE(panelValues(session, r, c), r == row && c == column ? values : u",,,,,,"_s);
    QCOMPARE(session.edit(u"Edit_HP_1_1"_s)->text(), u"30"_s);
}

// Hit points of 0 show as 0, negative values with their sign, cells that were no number as empty fields.
void TestCreatures::pickShowsValuesAsText()
{
    BoardSession session;
    QVERIFY(openGruft(session));

    QVERIFY(pick(session.board().findControl<QComboBox>(u"ComboBox_3_2"_s), 2));
    QCOMPARE(session.edit(u"Edit_HP_4_2"_s)->text(), u"0"_s);
    QCOMPARE(session.edit(u"Edit_PA_4_2"_s)->text(), u"-2"_s);
    QCOMPARE(session.edit(u"Edit_S2_4_2"_s)->text(), QString());
    QCOMPARE(session.edit(u"Edit_INI_4_2"_s)->text(), QString());
    QCOMPARE(session.edit(u"Edit_Zauber_4_2"_s)->text(), QString());
    QCOMPARE(session.edit(u"Edit_ZielZauber_4_2"_s)->text(), u"3"_s);
}

// After the arrows have taken hit points away, picking the creature again writes its full hit points.
void TestCreatures::pickAgainRestoresFullHitPoints()
{
    BoardSession session;
    QVERIFY(openGruft(session));

    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_2_4"_s);
    QVERIFY(pick(box, 1));
    QCOMPARE(session.edit(u"Edit_HP_3_4"_s)->text(), u"80"_s);
    QWidget* down = session.control(u"Arrow29"_s);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(session.edit(u"Edit_HP_3_4"_s)->text(), u"78"_s);
    QVERIFY(pick(box, 1));
    QCOMPARE(session.edit(u"Edit_HP_3_4"_s)->text(), u"80"_s);
}

// Picking the blank entry empties the seven values of its panel and leaves the others alone.
void TestCreatures::blankEntryEmptiesThePanel()
{
    BoardSession session;
    QVERIFY(openGruft(session));

    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_1_5"_s);
    QVERIFY(pick(box, 3));
    QVERIFY(pick(session.board().findControl<QComboBox>(u"ComboBox_1_6"_s), 1));
    QCOMPARE(panelValues(session, 2, 5), u"30,10,14,,7,,"_s);
    QVERIFY(pick(box, 0));
    QCOMPARE(panelValues(session, 2, 5), u",,,,,,"_s);
    QCOMPARE(panelValues(session, 2, 6), u"7,5,6,4,9,,"_s);
}

// Every load shows the blank entry in all 18 boxes and empties the NPC and monster panels.
void TestCreatures::everyLoadLeavesTheBoardBlank()
{
    BoardSession session;
    QVERIFY(openGruft(session));
    QVERIFY(pick(session.board().findControl<QComboBox>(u"ComboBox_1_1"_s), 1));
    QVERIFY(pick(session.board().findControl<QComboBox>(u"ComboBox_3_3"_s), 2));
    session.edit(u"Edit_PA_3_5"_s)->setText(u"17"_s);
    typeAndEnter(session.board().findControl<QComboBox>(u"ComboBox_2_2"_s), u"Gespenst"_s);

    auto checkBlank = [&session] {
        for (int column = 1; column <= 6; ++column) {
            for (int row = 2; row <= 4; ++row) {
                const auto* box = session.board().findControl<QComboBox>(creatureBox(row, column));
                QCOMPARE(box->currentIndex(), 0);
                QCOMPARE(box->currentText(), u" "_s);
                QCOMPARE(panelValues(session, row, column), u",,,,,,"_s);
            }
        }
    };
    session.board().LOAD_PRESETS();
    checkBlank();

    // Opening the board again from the start window loads it the same way.
    QVERIFY(pick(session.board().findControl<QComboBox>(u"ComboBox_3_6"_s), 1));
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(session.open(u"Gruft"_s));
    checkBlank();
    QCOMPARE(session.edit(u"Edit_HP_1_1"_s)->text(), u"30"_s);
}

// A board whose bestiary is missing offers no creature on a first board and the earlier creatures after one.
void TestCreatures::missingBestiaryKeepsTheEarlierCreatures()
{
    BoardSession session;
    session.addBoard(u"Gruft"_s, boardWithBestiary("Vitrack.csv"));
    session.addBoard(u"Leer"_s, boardWithBestiary("fehlt.csv"));
    session.addBoard(u"Ohne"_s, boardWithBestiary(""));
    session.folder.write(u"csv/Vitrack.csv"_s, kBestiary);

    QVERIFY(session.open(u"Leer"_s));
    QCOMPARE(items(session.board().findControl<QComboBox>(u"ComboBox_1_3"_s)), QStringList{u" "_s});
    QCOMPARE(items(session.board().findControl<QComboBox>(u"ComboBox_3_3"_s)), QStringList{u" "_s});

    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(session.open(u"Gruft"_s));
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(session.open(u"Leer"_s));
    QCOMPARE(items(session.board().findControl<QComboBox>(u"ComboBox_2_3"_s)),
             (QStringList{u" "_s, u"Drache"_s, u"Zombie"_s}));
    QVERIFY(session.activate());
    QVERIFY(pick(session.board().findControl<QComboBox>(u"ComboBox_1_4"_s), 1));
    QCOMPARE(panelValues(session, 2, 4), u"7,5,6,4,9,,"_s);

    // An empty "CSV Filename" names no file either.
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(session.open(u"Ohne"_s));
    QCOMPARE(session.board().NPC_LIST.size(), 3);
    QVERIFY(session.dialogs.shown.isEmpty());
}

// A bestiary that exists but cannot be read is named in an error box; the earlier creatures stay on offer and
// the board still loads blank.
void TestCreatures::unreadableBestiaryIsReported()
{
    BoardSession session;
    session.addBoard(u"Gruft"_s, boardWithBestiary("Vitrack.csv"));
    session.addBoard(u"Kaputt"_s, boardWithBestiary("Ordner.csv"));
    session.folder.write(u"csv/Vitrack.csv"_s, kBestiary);
    QDir().mkpath(session.folder.filePath(u"csv/Ordner.csv"_s));

    QVERIFY(session.open(u"Gruft"_s));
    QVERIFY(session.activate());
    QVERIFY(pick(session.board().findControl<QComboBox>(u"ComboBox_3_1"_s), 1));
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(session.open(u"Kaputt"_s));

    const QStringList errors = session.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QDir::toNativeSeparators(session.folder.filePath(u"csv/Ordner.csv"_s))),
             qPrintable(errors.first()));
    QCOMPARE(items(session.board().findControl<QComboBox>(u"ComboBox_3_1"_s)),
             (QStringList{u" "_s, u"Drache"_s, u"Zombie"_s}));
    QCOMPARE(panelValues(session, 4, 1), u",,,,,,"_s);
    QCOMPARE(session.edit(u"Edit_HP_1_1"_s)->text(), u"30"_s);
}

// A "CSV Filename" that leads out of the csv folder is refused with an error box and nothing is read from it.
void TestCreatures::refusedNameIsReported()
{
    BoardSession session;
    session.addBoard(u"Fremd"_s, boardWithBestiary("../Geheim.csv"));
    session.folder.write(u"Geheim.csv"_s, kOtherBestiary);
    session.folder.write(u"csv/Geheim.csv"_s, kOtherBestiary);

    QVERIFY(session.open(u"Fremd"_s));
    const QStringList errors = session.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(u"../Geheim.csv"_s), qPrintable(errors.first()));
    QVERIFY(session.board().MONSTER_LIST.isEmpty());
    QCOMPARE(items(session.board().findControl<QComboBox>(u"ComboBox_2_1"_s)), QStringList{u" "_s});
}

// A name typed in any case, or completed from its beginning, and confirmed with Enter picks that creature, as
// choosing it from the list does.
void TestCreatures::typedNameAndEnterPicks_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("values");

    QTest::newRow("whole name in capitals") << u"ComboBox_1_2"_s << u"TROLL"_s << 3 << u"Troll"_s << u"30,10,14,,7,,"_s;
    QTest::newRow("completed beginning") << u"ComboBox_3_4"_s << u"zo"_s << 2 << u"Zombie"_s << u"0,-2,5,,,,3"_s;
}

void TestCreatures::typedNameAndEnterPicks()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, item);

    BoardSession session;
    QVERIFY(openGruft(session));

    QComboBox* choice = session.board().findControl<QComboBox>(box);
    const int count = choice->count();
    typeAndEnter(choice, typed);
    QCOMPARE(choice->currentIndex(), item);
    QTEST(choice->currentText(), "name");
    const int row = ui::tagOf(choice->parentWidget());
    QTEST(panelValues(session, row, ui::tagOf(choice)), "values");
    QCOMPARE(choice->count(), count);
}

// Typed text that names no creature, confirmed with Enter, adds no entry and leaves the panel as it was.
void TestCreatures::typedNonsenseChangesNothing()
{
    BoardSession session;
    QVERIFY(openGruft(session));

    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_3_5"_s);
    QVERIFY(pick(box, 1));
    session.edit(u"Edit_HP_4_5"_s)->setText(u"61"_s);
    typeAndEnter(box, u"Xyzzy"_s);
    QCOMPARE(panelValues(session, 4, 5), u"61,15,18,12,14,20,22"_s);
    QCOMPARE(items(box), (QStringList{u" "_s, u"Drache"_s, u"Zombie"_s}));
    QCOMPARE(session.board().MONSTER_LIST.size(), 2);

    // Run by hand with such a text, the handler leaves the values alone as well.
    session.board().ComboBox_3_1Change(box);
    QCOMPARE(panelValues(session, 4, 5), u"61,15,18,12,14,20,22"_s);
}

// The six NPC boxes share one list and the twelve monster boxes another, yet each box keeps its own choice.
void TestCreatures::boxesShareOneListPerKind()
{
    BoardSession session;
    QVERIFY(openGruft(session));

    const QAbstractItemModel* npcs = session.board().findControl<QComboBox>(u"ComboBox_1_1"_s)->model();
    const QAbstractItemModel* monsters = session.board().findControl<QComboBox>(u"ComboBox_2_1"_s)->model();
    QVERIFY(npcs != monsters);
    for (int column = 1; column <= 6; ++column) {
        QCOMPARE(session.board().findControl<QComboBox>(creatureBox(2, column))->model(), npcs);
        QCOMPARE(session.board().findControl<QComboBox>(creatureBox(3, column))->model(), monsters);
        QCOMPARE(session.board().findControl<QComboBox>(creatureBox(4, column))->model(), monsters);
    }
    QVERIFY(pick(session.board().findControl<QComboBox>(u"ComboBox_2_1"_s), 2));
    QCOMPARE(session.board().findControl<QComboBox>(u"ComboBox_3_1"_s)->currentIndex(), 0);
    QCOMPARE(session.board().findControl<QComboBox>(u"ComboBox_2_2"_s)->currentIndex(), 0);
}

// A wheel notch over a creature box, focused or not, over its edit line or its arrow, changes neither its entry
// nor its panel's values (the hit points being tracked included), and does not take the focus.
void TestCreatures::wheelChangesNoCreature_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("overEditLine");
    QTest::addColumn<int>("notch");

    QTest::newRow("unfocused, edit line, up") << false << true << 120;
    QTest::newRow("unfocused, edit line, down") << false << true << -120;
    QTest::newRow("unfocused, arrow, up") << false << false << 120;
    QTest::newRow("focused, edit line, up") << true << true << 120;
    QTest::newRow("focused, edit line, down") << true << true << -120;
    QTest::newRow("focused, arrow, down") << true << false << -120;
}

void TestCreatures::wheelChangesNoCreature()
{
    QFETCH(bool, focused);
    QFETCH(bool, overEditLine);
    QFETCH(int, notch);

    BoardSession session;
    QVERIFY(openGruft(session));

    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_1_3"_s);
    QVERIFY(pickOrkWithTrackedHitPoints(session, box));
    QLineEdit* other = session.edit(u"Edit_HP_1_1"_s);
    if (focused)
        box->setFocus(Qt::TabFocusReason);
    else
        other->setFocus(Qt::MouseFocusReason);

    QWidget* target = overEditLine ? static_cast<QWidget*>(box->lineEdit()) : box;
    const QPoint position =
        overEditLine ? box->lineEdit()->rect().center() : QPoint(box->width() - 4, box->height() / 2);
    QWheelEvent wheel(position, target->mapToGlobal(position), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Marked as coming from the window system, so that it travels up from the edit line and may move the focus
    // as a real notch does.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(target, &wheel);

    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(box->currentText(), u"ork"_s);
    QCOMPARE(panelValues(session, 2, 3), u"12,8,9,,8,,"_s);
    QCOMPARE(QApplication::focusWidget(), focused ? static_cast<QWidget*>(box) : other);
}

// Up, Down, Page Up and Page Down in a closed creature box open its list at the entry shown instead of stepping
// to the next creature; a creature picked from that list with Enter fills the panel as usual.
void TestCreatures::arrowKeysOpenTheList_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Up") << Qt::Key_Up << Qt::KeyboardModifiers();
    QTest::newRow("Down") << Qt::Key_Down << Qt::KeyboardModifiers();
    QTest::newRow("Page Up") << Qt::Key_PageUp << Qt::KeyboardModifiers();
    QTest::newRow("Page Down") << Qt::Key_PageDown << Qt::KeyboardModifiers();
    QTest::newRow("Alt+Up") << Qt::Key_Up << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Alt+Down") << Qt::Key_Down << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+Page Up") << Qt::Key_PageUp << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Page Down") << Qt::Key_PageDown << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestCreatures::arrowKeysOpenTheList()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    BoardSession session;
    QVERIFY(openGruft(session));

    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_1_3"_s);
    QVERIFY(pickOrkWithTrackedHitPoints(session, box));
    box->setFocus(Qt::TabFocusReason);
    session.pressKey(key, modifiers);

    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(view->currentIndex().row(), 2);
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(box->currentText(), u"ork"_s);
    QCOMPARE(panelValues(session, 2, 3), u"12,8,9,,8,,"_s);

    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(box->currentText(), u"Troll"_s);
    QCOMPARE(panelValues(session, 2, 3), u"30,10,14,,7,,"_s);
}

// Clicking into the edit line of a creature box while another field has the focus selects the whole entry, so a
// name typed next replaces it, completes, and Enter picks that creature.
void TestCreatures::clickThenTypePicks_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("clickAt"); // per cent of the edit line's width

    QTest::newRow("blank entry, middle") << 0 << 50;
    QTest::newRow("blank entry, right end") << 0 << 95;
    QTest::newRow("creature, left end") << 3 << 5;
    QTest::newRow("creature, middle") << 3 << 30;
}

void TestCreatures::clickThenTypePicks()
{
    QFETCH(int, shown);
    QFETCH(int, clickAt);

    BoardSession session;
    QVERIFY(openGruft(session));

    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_1_4"_s);
    if (shown != 0)
        QVERIFY(pick(box, shown));
    QLineEdit* other = session.edit(u"Edit_PA_1_2"_s);
    QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
    QCOMPARE(QApplication::focusWidget(), other);

    QLineEdit* edit = box->lineEdit();
    const QPoint at(edit->width() * clickAt / 100, edit->height() / 2);
    QTest::mousePress(edit, Qt::LeftButton, {}, at);
    QTest::mouseRelease(edit, Qt::LeftButton, {}, at);
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(edit->selectedText(), box->currentText());

    QTest::keyClicks(QApplication::focusWidget(), u"Gob"_s);
    QCOMPARE(edit->text(), u"Goblin"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(box->currentText(), u"Goblin"_s);
    QCOMPARE(panelValues(session, 2, 4), u"7,5,6,4,9,,"_s);
}

// Once a creature box has the focus, a further click places the caret where it lands, as in any edit line.
void TestCreatures::laterClickPlacesTheCaret()
{
    BoardSession session;
    QVERIFY(openGruft(session));

    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_2_2"_s);
    QVERIFY(pick(box, 1));
    session.edit(u"Edit_PA_1_2"_s)->setFocus(Qt::MouseFocusReason);
    QLineEdit* edit = box->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(2, edit->height() / 2));
    QCOMPARE(edit->selectedText(), u"Drache"_s);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 2, edit->height() / 2));
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(edit->cursorPosition(), 6);
}

void TestCreatures::boardShowsItsBestiaryAsItIsWhenOpened_data()
{
    QTest::addColumn<QByteArray>("bestiaryAtEnter");
    QTest::addColumn<QStringList>("monsters");
    QTest::newRow("unchanged") << kBestiary << QStringList{u" "_s, u"Drache"_s, u"Zombie"_s};
    QTest::newRow("changed after the board was selected") << kOtherBestiary << QStringList{u" "_s, u"Basilisk"_s};
    QByteArray sameSize = kBestiary;
    sameSize.replace("Drache", "Dracho");
    QTest::newRow("changed, same size") << sameSize << QStringList{u" "_s, u"Dracho"_s, u"Zombie"_s};
}

// The bestiary of the board selected in the start window is read ahead while the user chooses; the board that
// opens shows the bestiary as its file is when Enter is pressed, however it changed in between.
void TestCreatures::boardShowsItsBestiaryAsItIsWhenOpened()
{
    QFETCH(QByteArray, bestiaryAtEnter);
    QFETCH(QStringList, monsters);
    BoardSession session;
    session.addBoard(u"Gruft"_s, boardWithBestiary("Vitrack.csv"));
    session.addBoard(u"Abenteuer"_s, boardWithBestiary("Vitrack.csv"));
    session.folder.write(u"csv/Vitrack.csv"_s, kBestiary);
    VitrackApp& app = session.start();
    QVERIFY(QTest::qWaitForWindowExposed(&session.startWindow()));
    ui::processPendingEvents();
    QListWidget* list = session.startWindow().ListBox1;
    list->setCurrentItem(list->findItems(u"Gruft"_s, Qt::MatchExactly).value(0));
    app.bestiaryReadAhead().wait();

    session.folder.write(u"csv/Vitrack.csv"_s, bestiaryAtEnter);
    QVERIFY(session.open(u"Gruft"_s));
    QCOMPARE(items(session.board().findControl<QComboBox>(creatureBox(3, 1))), monsters);
    QVERIFY(session.dialogs.shown.isEmpty());
}

// The selection in the start window moves on while the bestiary of the board selected before is still being read
// ahead (held here before it reads): that read is told to stop, and the board opened then shows the bestiary of
// the board it was opened with.
void TestCreatures::selectionMovesWhileABestiaryIsReadAhead()
{
    BoardSession session;
    session.addBoard(u"Gruft"_s, boardWithBestiary("Vitrack.csv"));
    session.addBoard(u"Abenteuer"_s, boardWithBestiary("Andere.csv"));
    session.folder.write(u"csv/Vitrack.csv"_s, kBestiary);
    session.folder.write(u"csv/Andere.csv"_s, kOtherBestiary);
    const auto release = qScopeGuard([] { board::BestiaryPreload::holdReads(false); });
    board::BestiaryPreload::holdReads(true);
    const int stoppedBefore = board::BestiaryPreload::stoppedReads();

    VitrackApp& app = session.start();
    QVERIFY(QTest::qWaitForWindowExposed(&session.startWindow()));
    ui::processPendingEvents();
    QListWidget* list = session.startWindow().ListBox1;
    // The first board of the list is selected as the window shows, and its bestiary read ahead.
    QCOMPARE(list->currentItem()->text(), u"Abenteuer"_s);
    QVERIFY(app.bestiaryReadAhead().isReading());
    // Held before they read, the reads ahead cannot end: a selection that waited for one would never return.
    list->setCurrentItem(list->findItems(u"Gruft"_s, Qt::MatchExactly).value(0));
    ui::processPendingEvents();
    QVERIFY(app.bestiaryReadAhead().isReading());
    list->setCurrentItem(list->findItems(u"Abenteuer"_s, Qt::MatchExactly).value(0));
    ui::processPendingEvents();
    QVERIFY(app.bestiaryReadAhead().isReading());
    QTRY_COMPARE(board::BestiaryPreload::stoppedReads(), stoppedBefore + 2);

    QSignalSpy ended(&app.bestiaryReadAhead(), &board::BestiaryPreload::readAheadEnded);
    board::BestiaryPreload::holdReads(false);
    QVERIFY(ended.wait());
    QVERIFY(session.open(u"Abenteuer"_s));
    QCOMPARE(items(session.board().findControl<QComboBox>(creatureBox(3, 1))), (QStringList{u" "_s, u"Basilisk"_s}));
    QCOMPARE(session.board().MONSTER_LIST.size(), 1);
    QVERIFY(session.dialogs.shown.isEmpty());
}

void TestCreatures::arrowKeysOpenTheListAtTheTypedName_data()
{
    QTest::addColumn<bool>("pickFirst");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("entry"); // the entry the list opens on, -1 for none

    const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> keys[] = {
        {"Down", {Qt::Key_Down, {}}},
        {"Up", {Qt::Key_Up, {}}},
        {"Page Down", {Qt::Key_PageDown, {}}},
        {"Page Up", {Qt::Key_PageUp, {}}},
        {"Alt+Down", {Qt::Key_Down, Qt::AltModifier}},
    };
    for (const bool pickFirst : {true, false}) {
        for (const auto& [name, key] : keys) {
            const QByteArray start = pickFirst ? "after a pick, " : "blank box, ";
            QTest::newRow(start + name) << pickFirst << key.first << key.second << u"Tro"_s << 3;
            QTest::newRow(start + name + ", no such name") << pickFirst << key.first << key.second << u"Trx"_s << -1;
        }
    }
}

// A name typed into a creature box and then a key that opens the list: the list opens on the entry the typed
// text completes to, so Enter picks what was typed and never the creature picked before (whose hit points are
// being tracked). With no completion it opens on no entry, and Enter changes nothing.
void TestCreatures::arrowKeysOpenTheListAtTheTypedName()
{
    QFETCH(bool, pickFirst);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, typed);
    QFETCH(int, entry);

    BoardSession session;
    QVERIFY(openGruft(session));
    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_1_3"_s);
    QString tracked = u",,,,,,"_s;
    if (pickFirst) {
        QVERIFY(pick(box, 2));
        // The ork's 12 hit points, tracked down to 10 with the arrow.
        QWidget* down = session.control(u"Arrow19"_s);
        QTest::mouseClick(down, Qt::LeftButton);
        QTest::mouseClick(down, Qt::LeftButton);
        tracked = u"10,8,9,,8,,"_s;
        QCOMPARE(panelValues(session, 2, 3), tracked);
    }
    const int before = box->currentIndex();

    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {}, box->lineEdit()->rect().center());
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), typed);
    session.pressKey(key, modifiers);

    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(view->currentIndex().row(), entry);
    QTest::keyClick(view, Qt::Key_Return);
    if (entry >= 0) {
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(box->currentText(), u"Troll"_s);
        QCOMPARE(panelValues(session, 2, 3), u"30,10,14,,7,,"_s);
    } else {
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(box->currentIndex(), before);
        QCOMPARE(panelValues(session, 2, 3), tracked);
    }
}

void TestCreatures::enterInAListOfNoMatchClosesIt_data()
{
    QTest::addColumn<Qt::Key>("enter");

    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
}

// A list opened on a typed name that names no creature has no entry to take: Enter closes it and picks nothing,
// and the next click on another panel's hit points puts the focus there, so the next digit lands in that field.
void TestCreatures::enterInAListOfNoMatchClosesIt()
{
    QFETCH(Qt::Key, enter);

    BoardSession session;
    QVERIFY(openGruft(session));
    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_1_3"_s);
    QVERIFY(pickOrkWithTrackedHitPoints(session, box));

    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {}, box->lineEdit()->rect().center());
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), u"Qx"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    QVERIFY(!view->currentIndex().isValid());

    QTest::keyClick(view, enter);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(panelValues(session, 2, 3), u"12,8,9,,8,,"_s);

    QLineEdit* hitPoints = session.edit(u"Edit_HP_3_5"_s);
    QTest::mouseClick(hitPoints, Qt::LeftButton, {}, hitPoints->rect().center());
    QTRY_COMPARE(QApplication::focusWidget(), hitPoints);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    QCOMPARE(hitPoints->text(), u"7"_s);
    QCOMPARE(box->lineEdit()->text(), u"Qx"_s);
}

void TestCreatures::exactNameWinsOverALongerOne_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("values");

    QTest::newRow("whole name") << u"Ork"_s << u"Ork"_s << u"12,8,9,,8,,"_s;
    QTest::newRow("whole name, other case") << u"oRK"_s << u"Ork"_s << u"12,8,9,,8,,"_s;
    QTest::newRow("beginning of the longer name") << u"Ork-"_s << u"Ork-Häuptling"_s << u"25,12,14,,10,,"_s;
    QTest::newRow("beginning of both") << u"Or"_s << u"Ork-Häuptling"_s << u"25,12,14,,10,,"_s;
}

// A typed name that is a creature's whole name completes to that creature and Enter picks it, although a longer
// name that begins with it sorts first; the list keeps its order.
void TestCreatures::exactNameWinsOverALongerOne()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QString, values);

    BoardSession session;
    session.addBoard(u"Lager"_s, boardWithBestiary("Orks.csv"));
    session.folder.write(u"csv/Orks.csv"_s, "NSC;Ork;12;8;9;;8;;\nNSC;Ork-Häuptling;25;12;14;;10;;\n");
    QVERIFY(session.open(u"Lager"_s) && session.activate());
    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_1_1"_s);
    QCOMPARE(items(box), (QStringList{u" "_s, u"Ork-Häuptling"_s, u"Ork"_s}));

    typeAndEnter(box, typed);

    QCOMPARE(box->currentText(), name);
    QCOMPARE(panelValues(session, 2, 1), values);
}

void TestCreatures::namesWithLineSeparatorsCanBePicked_data()
{
    QTest::addColumn<bool>("byTyping");
    QTest::newRow("picked from the list") << false;
    QTest::newRow("typed") << true;
}

// A bestiary name holding a line or paragraph separator shows them as blanks in the box, as a one-line field
// shows every line break, and can be picked from the list or by typing it.
void TestCreatures::namesWithLineSeparatorsCanBePicked()
{
    QFETCH(bool, byTyping);
    BoardSession session;
    session.addBoard(u"Lager"_s, boardWithBestiary("Zeilen.csv"));
    session.folder.write(u"csv/Zeilen.csv"_s, QStringLiteral("Monster;Absatz\u2029Ende;5;1;2;;3;;\n"
                                                             "Monster;Linie\u2028Trenner;9;4;5;;6;;\n")
                                                  .toUtf8());
    QVERIFY(session.open(u"Lager"_s) && session.activate());
    QComboBox* box = session.board().findControl<QComboBox>(u"ComboBox_2_4"_s);
    QCOMPARE(items(box), (QStringList{u" "_s, u"Absatz Ende"_s, u"Linie Trenner"_s}));

    if (byTyping)
        typeAndEnter(box, u"linie t"_s);
    else
        QVERIFY(pick(box, 2));

    QCOMPARE(box->currentText(), u"Linie Trenner"_s);
    QCOMPARE(panelValues(session, 3, 4), u"9,4,5,,6,,"_s);
}

QTEST_MAIN(TestCreatures)
#include "tst_creatures.moc"

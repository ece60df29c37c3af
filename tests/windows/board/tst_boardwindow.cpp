// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoardSession.h"

#include "ui/Application.h"
#include "ui/PictureBox.h"
#include "ui/Tag.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QFontInfo>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Nearly every test adds this board to its session and then opens it. The name has no extension
// here; the board window itself keeps it with ".ini" appended, as the caption test checks.
const QString kBoard = QStringLiteral("Goblins");

// The arrows' design names, by row and column: {down, up}.
const int kArrowNames[4][6][2] = {
    {{1, 2}, {3, 4}, {5, 6}, {25, 26}, {33, 34}, {41, 42}},
    {{9, 10}, {13, 14}, {19, 20}, {27, 28}, {35, 36}, {43, 44}},
    {{7, 8}, {15, 16}, {21, 22}, {29, 30}, {37, 38}, {45, 46}},
    {{11, 12}, {17, 18}, {23, 24}, {31, 32}, {39, 40}, {47, 48}},
};

// Row and column count from 1, as in the panel names, so one is taken off each to index the table.
// arrow(4, 6, true) reads kArrowNames[3][5][1], which is 48, and gives "Arrow48". The numbers jump
// between columns (row 1 goes from 6 to 25), so no formula replaces the table. Nothing checks the
// range; a row outside 1 to 4 or a column outside 1 to 6 would read beyond it.
QString arrow(int row, int column, bool up)
{
    return QStringLiteral("Arrow%1").arg(kArrowNames[row - 1][column - 1][up ? 1 : 0]);
}

QString hp(int row, int column)
{
    return QStringLiteral("Edit_HP_%1_%2").arg(row).arg(column);
}

QString panel(int row, int column)
{
    return QStringLiteral("Panel_%1_%2").arg(row).arg(column);
}

// Creature boxes start in the second panel row but count their own rows from 1. The box in
// Panel_3_2 is therefore ComboBox_2_2, which creatureBox(3, 2) returns. Row 1 would give
// ComboBox_0_n, a name that no control has.
QString creatureBox(int row, int column)
{
    return QStringLiteral("ComboBox_%1_%2").arg(row - 1).arg(column);
}

// These are the middle parts of the names Edit_<value>_<row>_<column>. HP is left out because that
// field has a frame; tests that need all seven values of a panel put it in front of this list.
const QStringList kFramelessValues = {QStringLiteral("PA"),  QStringLiteral("S1"),     QStringLiteral("S2"),
                                      QStringLiteral("INI"), QStringLiteral("Zauber"), QStringLiteral("ZielZauber")};
// Middle parts of the names Image_<icon>_<row>_<column>. The last one is spelled with a small z,
// unlike the field "ZielZauber" above it; lookups ignore case, but comparisons with objectName()
// do not.
const QStringList kIcons = {QStringLiteral("Schild"), QStringLiteral("Schwert"), QStringLiteral("Pfeil"),
                            QStringLiteral("INI"),    QStringLiteral("Zauber"),  QStringLiteral("Zielzauber")};

// Records the key presses that reach a control.
class KeyRecorder : public QObject {
public:
    // The control does not own the recorder. Qt drops the filter when the recorder is destroyed,
    // so a recorder on the stack of a test needs no clean-up.
    explicit KeyRecorder(QWidget* control) { control->installEventFilter(this); }
    QList<QPair<int, Qt::KeyboardModifiers>> keys;

protected:
    // The filter runs before the control's own handler and returns false for every event, so
    // recording changes nothing in what the control then does with the key.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The modifiers are stored with the key, so that Ctrl+S and Ctrl+Shift+S can be told
            // apart afterwards.
            keys.append({key->key(), key->modifiers()});
        }
        return false;
    }
};

} // namespace

// Drives the board window through its controls, found by design name, and compares their text,
// geometry and look and the files that result. Every test except frameKeptOnScreen builds its own
// BoardSession, so nothing typed or saved in one carries over to the next. The usual order is to
// add the board file, start or open the session, activate the window where keys are to be typed,
// then act and compare. Tests of mouse presses skip the activation, since those events are sent
// straight to the control.
class TestBoardWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowIsFixedWhiteAndHiddenAtStart();
    void windowBuiltInStepsIsTheWindowBuiltAtOnce();
    void panelsFormTheGrid();
    // Qt Test pairs a slot with the one of the same name ending in _data: it runs the data slot
    // first and then the test once for each row. Renaming one of the two without the other breaks
    // the pair.
    void controlsOfAPanel_data();
    void controlsOfAPanel();
    void lookupByName_data();
    void lookupByName();
    void tagsCarryColumnsAndRows();
    void fieldsHaveTheirFontsAndCursors();
    void creatureBoxesCompleteFromTheTop();
    void nameFieldTakesTenTypedCharacters();
    void playerDefenceTakesTypedDigitsOnly();
    void hitPointArrows_data();
    void hitPointArrows();
    void eachArrowStepsItsOwnField();
    void arrowStepsWhenPressedOnce();
    void enteringACreatureBoxSelectsItsText();
    void blankCreatureEmptiesItsPanel();
    void showingAlignsPanelsToTheReference();
    void layoutAlignmentCopiesTheReferencePanel();
    void showingLeavesCreatureRowsBlank();
    void caption_data();
    void caption();
    void keepOnScreen_data();
    void keepOnScreen();
    void frameKeptOnScreen_data();
    void frameKeptOnScreen();
    void ctrlISavesAndReturnsToTheStartWindow();
    void ctrlSOpensTheSetupWindow_data();
    void ctrlSOpensTheSetupWindow();
    void ctrlSWorksWhileACreatureListIsOpen();
    void typedLetterIsNoCommand();
    void closingSavesAndEndsTheProgram();
    void failedSaveKeepsTheBoardOpen_data();
    void failedSaveKeepsTheBoardOpen();
};

// The board window has the client size of its design, cannot be resized, offers only a close button, is white,
// and stays hidden until a board is opened.
void TestBoardWindow::windowIsFixedWhiteAndHiddenAtStart()
{
    BoardSession session;
    session.addBoard(kBoard);
    session.start();
    TForm1& board = session.board();
    // Starting the session creates the board window but does not show it; only open() further down
    // does.
    QVERIFY(!board.isVisible());
    QCOMPARE(board.size(), QSize(878, 687));
    // Equal minimum and maximum sizes are what stops the window from being resized.
    QCOMPARE(board.minimumSize(), QSize(878, 687));
    QCOMPARE(board.maximumSize(), QSize(878, 687));
    QVERIFY(board.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!board.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!board.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(board.palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(session.open(kBoard));
    // The size is compared again because showing a window can change it, for instance through a
    // layout or the window manager.
    QCOMPARE(board.size(), QSize(878, 687));
}

// The 24 panels sit in 4 rows of 6 at their design places, each in the colour of its kind.
// A board window built in steps, a panel at a time, as the program builds it while the start window is up, ends
// with the same controls, in the same places, with the same names for screen readers, as one built at once.
void TestBoardWindow::windowBuiltInStepsIsTheWindowBuiltAtOnce()
{
    BoardSession session;
    // Turns each control into one line of text, so that two windows can be compared as lists.
    // findChildren() walks the whole tree in child order, so controls created in a different order
    // also make the lists differ. isVisibleTo() is used because neither window is shown:
    // isVisible() would be false for every control, while this tells what would appear once the
    // window is.
    const auto describe = [](const QWidget& window) {
        QStringList controls;
        for (const QWidget* control : window.findChildren<QWidget*>())
            controls.append(QStringLiteral("%1 %2 %3,%4 %5x%6 %7 %8")
                                .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
                                .arg(control->x())
                                .arg(control->y())
                                .arg(control->width())
                                .arg(control->height())
                                .arg(control->accessibleName(), control->isVisibleTo(&window) ? u"shown" : u"hidden"));
        return controls;
    };
    TForm1 atOnce;
    TForm1 inSteps(nullptr, TForm1::Building::InSteps);
    // The call that returns true ends the loop without running its body, so the count starts at 1
    // to include it.
    int steps = 1;
    while (!inSteps.buildStep())
        ++steps;
    // For a grid of 4 by 6 panels this is 24 + 2 = 26 calls: 25 that return false and a last one
    // that returns true.
    QCOMPARE(steps, board::RowCount * board::ColumnCount + 2);
    QCOMPARE(describe(inSteps), describe(atOnce));
    QVERIFY(!inSteps.isVisible());
    // findControl() must know the controls made in the steps too. The field of the last panel is
    // looked up once through it and once through Qt's own object tree, and both must give the same
    // widget.
    QCOMPARE(inSteps.findControl(u"Edit_HP_4_6"), inSteps.findChild<QWidget*>(u"Edit_HP_4_6"_s));
}

// The positions are written out as literals so that the test does not repeat the window's own
// arithmetic. The last panel ends at 731 + 145 = 876 and 515 + 170 = 685, just inside the client
// size of 878 by 687.
void TestBoardWindow::panelsFormTheGrid()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    // Panels are 145 wide with one pixel between them, so each left edge is 146 further on.
    const int lefts[] = {1, 147, 293, 439, 585, 731};
    // The rows are not evenly spaced: the first step is 172 and the next two are 171.
    const int tops[] = {1, 173, 344, 515};
    // Indexed by row - 1. Rows 3 and 4 share a colour, so it stands here twice.
    const QColor colors[] = {QColor(191, 222, 118), QColor(117, 186, 255), QColor(255, 184, 149),
                             QColor(255, 184, 149)};
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 6; ++column) {
            auto* frame = qobject_cast<QFrame*>(session.control(panel(row, column)));
            QVERIFY2(frame, qPrintable(panel(row, column)));
            QCOMPARE(frame->parentWidget(), &session.board());
            QCOMPARE(frame->geometry(), QRect(lefts[column - 1], tops[row - 1], 145, 170));
            QCOMPARE(frame->frameShape(), QFrame::NoFrame);
            // A child widget paints its palette's window colour only with this flag set. Without
            // it the colour comparison below would still hold, but the panel would not show the
            // colour.
            QVERIFY(frame->autoFillBackground());
            QCOMPARE(frame->palette().color(QPalette::Window), colors[row - 1]);
        }
    }
    // Names just outside the grid must give a null pointer and not a neighbouring panel.
    QVERIFY(!session.control(QStringLiteral("Panel_5_1")));
    QVERIFY(!session.control(QStringLiteral("Panel_1_7")));
}

void TestBoardWindow::controlsOfAPanel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("panelName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");

    // The control's name serves as the row's label as well, so a failure names the control
    // directly.
    const auto add = [](const char* name, const char* panelName, const char* kind, QRect geometry) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(panelName) << QString::fromLatin1(kind)
                            << geometry;
    };
    // The reference panel, with its lower frameless fields.
    add("Edit_Name_1", "Panel_1_1", "QLineEdit", QRect(7, 4, 133, 22));
    add("Arrow1", "Panel_1_1", "ArrowButton", QRect(26, 32, 28, 24));
    add("Edit_HP_1_1", "Panel_1_1", "QLineEdit", QRect(57, 32, 32, 23));
    add("Arrow2", "Panel_1_1", "ArrowButton", QRect(90, 32, 28, 24));
    add("Image_Schild_1_1", "Panel_1_1", "ui::PictureBox", QRect(3, 66, 46, 48));
    add("Image_Schwert_1_1", "Panel_1_1", "ui::PictureBox", QRect(50, 66, 46, 48));
    add("Image_Pfeil_1_1", "Panel_1_1", "ui::PictureBox", QRect(97, 66, 46, 48));
    add("Image_INI_1_1", "Panel_1_1", "ui::PictureBox", QRect(2, 116, 46, 48));
    add("Image_Zauber_1_1", "Panel_1_1", "ui::PictureBox", QRect(50, 116, 46, 48));
    add("Image_Zielzauber_1_1", "Panel_1_1", "ui::PictureBox", QRect(97, 116, 46, 48));
    // The frameless fields of the reference panel are 16 high, where the other panels have 18, and
    // its lower row starts at 131 and not 132. Only left edges and widths are shared between
    // panels, so these rows cannot be derived from one another.
    add("Edit_PA_1_1", "Panel_1_1", "QLineEdit", QRect(9, 82, 31, 16));
    add("Edit_S1_1_1", "Panel_1_1", "QLineEdit", QRect(58, 82, 30, 16));
    add("Edit_S2_1_1", "Panel_1_1", "QLineEdit", QRect(105, 82, 31, 16));
    add("Edit_INI_1_1", "Panel_1_1", "QLineEdit", QRect(10, 131, 30, 16));
    add("Edit_Zauber_1_1", "Panel_1_1", "QLineEdit", QRect(57, 131, 30, 16));
    add("Edit_ZielZauber_1_1", "Panel_1_1", "QLineEdit", QRect(103, 131, 33, 16));
    // Every other panel.
    add("Edit_Name_6", "Panel_1_6", "QLineEdit", QRect(7, 4, 133, 22));
    // The number in a box's name is one less than that of its panel's row.
    add("ComboBox_1_1", "Panel_2_1", "QComboBox", QRect(7, 5, 133, 23));
    add("ComboBox_3_6", "Panel_4_6", "QComboBox", QRect(7, 5, 133, 23));
    add("Arrow47", "Panel_4_6", "ArrowButton", QRect(26, 32, 28, 24));
    add("Edit_HP_4_6", "Panel_4_6", "QLineEdit", QRect(57, 32, 32, 23));
    add("Arrow48", "Panel_4_6", "ArrowButton", QRect(90, 32, 28, 24));
    add("Edit_PA_4_6", "Panel_4_6", "QLineEdit", QRect(9, 82, 31, 18));
    add("Edit_S1_3_2", "Panel_3_2", "QLineEdit", QRect(58, 82, 30, 18));
    add("Edit_S2_2_5", "Panel_2_5", "QLineEdit", QRect(105, 82, 31, 18));
    // This panel is in the same row as the reference panel and still has the height 18 and top
    // 132, so the exception belongs to Panel_1_1 alone and not to the whole player row.
    add("Edit_INI_1_4", "Panel_1_4", "QLineEdit", QRect(10, 132, 30, 18));
    add("Edit_Zauber_2_2", "Panel_2_2", "QLineEdit", QRect(57, 132, 30, 18));
    add("Edit_ZielZauber_3_2", "Panel_3_2", "QLineEdit", QRect(103, 132, 33, 18));
    add("Image_Zielzauber_3_2", "Panel_3_2", "ui::PictureBox", QRect(97, 116, 46, 48));
    add("Image_Pfeil_4_6", "Panel_4_6", "ui::PictureBox", QRect(97, 66, 46, 48));
}

// Each control of a panel has its design name, kind, parent panel and place.
void TestBoardWindow::controlsOfAPanel()
{
    QFETCH(QString, name);
    QFETCH(QString, panelName);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);

    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QWidget* control = session.control(name);
    QVERIFY(control);
    // The lookup ignores case, so finding the control does not prove its spelling; this comparison
    // does.
    QCOMPARE(control->objectName(), name);
    // inherits() matches class names up the inheritance chain, so a subclass of QLineEdit or
    // QComboBox passes too. The name must include the namespace, as in "ui::PictureBox". On
    // failure the actual class is printed.
    QVERIFY2(control->inherits(kind.toLatin1().constData()), control->metaObject()->className());
    QCOMPARE(control->parentWidget()->objectName(), panelName);
    QCOMPARE(control->geometry(), geometry);
}

// An empty "found" means that the lookup must give no control.
void TestBoardWindow::lookupByName_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("found");

    QTest::newRow("exact") << "Edit_ZielZauber_3_2"
                           << "Edit_ZielZauber_3_2";
    QTest::newRow("value field with small z") << "Edit_Zielzauber_3_2"
                                              << "Edit_ZielZauber_3_2";
    QTest::newRow("icon with small z") << "Image_Zielzauber_3_2"
                                       << "Image_Zielzauber_3_2";
    QTest::newRow("icon with capital Z") << "Image_ZielZauber_3_2"
                                         << "Image_Zielzauber_3_2";
    QTest::newRow("small letters") << "edit_hp_1_1"
                                   << "Edit_HP_1_1";
    QTest::newRow("capital letters") << "PANEL_4_6"
                                     << "Panel_4_6";
    QTest::newRow("box of row 2") << "combobox_1_1"
                                  << "ComboBox_1_1";
    // Panels of row 1 have a name field in place of a creature box, so the box rows start at 1.
    QTest::newRow("no box in row 1") << "ComboBox_0_1" << QString();
    QTest::newRow("no seventh name") << "Edit_Name_7" << QString();
    // This row and the next show that a name is neither trimmed nor read as numbers: "01" is not
    // taken for 1.
    QTest::newRow("trailing blank") << "Edit_HP_1_1 " << QString();
    QTest::newRow("leading zero") << "Edit_HP_01_1" << QString();
}

// Controls are found by name without regard to the case of the letters, and only by their exact name otherwise.
void TestBoardWindow::lookupByName()
{
    QFETCH(QString, lookup);
    QFETCH(QString, found);

    BoardSession session;
    session.addBoard(kBoard);
    // The board is started but not opened, so the controls must be there to find while the window
    // is still hidden.
    session.start();
    QWidget* control = session.board().findControl(lookup);
    if (found.isEmpty()) {
        QVERIFY(!control);
    } else {
        QVERIFY(control);
        QCOMPARE(control->objectName(), found);
    }
}

// Arrows and creature boxes carry their column, panels of rows 2 to 4 their row and player panels 0.
void TestBoardWindow::tagsCarryColumnsAndRows()
{
    BoardSession session;
    session.addBoard(kBoard);
    session.start();
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 6; ++column) {
            const QString where = panel(row, column);
            // An arrow's or box's tag gives only the column; the row comes from the tag of its
            // parent panel. For Panel_3_2 the panel has 3, while Arrow15, Arrow16 and ComboBox_2_2
            // have 2. Player panels have 0 and not 1, so code that turns a tag into a row must
            // treat 0 as row 1.
            QCOMPARE(ui::tagOf(session.control(panel(row, column))), row == 1 ? 0 : row);
            QVERIFY2(session.control(arrow(row, column, false)), qPrintable(where));
            QCOMPARE(ui::tagOf(session.control(arrow(row, column, false))), column);
            QCOMPARE(ui::tagOf(session.control(arrow(row, column, true))), column);
            QCOMPARE(session.control(arrow(row, column, true))->parentWidget()->objectName(), where);
            // Row 1 has no creature boxes to look up.
            if (row > 1) {
                QComboBox* box = session.board().findControl<QComboBox>(creatureBox(row, column));
                QVERIFY2(box, qPrintable(where));
                QCOMPARE(ui::tagOf(box), column);
                QCOMPARE(box->parentWidget()->objectName(), where);
            }
        }
    }
}

// Names are bold narrow letters, hit points fixed-pitch, all centred; the values over the icons show a hand.
void TestBoardWindow::fieldsHaveTheirFontsAndCursors()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));

    QLineEdit* name = session.edit(QStringLiteral("Edit_Name_3"));
    QVERIFY(name->font().bold());
    QCOMPARE(name->font().pixelSize(), 12);
    // families() holds what was asked for, QFontInfo what the system found for it. Both are
    // checked, because a missing font is replaced silently. value(0) gives an empty string for an
    // empty list, so the comparison fails cleanly and does not index out of range.
    QCOMPARE(name->font().families().value(0), QStringLiteral("Arial Narrow"));
    QVERIFY2(QStringList({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow")})
                 .contains(QFontInfo(name->font()).family()),
             qPrintable(QFontInfo(name->font()).family()));
    // The mask drops the vertical bits, which would otherwise make the comparison fail for any
    // vertical alignment.
    QCOMPARE(name->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(name->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(name->palette().color(QPalette::Text), QColor(Qt::black));

    QLineEdit* hitPoints = session.edit(QStringLiteral("Edit_HP_2_5"));
    QCOMPARE(hitPoints->font().pixelSize(), 13);
    QCOMPARE(hitPoints->font().families().value(0), QStringLiteral("Consolas"));
    const QStringList monospaced = {QStringLiteral("Consolas"), QStringLiteral("Inconsolata"),
                                    QStringLiteral("DejaVu Sans Mono")};
    QVERIFY2(monospaced.contains(QFontInfo(hitPoints->font()).family()),
             qPrintable(QFontInfo(hitPoints->font()).family()));
    QVERIFY(hitPoints->hasFrame());
    QCOMPARE(hitPoints->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(hitPoints->cursor().shape(), Qt::IBeamCursor);

    for (int row = 1; row <= 4; ++row) {
        for (const QString& value : kFramelessValues) {
            // Column 4 is taken as a sample for each of the four rows.
            QLineEdit* field = session.edit(QStringLiteral("Edit_%1_%2_4").arg(value).arg(row));
            QVERIFY(!field->hasFrame());
            QVERIFY(!field->isReadOnly());
            QCOMPARE(field->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(session.control(arrow(row, 4, false))->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(session.control(arrow(row, 4, true))->cursor().shape(), Qt::PointingHandCursor);
    }

    QComboBox* box = session.board().findControl<QComboBox>(QStringLiteral("ComboBox_2_3"));
    QVERIFY(box->isEditable());
    // Without NoInsert, Qt would add typed text to the list when Return is pressed.
    QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
    QCOMPARE(box->maxVisibleItems(), 20);
}

// Typing into a creature box completes the text with the first entry from the top that begins with it, whatever
// the case of the letters, and never adds an entry.
void TestBoardWindow::creatureBoxesCompleteFromTheTop()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QComboBox* box = session.board().findControl<QComboBox>(QStringLiteral("ComboBox_2_3"));
    // The order matters: "Goblin Chief" stands before "Goblin", so "gob" must give the longer
    // name. A completer that preferred the shortest or the alphabetically first match would fail
    // here.
    box->addItems({QStringLiteral("Goblin Chief"), QStringLiteral("Goblin"), QStringLiteral("Gorilla")});
    box->setFocus(Qt::MouseFocusReason);
    box->lineEdit()->clear();
    QTest::keyClicks(box, QStringLiteral("gob"));
    // Compared in small letters, since the test leaves open whether the typed letters keep their
    // case or take that of the entry.
    QCOMPARE(box->currentText().toLower(), QStringLiteral("goblin chief"));
    // Only the completed part is selected, so the next typed letter replaces it: after "gob" that
    // is "lin Chief".
    QCOMPARE(box->lineEdit()->selectedText(), QStringLiteral("lin Chief"));
    box->lineEdit()->clear();
    QTest::keyClicks(box, QStringLiteral("GOR"));
    QCOMPARE(box->currentText().toLower(), QStringLiteral("gorilla"));
    QTest::keyClick(box, Qt::Key_Return);
    // Three entries were added to the one blank entry, so four means that Return added none.
    QCOMPARE(box->count(), 4);
}

// A player's name field refuses an eleventh typed character; deleting still works.
void TestBoardWindow::nameFieldTakesTenTypedCharacters()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QLineEdit* name = session.edit(QStringLiteral("Edit_Name_2"));
    // "Bartholomew" has eleven letters, so the final w is refused.
    session.retype(name, QStringLiteral("Bartholomew"));
    QCOMPARE(name->text(), QStringLiteral("Bartholome"));
    QTest::keyClick(name, Qt::Key_Backspace);
    // Backspace left nine letters. The w makes ten and is taken; the s would be the eleventh and
    // is refused.
    QTest::keyClicks(name, QStringLiteral("ws"));
    QCOMPARE(name->text(), QStringLiteral("Bartholomw"));
    // Replacing a selection by the same number of characters is no growth.
    name->setSelection(0, 1);
    QTest::keyClicks(name, QStringLiteral("M"));
    QCOMPARE(name->text(), QStringLiteral("Martholomw"));

    // Pasting takes what fits, where the cursor is.
    QGuiApplication::clipboard()->setText(QStringLiteral("Sigismund von Hohenstein"));
    session.retype(name, QStringLiteral("Mira"));
    // "Mira" leaves room for six characters, so "Sigism" goes in between "Mi" and "ra" and the
    // cursor ends at 2 + 6 = 8.
    name->setCursorPosition(2);
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(name->text(), QStringLiteral("MiSigismra"));
    QCOMPARE(name->cursorPosition(), 8);

    // A longer name from the board file stays whole, can be shortened, but does not grow.
    name->setText(QStringLiteral("Bartholomäus von Greifenfurt"));
    // The name set above has 28 characters and must not be cut, so the limit cannot be QLineEdit's
    // maxLength, which shortens text given to setText() too.
    name->end(false);
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(name->text(), QStringLiteral("Bartholomäus von Greifenfur"));
    // At 27 characters the text is shorter than the loaded name but still over ten, so the x is
    // refused: the limit is ten, not the length the name had before.
    QTest::keyClicks(name, QStringLiteral("x"));
    QCOMPARE(name->text(), QStringLiteral("Bartholomäus von Greifenfur"));
}

// The player's defence in the first panel takes only digits from the keyboard; the other defences take any text.
void TestBoardWindow::playerDefenceTakesTypedDigitsOnly()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QLineEdit* defence = session.edit(QStringLiteral("Edit_PA_1_1"));
    // Each refused character is skipped on its own and typing goes on, so the letters, minus,
    // blank and comma vanish and 1, 2 and 3 remain.
    session.retype(defence, QStringLiteral("1a2-b 3,"));
    QCOMPARE(defence->text(), QStringLiteral("123"));
    // The field of the next panel in the same row takes the letter and the minus, so the
    // restriction is not one of the whole player row.
    QLineEdit* other = session.edit(QStringLiteral("Edit_PA_1_2"));
    session.retype(other, QStringLiteral("1a-"));
    QCOMPARE(other->text(), QStringLiteral("1a-"));
}

void TestBoardWindow::hitPointArrows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("up");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("start");
    // The length of this list also sets how often the arrow is pressed.
    QTest::addColumn<QStringList>("afterEachPress");

    const auto L = Qt::LeftButton;
    QTest::newRow("-14 down reaches -15 and stays") << 1 << 1 << false << L << "-14" << QStringList{u"-15"_s, u"-15"_s};
    QTest::newRow("998 up reaches 999 and stays") << 2 << 3 << true << L << "998" << QStringList{u"999"_s, u"999"_s};
    // Text that is no number counts as -1, so the down arrow gives -2 and the up arrow 0. The rows
    // with "abc" expect the same.
    QTest::newRow("empty down") << 3 << 6 << false << L << "" << QStringList{u"-2"_s};
    QTest::newRow("empty up") << 4 << 1 << true << L << "" << QStringList{u"0"_s};
    QTest::newRow("abc down") << 1 << 5 << false << L << "abc" << QStringList{u"-2"_s};
    QTest::newRow("abc up") << 2 << 2 << true << L << "abc" << QStringList{u"0"_s};
    // A value already below the range is neither pulled into it nor lowered further, but the up
    // arrow still moves it by one, to -19. At the upper end 1200 behaves the same way: up leaves
    // it, down gives 1199.
    QTest::newRow("-20 down does nothing") << 3 << 4 << false << L << "-20" << QStringList{u"-20"_s};
    QTest::newRow("-20 up") << 4 << 2 << true << L << "-20" << QStringList{u"-19"_s};
    QTest::newRow("1200 up does nothing") << 1 << 6 << true << L << "1200" << QStringList{u"1200"_s};
    QTest::newRow("1200 down") << 2 << 6 << false << L << "1200" << QStringList{u"1199"_s};
    // The text is read as 7 and written back as a plain number, so the zeros are lost.
    QTest::newRow("007 up") << 3 << 1 << true << L << "007" << QStringList{u"8"_s};
    // A blank after the digits makes the text unreadable, so up gives 0 and not 6, while blanks in
    // front of the digits are skipped, as the next row shows.
    QTest::newRow("blank after the digits") << 4 << 3 << true << L << "5 " << QStringList{u"0"_s};
    QTest::newRow("blanks before the digits") << 1 << 2 << true << L << "  5" << QStringList{u"6"_s};
    QTest::newRow("plus sign") << 2 << 4 << false << L << "+5" << QStringList{u"4"_s};
    QTest::newRow("decimal comma") << 3 << 3 << false << L << "3,5" << QStringList{u"-2"_s};
    // 2147483648 is one more than the largest signed 32-bit number, so it counts as unreadable,
    // hence -1 and then 0. The lowest such number, in the next row, still fits and is stepped
    // normally.
    QTest::newRow("beyond 32 bits") << 4 << 4 << true << L << "2147483648" << QStringList{u"0"_s};
    QTest::newRow("lowest 32-bit number") << 4 << 5 << true << L << "-2147483648" << QStringList{u"-2147483647"_s};
    // Counting passes through 0 into the negative numbers; the stop is at -15.
    QTest::newRow("counting down") << 1 << 3 << false << L << "3" << QStringList{u"2"_s, u"1"_s, u"0"_s, u"-1"_s};
    QTest::newRow("right button up") << 2 << 5 << true << Qt::RightButton << "10" << QStringList{u"11"_s};
    QTest::newRow("right button down") << 3 << 2 << false << Qt::RightButton << "10" << QStringList{u"9"_s};
    QTest::newRow("middle button up") << 4 << 6 << true << Qt::MiddleButton << "10" << QStringList{u"11"_s};
}

// Each press of an arrow steps the hit points by one within -15 and 999, reading text that is not a whole
// number as -1, whichever mouse button presses it.
void TestBoardWindow::hitPointArrows()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, up);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, start);
    QFETCH(QStringList, afterEachPress);

    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QLineEdit* field = session.edit(hp(row, column));
    // setText() puts the start text in directly, without the keyboard, so any text can be tried.
    field->setText(start);
    QWidget* pressed = session.control(arrow(row, column, up));
    for (const QString& expected : afterEachPress) {
        // A click is a press followed by a release, and the text must have changed by exactly one
        // step after both.
        QTest::mouseClick(pressed, button);
        QCOMPARE(field->text(), expected);
    }
}

// Every arrow steps the hit points of its own panel and of no other.
void TestBoardWindow::eachArrowStepsItsOwnField()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 6; ++column) {
            for (bool up : {false, true}) {
                // All 24 fields are set back to 5 before each of the 48 presses, so a change left
                // by an earlier arrow cannot hide or fake one. Starting from 5, a step in either
                // direction shows.
                for (int r = 1; r <= 4; ++r)
                    for (int c = 1; c <= 6; ++c)
                        session.edit(hp(r, c))->setText(QStringLiteral("5"));
                QTest::mouseClick(session.control(arrow(row, column, up)), Qt::LeftButton);
                for (int r = 1; r <= 4; ++r) {
                    for (int c = 1; c <= 6; ++c) {
                        const bool target = r == row && c == column;
                        const QString expected = !target ? QStringLiteral("5")
                                                 : up    ? QStringLiteral("6")
                                                         : QStringLiteral("4");
                        QVERIFY2(session.edit(hp(r, c))->text() == expected,
                                 qPrintable(QStringLiteral("%1 changed %2").arg(arrow(row, column, up), hp(r, c))));
                    }
                }
            }
        }
    }
}

// The step happens when the button goes down, once; holding it and letting it go add nothing.
void TestBoardWindow::arrowStepsWhenPressedOnce()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QLineEdit* field = session.edit(hp(4, 5));
    field->setText(QStringLiteral("20"));
    QWidget* down = session.control(arrow(4, 5, false));
    // The tag holds the column, here 5, from which the arrow's field is told apart from the others
    // in its row.
    QCOMPARE(ui::tagOf(down), 5);
    QTest::mousePress(down, Qt::LeftButton);
    QCOMPARE(field->text(), QStringLiteral("19"));
    // Runs the event loop while the button is held, so that a step repeated by a timer within this
    // time would show.
    QTest::qWait(50);
    QCOMPARE(field->text(), QStringLiteral("19"));
    QTest::mouseRelease(down, Qt::LeftButton);
    QCOMPARE(field->text(), QStringLiteral("19"));
    // A quick second press (a double click to the window system) is a press of its own.
    QTest::mouseDClick(down, Qt::LeftButton);
    // One step, from 19 to 18. Qt reports the second press of a double click as an event type of
    // its own, so that event has to step the value as well, or fast clicking would lose every
    // other step.
    QCOMPARE(field->text(), QStringLiteral("18"));
}

// A creature box that receives the focus selects its whole text, so typing replaces it.
void TestBoardWindow::enteringACreatureBoxSelectsItsText()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QComboBox* box = session.board().findControl<QComboBox>(QStringLiteral("ComboBox_3_2"));
    box->setEditText(QStringLiteral("Troll"));
    // Clears any selection first, so that the one found later can only come from receiving the
    // focus.
    box->lineEdit()->deselect();
    // A widget that already has the focus gets no focus event, so the focus is moved elsewhere
    // before the box receives it.
    session.edit(hp(1, 1))->setFocus(Qt::MouseFocusReason);
    QVERIFY(!box->hasFocus());
    box->setFocus(Qt::MouseFocusReason);
    QVERIFY(box->hasFocus());
    QCOMPARE(box->lineEdit()->selectedText(), QStringLiteral("Troll"));
    QTest::keyClicks(box, QStringLiteral("Ork"));
    QCOMPARE(box->currentText(), QStringLiteral("Ork"));
}

// Choosing the blank entry empties the seven values of the box's own panel, and of no other.
void TestBoardWindow::blankCreatureEmptiesItsPanel()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    const QStringList values = QStringList{u"HP"_s} + kFramelessValues;
    // Fills two neighbouring panels of row 3: column 4 belongs to the box used below, and column 5
    // must keep its values.
    for (int column : {4, 5})
        for (const QString& value : values)
            session.edit(QStringLiteral("Edit_%1_3_%2").arg(value).arg(column))->setText(QStringLiteral("7"));

    // The box of Panel_3_4, since box rows count from the second panel row.
    QComboBox* box = session.board().findControl<QComboBox>(QStringLiteral("ComboBox_2_4"));
    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    // Showing the board has already left entry 0 chosen, so picking it again does not change the
    // current index. The panel must be emptied all the same, so the emptying has to hang on the
    // act of choosing and not on a change of index.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());

    for (const QString& value : values) {
        QCOMPARE(session.edit(QStringLiteral("Edit_%1_3_4").arg(value))->text(), QString());
        QCOMPARE(session.edit(QStringLiteral("Edit_%1_3_5").arg(value))->text(), QStringLiteral("7"));
    }
}

// After showing, every panel has the value fields of the reference panel's left edges and widths, and its
// pictures: the shield stretched, the others in proportion.
void TestBoardWindow::showingAlignsPanelsToTheReference()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QLineEdit* defence = session.edit(QStringLiteral("Edit_PA_3_6"));
    // Left edge 9 and width 31 are those of Edit_PA_1_1; the height 18 below is the panel's own,
    // as the reference field has 16.
    QCOMPARE(defence->x(), 9);
    QCOMPARE(defence->width(), 31);
    QCOMPARE(defence->y(), 82);
    QCOMPARE(defence->height(), 18);

    auto* shield = session.board().findControl<ui::PictureBox>(QStringLiteral("Image_Schild_4_6"));
    auto* reference = session.board().findControl<ui::PictureBox>(QStringLiteral("Image_Schild_1_1"));
    QVERIFY(reference->hasPicture());
    QCOMPARE(shield->pictureSource(), reference->pictureSource());
    // The drawn images are compared as well, since an equal source does not prove that the picture
    // was scaled and painted alike.
    QCOMPARE(shield->renderedPicture().toImage(), reference->renderedPicture().toImage());
    QCOMPARE(shield->scaling(), ui::PictureBox::Scaling::Stretch);

    QStringList sources;
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= 6; ++column) {
            for (const QString& icon : kIcons) {
                auto* picture = session.board().findControl<ui::PictureBox>(
                    QStringLiteral("Image_%1_%2_%3").arg(icon).arg(row).arg(column));
                QVERIFY(picture->hasPicture());
                // Only the shield is stretched to fill its box; the other five keep their
                // proportions.
                QCOMPARE(picture->scaling(), icon == u"Schild" ? ui::PictureBox::Scaling::Stretch
                                                               : ui::PictureBox::Scaling::KeepProportions);
                // The sources are collected from the reference panel alone, one for each icon. If
                // two icons shared a picture, removing duplicates below would leave fewer than
                // six.
                if (row == 1 && column == 1)
                    sources.append(picture->pictureSource());
            }
        }
    }
    // Six different pictures.
    sources.removeDuplicates();
    QCOMPARE(sources.size(), 6);
}

// Loading presets gives every panel what the reference panel has at that moment, and no more.
void TestBoardWindow::layoutAlignmentCopiesTheReferencePanel()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    // Moves the reference field away from its design place in left edge, top and width, so that
    // each can be seen to be copied or not.
    session.edit(QStringLiteral("Edit_S2_1_1"))->setGeometry(100, 80, 40, 16);
    auto* spell = session.board().findControl<ui::PictureBox>(QStringLiteral("Image_Zauber_1_1"));
    // Gives the reference's Zauber icon the shield's picture, a change that the other panels can
    // only show by copying it.
    const QString shieldPicture =
        session.board().findControl<ui::PictureBox>(QStringLiteral("Image_Schild_1_1"))->pictureSource();
    spell->loadPicture(shieldPicture);

    // Called directly, without showing the window again, so what follows is the work of this call
    // alone.
    session.board().LOAD_PRESETS();

    // Left edge and width follow; top and height stay.
    QCOMPARE(session.edit(QStringLiteral("Edit_S2_4_3"))->geometry(), QRect(100, 82, 40, 18));
    // The reference is only read and keeps what was set above.
    QCOMPARE(session.edit(QStringLiteral("Edit_S2_1_1"))->geometry(), QRect(100, 80, 40, 16));
    // A field whose reference was not moved stays at its design place.
    QCOMPARE(session.edit(QStringLiteral("Edit_S1_4_3"))->geometry(), QRect(58, 82, 30, 18));
    QCOMPARE(session.board().findControl<ui::PictureBox>(QStringLiteral("Image_Zauber_2_5"))->pictureSource(),
             shieldPicture);
    // The picture is copied, not the way it is scaled.
    QCOMPARE(session.board().findControl<ui::PictureBox>(QStringLiteral("Image_Zauber_2_5"))->scaling(),
             ui::PictureBox::Scaling::KeepProportions);
}

// Every showing leaves the NPC and monster panels blank, with the blank entry chosen in each creature box.
void TestBoardWindow::showingLeavesCreatureRowsBlank()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    const QStringList values = QStringList{u"HP"_s} + kFramelessValues;
    // Fills column 3 in all three creature rows, so that the second showing has something to
    // clear.
    for (int row = 2; row <= 4; ++row)
        for (const QString& value : values)
            session.edit(QStringLiteral("Edit_%1_%2_3").arg(value).arg(row))->setText(QStringLiteral("9"));
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(session.open(kBoard));

    for (int row = 2; row <= 4; ++row) {
        for (int column = 1; column <= 6; ++column) {
            QComboBox* box = session.board().findControl<QComboBox>(creatureBox(row, column));
            QCOMPARE(box->currentIndex(), 0);
            // The blank entry is a single space, not an empty string, so code that looks for it
            // must compare with " ".
            QCOMPARE(box->itemText(0), QStringLiteral(" "));
            for (const QString& value : values)
                QCOMPARE(session.edit(QStringLiteral("Edit_%1_%2_%3").arg(value).arg(row).arg(column))->text(),
                         QString());
        }
    }
}

void TestBoardWindow::caption_data()
{
    QTest::addColumn<QString>("board");
    // The expected caption is held as UTF-8 bytes because the title is converted the same way
    // before comparing. The runs of blanks are part of the design and count.
    QTest::addColumn<QByteArray>("caption");

    QTest::newRow("Goblins") << "Goblins"
                             << QByteArray("Vitrack         Goblins           [STRG]-S Color Setup          "
                                           "[STRG]-I change INI");
    // Only the extension may be dropped from the file name. Cutting at the first dot would leave
    // "Orks" here.
    QTest::newRow("dots in the name") << "Orks.und.Goblins"
                                      << QByteArray("Vitrack         Orks.und.Goblins           [STRG]-S Color Setup"
                                                    "          [STRG]-I change INI");
}

// The caption names the board between the program's name and the two keyboard commands, spaced as designed.
void TestBoardWindow::caption()
{
    QFETCH(QString, board);
    QFETCH(QByteArray, caption);

    BoardSession session;
    session.addBoard(board);
    QVERIFY(session.open(board));
    // The window keeps the file name with its extension, while the caption shows the name without
    // it.
    QCOMPARE(session.board().boardFileName, board + QStringLiteral(".ini"));
    QCOMPARE(session.board().windowTitle().toUtf8(), caption);
}

void TestBoardWindow::keepOnScreen_data()
{
    QTest::addColumn<int>("monitors");
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("shown");

    // Left and top are handled apart from each other: 2000 lies beyond the width 1920 and becomes
    // 0, while 40 is kept.
    QTest::newRow("one monitor, right of it") << 1 << QPoint(2000, 40) << QPoint(0, 40);
    // The edge itself still counts as on the screen, so 1920 stays and only a greater value is
    // moved. Likewise 1080 stays and 1081 becomes 0.
    QTest::newRow("one monitor, at its right edge") << 1 << QPoint(1920, 40) << QPoint(1920, 40);
    QTest::newRow("one monitor, left of it") << 1 << QPoint(-5, 40) << QPoint(0, 40);
    QTest::newRow("one monitor, below it") << 1 << QPoint(300, 1081) << QPoint(300, 0);
    QTest::newRow("one monitor, at its bottom edge") << 1 << QPoint(300, 1080) << QPoint(300, 1080);
    QTest::newRow("one monitor, above it") << 1 << QPoint(300, -1) << QPoint(300, 0);
    QTest::newRow("one monitor, off both ways") << 1 << QPoint(-100, 5000) << QPoint(0, 0);
    QTest::newRow("two monitors, left of the first") << 2 << QPoint(-1500, 40) << QPoint(-1500, 40);
    QTest::newRow("two monitors, far right") << 2 << QPoint(3000, 2000) << QPoint(3000, 2000);
}

// With exactly one monitor a board window placed off it is moved back to its left or top edge; with more
// monitors it stays where the settings put it.
void TestBoardWindow::keepOnScreen()
{
    QFETCH(int, monitors);
    QFETCH(QPoint, stored);
    QFETCH(QPoint, shown);

    BoardSession session;
    // The screens must be replaced before the board is opened, as its place is settled then, and
    // they stay replaced until the test ends.
    FakeScreens screens(monitors, QSize(1920, 1080));
    session.addBoard(kBoard);
    // Written before open(), so that the board takes this place from the settings when it is
    // shown.
    session.folder.write(BoardSession::settingsPath(),
                         QStringLiteral("[Screen]\nX-POS=%1\nY-POS=%2\n").arg(stored.x()).arg(stored.y()).toUtf8());
    QVERIFY(session.open(kBoard));
    QCOMPARE(session.board().pos(), shown);
}

void TestBoardWindow::frameKeptOnScreen_data()
{
    QTest::addColumn<QPoint>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("moved"); // (-1, -1): left where it is

    const QMargins titleBar(1, 20, 1, 1);
    // The value (-1, -1) can stand for "not moved" because a moved frame never gets a negative
    // edge here.
    const QPoint stays(-1, -1);
    QTest::newRow("client at the top left, title bar above the screen") << QPoint(0, 0) << titleBar << QPoint(0, 0);
    // The frame's corner is the client's corner less the left and top margins: (0 - 1, 300 - 20) =
    // (-1, 280). Its left edge is off the screen and becomes 0, and the top stays 280.
    QTest::newRow("client at the left edge, frame left of it") << QPoint(0, 300) << titleBar << QPoint(0, 280);
    QTest::newRow("frame at the top left") << QPoint(1, 20) << titleBar << stays;
    QTest::newRow("a normal place") << QPoint(401, 220) << titleBar << stays;
    // 1921 - 1 = 1920 is the screen's width and still allowed. One pixel further, in the next row,
    // gives 1921 and is moved to 0.
    QTest::newRow("frame at the right edge") << QPoint(1921, 20) << titleBar << stays;
    QTest::newRow("frame right of the screen") << QPoint(1922, 20) << titleBar << QPoint(0, 0);
    // The top is 1101 - 20 = 1081, beyond 1080, and becomes 0. The left edge is kept, as the
    // frame's 299 and not the client's 300.
    QTest::newRow("frame below the screen") << QPoint(300, 1101) << titleBar << QPoint(299, 0);
    QTest::newRow("a thick frame") << QPoint(4, 30) << QMargins(5, 31, 5, 5) << QPoint(0, 0);
}

// A window manager may put the client area where the stored edges meant the frame: left 2000, top -5 kept as 0, 0
// puts the title bar above the screen. Once the frame is known, the frame's edges are kept on the screen as the
// window's are, and a frame on the screen is left where it is.
void TestBoardWindow::frameKeptOnScreen()
{
    QFETCH(QPoint, client);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, moved);
    // This is a plain calculation on the values of the row, so it needs no window and does not
    // depend on the window manager of the machine.
    const std::optional<QPoint> kept = ui::frameKeptOnScreen(client, frame, QSize(1920, 1080));
    QCOMPARE(kept.value_or(QPoint(-1, -1)), moved);
}

// Ctrl+I saves the player panels, brings back the start window with the boards listed anew and hides the board.
void TestBoardWindow::ctrlISavesAndReturnsToTheStartWindow()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    session.typeInto(session.edit(QStringLiteral("Edit_Name_2")), QStringLiteral("Mira"));
    // Added while the board is open, so the start window can list it only by reading the folder
    // again.
    session.addBoard(QStringLiteral("Zwerge"));

    session.pressKey(Qt::Key_I, Qt::ControlModifier);

    // The line breaks tie the name to its section and to the HP line that follows, so a name saved
    // under another panel would not match.
    QVERIFY(session.boardBytes(kBoard).contains("[Panel 2]\nName=Mira\nHP=0\n"));
    QVERIFY(session.startWindow().isVisible());
    QVERIFY(!session.board().isVisible());
    QVERIFY(!session.board().openBoardFile());
    // Exactly one match: listing anew must replace the old entries and not add to them.
    QCOMPARE(session.startWindow().ListBox1->findItems(QStringLiteral("Zwerge"), Qt::MatchExactly).size(), 1);
    QVERIFY(session.dialogs.shown.isEmpty());
    // The list is ready for the next board.
    QVERIFY(session.open(QStringLiteral("Zwerge")));
}

void TestBoardWindow::ctrlSOpensTheSetupWindow_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The column's type is the set Qt::KeyboardModifiers, while a single modifier is a plain enum
    // value. Without the conversion the value would not match the column's type.
    QTest::newRow("Ctrl+S") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+S") << (Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Alt+S") << (Qt::ControlModifier | Qt::AltModifier);
}

// Ctrl+S, also with Shift or Alt, shows the setup window modally wherever the focus is; the board stays open
// and the key still reaches the focused control.
void TestBoardWindow::ctrlSOpensTheSetupWindow()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);

    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QLineEdit* field = session.edit(QStringLiteral("Edit_S2_3_3"));
    field->setFocus(Qt::MouseFocusReason);
    KeyRecorder recorder(field);

    bool shownModally = false;
    // The setup window is modal, so pressKey() does not return until it closes. The timer has to
    // be set before the key is pressed: it fires in the window's own event loop, notes what is
    // shown and closes it. Without it the test would hang.
    QTimer::singleShot(0, &session.setupWindow(), [&] {
        // The result is stored and checked later, because a failing QVERIFY in here would only
        // leave the lambda and the window would stay open.
        shownModally = session.setupWindow().isVisible() && QApplication::activeModalWidget() == &session.setupWindow();
        session.setupWindow().reject();
    });
    session.pressKey(Qt::Key_S, modifiers);

    QVERIFY(shownModally);
    QVERIFY(!session.setupWindow().isVisible());
    QVERIFY(session.board().isVisible());
    QVERIFY(session.board().openBoardFile());
    QVERIFY(!recorder.keys.isEmpty());
    // The last key is compared because Qt Test may send presses of the modifier keys themselves
    // before the letter.
    QCOMPARE(recorder.keys.last().first, int(Qt::Key_S));
    QCOMPARE(recorder.keys.last().second, modifiers);
    QVERIFY(session.dialogs.errors().isEmpty());
}

// The open list of a creature box is a window of its own; Ctrl+S typed there still opens the setup window.
void TestBoardWindow::ctrlSWorksWhileACreatureListIsOpen()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    auto* box = session.board().findControl<QComboBox>(QStringLiteral("ComboBox_2_2"));
    QVERIFY(box);
    box->showPopup();
    QAbstractItemView* list = box->view();
    // The key can reach the list only once it is visible, which may take some turns of the event
    // loop.
    QVERIFY(QTest::qWaitFor([list] { return list->isVisible(); }));

    int shown = 0;
    // As in the test above, the timer must be set first, since the key press blocks until the
    // setup window is closed.
    QTimer::singleShot(0, &session.setupWindow(), [&] {
        if (QApplication::activeModalWidget() == &session.setupWindow())
            ++shown;
        session.setupWindow().reject();
    });
    // Sent to the list and not to the board window, so a command that listens only to keys of the
    // board window would miss it.
    QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(shown, 1);
    QVERIFY(!session.setupWindow().isVisible());
    QVERIFY(session.dialogs.errors().isEmpty());
}

// S without Ctrl, or Ctrl with another letter, is typed as usual and runs no command.
void TestBoardWindow::typedLetterIsNoCommand()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QLineEdit* field = session.edit(QStringLiteral("Edit_HP_2_2"));
    bool setupShown = false;
    // If a key did open the setup window, this would record it and close it, so that the test
    // fails and does not hang.
    QTimer::singleShot(0, &session.setupWindow(), [&] {
        setupShown = session.setupWindow().isVisible();
        session.setupWindow().reject();
    });
    session.typeInto(field, QStringLiteral("S"));
    session.pressKey(Qt::Key_I);
    // Ctrl+A is a key of the text field; it may change the selection but not the text.
    session.pressKey(Qt::Key_A, Qt::ControlModifier);
    // Lets the timer fire before setupShown is read; otherwise the check below could pass without
    // it ever having run.
    QTest::qWait(20);

    QVERIFY(!setupShown);
    QCOMPARE(field->text(), QStringLiteral("Si"));
    QVERIFY(session.board().isVisible());
    QVERIFY(!session.startWindow().isVisible());
}

// Closing the board window saves the board and the window's place and closes the start window, which ends the
// program; the start window is not shown again.
void TestBoardWindow::closingSavesAndEndsTheProgram()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    session.typeInto(session.edit(QStringLiteral("Edit_Name_4")), QStringLiteral("Zora"));
    // Must listen before the board is closed, because the signal comes while close() runs.
    QSignalSpy ended(&session.startWindow(), &TForm4::closed);

    // close() returns false when the window refuses, so this also checks that saving raised no
    // objection.
    QVERIFY(session.board().close());

    QCOMPARE(ended.size(), 1);
    QVERIFY(!session.board().isVisible());
    QVERIFY(!session.startWindow().isVisible());
    QVERIFY(!session.board().openBoardFile());
    QVERIFY(session.boardBytes(kBoard).contains("[Panel 4]\nName=Zora\n"));
    const QByteArray settings = session.folder.read(BoardSession::settingsPath());
    // The place is read from the window after closing; a hidden window still knows its position.
    QVERIFY(settings.contains(QStringLiteral("[Screen]\nX-POS=%1\nY-POS=%2\n")
                                  .arg(session.board().pos().x())
                                  .arg(session.board().pos().y())
                                  .toUtf8()));
    // A successful save asks and reports nothing.
    QVERIFY(session.dialogs.shown.isEmpty());
}

void TestBoardWindow::failedSaveKeepsTheBoardOpen_data()
{
    QTest::addColumn<bool>("boardFileIsFolder");
    QTest::addColumn<bool>("byClosing");

    QTest::newRow("board file is a folder, closing") << true << true;
    QTest::newRow("board file is a folder, Ctrl+I") << true << false;
    // A settings file that cannot be written keeps no board open (tst_boardfaults).
}

// A board that cannot be saved shows the error box and stays open, with what was typed; once the cause is gone,
// the same command saves it.
void TestBoardWindow::failedSaveKeepsTheBoardOpen()
{
    QFETCH(bool, boardFileIsFolder);
    QFETCH(bool, byClosing);

    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QLineEdit* name = session.edit(QStringLiteral("Edit_Name_1"));
    session.typeInto(name, QStringLiteral("Mira"));
    QSignalSpy ended(&session.startWindow(), &TForm4::closed);

    const QString blocked = boardFileIsFolder ? BoardSession::boardPath(kBoard) : QStringLiteral("setup");
    if (boardFileIsFolder) {
        // A folder with the file's own name makes every attempt to write the file fail, even for a
        // user whom file permissions would not stop.
        QVERIFY(QFile::remove(session.folder.filePath(blocked)));
        QVERIFY(QDir().mkpath(session.folder.filePath(blocked)));
    } else {
        QVERIFY(QDir(session.folder.filePath(blocked)).removeRecursively());
        session.folder.write(blocked, "not a folder");
    }
    // Kept as one function so that the second attempt below is the very same command as the first.
    const auto command = [&] {
        if (byClosing)
            session.board().close();
        else
            session.pressKey(Qt::Key_I, Qt::ControlModifier);
    };
    command();

    QCOMPARE(session.dialogs.errors().size(), 1);
    // The message must name the path that could not be written.
    QVERIFY2(session.dialogs.errors().first().contains(session.folder.filePath(blocked)),
             qPrintable(session.dialogs.errors().first()));
    QVERIFY(session.board().isVisible());
    QVERIFY(session.board().openBoardFile());
    QVERIFY(!session.startWindow().isVisible());
    // The start window must not close either, since that would end the program and lose what was
    // typed.
    QCOMPARE(ended.size(), 0);
    QCOMPARE(name->text(), QStringLiteral("Mira"));

    if (boardFileIsFolder)
        QVERIFY(QDir(session.folder.filePath(blocked)).removeRecursively());
    else
        QVERIFY(QFile::remove(session.folder.filePath(blocked)));
    QVERIFY(session.activate());
    name->setFocus();
    command();
    // Still the one error of the first attempt: the second adds none.
    QCOMPARE(session.dialogs.errors().size(), 1);
    QVERIFY(!session.board().isVisible());
    QCOMPARE(ended.size(), byClosing ? 1 : 0);
    QVERIFY(session.boardBytes(kBoard).contains("[Panel 1]\nName=Mira\n"));
}

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBoardWindow)
#include "tst_boardwindow.moc"

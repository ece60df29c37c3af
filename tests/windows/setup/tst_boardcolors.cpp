// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/TForm1.h"
#include "windows/setup/TForm2.h"

#include "support/BoardSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Checks how the [Colors] section of a board file reaches the 24 panels, four rows of six, and the
// frameless fields on them. Row 1 follows the Player keys, row 2 the NPC keys, and rows 3 and 4
// share the Monster keys. A test adds a board to its BoardSession, opens it and compares palettes,
// fonts or painted pixels with the expected scheme. Where the look before the scheme matters,
// session.start() comes first, so that it can be set or recorded before open() applies the
// colours. Two tests go on through the modal setup window, whose clicks are queued before the key
// that opens it.
const QString kBoard = QStringLiteral("Goblins");

// Six fields on each of 24 panels make the 144 that the first test counts. A prefix added here
// changes that total and the 36 expected for a single row.
const QStringList kFramelessPrefixes = {
    QStringLiteral("Edit_PA_"),  QStringLiteral("Edit_S1_"),     QStringLiteral("Edit_S2_"),
    QStringLiteral("Edit_INI_"), QStringLiteral("Edit_Zauber_"), QStringLiteral("Edit_ZielZauber_"),
};

// The expected colours when a key is missing or is not a number. The monster colour serves rows 3
// and 4.
const QColor kPlayerDefault(191, 222, 118);
const QColor kNpcDefault(117, 186, 255);
const QColor kMonsterDefault(255, 184, 149);

QString cell(int row, int column)
{
    return QString::number(row) + u'_' + QString::number(column);
}

QWidget* panel(BoardSession& session, int row, int column)
{
    return session.control(QStringLiteral("Panel_") + cell(row, column));
}

// The fields come in the order of the prefixes, so the same index in two panels means the same
// kind of field. The comparison of rows 3 and 4 relies on this.
QList<QLineEdit*> framelessFields(BoardSession& session, int row, int column)
{
    QList<QLineEdit*> fields;
    for (const QString& prefix : kFramelessPrefixes)
        fields.append(session.edit(prefix + cell(row, column)));
    return fields;
}

// Gives every frameless field a look the scheme must replace: bold italic underlined struck-out red on green.
void disfigureFields(BoardSession& session)
{
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 6; ++column)
            for (QLineEdit* field : framelessFields(session, row, column)) {
                // Starts from the field's own font and changes just the four flags, so family and
                // size stay as they were.
                QFont font = field->font();
                font.setBold(true);
                font.setItalic(true);
                font.setUnderline(true);
                font.setStrikeOut(true);
                field->setFont(font);
                // The palette is copied for the same reason: the roles not set here keep their
                // colours.
                QPalette palette = field->palette();
                palette.setColor(QPalette::Text, Qt::red);
                palette.setColor(QPalette::Base, Qt::green);
                field->setPalette(palette);
            }
}

// The look of a control the scheme must leave alone.
struct Look {
    QFont font;
    QColor base;
    QColor text;
    QColor windowText;
    QColor button;
    QColor buttonText;

    // Copies the values, so a Look stays as recorded when the control changes later and can be
    // compared with a fresh one.
    explicit Look(const QWidget* control)
        : font(control->font()),
          base(control->palette().color(QPalette::Base)),
          text(control->palette().color(QPalette::Text)),
          windowText(control->palette().color(QPalette::WindowText)),
          button(control->palette().color(QPalette::Button)),
          buttonText(control->palette().color(QPalette::ButtonText))
    {
    }
    // Compares the font and all five colours; a difference in one of them makes two looks unequal.
    bool operator==(const Look&) const = default;
};

// The HP fields, the name fields and the creature boxes of the whole board.
QStringList untouchedControlNames()
{
    QStringList names;
    for (int column = 1; column <= 6; ++column) {
        names.append(QStringLiteral("Edit_Name_") + QString::number(column));
        // Row 1 has a name field per column and no creature box; the boxes of panel rows 2 to 4
        // are numbered 1 to 3. That makes 1 + 4 + 3 = 8 names per column, 48 in all.
        for (int row = 1; row <= 4; ++row) {
            names.append(QStringLiteral("Edit_HP_") + cell(row, column));
            if (row > 1)
                names.append(QStringLiteral("ComboBox_") + cell(row - 1, column));
        }
    }
    return names;
}

// A point of the panel that no control covers, in the board window's coordinates.
std::optional<QPoint> bareSpotOf(QWidget* panel, QWidget* window)
{
    // Skips two pixels at each edge, where a border could be drawn, and searches line by line from
    // the top.
    for (int y = 2; y < panel->height() - 2; ++y)
        for (int x = 2; x < panel->width() - 2; ++x)
            if (!panel->childAt(x, y))
                return panel->mapTo(window, QPoint(x, y));
    // Reached when controls cover the whole inner area; the caller has to check before using the
    // point.
    return std::nullopt;
}

QColor pixelAt(const QImage& image, QPoint point)
{
    // Widget coordinates are logical, image pixels are physical: at a ratio of 1.5 the point (10,
    // 20) is read at pixel (15, 30).
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(qRound(point.x() * ratio), qRound(point.y() * ratio));
}

} // namespace

class TestBoardColors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutColorsEveryFieldIsPlainBlackOnDefault();
    void rowsThreeAndFourAlwaysAlike();
    // Qt Test pairs this with npcBoldFlag by the _data suffix and runs that test once for each row
    // added here.
    void npcBoldFlag_data();
    void npcBoldFlag();
    void nonNumericBackgroundGivesDefault();
    void otherControlsKeepTheirDesign();
    void setupChangesShowWhenItCloses();
    void colourReallyPainted();
};

// Without section "Colors" the panels are light green, light blue and light red, and all 144 frameless fields
// show black plain text on their panel's colour, whatever look they had before.
void TestBoardColors::withoutColorsEveryFieldIsPlainBlackOnDefault()
{
    BoardSession session;
    session.addBoard(kBoard, "[Panel 1]\nName=Mira\n");
    session.start();
    // Has to stand between start() and open(): the controls must exist already, and the scheme
    // that open() applies must come after the disfigured look in order to replace it.
    disfigureFields(session);
    QVERIFY(session.open(kBoard));

    // Indexed by row - 1; the monster colour stands twice because rows 3 and 4 share it.
    const QColor backgrounds[] = {kPlayerDefault, kNpcDefault, kMonsterDefault, kMonsterDefault};
    int fieldsChecked = 0;
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 6; ++column) {
            QCOMPARE(panel(session, row, column)->palette().color(QPalette::Window), backgrounds[row - 1]);
            for (QLineEdit* field : framelessFields(session, row, column)) {
                QCOMPARE(field->palette().color(QPalette::Base), backgrounds[row - 1]);
                QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::black));
                const QFont font = field->font();
                QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.strikeOut());
                ++fieldsChecked;
            }
        }
    // Guards the loops themselves: 4 rows x 6 columns x 6 fields. Without it, a shorter list of
    // fields would pass unnoticed.
    QCOMPARE(fieldsChecked, 144);
    QVERIFY(session.dialogs.errors().isEmpty());
}

// No key addresses row 4 alone: it always looks exactly like row 3.
void TestBoardColors::rowsThreeAndFourAlwaysAlike()
{
    BoardSession session;
    // A colour is stored as red + 256 * green + 65536 * blue. 4210752 is 64 in each part, a dark
    // grey; 65535 is red 255 and green 255 without blue, so yellow.
    session.addBoard(kBoard, "[Colors]\nBackground Monster=4210752\nFont Monster=65535\nFont Monster Bold=1\n");
    QVERIFY(session.open(kBoard));
    for (int column = 1; column <= 6; ++column) {
        QCOMPARE(panel(session, 4, column)->palette().color(QPalette::Window), QColor(64, 64, 64));
        // Comparing the two rows with each other, besides the fixed values, also covers what is
        // not spelled out here, such as the rest of the font.
        QCOMPARE(panel(session, 4, column)->palette().color(QPalette::Window),
                 panel(session, 3, column)->palette().color(QPalette::Window));
        const QList<QLineEdit*> third = framelessFields(session, 3, column);
        const QList<QLineEdit*> fourth = framelessFields(session, 4, column);
        for (qsizetype i = 0; i < third.size(); ++i) {
            QCOMPARE(fourth.at(i)->font(), third.at(i)->font());
            QCOMPARE(fourth.at(i)->palette().color(QPalette::Base), third.at(i)->palette().color(QPalette::Base));
            QCOMPARE(fourth.at(i)->palette().color(QPalette::Text), QColor(255, 255, 0));
            QVERIFY(fourth.at(i)->font().bold());
        }
    }
}

// "Font NPC Bold" makes the 36 fields of row 2 bold when it starts with "1" ("true" does not); the other rows
// follow their own flags.
void TestBoardColors::npcBoldFlag_data()
{
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<bool>("bold");

    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("10") << QByteArray("10") << true;
    QTest::newRow("true") << QByteArray("true") << false;
    QTest::newRow("0") << QByteArray("0") << false;
    // The key is present in the file with nothing after the equals sign.
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestBoardColors::npcBoldFlag()
{
    QFETCH(QByteArray, flag);
    QFETCH(bool, bold);

    BoardSession session;
    // The neighbouring rows get opposite flags, so an NPC flag that took its value from either of
    // them, or spilled over to them, would show in one of the data rows.
    session.addBoard(kBoard, "[Colors]\nFont Player Bold=0\nFont NPC Bold=" + flag + "\nFont Monster Bold=1\n");
    QVERIFY(session.open(kBoard));
    // Bold fields are counted instead of checked one by one, so a failure tells how many of the 36
    // were wrong.
    int boldInRowTwo = 0;
    for (int column = 1; column <= 6; ++column) {
        for (QLineEdit* field : framelessFields(session, 2, column))
            boldInRowTwo += field->font().bold() ? 1 : 0;
        for (QLineEdit* field : framelessFields(session, 1, column))
            QVERIFY(!field->font().bold());
        for (int row = 3; row <= 4; ++row)
            for (QLineEdit* field : framelessFields(session, row, column))
                QVERIFY(field->font().bold());
    }
    QCOMPARE(boldInRowTwo, bold ? 36 : 0);
}

// A background that is not a number gives the default colour.
void TestBoardColors::nonNumericBackgroundGivesDefault()
{
    BoardSession session;
    // 255 is pure red, as red is the lowest byte. This valid key stands after two unusable ones,
    // which shows that they do not spoil the rest of the section. "12.5" counts as no number
    // because it is not a whole one.
    session.addBoard(kBoard, "[Colors]\nBackground Monster=light red\nBackground NPC=12.5\nBackground Player=255\n");
    QVERIFY(session.open(kBoard));
    QCOMPARE(panel(session, 1, 2)->palette().color(QPalette::Window), QColor(255, 0, 0));
    QCOMPARE(panel(session, 2, 2)->palette().color(QPalette::Window), kNpcDefault);
    QCOMPARE(panel(session, 3, 2)->palette().color(QPalette::Window), kMonsterDefault);
    QCOMPARE(session.edit(QStringLiteral("Edit_ZielZauber_4_6"))->palette().color(QPalette::Base), kMonsterDefault);
}

// HP fields, name fields and creature boxes keep the font and colours of their design under any scheme.
void TestBoardColors::otherControlsKeepTheirDesign()
{
    BoardSession session;
    // Every row gets colours far from the defaults and a bold font, so a control that followed the
    // scheme by mistake would stand out.
    session.addBoard(kBoard, "[Colors]\n"
                             "Background Player=0\nFont Player=16777215\nFont Player Bold=1\n"
                             "Background NPC=255\nFont NPC=65280\nFont NPC Bold=1\n"
                             "Background Monster=16711680\nFont Monster=8404992\nFont Monster Bold=1\n");
    // Creates the windows without opening the board, so the looks recorded below are those of the
    // design, before any scheme.
    session.start();
    // Look has no default constructor, so entries go in with emplace() and are read with at();
    // operator[] would not compile.
    std::map<QString, Look> design;
    for (const QString& name : untouchedControlNames()) {
        // Stops the test on a misspelt name before Look's constructor dereferences the null
        // pointer.
        QVERIFY2(session.control(name), qPrintable(name));
        design.emplace(name, Look(session.control(name)));
    }
    QVERIFY(session.open(kBoard));
    for (const QString& name : untouchedControlNames())
        QVERIFY2(Look(session.control(name)) == design.at(name), qPrintable(name));
    // The loop above just proves that nothing changed; this pins one field to the white it should
    // have.
    QCOMPARE(session.edit(QStringLiteral("Edit_HP_1_1"))->palette().color(QPalette::Base), QColor(Qt::white));

    // And again after the setup window has changed the scheme.
    QVERIFY(session.activate());
    session.dialogs.colors.enqueue(QColor(Qt::yellow));
    // The key press below does not return until the setup window has closed. The clicks are
    // therefore scheduled first and run inside the window's own event loop.
    QTimer::singleShot(0, &session.setupWindow(), [&] {
        QTest::mouseClick(session.setupWindow().Button4, Qt::LeftButton);
        QTest::mouseClick(session.setupWindow().CheckBox1, Qt::LeftButton);
        // Has to be the last click: it closes the window and lets the key press below return.
        QTest::mouseClick(session.setupWindow().SpeedButton1, Qt::LeftButton);
    });
    session.pressKey(Qt::Key_S, Qt::ControlModifier);
    // Proves that the scheme really changed; otherwise the second comparison with the design would
    // show nothing new.
    QCOMPARE(session.edit(QStringLiteral("Edit_PA_2_1"))->palette().color(QPalette::Text), QColor(Qt::yellow));
    for (const QString& name : untouchedControlNames())
        QVERIFY2(Look(session.control(name)) == design.at(name), qPrintable(name));
}

// Ctrl+S, a colour chosen and a bold box ticked: the board file holds both while the setup window is still open,
// the board shows them as soon as OK has closed it; a box clicked twice shows its final state.
void TestBoardColors::setupChangesShowWhenItCloses()
{
    BoardSession session;
    session.addBoard(kBoard, "[Panel 1]\nName=Mira\nHP=12\n");
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    session.dialogs.colors.enqueue(QColor(10, 20, 30));

    // Filled while the window is open and checked after it has closed. A failing QVERIFY inside
    // the lambda would leave just the lambda, skip the click on OK and leave the test waiting in
    // the modal window.
    QByteArray whileOpen;
    QColor panelWhileOpen;
    bool setupWasModal = false;
    QTimer::singleShot(0, &session.setupWindow(), [&] {
        TForm2& setup = session.setupWindow();
        setupWasModal = setup.isVisible() && QApplication::activeModalWidget() == &setup;
        QTest::mouseClick(setup.findControl<QPushButton>(QStringLiteral("Button5")), Qt::LeftButton);
        QTest::mouseClick(setup.findControl<QCheckBox>(QStringLiteral("CheckBox2")), Qt::LeftButton);
        // Ticked and unticked again: the file must end with "Font Monster Bold=0", not with the 1
        // of the first click.
        QTest::mouseClick(setup.findControl<QCheckBox>(QStringLiteral("CheckBox3")), Qt::LeftButton);
        QTest::mouseClick(setup.findControl<QCheckBox>(QStringLiteral("CheckBox3")), Qt::LeftButton);
        // Read before OK is clicked, so it shows that each change is written at once and does not
        // wait for the window to close.
        whileOpen = session.boardBytes(kBoard);
        panelWhileOpen = panel(session, 3, 1)->palette().color(QPalette::Window);
        QTest::mouseClick(setup.findControl<QPushButton>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    });
    session.pressKey(Qt::Key_S, Qt::ControlModifier);

    QVERIFY(setupWasModal);
    QVERIFY(!session.setupWindow().isVisible());
    // 10 + 256 * 20 + 65536 * 30
    QVERIFY2(whileOpen.contains("[Colors]\nBackground Monster=1971210\nFont NPC Bold=1\nFont Monster Bold=0\n"),
             whileOpen.constData());
    // The file already held the new colour at that moment, but the board still showed the old one.
    QCOMPARE(panelWhileOpen, kMonsterDefault);

    // The monster colour and the NPC flag must reach their own rows alone: rows 3 and 4 are
    // recoloured but not bold, row 2 is bold, row 1 is not.
    for (int column = 1; column <= 6; ++column) {
        for (int row = 3; row <= 4; ++row) {
            QCOMPARE(panel(session, row, column)->palette().color(QPalette::Window), QColor(10, 20, 30));
            for (QLineEdit* field : framelessFields(session, row, column)) {
                QCOMPARE(field->palette().color(QPalette::Base), QColor(10, 20, 30));
                QVERIFY(!field->font().bold());
            }
        }
        for (QLineEdit* field : framelessFields(session, 2, column))
            QVERIFY(field->font().bold());
        for (QLineEdit* field : framelessFields(session, 1, column))
            QVERIFY(!field->font().bold());
    }
    QVERIFY(session.dialogs.errors().isEmpty());
}

// The colours are really painted: an empty frameless field and the bare panel around it show the panel colour.
void TestBoardColors::colourReallyPainted()
{
    BoardSession session;
    session.addBoard(kBoard, "[Colors]\nBackground Monster=3381555\nBackground NPC=10066329\n");
    QVERIFY(session.open(kBoard));
    TForm1& board = session.board();
    // Renders the board with its child widgets into an image, so the checks below see painted
    // pixels instead of palette entries, which a style could ignore.
    const QImage image = board.grab().toImage();

    const QColor monster(51, 153, 51); // 3381555
    const QColor npc(153, 153, 153);   // 10066329
    QLineEdit* field = session.edit(QStringLiteral("Edit_S1_4_5"));
    // With text in the field, the pixel at its centre could belong to a letter instead of the
    // background.
    QVERIFY(field->text().isEmpty());
    QCOMPARE(pixelAt(image, field->mapTo(&board, field->rect().center())), monster);
    // One pixel in from the corner, where a frame would show if the field drew one.
    QCOMPARE(pixelAt(image, field->mapTo(&board, QPoint(1, 1))), monster);
    const auto bare = bareSpotOf(panel(session, 4, 5), &board);
    // Without a bare spot the optional is empty and must not be dereferenced below.
    QVERIFY(bare);
    QCOMPARE(pixelAt(image, *bare), monster);

    // A field from another row with another colour, so an image painted in the monster colour
    // throughout would not pass.
    QLineEdit* npcField = session.edit(QStringLiteral("Edit_ZielZauber_2_3"));
    QCOMPARE(pixelAt(image, npcField->mapTo(&board, npcField->rect().center())), npc);
}

QTEST_MAIN(TestBoardColors)
#include "tst_boardcolors.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoardFixtures.h"
#include "support/BoardSession.h"

namespace {

// The order matters: storedPanelsAreShownAsStored() pairs these keys by position with its list of
// stored texts. The name is left out because it is saved as text, not as a number.
const QStringList kValueKeys = {QStringLiteral("HP"),        QStringLiteral("PA"),  QStringLiteral("S1"),
                                QStringLiteral("S2"),        QStringLiteral("INI"), QStringLiteral("Zauber"),
                                QStringLiteral("ZielZauber")};

// The section that saving writes for a player without stored data. It ends after its last key with
// no blank line, so callers put the "\n" between two sections themselves.
QByteArray defaultPanel(int column)
{
    return "[Panel " + QByteArray::number(column) + "]\nName=\nHP=0\nPA=0\nS1=0\nS2=0\nINI=0\nZauber=0\nZielZauber=0\n";
}

} // namespace

// Follows the player row from the board file into the fields and back. The tests put a board into
// the session's folder, open it, perhaps change fields, and save either with Ctrl+I, which returns
// to the start window, or by closing the board, which ends the program. They then compare the
// file's bytes or open the board again. Loading shows the stored text as it is, and the conversion
// to whole numbers happens on saving, so the two directions are tested apart.
class TestBoardSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedPanelsAreShownAsStored();
    void savingAnUnchangedBoardKeepsEveryByte();
    void savingConvertsOnlyTheValues();
    void emptyBoardShowsDefaultsAndGainsSixSections();
    void typedValuesAreSavedAsNumbers_data();
    void typedValuesAreSavedAsNumbers();
    void savingTwiceChangesNothing();
    void playerRowSurvivesARestart();
    void positionGoesIntoTheSettingsFile();
    void missingBoardFileIsCreatedBySaving();
};

// Loading puts each stored text into its field unchanged: names longer than can be typed, negative values and
// text that is not a number alike.
void TestBoardSave::storedPanelsAreShownAsStored()
{
    // Both boards are opened in one session, so the second also shows that nothing of the first
    // stays in the fields: the third name is "Thorgrim" in the first and has to be empty in the
    // second.
    BoardSession session;
    session.addBoardFixture(QStringLiteral("Stammtisch.ini"), QStringLiteral("Stammtisch"));
    session.addBoardFixture(QStringLiteral("Unordentlich.ini"), QStringLiteral("Unordentlich"));
    QVERIFY(session.open(QStringLiteral("Stammtisch")));

    const QStringList names = {QStringLiteral("Alrik"),
                               QStringLiteral("Mira"),
                               QStringLiteral("Thorgrim"),
                               QStringLiteral("Liandra"),
                               QStringLiteral("Bartholomäus von Greifenfurt"),
                               QString()};
    for (int column = 1; column <= 6; ++column)
        QCOMPARE(session.edit(QStringLiteral("Edit_Name_%1").arg(column))->text(), names[column - 1]);
    QCOMPARE(session.edit(QStringLiteral("Edit_HP_1_3"))->text(), QStringLiteral("-3"));
    QCOMPARE(session.edit(QStringLiteral("Edit_PA_1_5"))->text(), QStringLiteral("-15"));
    QCOMPARE(session.edit(QStringLiteral("Edit_ZielZauber_1_4"))->text(), QStringLiteral("14"));

    // Leaves the first board for the start window, from where the second is opened.
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(session.open(QStringLiteral("Unordentlich")));
    // In the order of kValueKeys: HP is "abc", PA "007" and so on to ZielZauber, one above the
    // largest signed 32-bit number. The empty text is INI, whose key is stored without a value; it
    // stays empty, while a key that is missing shows 0.
    const QStringList stored = {
        QStringLiteral("abc"), QStringLiteral("007"),       QStringLiteral("123,4"), QStringLiteral("+5"), QString(),
        QStringLiteral("-0"),  QStringLiteral("2147483648")};
    // The file has blanks around this name, as the bytes expected in savingConvertsOnlyTheValues()
    // show; they are not part of the text in the field.
    QCOMPARE(session.edit(QStringLiteral("Edit_Name_1"))->text(), QStringLiteral("Mira"));
    for (int i = 0; i < kValueKeys.size(); ++i)
        QCOMPARE(session.edit(QStringLiteral("Edit_%1_1_1").arg(kValueKeys[i]))->text(), stored[i]);
    // Missing keys and a missing section show an empty name and zeros.
    QCOMPARE(session.edit(QStringLiteral("Edit_HP_1_2"))->text(), QStringLiteral("12"));
    QCOMPARE(session.edit(QStringLiteral("Edit_PA_1_2"))->text(), QStringLiteral("0"));
    QCOMPARE(session.edit(QStringLiteral("Edit_Name_3"))->text(), QString());
    for (const QString& key : kValueKeys)
        QCOMPARE(session.edit(QStringLiteral("Edit_%1_1_3").arg(key))->text(), QStringLiteral("0"));
}

// Saving a board whose values are all whole numbers gives back the file byte for byte: comments, other sections,
// colours, bestiary settings and keys added by hand stay where they are.
void TestBoardSave::savingAnUnchangedBoardKeepsEveryByte()
{
    BoardSession session;
    session.addBoardFixture(QStringLiteral("Stammtisch.ini"), QStringLiteral("Stammtisch"));
    // Taken before the board is opened, so it is the fixture as it was and not the result of a
    // save.
    const QByteArray original = session.boardBytes(QStringLiteral("Stammtisch"));
    // Makes sure the fixture really holds a key added by hand; without one the comparison would
    // say nothing about such keys.
    QVERIFY(original.contains("Notiz=Schuldet Mira 5 Silber\n"));

    QVERIFY(session.open(QStringLiteral("Stammtisch")));
    QVERIFY(session.activate());
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(session.boardBytes(QStringLiteral("Stammtisch")), original);

    // The second round saves by closing, so both ways of saving are held to the same bytes.
    QVERIFY(session.open(QStringLiteral("Stammtisch")));
    QVERIFY(session.board().close());
    QCOMPARE(session.boardBytes(QStringLiteral("Stammtisch")), original);
}

// Saving turns each stored value into a whole number (-1 for text that is not one), adds the missing keys and
// sections in their order, and leaves everything else as it was: a line whose value reads as it is saved (a name
// with blanks around it, a number with blanks) keeps its bytes.
void TestBoardSave::savingConvertsOnlyTheValues()
{
    BoardSession session;
    session.addBoardFixture(QStringLiteral("Unordentlich.ini"), QStringLiteral("Unordentlich"));
    QVERIFY(session.open(QStringLiteral("Unordentlich")));
    QVERIFY(session.activate());
    session.pressKey(Qt::Key_I, Qt::ControlModifier);

    // Traced from the stored texts of Panel 1: "abc", "123,4" and the empty INI are not whole
    // numbers and become -1, "007" becomes 7, "+5" becomes 5, "-0" becomes 0, and 2147483648 does
    // not fit 32 bits and becomes -1. " 12 " in Panel 2 already reads as 12, so its line keeps the
    // blanks. Panels 3, 5 and 6 are appended after Panel 4 and not sorted in between.
    const QByteArray expected = "[Panel 1]\n"
                                "Name =  Mira  \n"
                                "HP=-1\n"
                                "PA=7\n"
                                "S1=-1\n"
                                "S2=5\n"
                                "INI=-1\n"
                                "Zauber=0\n"
                                "ZielZauber=-1\n"
                                "\n"
                                "[Panel 2]\n"
                                "Name=Alrik\n"
                                "HP= 12 \n"
                                "PA=0\n"
                                "S1=0\n"
                                "S2=0\n"
                                "INI=0\n"
                                "Zauber=0\n"
                                "ZielZauber=0\n"
                                "\n"
                                "[Panel 4]\n"
                                "Name=Liandra\n"
                                "HP=24\n"
                                "PA=10\n"
                                "S1=8\n"
                                "S2=9\n"
                                "INI=13\n"
                                "Zauber=16\n"
                                "ZielZauber=14\n"
                                "\n" +
                                defaultPanel(3) + "\n" + defaultPanel(5) + "\n" + defaultPanel(6);
    QCOMPARE(session.boardBytes(QStringLiteral("Unordentlich")), expected);
}

// An empty board file shows empty names and zeros, and its first save writes the six player sections in order.
void TestBoardSave::emptyBoardShowsDefaultsAndGainsSixSections()
{
    BoardSession session;
    session.addBoard(QStringLiteral("Leer"));
    QVERIFY(session.open(QStringLiteral("Leer")));
    for (int column = 1; column <= 6; ++column) {
        QCOMPARE(session.edit(QStringLiteral("Edit_Name_%1").arg(column))->text(), QString());
        // The 1 in the middle of the field name is fixed text for the player row; the key fills
        // the first marker and the column the second.
        for (const QString& key : kValueKeys)
            QCOMPARE(session.edit(QStringLiteral("Edit_%1_1_%2").arg(key).arg(column))->text(), QStringLiteral("0"));
    }
    QVERIFY(session.board().close());
    QByteArray expected;
    // The blank line goes before each section but the first, so the file neither starts nor ends
    // with one.
    for (int column = 1; column <= 6; ++column)
        expected += (column > 1 ? "\n" : "") + defaultPanel(column);
    QCOMPARE(session.boardBytes(QStringLiteral("Leer")), expected);
}

// Each row names a field, the text typed into it, and the section and line that have to be in the
// file afterwards. The section is given without its brackets, as sectionLines() is called with it.
void TestBoardSave::typedValuesAreSavedAsNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("name with blanks around it") << "Edit_Name_1"
                                                << "  Mira  " << QByteArray("Panel 1") << QByteArray("Name=Mira");
    QTest::newRow("name of blanks only") << "Edit_Name_2"
                                         << "   " << QByteArray("Panel 2") << QByteArray("Name=");
    // An emptied field is saved as -1, not as the 0 that a missing key shows.
    QTest::newRow("empty hit points") << "Edit_HP_1_3"
                                      << "" << QByteArray("Panel 3") << QByteArray("HP=-1");
    QTest::newRow("decimal comma") << "Edit_S1_1_4"
                                   << "123,4" << QByteArray("Panel 4") << QByteArray("S1=-1");
    QTest::newRow("blanks around a number") << "Edit_S2_1_5"
                                            << " 12 " << QByteArray("Panel 5") << QByteArray("S2=12");
    // The sign is kept, so negative values are valid, and a -1 in the file may be a typed one as
    // well as the mark for text that is no number.
    QTest::newRow("negative") << "Edit_INI_1_6"
                              << "-7" << QByteArray("Panel 6") << QByteArray("INI=-7");
    QTest::newRow("letters") << "Edit_Zauber_1_1"
                             << "x1" << QByteArray("Panel 1") << QByteArray("Zauber=-1");
    QTest::newRow("leading zeros") << "Edit_ZielZauber_1_2"
                                   << "0042" << QByteArray("Panel 2") << QByteArray("ZielZauber=42");
    // Above 2147483647 the value counts as not a number; it is not cut down to the largest one.
    QTest::newRow("beyond 32 bits") << "Edit_HP_1_2"
                                    << "99999999999" << QByteArray("Panel 2") << QByteArray("HP=-1");
    QTest::newRow("plus sign") << "Edit_S1_1_3"
                               << "+3" << QByteArray("Panel 3") << QByteArray("S1=3");
    // The limit of the arrows does not apply to typed values: saving writes 1500 without reducing
    // it.
    QTest::newRow("hit points beyond the arrows' range") << "Edit_HP_1_6"
                                                         << "1500" << QByteArray("Panel 6") << QByteArray("HP=1500");
}

// What the user types into a player field is saved as the trimmed name or as a whole number, -1 when it is not one.
void TestBoardSave::typedValuesAreSavedAsNumbers()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, line);

    BoardSession session;
    session.addBoardFixture(QStringLiteral("Stammtisch.ini"), QStringLiteral("Stammtisch"));
    QVERIFY(session.open(QStringLiteral("Stammtisch")));
    QVERIFY(session.activate());
    session.retype(session.edit(field), typed);
    // The field has to hold the text exactly as typed, blanks and letters included. This places
    // the conversion in the saving and not in the typing.
    QCOMPARE(session.edit(field)->text(), typed);
    session.pressKey(Qt::Key_I, Qt::ControlModifier);

    const QByteArrayList lines = sectionLines(session.boardBytes(QStringLiteral("Stammtisch")), section);
    // On failure the whole section is printed, its lines separated by bars, so the line that was
    // written instead can be seen.
    QVERIFY2(lines.contains(line), lines.join('|').constData());
    // Keys keep their places.
    QByteArrayList keys;
    // Reduces the section to its key names, leaving out comment lines, so that only the order is
    // compared.
    for (const QByteArray& each : lines)
        if (!each.startsWith(';'))
            keys.append(each.left(each.indexOf('=')));
    QByteArrayList expected = {"Name", "HP", "PA", "S1", "S2", "INI", "Zauber", "ZielZauber"};
    // The fixture's first panel has the extra key added by hand, which has to stay behind the
    // known ones.
    if (section == "Panel 1")
        expected.append("Notiz");
    QCOMPARE(keys, expected);
}

// Saving again without changes leaves the board file as the first save wrote it.
void TestBoardSave::savingTwiceChangesNothing()
{
    BoardSession session;
    session.addBoardFixture(QStringLiteral("Unordentlich.ini"), QStringLiteral("Unordentlich"));
    QVERIFY(session.open(QStringLiteral("Unordentlich")));
    QVERIFY(session.activate());
    // Panel 5 has no section in this fixture, so the first save both converts old values and adds
    // sections, and the second has to find nothing left to do.
    session.retype(session.edit(QStringLiteral("Edit_Name_5")), QStringLiteral("Zora"));
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    const QByteArray first = session.boardBytes(QStringLiteral("Unordentlich"));

    QVERIFY(session.open(QStringLiteral("Unordentlich")));
    QVERIFY(session.board().close());
    QCOMPARE(session.boardBytes(QStringLiteral("Unordentlich")), first);
}

// The player row comes back after the program has ended and started again exactly as it was when it ended.
void TestBoardSave::playerRowSurvivesARestart()
{
    BoardSession session;
    session.addBoardFixture(QStringLiteral("Stammtisch.ini"), QStringLiteral("Stammtisch"));
    QVERIFY(session.open(QStringLiteral("Stammtisch")));
    QVERIFY(session.activate());
    session.retype(session.edit(QStringLiteral("Edit_Name_6")), QStringLiteral("Zora"));
    session.retype(session.edit(QStringLiteral("Edit_PA_1_2")), QStringLiteral("13"));
    // The hit points are changed with the arrows as well as by typing elsewhere, so values set
    // without the keyboard are covered too.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(session.control(QStringLiteral("Arrow1")), Qt::LeftButton);
    QTest::mouseClick(session.control(QStringLiteral("Arrow42")), Qt::RightButton);
    // Collects 6 names and 6 x 7 values, 48 texts. The loop after the restart uses the same order,
    // since the lists are compared by position.
    QStringList before;
    for (int column = 1; column <= 6; ++column) {
        before.append(session.edit(QStringLiteral("Edit_Name_%1").arg(column))->text());
        for (const QString& key : kValueKeys)
            before.append(session.edit(QStringLiteral("Edit_%1_1_%2").arg(key).arg(column))->text());
    }
    // Fixed numbers show that the clicks took effect; otherwise an unchanged row would pass the
    // comparison at the end.
    QCOMPARE(session.edit(QStringLiteral("Edit_HP_1_1"))->text(), QStringLiteral("29"));
    QCOMPARE(session.edit(QStringLiteral("Edit_HP_1_6"))->text(), QStringLiteral("1"));
    QVERIFY(session.board().close());
    // The folder outlives stop() and start(), so the row can come back from the file alone. The
    // fields are looked up anew afterwards, and no widget pointer is kept across the restart.
    session.stop();

    session.start();
    QVERIFY(session.open(QStringLiteral("Stammtisch")));
    QStringList after;
    for (int column = 1; column <= 6; ++column) {
        after.append(session.edit(QStringLiteral("Edit_Name_%1").arg(column))->text());
        for (const QString& key : kValueKeys)
            after.append(session.edit(QStringLiteral("Edit_%1_1_%2").arg(key).arg(column))->text());
    }
    QCOMPARE(after, before);
}

// Saving writes the board window's place into the settings file, keeping its other sections, and the next
// showing puts the window there again.
void TestBoardSave::positionGoesIntoTheSettingsFile()
{
    BoardSession session;
    // One screen of known size, so that the place 120, 80 lies well inside it whatever machine
    // runs the test.
    FakeScreens screens(1, QSize(1920, 1080));
    session.addBoard(QStringLiteral("Goblins"));
    session.folder.write(BoardSession::settingsPath(), "; written by hand\n[Settings]\nlanguage=0\n");
    QVERIFY(session.open(QStringLiteral("Goblins")));
    QVERIFY(session.activate());
    session.board().move(120, 80);
    // Checked before saving, so a move that did not happen is not mistaken for a wrongly stored
    // place.
    QCOMPARE(session.board().pos(), QPoint(120, 80));
    session.pressKey(Qt::Key_I, Qt::ControlModifier);

    // Compares the whole file: the comment and the language stay as written, and the new section
    // follows after a blank line.
    QCOMPARE(session.folder.read(BoardSession::settingsPath()),
             QByteArray("; written by hand\n[Settings]\nlanguage=0\n\n[Screen]\nX-POS=120\nY-POS=80\n"));
    // Moves the window away first. Left at 120, 80 it would pass the last check even if showing it
    // restored nothing.
    session.board().move(0, 0);
    QVERIFY(session.open(QStringLiteral("Goblins")));
    QCOMPARE(session.board().pos(), QPoint(120, 80));
}

// A board whose file has gone opens empty, and saving creates the file.
void TestBoardSave::missingBoardFileIsCreatedBySaving()
{
    BoardSession session;
    session.addBoard(QStringLiteral("Goblins"));
    QVERIFY(session.open(QStringLiteral("Goblins")));
    // Going back shows the start window, which lists the board while its file still exists; the
    // file can then be removed behind the list's back.
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(QFile::remove(session.folder.filePath(BoardSession::boardPath(QStringLiteral("Goblins")))));

    // The start window lists the boards when shown; the file goes after that, before the user opens it.
    QVERIFY(session.open(QStringLiteral("Goblins")));
    QCOMPARE(session.edit(QStringLiteral("Edit_Name_1"))->text(), QString());
    QCOMPARE(session.edit(QStringLiteral("Edit_HP_1_1"))->text(), QStringLiteral("0"));
    // Opening alone must not create the file; closing the board does.
    QVERIFY(!session.folder.exists(BoardSession::boardPath(QStringLiteral("Goblins"))));
    QVERIFY(session.board().close());
    // Checking the first section is enough here, as emptyBoardShowsDefaultsAndGainsSixSections()
    // compares all six.
    QVERIFY(session.boardBytes(QStringLiteral("Goblins")).startsWith(defaultPanel(1)));
}

QTEST_MAIN(TestBoardSave)
#include "tst_boardsave.moc"

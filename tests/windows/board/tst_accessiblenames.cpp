// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/AccessibleNames.h"
#include "storage/TranslationCatalogue.h"
#include "ui/Translator.h"

#include "support/BoardSession.h"

#include <QAccessible>
#include <QFile>
#include <QtTest>

namespace {

// Reads the .po file of one language as raw bytes. A file that cannot be opened gives an empty
// array and no error, so a caller that needs the catalogue has to notice the missing texts itself.
QByteArray shippedCatalogue(const QString& code)
{
    // SHIPPED_LANGUAGES_DIR has to expand to a string literal, because it is joined to the next
    // literal while compiling. For "de" the path ends in /vitrack.de.po.
    QFile file(QStringLiteral(SHIPPED_LANGUAGES_DIR "/vitrack.") + code + QStringLiteral(".po"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder with the shipped translations and one board, opened in German.
bool openBoardInGerman(BoardSession& session)
{
    // The copies keep the shipped file names, and they are written before session.start(), so they
    // already lie in the folder when the program starts.
    for (const QString& code : {QStringLiteral("de"), QStringLiteral("en")})
        session.folder.write(QStringLiteral("languages/vitrack.") + code + QStringLiteral(".po"),
                             shippedCatalogue(code));
    session.addBoard(QStringLiteral("Goblins"));
    session.start();
    // The result is handed on, not checked here: QVERIFY returns from the function it stands in,
    // so it belongs in the test function itself.
    return session.open(QStringLiteral("Goblins"));
}

// Opens the start window's language list and picks an entry with the keyboard, as a user does.
bool pickLanguage(BoardSession& session, int index)
{
    QComboBox* combo = session.startWindow().findControl<QComboBox>(u"ComboBoxEx1");
    combo->showPopup();
    // While the list is open its view takes the keys. Moving there changes the view's current row,
    // and the combo box takes that row over when Return is pressed.
    QAbstractItemView* view = combo->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }))
        return false;
    // Moves downwards only: from row 0 to index 1 it sends one Down. The index has to be a row of
    // the list, since the loop ends by reaching it. When the current row is already at or below
    // the wanted one, no Down is sent.
    while (view->currentIndex().row() < index)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    // Both halves are needed: the list has closed, and the box has taken the wanted entry. If the
    // list opened on a row past the index, Return picks that row and the result is false.
    return QTest::qWaitFor([view] { return !view->isVisible(); }) && combo->currentIndex() == index;
}

// Turns the window column of the test data into the window to search. A value other than "start"
// or "setup" means the board. The caller checks the result for null before using it.
QWidget* controlOf(BoardSession& session, const QString& window, const QString& name)
{
    if (window == u"start")
        return session.startWindow().findControl(name);
    if (window == u"setup")
        return session.setupWindow().findControl(name);
    return session.board().findControl(name);
}

// What a screen reader gets as the control's name and description. Qt on Linux reports a combo box's text as
// its name, so for those boxes the name set on the widget is what is checked, and the description (which a
// screen reader does get) names the box as well.
QString screenReaderText(QWidget* control, QAccessible::Text text)
{
    if (text == QAccessible::Name && qobject_cast<QComboBox*>(control))
        return control->accessibleName();
    // Qt keeps ownership of the interface, so it is not deleted here. A widget without one gives a
    // marker text, which then stands in the failed comparison instead of a null pointer being
    // followed.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(text) : QStringLiteral("<no accessible interface>");
}

} // namespace

// Checks what assistive technology gets from the program: the names of single controls before and
// after a change of language, the order in which Tab reaches the board's fields, and the
// catalogues those names are translated with. The first two run a whole program session built by
// openBoardInGerman() and read controls through screenReaderText(); the last reads the shipped
// files directly. Each run of a test function makes its own session, so a language picked in one
// data row does not carry over to the next.
class TestAccessibleNames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void namesFollowTheAppliedLanguage_data();
    void namesFollowTheAppliedLanguage();
    void tabReadsTheBoardPanelByPanel();
    void shippedCataloguesHaveEveryWord_data();
    void shippedCataloguesHaveEveryWord();
};

// Qt Test calls this once before the first test function, so the name is set before a session
// starts and looks for its catalogues.
void TestAccessibleNames::initTestCase()
{
    // The catalogues are named after the program, not after this test.
    ui::Translator::setProgramName(QStringLiteral("vitrack"));
}

// Each row gives the window, the object name, the German and English names and then the two
// descriptions; an empty description means that none may be reported. In the row titles "4,1" is
// panel row and column. Creature boxes count their rows from the second panel row, as the players
// have none: the box of panel 4,1 is ComboBox_3_1.
void TestAccessibleNames::namesFollowTheAppliedLanguage_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("germanHint");
    QTest::addColumn<QString>("englishHint");
    // The arrows report this hint unchanged as their description, for raising and for lowering
    // alike.
    const QString arrowDe = "Jeder Klick: um 1";
    const QString arrowEn = "Each click: by 1";
    // The box rows put the control's own name in front, giving "NSC 3, Kreatur. Kreatur wählen:
    // tippen oder Liste öffnen" for panel 2,3.
    const QString boxDe = "Kreatur wählen: tippen oder Liste öffnen";
    const QString boxEn = "Choose a creature: type or open the list";
    // Panel 1, 2: the second player.
    QTest::newRow("name 1,2") << "board"
                              << "Edit_Name_2"
                              << "Spieler 2, Name"
                              << "Player 2, Name"
                              << ""
                              << "";
    // Arrow names carry no panel position. Arrow3 and Arrow4 belong to player 2 but Arrow11 and
    // Arrow12 to monster 7, so the number cannot be worked out from row and column as it can for
    // the edit fields.
    QTest::newRow("down 1,2") << "board"
                              << "Arrow3"
                              << "Spieler 2, Lebenspunkte senken"
                              << "Player 2, Lower hit points" << arrowDe << arrowEn;
    // Value fields are named by key, panel row and column, here HP, 1 and 2. The name field above
    // has the column alone, because names exist in the player row only.
    QTest::newRow("HP 1,2") << "board"
                            << "Edit_HP_1_2"
                            << "Spieler 2, Lebenspunkte"
                            << "Player 2, Hit points"
                            << ""
                            << "";
    QTest::newRow("up 1,2") << "board"
                            << "Arrow4"
                            << "Spieler 2, Lebenspunkte erhöhen"
                            << "Player 2, Raise hit points" << arrowDe << arrowEn;
    QTest::newRow("PA 1,2") << "board"
                            << "Edit_PA_1_2"
                            << "Spieler 2, Abwehr"
                            << "Player 2, Defence"
                            << ""
                            << "";
    QTest::newRow("S1 1,2") << "board"
                            << "Edit_S1_1_2"
                            << "Spieler 2, Nahkampf"
                            << "Player 2, Close combat"
                            << ""
                            << "";
    QTest::newRow("S2 1,2") << "board"
                            << "Edit_S2_1_2"
                            << "Spieler 2, Fernkampf"
                            << "Player 2, Ranged combat"
                            << ""
                            << "";
    QTest::newRow("INI 1,2") << "board"
                             << "Edit_INI_1_2"
                             << "Spieler 2, Initiative"
                             << "Player 2, Initiative"
                             << ""
                             << "";
    QTest::newRow("Zauber 1,2") << "board"
                                << "Edit_Zauber_1_2"
                                << "Spieler 2, Zauber"
                                << "Player 2, Spell"
                                << ""
                                << "";
    QTest::newRow("ZielZauber 1,2") << "board"
                                    << "Edit_ZielZauber_1_2"
                                    << "Spieler 2, Zielzauber"
                                    << "Player 2, Targeted spell"
                                    << ""
                                    << "";
    // Panel 2, 3: the third NPC.
    QTest::newRow("box 2,3") << "board"
                             << "ComboBox_1_3"
                             << "NSC 3, Kreatur"
                             << "NPC 3, Creature"
                             << "NSC 3, Kreatur. " + boxDe << "NPC 3, Creature. " + boxEn;
    // Panel 4, 1: the seventh monster, the first of the second monster row.
    QTest::newRow("box 4,1") << "board"
                             << "ComboBox_3_1"
                             << "Monster 7, Kreatur"
                             << "Monster 7, Creature"
                             << "Monster 7, Kreatur. " + boxDe << "Monster 7, Creature. " + boxEn;
    QTest::newRow("down 4,1") << "board"
                              << "Arrow11"
                              << "Monster 7, Lebenspunkte senken"
                              << "Monster 7, Lower hit points" << arrowDe << arrowEn;
    QTest::newRow("HP 4,1") << "board"
                            << "Edit_HP_4_1"
                            << "Monster 7, Lebenspunkte"
                            << "Monster 7, Hit points"
                            << ""
                            << "";
    QTest::newRow("up 4,1") << "board"
                            << "Arrow12"
                            << "Monster 7, Lebenspunkte erhöhen"
                            << "Monster 7, Raise hit points" << arrowDe << arrowEn;
    QTest::newRow("PA 4,1") << "board"
                            << "Edit_PA_4_1"
                            << "Monster 7, Abwehr"
                            << "Monster 7, Defence"
                            << ""
                            << "";
    // Both languages use the same words here, so this row shows that the name survives the change
    // of language, not that it changes.
    QTest::newRow("INI 4,1") << "board"
                             << "Edit_INI_4_1"
                             << "Monster 7, Initiative"
                             << "Monster 7, Initiative"
                             << ""
                             << "";
    QTest::newRow("ZielZauber 4,1") << "board"
                                    << "Edit_ZielZauber_4_1"
                                    << "Monster 7, Zielzauber"
                                    << "Monster 7, Targeted spell"
                                    << ""
                                    << "";
    // Panel 3, 6: the sixth monster.
    QTest::newRow("S2 3,6") << "board"
                            << "Edit_S2_3_6"
                            << "Monster 6, Fernkampf"
                            << "Monster 6, Ranged combat"
                            << ""
                            << "";
    // The controls of the other windows without a caption of their own; a hint stays the description, and the
    // start window's keys follow it.
    QTest::newRow("add picture") << "start"
                                 << "Image2"
                                 << "Eintrag zufügen"
                                 << "Add entry"
                                 << "Eintrag zufügen. Einfg in der Liste der Spielbretter"
                                 << "Add entry. Insert in the list of boards";
    // This description holds the keys alone, while that of the picture above starts with the
    // control's name.
    QTest::newRow("board list") << "start"
                                << "ListBox1"
                                << "Spielbretter"
                                << "Boards"
                                << "Eingabetaste öffnet das Spielbrett, Einfg fügt ein Spielbrett hinzu, Entf löscht es"
                                << "Enter opens the board, Insert adds a board, Delete deletes it";
    QTest::newRow("language list") << "start"
                                   << "ComboBoxEx1"
                                   << "Sprache"
                                   << "Language"
                                   << ""
                                   << "";
    QTest::newRow("close button") << "start"
                                  << "Button1"
                                  << "Programm beenden"
                                  << "Close application"
                                  << "Programm beenden"
                                  << "Close application";
    // The setup names put the setting first and the group after it without a comma ("Fett NSC"),
    // the reverse of the board's "NSC 3, Kreatur".
    QTest::newRow("NPC background") << "setup"
                                    << "Button3"
                                    << "Hintergrundfarbe NSC"
                                    << "Background Color NPC"
                                    << ""
                                    << "";
    QTest::newRow("monster font swatch") << "setup"
                                         << "Shape6"
                                         << "Schriftfarbe Monster"
                                         << "Font Color Monster"
                                         << ""
                                         << "";
    QTest::newRow("NPC bold") << "setup"
                              << "CheckBox2"
                              << "Fett NSC"
                              << "Bold NPC"
                              << ""
                              << "";
}

// Each control a user works with tells a screen reader whose it is and what it holds, in German as the board
// opens and in English once English is picked in the start window.
void TestAccessibleNames::namesFollowTheAppliedLanguage()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, german);
    QFETCH(QString, english);
    QFETCH(QString, germanHint);
    QFETCH(QString, englishHint);
    BoardSession session;
    QVERIFY(openBoardInGerman(session));
    // The pointer is fetched once and read again after the language has changed, so the same
    // widget has to be renamed in place.
    QWidget* widget = controlOf(session, window, control);
    QVERIFY(widget);

    // The property and the reported text are compared separately, because Qt can report other
    // text, such as a button's caption, when no accessible name is set.
    QCOMPARE(widget->accessibleName(), german);
    QCOMPARE(screenReaderText(widget, QAccessible::Name), german);
    QCOMPARE(screenReaderText(widget, QAccessible::Description), germanHint);

    // The language list is in the start window, so the board is left first. Showing that window
    // may take some turns of the event loop, hence the retrying check.
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QTRY_VERIFY(session.startWindow().isVisible());
    QVERIFY(pickLanguage(session, 1));
    // These comparisons do not retry: the new names have to be in place as soon as pickLanguage()
    // has seen the list close.
    QCOMPARE(widget->accessibleName(), english);
    QCOMPARE(screenReaderText(widget, QAccessible::Name), english);
    QCOMPARE(screenReaderText(widget, QAccessible::Description), englishHint);
    QVERIFY(session.dialogs.shown.isEmpty());
}

// Tab runs through the board row by row, panel by panel from left to right, and within a panel from the name or
// creature to the hit points and on to the six values, so a screen reader reads the board in order.
void TestAccessibleNames::tabReadsTheBoardPanelByPanel()
{
    BoardSession session;
    QVERIFY(openBoardInGerman(session));
    // Tab and focusWidget() work on the active window, so the board has to be active before the
    // first key.
    QVERIFY(session.activate());

    QStringList expected;
    for (int row = 1; row <= board::RowCount; ++row) {
        for (int column = 1; column <= board::ColumnCount; ++column) {
            // Row 4 continues the monster count of row 3: column 1 gives 1 + 6, so "Monster 7, ".
            // Row 2, column 3 gives "NSC 3, ".
            const QString whose = (row == 1   ? QStringLiteral("Spieler ")
                                   : row == 2 ? QStringLiteral("NSC ")
                                              : QStringLiteral("Monster ")) +
                                  QString::number(row <= 3 ? column : column + 6) + QStringLiteral(", ");
            // Eight stops for each panel, of which only the first depends on the row.
            for (const char* what : {row == 1 ? "Name" : "Kreatur", "Lebenspunkte", "Abwehr", "Nahkampf", "Fernkampf",
                                     "Initiative", "Zauber", "Zielzauber"})
                expected.append(whose + QString::fromUtf8(what));
        }
    }
    session.edit(QStringLiteral("Edit_Name_1"))->setFocus(Qt::TabFocusReason);
    QStringList read;
    // Reads first and presses Tab afterwards, so the starting field is the first entry and the
    // last Tab moves on past the last panel, which the check after the loop relies on.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // An editable combo box holds the focus itself, its line edit passing it on, so the
        // creature boxes arrive here as combo boxes.
        read.append(screenReaderText(focused, QAccessible::Name));
        session.pressKey(Qt::Key_Tab);
    }
    QCOMPARE(read, expected);
    // After the last value of the last monster the first player comes round again.
    QCOMPARE(QApplication::focusWidget(), session.control(QStringLiteral("Edit_Name_1")));
}

// The same two codes that openBoardInGerman() copies, but here the files are read from the shipped
// folder without starting the program.
void TestAccessibleNames::shippedCataloguesHaveEveryWord_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("de") << "de";
    QTest::newRow("en") << "en";
}

// The shipped catalogues translate every word the board's names and hints are made of; German keeps the words.
void TestAccessibleNames::shippedCataloguesHaveEveryWord()
{
    QFETCH(QString, code);
    QString error;
    const std::optional<ui::TranslationCatalogue> catalogue =
        ui::TranslationCatalogue::readPo(QStringLiteral(SHIPPED_LANGUAGES_DIR "/vitrack.") + code + ".po", &error);
    QVERIFY2(catalogue, qPrintable(error));
    const QStringList words = board::accessibleWords();
    // The fixed count keeps the loop from passing on an empty list, and it fails when a word is
    // added or dropped without this test being changed too.
    QCOMPARE(words.size(), 16);
    for (const QString& word : words) {
        // The German word itself is the key of the lookup, so a word reworded in the program but
        // not in the catalogue is found missing here.
        const std::optional<QString> translation = catalogue->translation(board::accessibleWordsContext(), word);
        QVERIFY2(translation, qPrintable(word));
        // For English only the presence of a translation is checked, as a word may rightly be the
        // same in both languages, like "Initiative".
        if (code == u"de")
            QCOMPARE(*translation, word);
    }
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"

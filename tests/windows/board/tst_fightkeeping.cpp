// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"
#include "support/BoardSession.h"
#include "windows/board/HelpWindow.h"

#include "ui/PictureBox.h"
#include "ui/Translator.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBoard = u"Gruft"_s;
const QString kBoardFile = u"Gruft.ini"_s;
const QString kValues[] = {u"HP"_s, u"PA"_s, u"S1"_s, u"S2"_s, u"INI"_s, u"Zauber"_s, u"ZielZauber"_s};

// NPCs in the NPC boxes, monsters in the others; item 1 is the first of each, sorted by name.
const QByteArray kBestiary = "NSC;Hexe;20;4;3;;11;9;10\n"
                             "Monster;Goblin;12;5;6;4;9;;\n"
                             "Monster;Ork;15;8;9;;8;;\n"
                             "Monster;Troll;30;10;14;;7;;\n";

bool openGruft(BoardSession& session)
{
    if (!session.folder.exists(BoardSession::boardPath(kBoard))) {
        session.addBoard(kBoard, "[CSV Reading Defaults]\nCSV Filename=Gruft.csv\nCheck Monster=Monster\n"
                                 "Check Monster COL=0\n[Panel 1]\nName=Alrik\nHP=30\n");
        session.folder.write(u"csv/Gruft.csv"_s, kBestiary);
    }
    return session.open(kBoard) && session.activate();
}

QComboBox* box(BoardSession& session, int row, int column)
{
    return session.board().findControl<QComboBox>(u"ComboBox_%1_%2"_s.arg(row - 1).arg(column));
}

QLineEdit* field(BoardSession& session, const QString& value, int row, int column)
{
    return session.edit(u"Edit_%1_%2_%3"_s.arg(value).arg(row).arg(column));
}

// A panel as the window shows it: "name|HP,PA,S1,S2,INI,Zauber,ZielZauber".
QString shown(BoardSession& session, int row, int column)
{
    QStringList values;
    for (const QString& value : kValues)
        values.append(field(session, value, row, column)->text());
    const QString name = row == 1 ? session.edit(u"Edit_Name_%1"_s.arg(column))->text()
                                  : box(session, row, column)->currentText().trimmed();
    return name + u'|' + values.join(u',');
}

// The whole board as the window shows it.
QStringList shownBoard(BoardSession& session)
{
    QStringList panels;
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 6; ++column)
            panels.append(shown(session, row, column));
    return panels;
}

// The same of a panel the fight file keeps.
QString kept(const fight::KeptFight& fight, int row, int column)
{
    const fight::Panel& panel = fight.snapshot.at(row, column);
    return panel.name.trimmed() + u'|' + QStringList(panel.values.begin(), panel.values.end()).join(u',');
}

QStringList keptBoard(const fight::KeptFight& fight)
{
    QStringList panels;
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 6; ++column)
            panels.append(kept(fight, row, column));
    return panels;
}

// The fight the file holds once the keeper has written what it had to.
fight::FightFileRead fightFile(BoardSession& session)
{
    if (!QTest::qWaitFor([&session] { return !session.board().fightController().keeper().isBusy(); }, 10000))
        QTest::qFail("the fight keeper still writes after 10 s", __FILE__, __LINE__);
    return fight::readFightFile(fight::fightFilePath(kBoardFile));
}

QByteArray fightFileBytes()
{
    QFile file(fight::fightFilePath(kBoardFile));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void clickArrow(BoardSession& session, int row, int column, bool up)
{
    const int down = board::DownArrowNumbers[std::size_t(row - 1)][std::size_t(column - 1)];
    QTest::mouseClick(session.control(u"Arrow%1"_s.arg(up ? down + 1 : down)), Qt::LeftButton);
}

// Types text over what a field holds and leaves it with Enter, or with Tab.
void typeAndFinish(BoardSession& session, QLineEdit* edit, const QString& text, bool withEnter = true)
{
    session.retype(edit, text);
    session.pressKey(withEnter ? Qt::Key_Return : Qt::Key_Tab);
}

// The changes a game master makes, by name, each one step.
void change(BoardSession& session, const QString& what)
{
    if (what == u"arrow") {
        clickArrow(session, 3, 1, false);
    } else if (what == u"pick") {
        QVERIFY(pick(box(session, 4, 2), 3));
    } else if (what == u"blank pick") {
        QVERIFY(pick(box(session, 3, 1), 0));
    } else if (what == u"value, Enter") {
        typeAndFinish(session, field(session, u"INI"_s, 2, 1), u"14"_s);
    } else if (what == u"name, leaving") {
        typeAndFinish(session, session.edit(u"Edit_Name_2"_s), u"Mira"_s, false);
    } else if (what == u"restore") {
        session.pressKey(Qt::Key_R, Qt::ControlModifier);
    } else {
        QFAIL(qPrintable(u"no such change: "_s + what));
    }
}

// A board in the middle of a fight: a Goblin picked in the first monster box with a hit taken, a witch among the
// NPCs and a hit on the first player.
void stageFight(BoardSession& session)
{
    QVERIFY(pick(box(session, 3, 1), 1));
    clickArrow(session, 3, 1, false);
    QVERIFY(pick(box(session, 2, 1), 1));
    clickArrow(session, 1, 1, false);
}

} // namespace

class TestFightKeeping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyChangeIsKept_data();
    void everyChangeIsKept();
    void typingIsKeptBeforeItIsFinished();
    void fightCutShortIsOfferedBack_data();
    void fightCutShortIsOfferedBack();
    void ctrlRBringsBackTheLastFight();
    void damagedFightFileIsNoFight();
    void undoAndRedoEachChange_data();
    void undoAndRedoEachChange();
    void typingIsUndoneFirst_data();
    void typingIsUndoneFirst();
    void historyEndsWithTheBoard();
    void deletedBoardTakesItsFight();
    void boardMadeAnewGetsNoOldFight();
    void helpListsTheKeys_data();
    void helpListsTheKeys();
};

void TestFightKeeping::initTestCase()
{
    // The catalogues are named after the program, not after this test.
    ui::Translator::setProgramName(u"vitrack"_s);
}

void TestFightKeeping::everyChangeIsKept_data()
{
    QTest::addColumn<QString>("what");
    for (const char* what : {"arrow", "pick", "blank pick", "value, Enter", "name, leaving"})
        QTest::newRow(what) << QString::fromLatin1(what);
}

// Every change of a panel, an arrow step, a pick, a blank pick, a typed value or name, reaches the board's fight
// file with the whole board as the window shows it; the board file keeps its bytes until the board is saved.
void TestFightKeeping::everyChangeIsKept()
{
    QFETCH(QString, what);
    BoardSession session;
    QVERIFY(openGruft(session));
    QVERIFY(pick(box(session, 3, 1), 1));
    const QByteArray boardBytes = session.boardBytes(kBoard);

    change(session, what);

    const fight::FightFileRead read = fightFile(session);
    QCOMPARE(read.status, fight::FightFileRead::Read);
    QCOMPARE(keptBoard(read.fight), shownBoard(session));
    QVERIFY(!read.fight.ended);
    QVERIFY(qAbs(read.fight.written.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QCOMPARE(session.boardBytes(kBoard), boardBytes);
    QVERIFY(session.dialogs.shown.isEmpty());
}

// What is typed into a field is kept as it is typed, before the field is left.
void TestFightKeeping::typingIsKeptBeforeItIsFinished()
{
    BoardSession session;
    QVERIFY(openGruft(session));
    session.retype(field(session, u"HP"_s, 4, 6), u"17"_s);
    QCOMPARE(kept(fightFile(session).fight, 4, 6), u"|17,,,,,,"_s);
    QCOMPARE(session.board().fight().at(4, 6).value(board::Value::HP), QString());
}

void TestFightKeeping::fightCutShortIsOfferedBack_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("language");
    QTest::newRow("Yes") << true << QString();
    QTest::newRow("No") << false << QString();
    QTest::newRow("Yes, German") << true << u"de"_s;
}

// A board whose program ended without closing it or leaving it with Ctrl+I offers its fight back when it opens next,
// with the time it was kept, in the interface language: Yes fills all 24 panels as they were, No shows the board as
// it loads and keeps the fight file until the next change replaces it.
void TestFightKeeping::fightCutShortIsOfferedBack()
{
    QFETCH(bool, restore);
    QFETCH(QString, language);
    BoardSession session;
    if (!language.isEmpty()) {
        QFile po(QStringLiteral(SHIPPED_LANGUAGES_DIR "/vitrack.de.po"));
        QVERIFY(po.open(QIODevice::ReadOnly));
        session.folder.write(u"languages/vitrack.de.po"_s, po.readAll());
    }
    QVERIFY(openGruft(session));
    stageFight(session);
    session.retype(session.edit(u"Edit_Name_3"_s), u"Zora"_s);
    const QStringList fought = shownBoard(session);
    const QDateTime written = fightFile(session).fight.written;
    const QByteArray keptBytes = fightFileBytes();
    session.stop();

    session.dialogs.answers.enqueue(restore);
    QVERIFY(openGruft(session));
    QCOMPARE(session.dialogs.shown.size(), 1);
    const FakeDialogs::Shown question = session.dialogs.shown.first();
    QCOMPARE(question.kind, u"question"_s);
    const QLocale locale(language.isEmpty() ? u"en"_s : language);
    const QString when = locale.toString(written.toLocalTime().date(), QLocale::LongFormat) + u", "_s +
                         locale.toString(written.toLocalTime().time(), QLocale::ShortFormat);
    if (language.isEmpty()) {
        QCOMPARE(question.title, u"Restore the fight"_s);
        QCOMPARE(question.text,
                 u"The board was not closed the last time it was open.\nRestore the fight of %1?"_s.arg(when));
    } else {
        QCOMPARE(question.title, u"Kampf wiederherstellen"_s);
        QCOMPARE(question.text,
                 u"Das Spielbrett wurde beim letzten Mal nicht geschlossen.\nDen Kampf vom %1 wiederherstellen?"_s.arg(
                     when));
    }

    if (restore) {
        QCOMPARE(shownBoard(session), fought);
        QCOMPARE(box(session, 3, 1)->currentIndex(), 1);
        // The restore is a change: kept, and one step to undo.
        QCOMPARE(keptBoard(fightFile(session).fight), fought);
        session.pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shown(session, 3, 1), u"|,,,,,,"_s);
    } else {
        QCOMPARE(shown(session, 3, 1), u"|,,,,,,"_s);
        QCOMPARE(shown(session, 1, 3), u"|0,0,0,0,0,0,0"_s);
        QCOMPARE(fightFileBytes(), keptBytes);
        clickArrow(session, 4, 4, true);
        QCOMPARE(kept(fightFile(session).fight, 4, 4), u"|0,,,,,,"_s);
    }
}

// After the board was closed or left with Ctrl+I, it opens as it loads, without a question; Ctrl+R then brings
// back its last fight as one step to undo, and does nothing on a board without one.
void TestFightKeeping::ctrlRBringsBackTheLastFight()
{
    BoardSession session;
    QVERIFY(openGruft(session));
    session.pressKey(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(shown(session, 3, 1), u"|,,,,,,"_s);
    stageFight(session);
    const QStringList fought = shownBoard(session);
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(fightFile(session).fight.ended);

    QVERIFY(openGruft(session));
    QVERIFY(session.dialogs.shown.isEmpty());
    QCOMPARE(shown(session, 3, 1), u"|,,,,,,"_s);
    session.pressKey(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(shownBoard(session), fought);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown(session, 3, 1), u"|,,,,,,"_s);
    session.pressKey(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(shownBoard(session), fought);
}

// A fight file that is damaged is read as no fight: the board opens as it loads, one error names the file, Ctrl+R
// does nothing, and the next change replaces the file with the fight.
void TestFightKeeping::damagedFightFileIsNoFight()
{
    BoardSession session;
    const QString path = fight::fightFilePath(kBoardFile);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"program\": \"Vitrack\", \"content\": \"fight\", \"version\": 1, \"panels\": [");
    file.close();

    QVERIFY(openGruft(session));
    QCOMPARE(session.dialogs.errors(), QStringList{u"The kept fight \"%1\" cannot be read: it is damaged"_s.arg(path)});
    QCOMPARE(shown(session, 1, 1), u"Alrik|30,0,0,0,0,0,0"_s);
    const QStringList loaded = shownBoard(session);
    session.pressKey(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(shownBoard(session), loaded);

    clickArrow(session, 1, 1, true);
    QCOMPARE(keptBoard(fightFile(session).fight), shownBoard(session));
}

void TestFightKeeping::undoAndRedoEachChange_data()
{
    QTest::addColumn<QString>("what");
    for (const char* what : {"arrow", "pick", "blank pick", "value, Enter", "name, leaving", "restore"})
        QTest::newRow(what) << QString::fromLatin1(what);
}

// Each change is one step: Ctrl+Z shows the whole board as it was before it, Ctrl+Y and Ctrl+Shift+Z as it was
// after it, and the fight file follows each of them.
void TestFightKeeping::undoAndRedoEachChange()
{
    QFETCH(QString, what);
    BoardSession session;
    QVERIFY(openGruft(session));
    if (what == u"restore") {
        // A last fight to bring back.
        stageFight(session);
        session.pressKey(Qt::Key_I, Qt::ControlModifier);
        QVERIFY(openGruft(session));
    }
    QVERIFY(pick(box(session, 3, 1), 1));
    const QStringList before = shownBoard(session);
    change(session, what);
    const QStringList after = shownBoard(session);
    QVERIFY(after != before);

    using Redo = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    for (const auto& [key, modifiers] :
         {Redo{Qt::Key_Y, Qt::ControlModifier}, Redo{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}}) {
        session.pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shownBoard(session), before);
        QCOMPARE(keptBoard(fightFile(session).fight), before);
        session.pressKey(key, modifiers);
        QCOMPARE(shownBoard(session), after);
        QCOMPARE(keptBoard(fightFile(session).fight), after);
    }
    // The pick made first is the step before.
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown(session, 3, 1), u"|,,,,,,"_s);
    QVERIFY(session.dialogs.shown.isEmpty());
}

void TestFightKeeping::typingIsUndoneFirst_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("value field") << u"Edit_PA_3_1"_s;
    QTest::newRow("player's name") << u"Edit_Name_2"_s;
    QTest::newRow("creature box") << u"ComboBox_2_2"_s;
}

// While a field holds typing not yet finished, Ctrl+Z undoes that typing as a line edit does and leaves the board's
// steps alone; once the typing is undone, the next Ctrl+Z undoes the last step.
void TestFightKeeping::typingIsUndoneFirst()
{
    QFETCH(QString, where);
    BoardSession session;
    QVERIFY(openGruft(session));
    QVERIFY(pick(box(session, 3, 1), 1));
    clickArrow(session, 3, 1, false);
    QCOMPARE(shown(session, 3, 1), u"Goblin|11,5,6,4,9,,"_s);

    QWidget* target = session.control(where);
    QLineEdit* edit = qobject_cast<QLineEdit*>(target) ? qobject_cast<QLineEdit*>(target)
                                                       : qobject_cast<QComboBox*>(target)->lineEdit();
    const QString before = edit->text();
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), u"xy"_s);
    QVERIFY(edit->text() != before);

    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), before);
    QCOMPARE(shown(session, 3, 1), u"Goblin|11,5,6,4,9,,"_s);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown(session, 3, 1), u"Goblin|12,5,6,4,9,,"_s);
}

// The steps belong to the board while it is open: after Ctrl+I and opening it again there is nothing to undo.
void TestFightKeeping::historyEndsWithTheBoard()
{
    BoardSession session;
    QVERIFY(openGruft(session));
    clickArrow(session, 1, 1, true);
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(openGruft(session));
    QCOMPARE(shown(session, 1, 1), u"Alrik|31,0,0,0,0,0,0"_s);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(shown(session, 1, 1), u"Alrik|31,0,0,0,0,0,0"_s);
}

// Deleting a board in the start window deletes the fight kept for it, and only that one.
void TestFightKeeping::deletedBoardTakesItsFight()
{
    BoardSession session;
    session.addBoard(u"Abenteuer"_s);
    QVERIFY(openGruft(session));
    clickArrow(session, 1, 1, true);
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(session.open(u"Abenteuer"_s));
    clickArrow(session, 1, 1, true);
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    const QString gruft = fight::fightFilePath(kBoardFile);
    const QString other = fight::fightFilePath(u"Abenteuer.ini"_s);
    QVERIFY(QFileInfo::exists(gruft) && QFileInfo::exists(other));

    QListWidget* list = session.startWindow().ListBox1;
    list->setCurrentItem(list->findItems(kBoard, Qt::MatchExactly).first());
    session.dialogs.answers.enqueue(true);
    QTest::mouseClick(session.startWindow().Image3, Qt::LeftButton);
    QVERIFY(!session.folder.exists(BoardSession::boardPath(kBoard)));
    QVERIFY(!QFileInfo::exists(gruft));
    QVERIFY(QFileInfo::exists(other));
}

// A board deleted by hand while its fight was cut short, and made anew with "+" under the same name, opens as the new
// board it is: the fight of the board that was there before is not offered, nor brought back by Ctrl+R.
void TestFightKeeping::boardMadeAnewGetsNoOldFight()
{
    BoardSession session;
    QVERIFY(openGruft(session));
    stageFight(session);
    QCOMPARE(fightFile(session).status, fight::FightFileRead::Read);
    session.stop();
    QVERIFY(QFile::remove(session.folder.filePath(BoardSession::boardPath(kBoard))));

    session.start();
    session.dialogs.inputs.enqueue(kBoard);
    QTest::mouseClick(session.startWindow().Image2, Qt::LeftButton);
    QVERIFY(session.folder.exists(BoardSession::boardPath(kBoard)));
    session.dialogs.shown.clear();
    QVERIFY(session.open(kBoard) && session.activate());
    QVERIFY(session.dialogs.shown.isEmpty());
    QCOMPARE(shown(session, 3, 1), u"|,,,,,,"_s);
    session.pressKey(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(shown(session, 3, 1), u"|,,,,,,"_s);
    QCOMPARE(shown(session, 1, 1), u"|0,0,0,0,0,0,0"_s);
}

void TestFightKeeping::helpListsTheKeys_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("English") << u"en"_s
                             << QStringList{
                                    u"Ctrl+S: Colours and bestiary download"_s,
                                    u"Ctrl+I: Save and change boards"_s,
                                    u"Ctrl+Z: Undo the last change"_s,
                                    u"Ctrl+Y, Ctrl+Shift+Z: Redo the change undone last"_s,
                                    u"Ctrl+R: Bring back the last fight of this board"_s,
                                    u"Ctrl+N: The turn passes to the next combatant"_s,
                                    u"Ctrl+Shift+N: The turn goes back to the one before"_s,
                                    u"Ctrl+D: The acting combatant waits; a waiting one with the focus acts now"_s,
                                    u"Ctrl+E: Conditions of the combatant with the focus, or of the acting one"_s,
                                    u"Ctrl+O: The fight's overview and log, beside the board"_s,
                                    u"F1: This list of keys"_s};
    QTest::newRow("German") << u"de"_s
                            << QStringList{
                                   u"Strg+S: Farben und Download des Bestiariums"_s,
                                   u"Strg+I: Speichern und Spielbrett wechseln"_s,
                                   u"Strg+Z: Letzte Änderung zurücknehmen"_s,
                                   u"Strg+Y, Strg+Umschalt+Z: Zurückgenommene Änderung wiederholen"_s,
                                   u"Strg+R: Letzten Kampf dieses Spielbretts zurückholen"_s,
                                   u"Strg+N: Der nächste Kämpfer ist am Zug"_s,
                                   u"Strg+Umschalt+N: Der Zug geht zurück an den vorigen"_s,
                                   u"Strg+D: Der Kämpfer am Zug wartet; ein wartender mit dem Fokus handelt jetzt"_s,
                                   u"Strg+E: Zustände des Kämpfers mit dem Fokus, sonst des handelnden"_s,
                                   u"Strg+O: Übersicht und Protokoll des Kampfes neben dem Spielbrett"_s,
                                   u"F1: Diese Liste der Tasten"_s};
}

// F1 on the board opens a window that lists every key of the board and what it does, in the interface language,
// each row named for a screen reader; the board's caption stays as it is.
void TestFightKeeping::helpListsTheKeys()
{
    QFETCH(QString, language);
    QFETCH(QStringList, rows);
    BoardSession session;
    const QString po = u"vitrack."_s + language + u".po"_s;
    QFile shipped(QStringLiteral(SHIPPED_LANGUAGES_DIR "/") + po);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    session.folder.write(u"languages/"_s + po, shipped.readAll());
    session.folder.write(BoardSession::settingsPath(), language == u"en" ? "[Settings]\nlanguage=1\n" : "");
    QVERIFY(openGruft(session));
    const QString caption = session.board().windowTitle();

    session.pressKey(Qt::Key_F1);
    HelpWindow* help = session.board().keysHelp();
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    QStringList listed;
    for (int row = 1; row <= rows.size(); ++row) {
        const auto* key = help->findChild<QLabel*>(u"HelpKey_%1"_s.arg(row));
        const auto* does = help->findChild<QLabel*>(u"HelpDoes_%1"_s.arg(row));
        QVERIFY(key && does);
        listed.append(key->text() + u": "_s + does->text());
        QCOMPARE(key->accessibleName(), listed.last());
        QCOMPARE(does->accessibleName(), listed.last());
    }
    QCOMPARE(listed, rows);
    QCOMPARE(help->windowTitle(), language == u"en" ? u"Keys of the board"_s : u"Tasten des Spielbretts"_s);
    const auto* close = help->findChild<QPushButton*>(u"HelpClose"_s);
    QCOMPARE(close->accessibleName(), language == u"en" ? u"Close"_s : u"Schließen"_s);
    QCOMPARE(session.board().windowTitle(), caption);

    QTest::mouseClick(const_cast<QPushButton*>(close), Qt::LeftButton);
    QVERIFY(!help->isVisible());
}

QTEST_MAIN(TestFightKeeping)
#include "tst_fightkeeping.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoardFixtures.h"
#include "support/BoardSession.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBoard = QStringLiteral("Goblins");

qsizetype countStartingWith(const QByteArrayList& lines, const QByteArray& start)
{
    return std::count_if(lines.cbegin(), lines.cend(), [&](const QByteArray& line) { return line.startsWith(start); });
}

// Puts a folder where the file at relative is, as a failed write shows itself to root.
bool replaceByFolder(const TestFolder& folder, const QString& relative)
{
    QFile::remove(folder.filePath(relative));
    return QDir().mkpath(folder.filePath(relative));
}

} // namespace

// The board window's answers to files it cannot write and to text with line breaks in its fields.
class TestBoardFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedPlaceWriteNeverKeepsTheBoard_data();
    void failedPlaceWriteNeverKeepsTheBoard();
    void unsavableBoardCanBeClosedWithoutSaving_data();
    void unsavableBoardCanBeClosedWithoutSaving();
    void lineBreaksNeverReachTheBoardFile_data();
    void lineBreaksNeverReachTheBoardFile();
    void everyFieldKeepsOneLine();
};

void TestBoardFaults::failedPlaceWriteNeverKeepsTheBoard_data()
{
    QTest::addColumn<bool>("setupIsAFile");
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("settings file is a folder, closing") << false << true;
    QTest::newRow("settings file is a folder, Ctrl+I") << false << false;
    QTest::newRow("setup folder is a file, closing") << true << true;
    QTest::newRow("setup folder is a file, Ctrl+I") << true << false;
}

// When the window's place cannot be stored, the board is saved all the same, the failure is shown in the error
// box, and closing still ends the program while Ctrl+I still goes back to the start window.
void TestBoardFaults::failedPlaceWriteNeverKeepsTheBoard()
{
    QFETCH(bool, setupIsAFile);
    QFETCH(bool, byClosing);

    BoardSession session;
    session.addBoard(kBoard);
    session.addBoard(QStringLiteral("Zwerge"));
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    session.typeInto(session.edit(QStringLiteral("Edit_Name_1")), QStringLiteral("Mira"));
    QSignalSpy ended(&session.startWindow(), &TForm4::closed);

    const QString blocked = setupIsAFile ? QStringLiteral("setup") : BoardSession::settingsPath();
    if (setupIsAFile) {
        QVERIFY(QDir(session.folder.filePath(blocked)).removeRecursively());
        session.folder.write(blocked, "not a folder");
    } else {
        QVERIFY(replaceByFolder(session.folder, blocked));
    }

    if (byClosing)
        QVERIFY(session.board().close());
    else
        session.pressKey(Qt::Key_I, Qt::ControlModifier);

    QVERIFY(session.boardBytes(kBoard).contains("[Panel 1]\nName=Mira\n"));
    QVERIFY(!session.board().isVisible());
    const QStringList errors = session.dialogs.errors();
    // Closing reports the failed write; going back reports it and then the settings that cannot be read.
    QCOMPARE(errors.size(), byClosing ? 1 : 2);
    for (const QString& error : errors)
        QVERIFY2(error.contains(session.folder.filePath(blocked)), qPrintable(error));
    if (byClosing) {
        QCOMPARE(ended.size(), 1);
        QVERIFY(!session.startWindow().isVisible());
        QVERIFY(!session.board().openBoardFile());
    } else {
        QCOMPARE(ended.size(), 0);
        QVERIFY(session.startWindow().isVisible());
        QVERIFY(session.startWindow().ListBox1->isEnabled());
        QVERIFY(session.open(QStringLiteral("Zwerge")));
    }
}

void TestBoardFaults::unsavableBoardCanBeClosedWithoutSaving_data()
{
    QTest::addColumn<bool>("closeWithoutSaving");
    QTest::newRow("No: stay") << false;
    QTest::newRow("Yes: close without saving") << true;
}

// When the board cannot be saved on closing, the error box asks whether to close without saving: No keeps the
// window open with everything typed, Yes closes it and ends the program without writing anything.
void TestBoardFaults::unsavableBoardCanBeClosedWithoutSaving()
{
    QFETCH(bool, closeWithoutSaving);

    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QLineEdit* name = session.edit(QStringLiteral("Edit_Name_1"));
    session.typeInto(name, QStringLiteral("Mira"));
    QSignalSpy ended(&session.startWindow(), &TForm4::closed);
    const QString board = BoardSession::boardPath(kBoard);
    QVERIFY(replaceByFolder(session.folder, board));
    session.dialogs.answers.enqueue(closeWithoutSaving);

    QCOMPARE(session.board().close(), closeWithoutSaving);

    QCOMPARE(session.dialogs.shown.size(), 1);
    const FakeDialogs::Shown& box = session.dialogs.shown.first();
    QCOMPARE(box.kind, QStringLiteral("error"));
    QVERIFY(box.withYesNo);
    QVERIFY2(box.text.contains(session.folder.filePath(board)), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(session.startWindow().Label15->text()), qPrintable(box.text));
    QCOMPARE(session.startWindow().Label15->text(),
             QStringLiteral("Der Eintrag konnte nicht gespeichert werden. Ohne Speichern schließen?"));
    QVERIFY(!box.waitCursorShown);
    if (closeWithoutSaving) {
        QCOMPARE(ended.size(), 1);
        QVERIFY(!session.board().isVisible());
        QVERIFY(!session.board().openBoardFile());
        QVERIFY(!session.startWindow().isVisible());
    } else {
        QCOMPARE(ended.size(), 0);
        QVERIFY(session.board().isVisible());
        QVERIFY(session.board().openBoardFile());
        QCOMPARE(name->text(), QStringLiteral("Mira"));
    }
    // Nothing was written in the board's place or beside it.
    QVERIFY(QDir(session.folder.filePath(board)).isEmpty());
    QCOMPARE(QDir(session.folder.filePath(QStringLiteral("ini"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{kBoard + QStringLiteral(".ini")});
}

void TestBoardFaults::lineBreaksNeverReachTheBoardFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("paste, LF") << "paste" << u"x\nHP=99"_s << "x HP=99";
    QTest::newRow("paste, CR LF") << "paste" << u"x\r\nHP=99"_s << "x HP=99";
    QTest::newRow("paste, section") << "paste" << u"x\n[Colors]"_s << "x [Colors]";
    QTest::newRow("drop, LF") << "drop" << u"x\nHP=99"_s << "x HP=99";
    QTest::newRow("drop, CR") << "drop" << u"x\rHP=99"_s << "x HP=99";
    QTest::newRow("drop, line separator") << "drop" << u"x\u2028HP=99"_s << "x HP=99";
    QTest::newRow("drop, paragraph separator") << "drop" << u"x\u2029HP=99"_s << "x HP=99";
}

// A name pasted with Ctrl+V or dropped with a line break in it stays on one line: the board file gets one Name
// line, and the hit points are what they were when the board is opened again.
void TestBoardFaults::lineBreaksNeverReachTheBoardFile()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, shown);

    BoardSession session;
    session.addBoard(kBoard, "[Panel 1]\nName=\nHP=12\n");
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    QLineEdit* name = session.edit(QStringLiteral("Edit_Name_1"));
    name->setFocus(Qt::MouseFocusReason);

    if (how == "paste") {
        QGuiApplication::clipboard()->setText(text);
        session.pressKey(Qt::Key_V, Qt::ControlModifier);
    } else {
        // The field takes a drop only after it accepted the drag entering it, as with a real drag.
        QMimeData mime;
        mime.setText(text);
        const QPoint at = name->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(name, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(name, &drop);
        QVERIFY(drop.isAccepted());
    }
    QCOMPARE(name->text(), shown);

    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    const QByteArrayList lines = sectionLines(session.boardBytes(kBoard), "Panel 1");
    QCOMPARE(countStartingWith(lines, "Name="), 1);
    QVERIFY(lines.contains("Name=" + shown.toUtf8()));
    QCOMPARE(countStartingWith(lines, "HP="), 1);
    // No section header of its own.
    QVERIFY(session.boardBytes(kBoard).split('\n').count("[Colors]") <= 1);

    QVERIFY(session.open(kBoard));
    QCOMPARE(session.edit(QStringLiteral("Edit_HP_1_1"))->text(), QStringLiteral("12"));
    QCOMPARE(name->text(), shown);
    QVERIFY(session.dialogs.errors().isEmpty());
}

// Every edit field of the board window, the creature boxes' edit parts included, turns inserted line breaks into
// blanks.
void TestBoardFaults::everyFieldKeepsOneLine()
{
    BoardSession session;
    session.addBoard(kBoard);
    QVERIFY(session.open(kBoard));
    const QList<QLineEdit*> fields = session.board().findChildren<QLineEdit*>();
    // 6 names, 24 x 7 values, 18 creature boxes.
    QCOMPARE(fields.size(), 6 + 24 * 7 + 18);
    for (QLineEdit* field : fields) {
        field->clear();
        field->insert(QStringLiteral("1\n2\u20283"));
        QVERIFY2(!field->text().contains(u'\n') && !field->text().contains(QChar::LineSeparator),
                 qPrintable(field->objectName() + u'/' + field->parentWidget()->objectName()));
    }
}

QTEST_MAIN(TestBoardFaults)
#include "tst_boardfaults.moc"

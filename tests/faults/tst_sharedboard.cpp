// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/IniFile.h"
#include "support/BoardSession.h"

#include <QProcess>

using storage::IniFile;

namespace {

// A board without colours: the bold box of the second copy adds the section.
const QByteArray Board = "[CSV Reading Defaults]\nCSV Filename=\nTrenner=;\n\n"
                         "[Panel 1]\nName=Alrik\nHP=20\nPA=0\nS1=0\nS2=0\nINI=0\nZauber=0\nZielZauber=0\n\n"
                         "[Panel 2]\nName=Mira\nHP=12\nPA=0\nS1=0\nS2=0\nINI=0\nZauber=0\nZielZauber=0\n";

} // namespace

// One board file written by more than the board window: another copy of the program, or the user's editor.
class TestSharedBoard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoCopiesKeepEachOthersChanges();
    void handEditSurvivesTheSave_data();
    void handEditSurvivesTheSave();
};

// Two copies of the program on one folder, both with the board open: the second ticks the players' bold box and
// steps player 2's hit points from 12 to 13, then closes; the first closes last. Both copies' changes are in the
// file: the colours section with the bold flag, 13 hit points, and the name the first copy typed.
void TestSharedBoard::twoCopiesKeepEachOthersChanges()
{
    BoardSession session;
    session.addBoard(QStringLiteral("Kampf"), Board);
    QVERIFY(session.open(QStringLiteral("Kampf")));
    session.retype(session.edit(QStringLiteral("Edit_Name_1")), QStringLiteral("Alrike"));

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QStringLiteral(SECOND_COPY_PATH), {session.folder.path(), QStringLiteral("Kampf.ini")});
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    const IniFile between = IniFile::fromBytes(session.boardBytes(QStringLiteral("Kampf")));
    QCOMPARE(between.readInteger(QStringLiteral("Panel 2"), QStringLiteral("HP"), 0), 13);

    QVERIFY(session.board().close());
    const IniFile saved = IniFile::fromBytes(session.boardBytes(QStringLiteral("Kampf")));
    QCOMPARE(saved.readString(QStringLiteral("Colors"), QStringLiteral("Font Player Bold"), QString()),
             QStringLiteral("1"));
    QCOMPARE(saved.readInteger(QStringLiteral("Panel 2"), QStringLiteral("HP"), 0), 13);
    QCOMPARE(saved.readString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QString()), QStringLiteral("Alrike"));
    QCOMPARE(saved.readString(QStringLiteral("Panel 2"), QStringLiteral("Name"), QString()), QStringLiteral("Mira"));
}

void TestSharedBoard::handEditSurvivesTheSave_data()
{
    QTest::addColumn<QByteArray>("edited"); // the board file after the hand edit
    QTest::addColumn<bool>("closing");      // saved by closing the window rather than by Ctrl+I
    QTest::addColumn<QString>("section");   // a value the hand edit wrote, and that the save keeps
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QByteArray newSection = Board + "\n[Notizen]\nRunde=3\n";
    QByteArray newKey = Board;
    newKey.replace("[Panel 1]\n", "[Panel 1]\nVerwundet=ja\n");
    QByteArray changedKey = Board;
    changedKey.replace("Trenner=;", "Trenner=,");
    QTest::newRow("a section added, Ctrl+I") << newSection << false << "Notizen"
                                             << "Runde"
                                             << "3";
    QTest::newRow("a section added, closing") << newSection << true << "Notizen"
                                              << "Runde"
                                              << "3";
    QTest::newRow("a key added to a panel, Ctrl+I") << newKey << false << "Panel 1"
                                                    << "Verwundet"
                                                    << "ja";
    QTest::newRow("a value the board does not write changed, Ctrl+I") << changedKey << false << "CSV Reading Defaults"
                                                                      << "Trenner"
                                                                      << ",";
}

// A section or key the user adds by hand while the board is open, or a value changed by hand, is still in the file
// after the board saves its player row, beside what was typed into the board.
void TestSharedBoard::handEditSurvivesTheSave()
{
    QFETCH(QByteArray, edited);
    QFETCH(bool, closing);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    BoardSession session;
    session.addBoard(QStringLiteral("Kampf"), Board);
    QVERIFY(session.open(QStringLiteral("Kampf")));
    session.retype(session.edit(QStringLiteral("Edit_HP_1_2")), QStringLiteral("9"));
    session.addBoard(QStringLiteral("Kampf"), edited);

    if (closing) {
        QVERIFY(session.board().close());
    } else {
        session.pressKey(Qt::Key_I, Qt::ControlModifier);
        QVERIFY(!session.board().isVisible());
    }
    QCOMPARE(session.dialogs.errors(), QStringList());
    const IniFile saved = IniFile::fromBytes(session.boardBytes(QStringLiteral("Kampf")));
    QCOMPARE(saved.readString(section, key, QString()), value);
    QCOMPARE(saved.readInteger(QStringLiteral("Panel 2"), QStringLiteral("HP"), 0), 9);
    QCOMPARE(saved.readString(QStringLiteral("Panel 1"), QStringLiteral("Name"), QString()), QStringLiteral("Alrik"));
}

QTEST_MAIN(TestSharedBoard)
#include "tst_sharedboard.moc"

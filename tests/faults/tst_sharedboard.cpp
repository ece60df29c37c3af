// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightFile.h"
#include "storage/IniFile.h"
#include "support/BoardSession.h"

#include <QFile>
#include <QProcess>

using storage::IniFile;

namespace {

// A board without colours: the bold box of the second copy adds the section.
const QByteArray Board = "[CSV Reading Defaults]\nCSV Filename=\nTrenner=;\n\n"
                         "[Panel 1]\nName=Alrik\nHP=20\nPA=0\nS1=0\nS2=0\nINI=0\nZauber=0\nZielZauber=0\n\n"
                         "[Panel 2]\nName=Mira\nHP=12\nPA=0\nS1=0\nS2=0\nINI=0\nZauber=0\nZielZauber=0\n";

// The sample board the program ships: panels 1 to 4, and no colours.
QByteArray sampleBoard()
{
    QFile file(QStringLiteral(SHIPPED_BOARDS_DIR "/Abenteuer.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample board as a hand may write it, with blanks around every "=" of the panels.
QByteArray spacedBoard()
{
    const QByteArray sample = sampleBoard();
    const qsizetype panels = sample.indexOf("[Panel 1]");
    return sample.left(panels) + QByteArray(sample.mid(panels)).replace("=", " = ");
}

// Starts the second copy on the board, on the same program folder and state folder as this copy; with wait, it
// stops before closing until told to go on.
bool startSecondCopy(QProcess& second, const TestFolder& folder, bool wait)
{
    second.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments{folder.path(), folder.statePath(), QStringLiteral("Kampf.ini")};
    if (wait)
        arguments.append(QStringLiteral("wait"));
    second.start(QStringLiteral(SECOND_COPY_PATH), arguments);
    return second.waitForStarted(60000);
}

} // namespace

// One board file written by more than the board window: another copy of the program, or the user's editor.
class TestSharedBoard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoCopiesKeepEachOthersChanges();
    void twoCopiesInEitherCloseOrder_data();
    void twoCopiesInEitherCloseOrder();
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
    QVERIFY(startSecondCopy(second, session.folder, false));
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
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

void TestSharedBoard::twoCopiesInEitherCloseOrder_data()
{
    QTest::addColumn<QByteArray>("board");
    QTest::addColumn<bool>("thisCopyFirst"); // this copy closes before the other one
    QTest::addColumn<bool>("closing");       // this copy leaves by closing the window rather than by Ctrl+I
    QTest::newRow("sample board, this copy closes first") << sampleBoard() << true << true;
    QTest::newRow("sample board, this copy leaves with Ctrl+I first") << sampleBoard() << true << false;
    QTest::newRow("sample board, the other copy closes first") << sampleBoard() << false << true;
    QTest::newRow("sample board, the other copy closes, then Ctrl+I") << sampleBoard() << false << false;
    QTest::newRow("Key = Value board, this copy closes first") << spacedBoard() << true << true;
    QTest::newRow("Key = Value board, this copy leaves with Ctrl+I first") << spacedBoard() << true << false;
    QTest::newRow("Key = Value board, the other copy closes first") << spacedBoard() << false << true;
    QTest::newRow("Key = Value board, the other copy closes, then Ctrl+I") << spacedBoard() << false << false;
}

// Two copies of the program with the sample board open (panels 1 to 4 only), or the same board written with blanks
// around "=": this copy types a name into panel 5, which the file lacks; the other opens the board once this copy
// kept that in the fight file, ticks the players' bold box and steps player 2's hit points up. Whichever closes
// first, the file ends with both copies' changes, and every line that neither copy changed keeps its bytes: a key
// that a copy read as missing and wrote back unchanged is no change of that copy's. The two copies keep one fight:
// the other copy is not asked to restore this copy's fight as one a crash cut short, and the fight kept at the end
// holds both copies' panels.
void TestSharedBoard::twoCopiesInEitherCloseOrder()
{
    QFETCH(QByteArray, board);
    QFETCH(bool, thisCopyFirst);
    QFETCH(bool, closing);
    QVERIFY(board.contains("[Panel 4]") && !board.contains("[Panel 5]"));
    const int hitPoints = IniFile::fromBytes(board).readInteger(QStringLiteral("Panel 2"), QStringLiteral("HP"), 0);

    BoardSession session;
    session.addBoard(QStringLiteral("Kampf"), board);
    QVERIFY(session.open(QStringLiteral("Kampf")));
    session.retype(session.edit(QStringLiteral("Edit_Name_5")), QStringLiteral("Mira"));
    const QString fightFile = fight::fightFilePath(QStringLiteral("Kampf.ini"));
    QTRY_COMPARE(fight::readFightFile(fightFile).fight.snapshot.at(board::PlayerRow, 5).name, QStringLiteral("Mira"));

    QProcess second;
    QVERIFY(startSecondCopy(second, session.folder, thisCopyFirst));
    if (thisCopyFirst) {
        QVERIFY(second.waitForReadyRead(120000));
        QCOMPARE(second.readLine().trimmed(), QByteArray("ready"));
    }
    const auto leave = [&] {
        if (closing) {
            QVERIFY(session.board().close());
        } else {
            session.pressKey(Qt::Key_I, Qt::ControlModifier);
            QVERIFY(!session.board().isVisible());
        }
    };
    if (thisCopyFirst) {
        leave();
        second.write("close\n");
        second.closeWriteChannel();
    }
    QVERIFY(second.waitForFinished(120000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
    if (!thisCopyFirst)
        leave();
    QCOMPARE(session.dialogs.errors(), QStringList());

    const fight::FightFileRead kept = fight::readFightFile(fightFile);
    QCOMPARE(kept.status, fight::FightFileRead::Read);
    QVERIFY(kept.fight.ended);
    QCOMPARE(kept.fight.snapshot.at(board::PlayerRow, 5).name, QStringLiteral("Mira"));
    QCOMPARE(kept.fight.snapshot.at(board::PlayerRow, 2).value(board::Value::HP), QString::number(hitPoints + 1));

    const QByteArray bytes = session.boardBytes(QStringLiteral("Kampf"));
    const IniFile saved = IniFile::fromBytes(bytes);
    QCOMPARE(saved.readString(QStringLiteral("Panel 5"), QStringLiteral("Name"), QString()), QStringLiteral("Mira"));
    QCOMPARE(saved.readInteger(QStringLiteral("Panel 2"), QStringLiteral("HP"), 0), hitPoints + 1);
    QCOMPARE(saved.readString(QStringLiteral("Colors"), QStringLiteral("Font Player Bold"), QString()),
             QStringLiteral("1"));
    // Up to the sections added at the end, the file is the board as it was but for player 2's hit points.
    const qsizetype hitPointsLine = board.indexOf("\nHP", board.indexOf("[Panel 2]")) + 1;
    const QByteArray changed = board.left(hitPointsLine) + "HP=" + QByteArray::number(hitPoints + 1) +
                               board.mid(board.indexOf('\n', hitPointsLine));
    QVERIFY2(bytes.startsWith(changed), bytes.constData());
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
    // On a board written with blanks around "=", a player's value that the board shows and saves unchanged.
    QByteArray spaced = Board;
    spaced.replace("=", " = ");
    QTest::newRow("a player's value changed by hand, blanks around =")
        << QByteArray(spaced).replace("Name = Mira\nHP = 12\nPA = 0", "Name = Mira\nHP = 12\nPA = 99") << true
        << "Panel 2"
        << "PA"
        << "99";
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

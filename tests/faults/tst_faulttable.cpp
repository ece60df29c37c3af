// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoardSession.h"

#include "model/bestiary/BestiaryLoad.h"
#include "model/board/BoardLayout.h"
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"
#include "storage/FileAccess.h"
#include "storage/IniFile.h"
#include "ui/PictureBox.h"
#include "ui/Translator.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The faults a game master may meet with real files, each run through the windows where the program meets it.
// Faults tested elsewhere are listed in the table of docs/reliability.md with the test that shows them.

namespace {

const QString kBoard = u"Goblins"_s;
const QString kDeleteQuestion = u"Soll der ausgewählte Eintrag gelöscht werden?"_s;

// Every file below the program folder with its bytes, the folders themselves marked as such.
QMap<QString, QByteArray> snapshot(const TestFolder& folder)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(folder.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(folder.path().size());
        result.insert(relative, QFileInfo(path).isDir() ? QByteArray("<folder>") : folder.read(relative));
    }
    return result;
}

QLineEdit* hitPoints(BoardSession& session, int column = 1)
{
    return session.edit(board::valueFieldName(board::Value::HP, board::PlayerRow, column));
}

// ---- An injected full disk ---------------------------------------------------------------------------------------

// The temporary file whose writes fail: every write fails while it is empty, else only the writes of a temporary
// file of that name (the program's temporary files start with "." + the name of the file they replace).
QByteArray g_failingFile;
int g_failedWrites = 0;

ssize_t writeFailingFor(int fd, const void* data, size_t size)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    const QByteArray name = length > 0 ? QByteArray(target, length) : QByteArray();
    if (g_failingFile.isEmpty() || name.contains("/." + g_failingFile + '.')) {
        ++g_failedWrites;
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, data, size);
}

// Makes the writes of fileName fail as on a full disk until the guard ends.
auto fullDiskFor(const QByteArray& fileName)
{
    g_failingFile = fileName;
    g_failedWrites = 0;
    storage::setWriteFunctionForTests(writeFailingFor);
    return qScopeGuard([] { storage::setWriteFunctionForTests(nullptr); });
}

// Opens the language list and picks an entry with the keyboard, as a user does.
void pickLanguage(BoardSession& session, int index)
{
    QComboBox* combo = session.startWindow().ComboBoxEx1;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    while (view->currentIndex().row() < index)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
}

// A PO file of count entries that no window uses, then the one entry the test looks for.
QByteArray poOfManyEntries(int count)
{
    QByteArray po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    po.reserve(count * 40);
    for (int i = 0; i < count; ++i)
        po += "msgid \"Text " + QByteArray::number(i) + "\"\nmsgstr \"Text " + QByteArray::number(i) + "\"\n\n";
    po += "msgid \"Soll der ausgewählte Eintrag gelöscht werden?\"\nmsgstr \"Delete the selected entry?\"\n";
    return po;
}

} // namespace

class TestFaultTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void boardTurnedFolderBeforeCtrlI_data();
    void boardTurnedFolderBeforeCtrlI();
    void workingFolderIsAPlainFile_data();
    void workingFolderIsAPlainFile();
    void largeBoardFileKeepsItsBytes_data();
    void largeBoardFileKeepsItsBytes();
    void duplicateSectionsAndKeys_data();
    void duplicateSectionsAndKeys();
    void damagedBestiary_data();
    void damagedBestiary();
    void damagedTranslation_data();
    void damagedTranslation();
    void oversizedFilesAreRefused_data();
    void oversizedFilesAreRefused();
    void fullDiskInTheWindows_data();
    void fullDiskInTheWindows();
    void saveThatWouldPassTheReadLimit_data();
    void saveThatWouldPassTheReadLimit();
    void roundAtItsLimit_data();
    void roundAtItsLimit();
};

void TestFaultTable::initTestCase()
{
    // The catalogues are named after the program, not after this test.
    ui::Translator::setProgramName(u"vitrack"_s);
}

void TestFaultTable::cleanup()
{
    storage::setWriteFunctionForTests(nullptr);
}

void TestFaultTable::boardTurnedFolderBeforeCtrlI_data()
{
    QTest::addColumn<bool>("thenCloseWithoutSaving");
    QTest::newRow("then close without saving") << true;
    QTest::newRow("then the file comes back and Ctrl+I saves") << false;
}

// When the board file has become a folder while the board was open, Ctrl+I reports it with the path and keeps
// the board window with everything typed (again at every try); the user can still leave by closing without
// saving, and once the file can be written again Ctrl+I saves and goes back to the start window.
void TestFaultTable::boardTurnedFolderBeforeCtrlI()
{
    QFETCH(bool, thenCloseWithoutSaving);

    BoardSession session;
    session.addBoard(kBoard, "[Panel 1]\nName=Troll\nHP=12\n");
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    session.retype(session.edit(u"Edit_Name_1"_s), u"Mira"_s);
    QSignalSpy ended(&session.startWindow(), &TForm4::closed);
    const QString board = session.folder.filePath(BoardSession::boardPath(kBoard));
    QVERIFY(QFile::remove(board));
    QVERIFY(QDir().mkpath(board));

    for (int attempt = 1; attempt <= 2; ++attempt) {
        session.pressKey(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(session.dialogs.errors().size(), attempt);
        QVERIFY2(session.dialogs.errors().last().contains(board), qPrintable(session.dialogs.errors().last()));
        QVERIFY(session.board().isVisible());
        QVERIFY(!session.startWindow().isVisible());
        QCOMPARE(session.edit(u"Edit_Name_1"_s)->text(), u"Mira"_s);
    }

    if (thenCloseWithoutSaving) {
        session.dialogs.answers.enqueue(true);
        QVERIFY(session.board().close());
        QCOMPARE(ended.size(), 1);
        QVERIFY(!session.board().isVisible());
        QVERIFY(QDir(board).isEmpty());
    } else {
        QVERIFY(QDir(board).removeRecursively());
        session.pressKey(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(session.dialogs.errors().size(), 2);
        QVERIFY(!session.board().isVisible());
        QVERIFY(session.startWindow().isVisible());
        QCOMPARE(ended.size(), 0);
        QVERIFY(session.boardBytes(kBoard).startsWith("[Panel 1]\nName=Mira\nHP=12\n"));
    }
}

void TestFaultTable::workingFolderIsAPlainFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("settings"); // empty: no settings file
    QTest::addColumn<QString>("message");     // how the error begins
    QTest::addColumn<QString>("deleteQuestion");

    const QString german = u"Der Ordner „"_s;
    const QString english = u"Cannot create folder \""_s;
    const QString englishQuestion = u"Do you want to delete the selected entry?"_s;
    QTest::newRow("ini, English") << u"ini"_s << QByteArray("[Settings]\nlanguage=1\n") << english << englishQuestion;
    QTest::newRow("ini, German") << u"ini"_s << QByteArray("[Settings]\nlanguage=0\n") << german << kDeleteQuestion;
    QTest::newRow("csv, English") << u"csv"_s << QByteArray("[Settings]\nlanguage=1\n") << english << englishQuestion;
    QTest::newRow("csv, German") << u"csv"_s << QByteArray("[Settings]\nlanguage=0\n") << german << kDeleteQuestion;
    QTest::newRow("csv, no settings file") << u"csv"_s << QByteArray() << german << kDeleteQuestion;
    // The settings cannot be read without their folder: German, as on a first start.
    QTest::newRow("setup") << u"setup"_s << QByteArray() << german << kDeleteQuestion;
    // Without the translations the program's own texts show, and the windows keep their design texts.
    QTest::newRow("languages") << u"languages"_s << QByteArray("[Settings]\nlanguage=1\n") << english
                               << kDeleteQuestion;
}

// A plain file where one of the four working folders should be ends the start window's show at making the folders,
// as every error of a handler does: the error box names the path in the stored language, which the windows take on
// too, the list stays empty, no file is touched, and the close button still ends the program.
void TestFaultTable::workingFolderIsAPlainFile()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, settings);
    QFETCH(QString, message);
    QFETCH(QString, deleteQuestion);

    BoardSession session;
    session.addBoard(kBoard, "[Panel 1]\nName=Troll\nHP=12\n");
    if (!settings.isEmpty())
        session.folder.write(u"setup/Vitrack Settings.set"_s, settings);
    for (const QString& po : {u"vitrack.de.po"_s, u"vitrack.en.po"_s})
        QVERIFY(
            QFile::copy(QStringLiteral(SHIPPED_LANGUAGES_DIR "/") + po, session.folder.filePath(u"languages/"_s + po)));
    session.folder.write(u"csv/Vitrack.csv"_s, "NPC;Troll;12;1;1;1;1;1;1\r\n");
    QVERIFY(QDir(session.folder.filePath(folder)).removeRecursively());
    session.folder.write(folder, "kein Ordner\n");
    const QMap<QString, QByteArray> before = snapshot(session.folder);

    session.start();
    QSignalSpy ended(&session.startWindow(), &TForm4::closed);

    const QStringList errors = session.dialogs.errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(session.folder.filePath(folder)), qPrintable(errors.first()));
    QVERIFY2(errors.first().startsWith(message), qPrintable(errors.first()));
    QVERIFY(session.startWindow().isVisible());
    QCOMPARE(session.startWindow().ListBox1->count(), 0);
    QCOMPARE(session.startWindow().Label9->text(), deleteQuestion);
    QCOMPARE(snapshot(session.folder), before);

    QTest::mouseClick(session.startWindow().Button1, Qt::LeftButton);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!session.startWindow().isVisible());
    QCOMPARE(snapshot(session.folder), before);
}

void TestFaultTable::largeBoardFileKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("untouched");
    QTest::addColumn<QByteArray>("name");
    QByteArray tenMegabytes;
    tenMegabytes.reserve(10 * 1024 * 1024 + 64);
    tenMegabytes += "; Notizen der Runde\n[Notizen]\n";
    for (int i = 0; tenMegabytes.size() < 10 * 1024 * 1024; ++i)
        tenMegabytes += "Zeile " + QByteArray::number(i) + "=" + QByteArray(80, char('a' + i % 26)) + "\n";
    QTest::newRow("10 MB board file") << tenMegabytes << QByteArray("Troll");
    QTest::newRow("a line of 1 MB") << "[Notizen]\nText=" + QByteArray(1024 * 1024, 'x') + "\n" << QByteArray("Troll");
    // A name longer than a line edit holds by default (32,767 characters) is shown and saved whole.
    QTest::newRow("a name of 1 MB") << QByteArray() << QByteArray(1024 * 1024, 'n');
    // The reader's worst layouts just under the limit: every line an empty line, or a section header.
    QTest::newRow("8 million empty lines") << QByteArray("\r\n").repeated(8000000) << QByteArray("Troll");
    QTest::newRow("4 million sections") << QByteArray("[S]\n").repeated(4000000) << QByteArray("Troll");
    QTest::newRow("5 million keys of one name")
        << "[Notizen]\n" + QByteArray("k=\n").repeated(5000000) << QByteArray("Troll");
    // The most names the reader's index can be asked to hold: sections of new names, each with 66 keys of one
    // letter (every printable ASCII character but capitals, "=" and ";").
    QByteArray letters;
    for (char c = '!'; c <= '~'; ++c)
        if ((c < 'A' || c > 'Z') && c != '=' && c != ';')
            letters += c;
    QByteArray newKeys;
    newKeys.reserve(15 * 1024 * 1024 + 256);
    for (int i = 0; newKeys.size() < 15 * 1024 * 1024; ++i) {
        newKeys += '[' + QByteArray::number(i, 36) + "]\n";
        for (const char c : letters)
            newKeys += c + QByteArray("=\n");
    }
    QTest::newRow("5 million keys of new names") << newKeys << QByteArray("Troll");
}

// A board file of several megabytes (under the 16 MiB limit) and one with a line of a megabyte open, show their
// panels, and on saving keep every line the program does not change byte for byte.
void TestFaultTable::largeBoardFileKeepsItsBytes()
{
    QFETCH(QByteArray, untouched);
    QFETCH(QByteArray, name);

    BoardSession session;
    session.addBoard(kBoard, untouched + "[Panel 1]\nName=" + name + "\nHP=12\n");
    QVERIFY(session.open(kBoard));
    QCOMPARE(session.edit(u"Edit_Name_1"_s)->text().size(), name.size());
    QVERIFY(session.activate());
    session.retype(hitPoints(session), u"7"_s);
    QVERIFY(session.board().close());

    const QByteArray saved = session.boardBytes(kBoard);
    QVERIFY(saved.startsWith(untouched + "[Panel 1]\nName=" + name + "\nHP=7\n"));
    QVERIFY(session.dialogs.shown.isEmpty());
}

void TestFaultTable::duplicateSectionsAndKeys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    // The keys of the player row that the file lacks are added after the last line of the section that counts.
    const QByteArray added = "PA=0\nS1=0\nS2=0\nINI=0\nZauber=0\nZielZauber=0\n";
    // The first section of a name counts; a later one with the same name stays as it is, never read or written.
    QTest::newRow("section twice") << QByteArray("[Panel 1]\nName=Erste\nHP=5\n[Panel 1]\nName=Zweite\nHP=9\n")
                                   << "[Panel 1]\nName=Erste\nHP=6\n" + added + "[Panel 1]\nName=Zweite\nHP=9\n";
    // Within a section the first key of a name counts; a later one stays as it is.
    QTest::newRow("key twice") << QByteArray("[Panel 1]\nName=Erste\nHP=5\nName=Zweite\nHP=9\n")
                               << "[Panel 1]\nName=Erste\nHP=6\nName=Zweite\nHP=9\n" + added;
    // Names of sections and keys are compared without regard to case, and written as the file has them.
    QTest::newRow("differing in case") << QByteArray("[panel 1]\nname=Erste\nhp=5\n[PANEL 1]\nNAME=Zweite\nHP=9\n")
                                       << "[panel 1]\nname=Erste\nhp=6\n" + added + "[PANEL 1]\nNAME=Zweite\nHP=9\n";
}

// With a section or key standing twice in a board file, the board shows the first key of the first section and
// saving writes into that same key, leaving the later ones as they are.
void TestFaultTable::duplicateSectionsAndKeys()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);

    BoardSession session;
    session.addBoard(kBoard, file);
    QVERIFY(session.open(kBoard));
    QCOMPARE(session.edit(u"Edit_Name_1"_s)->text(), u"Erste"_s);
    QCOMPARE(hitPoints(session)->text(), u"5"_s);
    QVERIFY(session.activate());
    session.retype(hitPoints(session), u"6"_s);
    QVERIFY(session.board().close());

    QVERIFY2(session.boardBytes(kBoard).startsWith(saved), session.boardBytes(kBoard).left(200).constData());
    QVERIFY(session.dialogs.shown.isEmpty());
}

void TestFaultTable::damagedBestiary_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names"); // of the first creatures in order; all of them when count is small
    QTest::addColumn<int>("count");
    const QByteArray troll = "\nTroll;12;1;1;1;1;1;1\r\n";

    QByteArray garbage(256 * 1024, '\0');
    QRandomGenerator random(14);
    for (char& byte : garbage)
        byte = char(random.bounded(256));
    // Random bytes hold many line ends; whatever lines hold eight cells become creatures, the rest are left out.
    QTest::newRow("binary garbage") << garbage + troll << QStringList() << -1;
    QTest::newRow("NUL bytes") << QByteArray("Gob\0lin;7;1;1;1;1;1;1\r\n\0\0\0\r\n", 28) + troll
                               << QStringList{u"Gob"_s + QChar(0) + u"lin"_s, u"Troll"_s} << 2;
    // A name that is no UTF-8 shows a replacement character for each byte that cannot be read.
    QTest::newRow("invalid UTF-8") << "J\xF6rg;5;1;1;1;1;1;1\r\n\xC3\x28;6;1;1;1;1;1;1" + troll
                                   << QStringList{u"J\uFFFDrg"_s, u"Troll"_s, u"\uFFFD("_s} << 3;
    QTest::newRow("one 10 MB line") << "Ork;9;1;1;1;1;1;1\r\n" + QByteArray(10 * 1024 * 1024, 'x') + troll
                                    << QStringList{u"Ork"_s, u"Troll"_s} << 2;
    QByteArray million;
    million.reserve(1000000 * 32);
    for (int i = 0; i < 1000000; ++i)
        million += "Kreatur " + QByteArray::number(1000000 + i) + ";5;1;1;1;1;1;1\n";
    QTest::newRow("1,000,000 lines") << million
                                     << QStringList{u"Kreatur 1000000"_s, u"Kreatur 1000001"_s, u"Kreatur 1000002"_s}
                                     << 1000000;
}

// A bestiary of garbage, NUL bytes, bytes that are no UTF-8, one enormous line or a million lines is read
// without a crash: every line of eight cells with a name is a creature, every other line is left out, and no
// error is shown.
void TestFaultTable::damagedBestiary()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QFETCH(int, count);

    TestFolder folder;
    folder.write(u"csv/Vitrack.csv"_s, bytes);
    // Name and the seven values in the first eight columns, as a new board reads them.
    board::BestiarySettings settings;
    settings.columns = {0, 1, 2, 3, 4, 5, 6, 7};
    const board::BestiaryLoad load = board::BestiaryLoad::load(settings);
    QCOMPARE(load.status, board::BestiaryLoad::Loaded);
    QVERIFY(load.bestiary.monsters.isEmpty());
    const QList<TCharacter>& npcs = load.bestiary.npcs;
    if (count >= 0)
        QCOMPARE(npcs.size(), count);
    QStringList read;
    for (qsizetype i = 0; i < std::min<qsizetype>(npcs.size(), 3); ++i)
        read.append(npcs.at(i).Name);
    if (count >= 0 && count <= 3) // the order of names that are no text is the collation's business
        read.sort();
    if (!names.isEmpty())
        QCOMPARE(read, names);
    const auto troll = std::find_if(npcs.cbegin(), npcs.cend(), [](const TCharacter& c) { return c.Name == u"Troll"; });
    if (count != 1000000) {
        QVERIFY(troll != npcs.cend());
        QCOMPARE(troll->HP, 12);
    }
    for (const TCharacter& creature : npcs)
        QVERIFY(!creature.Name.trimmed().isEmpty());
}

void TestFaultTable::damagedTranslation_data()
{
    QTest::addColumn<QByteArray>("po");
    QTest::addColumn<bool>("applied");
    const QByteArray english = [] {
        QFile file(TestFolder::fixturePath(u"languages/vitrack.en.po"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const qsizetype cut = english.indexOf("msgstr \"Delete") + 12;
    QTest::newRow("malformed") << QByteArray("msgid \"Abfrage\"\nmsgstr Query\"\nmsgid\n") << false;
    QTest::newRow("truncated in a text") << english.left(cut) << false;
    QByteArray garbage(4096, '\0');
    QRandomGenerator random(14);
    for (char& byte : garbage)
        byte = char(random.bounded(256));
    QTest::newRow("binary garbage") << garbage << false;
    QTest::newRow("100,000 entries") << poOfManyEntries(100000) << true;
}

// A translation file that cannot be read is passed over with a warning naming it: the choice is stored, the texts
// stay as they were and the program goes on; a file of 100,000 entries is read and applied.
void TestFaultTable::damagedTranslation()
{
    QFETCH(QByteArray, po);
    QFETCH(bool, applied);

    BoardSession session;
    session.addBoard(kBoard);
    session.folder.write(u"languages/vitrack.en.po"_s, po);
    session.start();
    QCOMPARE(session.startWindow().Label9->text(), kDeleteQuestion);

    if (!applied)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"vitrack\\.en\\.po is not used"_s));
    pickLanguage(session, 1);

    QVERIFY(session.dialogs.shown.isEmpty());
    QCOMPARE(session.folder.read(BoardSession::settingsPath()), QByteArray("[Settings]\nlanguage=1\n"));
    QCOMPARE(session.startWindow().Label9->text(), applied ? u"Delete the selected entry?"_s : kDeleteQuestion);
    QVERIFY(session.open(kBoard));
}

void TestFaultTable::oversizedFilesAreRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("size");
    QTest::newRow("bestiary over 256 MiB") << u"csv/Vitrack.csv"_s << qint64(256) * 1024 * 1024 + 1;
    QTest::newRow("PO file over 16 MiB") << u"languages/vitrack.en.po"_s << qint64(16) * 1024 * 1024 + 1;
}

// A bestiary over 256 MiB or a translation file over 16 MiB is refused unread, at once and with its name: the
// bestiary with the board's error about it, the translation with the warning on standard error; the board opens
// and the program goes on.
void TestFaultTable::oversizedFilesAreRefused()
{
    QFETCH(QString, file);
    QFETCH(qint64, size);

    BoardSession session;
    session.addBoard(kBoard, "[CSV Reading Defaults]\nCSV Filename=Vitrack.csv\nName=0\nLebenskraft=1\n");
    session.folder.write(file, QByteArray());
    {
        // Sparse: the test takes no disk space, and the reader never gets to read it anyway.
        QFile sparse(session.folder.filePath(file));
        QVERIFY(sparse.resize(size));
    }
    session.start();
    if (file.endsWith(u".po"_s)) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"vitrack\\.en\\.po is not used: it is larger than 16 MiB"_s));
        pickLanguage(session, 1);
        QCOMPARE(session.startWindow().Label9->text(), kDeleteQuestion);
        QVERIFY(session.open(kBoard));
        QVERIFY(session.dialogs.shown.isEmpty());
        return;
    }
    QVERIFY(session.open(kBoard));
    QCOMPARE(session.dialogs.errors(),
             QStringList{u"Cannot read the bestiary file \"%1\": it is larger than 256 MiB"_s.arg(
                 QDir::toNativeSeparators(session.folder.filePath(file)))});
}

void TestFaultTable::fullDiskInTheWindows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("failingFile");
    QTest::addColumn<QString>("reported"); // the file the error names
    QTest::newRow("board, Ctrl+I") << u"Ctrl+I"_s << QByteArray("Goblins.ini") << u"ini/Goblins.ini"_s;
    QTest::newRow("board, closing") << u"close"_s << QByteArray("Goblins.ini") << u"ini/Goblins.ini"_s;
    QTest::newRow("window position, Ctrl+I")
        << u"Ctrl+I"_s << QByteArray("Vitrack Settings.set") << u"setup/Vitrack Settings.set"_s;
    QTest::newRow("window position, closing")
        << u"close"_s << QByteArray("Vitrack Settings.set") << u"setup/Vitrack Settings.set"_s;
    QTest::newRow("language") << u"language"_s << QByteArray() << u"setup/Vitrack Settings.set"_s;
    QTest::newRow("new board") << u"new board"_s << QByteArray() << u"ini/Orks.ini"_s;
}

// On a full disk every write through the windows fails with an error naming the file, and every file keeps its
// bytes: the board stays open with what was typed, a failed window position lets the window close or go back
// (the board itself is saved), the language is not applied, and no new board appears.
void TestFaultTable::fullDiskInTheWindows()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, failingFile);
    QFETCH(QString, reported);

    BoardSession session;
    session.addBoard(kBoard, "[Panel 1]\nName=Troll\nHP=12\n");
    session.folder.write(BoardSession::settingsPath(), "[Settings]\nlanguage=0\n");
    session.folder.copyFixture(u"languages/vitrack.en.po"_s, u"languages/vitrack.en.po"_s);
    session.start();
    const bool onBoard = action == u"Ctrl+I" || action == u"close";
    if (onBoard) {
        QVERIFY(session.open(kBoard));
        QVERIFY(session.activate());
        session.retype(hitPoints(session), u"7"_s);
    }
    QSignalSpy ended(&session.startWindow(), &TForm4::closed);
    const QMap<QString, QByteArray> before = snapshot(session.folder);
    const auto restore = fullDiskFor(failingFile);

    if (action == u"Ctrl+I") {
        session.pressKey(Qt::Key_I, Qt::ControlModifier);
    } else if (action == u"close") {
        session.dialogs.answers.enqueue(false);
        session.board().close();
    } else if (action == u"language") {
        pickLanguage(session, 1);
    } else {
        session.dialogs.inputs.enqueue(u"Orks"_s);
        QTest::mouseClick(session.startWindow().Image2, Qt::LeftButton);
    }

    QVERIFY(g_failedWrites > 0);
    QCOMPARE(session.dialogs.errors().size(), 1);
    QVERIFY2(session.dialogs.errors().first().contains(session.folder.filePath(reported)),
             qPrintable(session.dialogs.errors().first()));
    const bool boardFailed = failingFile == "Goblins.ini";
    QMap<QString, QByteArray> after = snapshot(session.folder);
    QMap<QString, QByteArray> expected = before;
    if (onBoard && !boardFailed) {
        // The board itself is saved; the rest of the row is added to it on its first save.
        QVERIFY(after.take(BoardSession::boardPath(kBoard)).startsWith("[Panel 1]\nName=Troll\nHP=7\n"));
        expected.remove(BoardSession::boardPath(kBoard));
    }
    QCOMPARE(after, expected);

    if (onBoard && boardFailed) {
        QVERIFY(session.board().isVisible());
        QCOMPARE(hitPoints(session)->text(), u"7"_s);
        QCOMPARE(ended.size(), 0);
    } else if (action == u"Ctrl+I") {
        QVERIFY(!session.board().isVisible());
        QVERIFY(session.startWindow().isVisible());
    } else if (action == u"close") {
        QCOMPARE(ended.size(), 1);
    } else if (action == u"language") {
        QCOMPARE(session.startWindow().ComboBoxEx1->currentIndex(), 0);
        QCOMPARE(session.startWindow().Label9->text(), kDeleteQuestion);
    } else {
        QCOMPARE(session.startWindow().ListBox1->count(), 1);
    }
}

void TestFaultTable::saveThatWouldPassTheReadLimit_data()
{
    QTest::addColumn<QByteArray>("board");
    QTest::addColumn<QString>("name"); // typed into player 1's name
    constexpr qsizetype Limit = storage::IniFile::MaxFileSize;
    QByteArray nearly = "[Panel 1]\nName=\nHP=12\nPA=0\nS1=0\nS2=0\nINI=0\nZauber=0\nZielZauber=0\n";
    for (int column = 2; column <= 6; ++column)
        nearly += "[Panel " + QByteArray::number(column) +
                  "]\nName=\nHP=0\nPA=0\nS1=0\nS2=0\nINI=0\nZauber=0\nZielZauber=0\n";
    nearly += "[Notizen]\n; ";
    nearly += QByteArray(Limit - 5 - nearly.size() - 1, 'x') + '\n';
    QTest::newRow("a board 5 bytes under 16 MiB, a name typed") << nearly << u"Alexander"_s;
    // The reader's worst layout, one section header after the other up to the limit: the player row the first save
    // adds would take it past.
    QTest::newRow("16 MiB of section headers, saved for the first time")
        << QByteArray("[S]\n").repeated(Limit / 4) << u"Troll"_s;
}

// A save that would make the board file larger than the program reads (16 MiB) is refused with an error naming the
// file, and the file keeps its bytes; the board window stays open with what was typed, can be left without saving,
// and the board opens again. No save makes a board the program then refuses to open.
void TestFaultTable::saveThatWouldPassTheReadLimit()
{
    QFETCH(QByteArray, board);
    QFETCH(QString, name);
    QCOMPARE(board.size() <= storage::IniFile::MaxFileSize, true);

    BoardSession session;
    session.addBoard(kBoard, board);
    QVERIFY(session.open(kBoard));
    QVERIFY(session.activate());
    session.retype(session.edit(u"Edit_Name_1"_s), name);
    session.dialogs.answers.enqueue(false);
    QVERIFY(!session.board().close());
    QCOMPARE(session.dialogs.errors().size(), 1);
    const QString error = session.dialogs.errors().first();
    QVERIFY2(error.contains(session.folder.filePath(BoardSession::boardPath(kBoard))), qPrintable(error));
    QVERIFY2(error.contains(u"larger than 16 MiB"_s), qPrintable(error));
    QVERIFY(session.boardBytes(kBoard) == board);
    QVERIFY(session.board().isVisible());
    QCOMPARE(session.edit(u"Edit_Name_1"_s)->text(), name);

    session.dialogs.answers.enqueue(true);
    QVERIFY(session.board().close());
    QVERIFY(session.boardBytes(kBoard) == board);
    session.stop();
    session.dialogs.shown.clear();
    QVERIFY(session.open(kBoard));
    QCOMPARE(session.dialogs.errors(), QStringList());
}

void TestFaultTable::roundAtItsLimit_data()
{
    QTest::addColumn<int>("round"); // of the fight kept when the program ended without closing the board
    QTest::addColumn<bool>("offered");
    QTest::newRow("the last round, on the last combatant: Ctrl+N keeps the turn") << fight::MaxRound << true;
    QTest::newRow("a round past the last, a step from a wrap: damaged") << 2147483647 << false;
}

// The round of a kept fight is read and stepped within its bounds: a fight restored in the last round (9999), the
// turn on its last combatant, stays there on Ctrl+N and is kept so, readable; a kept fight in a later round (such
// as the largest number, which a step would wrap to a negative one) is reported as damaged and not offered.
void TestFaultTable::roundAtItsLimit()
{
    QFETCH(int, round);
    QFETCH(bool, offered);

    BoardSession session;
    session.addBoard(kBoard, "[Panel 1]\nName=Alrik\nINI=12\n[Panel 2]\nName=Mira\nINI=5\n");
    fight::KeptFight kept;
    kept.written = QDateTime::currentDateTimeUtc();
    for (int column = 1; column <= board::ColumnCount; ++column) {
        fight::Panel& panel = kept.snapshot.at(board::PlayerRow, column);
        panel.name = column == 1 ? u"Alrik"_s : column == 2 ? u"Mira"_s : QString();
        for (board::Value value : board::AllValues)
            panel.value(value) = u"0"_s;
        panel.value(board::Value::INI) = column == 1 ? u"12"_s : column == 2 ? u"5"_s : u"0"_s;
    }
    // Mira acts last.
    kept.snapshot.turn = fight::Turn{std::min(round, fight::MaxRound), fight::Snapshot::indexOf(board::PlayerRow, 2)};
    QJsonObject json = QJsonDocument::fromJson(fight::toJson(kept, kBoard + u".ini"_s)).object();
    json.insert(u"round"_s, round);
    const QString fightFile = fight::fightFilePath(kBoard + u".ini"_s);
    QVERIFY(QDir().mkpath(QFileInfo(fightFile).absolutePath()));
    {
        QFile file(fightFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(json).toJson());
    }

    session.dialogs.answers.enqueue(true);
    QVERIFY(session.open(kBoard));
    if (!offered) {
        QCOMPARE(session.dialogs.errors().size(), 1);
        QVERIFY2(session.dialogs.errors().first().contains(u"it is damaged"_s),
                 qPrintable(session.dialogs.errors().first()));
        QVERIFY(!session.board().fight().turn.isMarked());
        return;
    }
    QCOMPARE(session.dialogs.errors(), QStringList());
    QCOMPARE(session.board().fight().turn, kept.snapshot.turn);
    QVERIFY(session.activate());
    session.pressKey(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(session.board().fight().turn, kept.snapshot.turn);
    QVERIFY(QTest::qWaitFor([&session] { return !session.board().fightController().keeper().isBusy(); }, 10000));
    const fight::FightFileRead read = fight::readFightFile(fightFile);
    QCOMPARE(read.status, fight::FightFileRead::Read);
    QCOMPARE(read.fight.snapshot.turn, kept.snapshot.turn);
}

QTEST_MAIN(TestFaultTable)
#include "tst_faulttable.moc"

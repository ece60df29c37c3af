// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/BestiaryLoad.h"
#include "model/download/BestiaryDownload.h"
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"
#include "storage/Errors.h"
#include "storage/IniFile.h"
#include "storage/Paths.h"
#include "storage/SettingsFile.h"
#include "storage/TranslationCatalogue.h"
#include "windows/start/BoardList.h"

#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
}

void makeLink(const QString& target, const QString& link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    QVERIFY(QFile::link(target, link));
}

// A link at path to a FIFO of the test's own, standing for any file that is no regular one (a test never aims at a
// real device).
void makeLinkToFifo(const TestFolder& folder, const QString& path)
{
    const QString fifo = folder.filePath(u"elsewhere/"_s + QFileInfo(path).fileName() + u".fifo"_s);
    makeFifo(fifo);
    makeLink(fifo, path);
}

// Runs a read that must neither block nor succeed. A read that does block is freed by a writer on the FIFO, so
// that the test fails instead of hanging.
template <typename Read> void expectRefusalWithoutBlocking(const QString& fifo, Read read)
{
    auto reading = std::async(std::launch::async, read);
    if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        reading.wait();
        QFAIL("reading the FIFO blocked");
    }
    QVERIFY(reading.get());
}

} // namespace

class TestSpecialFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boardListHoldsRegularFilesOnly();
    void iniFileRefused_data();
    void iniFileRefused();
    void bestiaryRefused_data();
    void bestiaryRefused();
    void translationRefused();
    void linkedBoardIsReadAndWrittenThroughTheLink();
    void writersReplaceRegularFilesOnly_data();
    void writersReplaceRegularFilesOnly();
    void largestIniFileIsRead();
};

// Only regular files and links to them are listed as boards; a FIFO, a link to a FIFO, a link leading nowhere
// and a folder named like a board are not, nor a board file that a save kept aside.
void TestSpecialFiles::boardListHoldsRegularFilesOnly()
{
    TestFolder folder;
    folder.write(u"ini/Goblins.ini"_s, "[Panel 1]\nName=Goblin\n");
    folder.write(u"ini/Goblins.ini.vitrack-20261218-054604"_s, "[Panel 1]\nName=Goblin\n");
    folder.write(u"elsewhere/Orks.ini"_s, "[Panel 1]\nName=Ork\n");
    makeFifo(folder.filePath(u"ini/Fifo.ini"_s));
    makeLinkToFifo(folder, folder.filePath(u"ini/Linked.ini"_s));
    makeLink(folder.filePath(u"elsewhere/Orks.ini"_s), folder.filePath(u"ini/Orks.ini"_s));
    makeLink(folder.filePath(u"elsewhere/None.ini"_s), folder.filePath(u"ini/Nowhere.ini"_s));
    QVERIFY(QDir().mkpath(folder.filePath(u"ini/Folder.ini"_s)));

    QStringList names = start::boardNamesIn(folder.filePath(u"ini"_s));
    names.sort();
    QCOMPARE(names, (QStringList{u"Goblins"_s, u"Orks"_s}));
}

void TestSpecialFiles::iniFileRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO as a board") << u"ini/Fifo.ini"_s << u"fifo"_s << u"not a regular file"_s;
    QTest::newRow("link to a FIFO as a board") << u"ini/Linked.ini"_s << u"link"_s << u"not a regular file"_s;
    QTest::newRow("link to a FIFO as the settings file")
        << u"setup/Vitrack Settings.set"_s << u"link"_s << u"not a regular file"_s;
    QTest::newRow("FIFO as the settings file")
        << u"setup/Vitrack Settings.set"_s << u"fifo"_s << u"not a regular file"_s;
    QTest::newRow("board over 16 MiB") << u"ini/Huge.ini"_s << u"huge"_s << u"larger than 16 MiB"_s;
}

// A board or settings file that is no regular file, or is larger than 16 MiB, is refused with an error naming
// it, without being read (a FIFO would block the read for good, a device would never end).
void TestSpecialFiles::iniFileRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestFolder folder;
    const QString path = folder.filePath(file);
    if (kind == u"fifo") {
        makeFifo(path);
    } else if (kind == u"link") {
        makeLinkToFifo(folder, path);
    } else {
        QByteArray huge(17 * 1024 * 1024, 'x');
        huge.prepend("[Panel 1]\n; ");
        folder.write(file, huge);
    }

    QString message;
    expectRefusalWithoutBlocking(path, [&] {
        try {
            storage::IniFile ini(path);
        } catch (const storage::IoError& error) {
            message = error.message();
            return true;
        }
        return false;
    });
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
}

void TestSpecialFiles::bestiaryRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << u"fifo"_s;
    QTest::newRow("link to a FIFO") << u"link"_s;
}

// A bestiary that is no regular file is reported as unreadable, never read.
void TestSpecialFiles::bestiaryRefused()
{
    QFETCH(QString, kind);
    TestFolder folder;
    const QString path = folder.filePath(u"csv/Vitrack.csv"_s);
    if (kind == u"fifo")
        makeFifo(path);
    else
        makeLinkToFifo(folder, path);

    board::BestiaryLoad load;
    expectRefusalWithoutBlocking(path, [&] {
        load = board::BestiaryLoad::load(board::BestiarySettings{});
        return load.status == board::BestiaryLoad::Unreadable;
    });
    QCOMPARE(load.path, path);
    QCOMPARE(load.reason.toString(), u"it is not a regular file"_s);
}

// A translation file that is no regular file is refused with a reason, never read.
void TestSpecialFiles::translationRefused()
{
    TestFolder folder;
    const QString fifo = folder.filePath(u"languages/Fifo.mo"_s);
    const QString linked = folder.filePath(u"languages/Linked.mo"_s);
    makeFifo(fifo);
    makeLinkToFifo(folder, linked);
    for (const QString& path : {fifo, linked}) {
        QString error;
        expectRefusalWithoutBlocking(path, [&] { return !ui::TranslationCatalogue::readMo(path, &error); });
        QCOMPARE(error, u"it is not a regular file"_s);
    }
}

// A link to a regular board file is read, and a write changes the file it leads to while the link stays.
void TestSpecialFiles::linkedBoardIsReadAndWrittenThroughTheLink()
{
    TestFolder folder;
    folder.write(u"elsewhere/Orks.ini"_s, "[Panel 1]\nName=Ork\n");
    const QString link = folder.filePath(u"ini/Orks.ini"_s);
    makeLink(folder.filePath(u"elsewhere/Orks.ini"_s), link);

    storage::IniFile board(link);
    QCOMPARE(board.readString(u"Panel 1"_s, u"Name"_s, QString()), u"Ork"_s);
    board.writeInteger(u"Panel 1"_s, u"HP"_s, 9);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(folder.read(u"elsewhere/Orks.ini"_s), QByteArray("[Panel 1]\nName=Ork\nHP=9\n"));
    QCOMPARE(QDir(folder.filePath(u"elsewhere"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"Orks.ini"_s});
}

void TestSpecialFiles::writersReplaceRegularFilesOnly_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("links"); // links in a chain from the file to the FIFO; 0: the file is the FIFO itself
    for (const QString& writer : {u"board"_s, u"settings"_s, u"bestiary download"_s, u"fight"_s}) {
        QTest::addRow("%s, a link to a FIFO", qPrintable(writer)) << writer << 1;
        QTest::addRow("%s, a link to a link to a FIFO", qPrintable(writer)) << writer << 2;
        QTest::addRow("%s, a FIFO", qPrintable(writer)) << writer << 0;
    }
}

// Every writer (the board, the settings, a downloaded bestiary, the kept fight) replaces only a regular file: where
// its file is a FIFO, or a link (or a chain of links) that leads to one, the write is refused with an error naming the file, and the FIFO
// and the link stay as they were (as root, a link to a device would otherwise have the device replaced).
void TestSpecialFiles::writersReplaceRegularFilesOnly()
{
    QFETCH(QString, writer);
    QFETCH(int, links);
    const bool linked = links > 0;
    TestFolder folder;
    const QString fifo = folder.filePath(u"elsewhere/fifo"_s);
    makeFifo(fifo);
    QString path;
    if (writer == u"board")
        path = folder.filePath(u"ini/Goblins.ini"_s);
    else if (writer == u"settings")
        path = storage::settingsFilePath();
    else if (writer == u"bestiary download")
        path = folder.filePath(u"csv/Vitrack.csv"_s);
    else
        path = fight::fightFilePath(u"Goblins.ini"_s);
    // The board is open before its file turns into something else.
    std::optional<storage::IniFile> board;
    if (writer == u"board")
        board.emplace(path);
    fight::FightKeeper keeper;
    fight::KeptFight kept;
    kept.written = QDateTime::currentDateTimeUtc();
    if (writer == u"fight")
        keeper.start(u"Goblins.ini"_s, [&kept] { return kept; });
    if (links == 2) {
        makeLink(fifo, folder.filePath(u"elsewhere/link"_s));
        makeLink(folder.filePath(u"elsewhere/link"_s), path);
    } else if (linked) {
        makeLink(fifo, path);
    } else {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(QFile::rename(fifo, path));
    }

    QString message;
    try {
        if (writer == u"board")
            board->writeInteger(u"Panel 1"_s, u"HP"_s, 9);
        else if (writer == u"settings")
            storage::SettingsFile::storeLanguage(1);
        else if (writer == u"bestiary download")
            appearance::storeBestiary(path, "Troll;12;1;1;1;1;1;1\r\n");
        else
            keeper.finish(kept);
    } catch (const storage::IoError& error) {
        message = error.message();
    }
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(u"not a regular file"_s), qPrintable(message));
    struct stat status;
    QVERIFY(::lstat(QFile::encodeName(linked ? fifo : path).constData(), &status) == 0);
    QVERIFY(S_ISFIFO(status.st_mode));
    if (linked)
        QCOMPARE(QFile::symLinkTarget(path), links == 2 ? folder.filePath(u"elsewhere/link"_s) : fifo);
    if (links == 2)
        QCOMPARE(QFile::symLinkTarget(folder.filePath(u"elsewhere/link"_s)), fifo);
}

// A file of exactly 16 MiB is still read.
void TestSpecialFiles::largestIniFileIsRead()
{
    TestFolder folder;
    QByteArray bytes = "[Panel 1]\nName=Ork\n; ";
    bytes.append(QByteArray(storage::IniFile::MaxFileSize - bytes.size() - 1, 'x'));
    bytes.append('\n');
    QCOMPARE(bytes.size(), 16 * 1024 * 1024);
    folder.write(u"ini/Big.ini"_s, bytes);
    const storage::IniFile board(folder.filePath(u"ini/Big.ini"_s));
    QCOMPARE(board.readString(u"Panel 1"_s, u"Name"_s, QString()), u"Ork"_s);
}

QTEST_GUILESS_MAIN(TestSpecialFiles)
#include "tst_specialfiles.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardTemplate.h"
#include "model/download/BestiaryDownload.h"
#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/IniFile.h"
#include "storage/Paths.h"

#include "support/TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray OldBoard = "; Gruppe\n[Panel 1]\nName=Troll\nHP=12\n";
const QByteArray OldSettings = "[Settings]\nlanguage=1\n";
const QByteArray OldList = "Troll;12;1;1;1;1;1;1\r\n";

// A write that gets its first few bytes onto the disk and then finds the disk full.
int g_writeCalls = 0;
ssize_t writeUntilFull(int fd, const void* data, size_t size)
{
    if (g_writeCalls++ == 0)
        return ::write(fd, data, std::min<size_t>(size, 3));
    errno = ENOSPC;
    return -1;
}

// What a user other than root meets: the paths the injected access check refuses (file or folder).
QList<QByteArray> g_refused;
int refusingAccess(const char* path, int)
{
    for (const QByteArray& refused : g_refused)
        if (QFileInfo(QFile::decodeName(refused)).absoluteFilePath() ==
            QFileInfo(QFile::decodeName(path)).absoluteFilePath()) {
            errno = EACCES;
            return -1;
        }
    return 0;
}

ino_t inodeOf(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// A small file system of its own, mounted over a folder while it lives (as root only).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }

    // Writes a filler file until nothing more fits.
    void fill() const
    {
        const int fd = ::open((m_folder + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        const int error = errno;
        ::close(fd);
        QCOMPARE(error, ENOSPC);
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// The program's working files, as they are before the failed write.
void writeOldFiles(const TestFolder& folder)
{
    folder.makeWorkingFolders();
    folder.write(u"ini/Goblins.ini"_s, OldBoard);
    folder.write(u"setup/Vitrack Settings.set"_s, OldSettings);
    folder.write(u"csv/Vitrack.csv"_s, OldList);
}

// Runs the write of one kind; returns the path it writes.
QString attemptWrite(const QString& kind)
{
    if (kind == u"board") {
        storage::IniFile board(storage::boardFilePath(u"Goblins.ini"_s));
        const QString path = board.path();
        board.writeInteger(u"Panel 1"_s, u"HP"_s, 7);
        return path;
    }
    if (kind == u"settings") {
        storage::IniFile settings(storage::settingsFilePath());
        settings.writeInteger(u"Screen"_s, u"X-POS"_s, 40);
        return settings.path();
    }
    if (kind == u"new board") {
        board::createBoardFile(storage::boardFilePath(u"Orks.ini"_s));
        return {};
    }
    appearance::storeBestiary(storage::filePath(storage::Folder::Csv, u"Vitrack.csv"_s), "Ork;9;1;1;1;1;1;1\r\n");
    return {};
}

QString expectedPath(const QString& kind)
{
    if (kind == u"board")
        return storage::boardFilePath(u"Goblins.ini"_s);
    if (kind == u"settings")
        return storage::settingsFilePath();
    if (kind == u"new board")
        return storage::boardFilePath(u"Orks.ini"_s);
    return storage::filePath(storage::Folder::Csv, u"Vitrack.csv"_s);
}

// Every file below the program folder but the filler, with its bytes.
QMap<QString, QByteArray> files(const TestFolder& folder)
{
    QMap<QString, QByteArray> result;
    for (const QString& sub : {u"ini"_s, u"setup"_s, u"csv"_s})
        for (const QString& name :
             QDir(folder.filePath(sub))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            result.insert(sub + u'/' + name, folder.read(sub + u'/' + name));
    return result;
}

} // namespace

class TestSafeWrite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void injectedFailure_data();
    void injectedFailure();
    void fullFileSystem_data();
    void fullFileSystem();
    void replacesAndKeepsAccessRights();
    void removesStaleTemporaryFiles();
    void recognisesItsTemporaryNames_data();
    void recognisesItsTemporaryNames();
    void replacesTheFileMergedOnto_data();
    void replacesTheFileMergedOnto();
    void keepsAWriterThatNeverStops();
    void protectedFileIsRefused_data();
    void protectedFileIsRefused();
    void folderWithoutNewFilesRewritesInPlace_data();
    void folderWithoutNewFilesRewritesInPlace();

private:
    void checkFailedWrite(const TestFolder& folder, const QString& kind);
    void kinds();
};

void TestSafeWrite::cleanup()
{
    storage::setWriteFunctionForTests(nullptr);
    storage::setAccessFunctionForTests(nullptr);
    g_refused.clear();
}

void TestSafeWrite::kinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("board file") << u"board"_s;
    QTest::newRow("settings file") << u"settings"_s;
    QTest::newRow("new board file") << u"new board"_s;
    QTest::newRow("downloaded bestiary") << u"bestiary"_s;
}

// The write fails with an error naming the file, every file keeps its bytes, no new board file appears and no
// temporary file is left behind.
void TestSafeWrite::checkFailedWrite(const TestFolder& folder, const QString& kind)
{
    const QMap<QString, QByteArray> before = files(folder);
    try {
        attemptWrite(kind);
        QFAIL("the write should have failed");
    } catch (const storage::IoError& error) {
        QVERIFY2(error.message().contains(expectedPath(kind)), qPrintable(error.message()));
    }
    QCOMPARE(files(folder), before);
    QCOMPARE(folder.read(u"ini/Goblins.ini"_s), OldBoard);
    QCOMPARE(folder.read(u"setup/Vitrack Settings.set"_s), OldSettings);
    QCOMPARE(folder.read(u"csv/Vitrack.csv"_s), OldList);
}

void TestSafeWrite::injectedFailure_data()
{
    kinds();
}

// A disk that fills up in the middle of a write never empties or shortens a file: the failure is reported
// with the file's path and the old file stays whole.
void TestSafeWrite::injectedFailure()
{
    QFETCH(QString, kind);
    TestFolder folder;
    writeOldFiles(folder);
    g_writeCalls = 0;
    storage::setWriteFunctionForTests(writeUntilFull);
    checkFailedWrite(folder, kind);
    QVERIFY(g_writeCalls >= 2);
}

void TestSafeWrite::fullFileSystem_data()
{
    kinds();
}

// On a real file system that is full, every kind of write fails with the file's path and leaves the old file.
void TestSafeWrite::fullFileSystem()
{
    QFETCH(QString, kind);
    TestFolder folder;
    const SmallFileSystem fileSystem(folder.path());
    if (!fileSystem.isMounted())
        QSKIP("cannot mount a small file system here (needs root)");
    writeOldFiles(folder);
    fileSystem.fill();
    checkFailedWrite(folder, kind);
}

// A successful write replaces the file's bytes, keeps its access rights and leaves nothing else in the folder.
void TestSafeWrite::replacesAndKeepsAccessRights()
{
    TestFolder folder;
    folder.write(u"ini/Goblins.ini"_s, OldBoard);
    const QString path = folder.filePath(u"ini/Goblins.ini"_s);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    storage::writeFileSafely(path, "[Panel 1]\nName=Ork\n");
    QCOMPARE(folder.read(u"ini/Goblins.ini"_s), QByteArray("[Panel 1]\nName=Ork\n"));
    struct stat status;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, 0640u);
    QCOMPARE(QDir(folder.filePath(u"ini"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"Goblins.ini"_s});
}

// What a killed write left behind goes with the next write in its folder, but only files of the program's own
// temporary pattern that are older than the running program: a newer one may belong to a write going on in
// another running instance, and a user's file that merely looks similar stays.
void TestSafeWrite::removesStaleTemporaryFiles()
{
    TestFolder folder;
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    const auto make = [&folder](const QString& name, const QDateTime& modified) {
        folder.write(u"ini/"_s + name, "[Panel 1]\nName=halb");
        if (modified.isValid()) {
            QFile file(folder.filePath(u"ini/"_s + name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    };
    make(u".Goblins.ini.aB3dE9.vitrack-tmp"_s, past);
    make(u".x9Y8z7.vitrack-tmp"_s, past);
    make(u".Goblins.ini.Fresh1.vitrack-tmp"_s, QDateTime());
    make(u"Goblins.ini.aB3dE9.vitrack-tmp"_s, past);
    make(u".Goblins.ini.toolong1.vitrack-tmp"_s, past);
    make(u"Notizen.txt"_s, past);
    storage::writeFileSafely(folder.filePath(u"ini/Goblins.ini"_s), OldBoard);
    QStringList left = QDir(folder.filePath(u"ini"_s)).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, (QStringList{u".Goblins.ini.Fresh1.vitrack-tmp"_s, u".Goblins.ini.toolong1.vitrack-tmp"_s,
                                u"Goblins.ini"_s, u"Goblins.ini.aB3dE9.vitrack-tmp"_s, u"Notizen.txt"_s}));
}

void TestSafeWrite::protectedFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("board file") << u"board"_s;
    QTest::newRow("settings file") << u"settings"_s;
    QTest::newRow("downloaded bestiary") << u"bestiary"_s;
}

// A file its user may not write (chmod 444 for a user other than root, answered here by the writer's own check)
// is refused like any failed write: an error naming the file, "Permission denied", and every file keeps its bytes,
// although the folder would let a rename replace it.
void TestSafeWrite::protectedFileIsRefused()
{
    QFETCH(QString, kind);
    TestFolder folder;
    writeOldFiles(folder);
    g_refused = {QFile::encodeName(expectedPath(kind))};
    storage::setAccessFunctionForTests(refusingAccess);
    checkFailedWrite(folder, kind);
    try {
        attemptWrite(kind);
    } catch (const storage::IoError& error) {
        QVERIFY2(error.message().contains(QString::fromLocal8Bit(std::strerror(EACCES))), qPrintable(error.message()));
    }
}

void TestSafeWrite::folderWithoutNewFilesRewritesInPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fileWritable");
    QTest::newRow("board file") << u"board"_s << true;
    QTest::newRow("settings file") << u"settings"_s << true;
    QTest::newRow("downloaded bestiary") << u"bestiary"_s << true;
    QTest::newRow("board file, itself protected too") << u"board"_s << false;
}

// A folder that takes no temporary file (not writable by the user) holding a file the user may write: the file is
// rewritten in place, the same file with the new bytes, and nothing else appears in the folder. When the file is
// protected too, the write fails and the file keeps its bytes.
void TestSafeWrite::folderWithoutNewFilesRewritesInPlace()
{
    QFETCH(QString, kind);
    QFETCH(bool, fileWritable);
    TestFolder folder;
    writeOldFiles(folder);
    const QString path = expectedPath(kind);
    g_refused = {QFile::encodeName(QFileInfo(path).absolutePath())};
    if (!fileWritable)
        g_refused.append(QFile::encodeName(path));
    storage::setAccessFunctionForTests(refusingAccess);
    if (!fileWritable) {
        checkFailedWrite(folder, kind);
        return;
    }
    const ino_t inode = inodeOf(path);
    const QMap<QString, QByteArray> before = files(folder);
    attemptWrite(kind);
    QCOMPARE(inodeOf(path), inode);
    QMap<QString, QByteArray> after = files(folder);
    QCOMPARE(after.keys(), before.keys());
    const QString relative = path.mid(folder.path().size());
    QVERIFY(after.value(relative) != before.value(relative));
    after.remove(relative);
    QMap<QString, QByteArray> others = before;
    others.remove(relative);
    QCOMPARE(after, others);
    if (kind == u"bestiary")
        QCOMPARE(folder.read(relative), QByteArray("Ork;9;1;1;1;1;1;1\r\n"));
    else
        QVERIFY(folder.read(relative).contains(kind == u"board" ? "HP=7" : "X-POS=40"));
}

void TestSafeWrite::recognisesItsTemporaryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("tag only") << u".aB3dE9.vitrack-tmp"_s << true;
    QTest::newRow("board and tag") << u".Goblins.ini.aB3dE9.vitrack-tmp"_s << true;
    QTest::newRow("one-letter board") << u".x.aB3dE9.vitrack-tmp"_s << true;
    QTest::newRow("non-ASCII board") << u".Äxte.ini.aB3dE9.vitrack-tmp"_s << true;
    QTest::newRow("no leading dot") << u"Goblins.ini.aB3dE9.vitrack-tmp"_s << false;
    QTest::newRow("empty board") << u"..aB3dE9.vitrack-tmp"_s << false;
    QTest::newRow("tag too short") << u".aB3dE.vitrack-tmp"_s << false;
    QTest::newRow("tag too long") << u".Goblins.ini.toolong1.vitrack-tmp"_s << false;
    QTest::newRow("tag not glued by a dot") << u".Goblins.iniaB3dE9.vitrack-tmp"_s << false;
    QTest::newRow("sign in the tag") << u".aB-dE9.vitrack-tmp"_s << false;
    QTest::newRow("non-ASCII tag") << u".aB3dÄ9.vitrack-tmp"_s << false;
    QTest::newRow("other case") << u".aB3dE9.VITRACK-TMP"_s << false;
    QTest::newRow("line break after") << u".aB3dE9.vitrack-tmp\n"_s << false;
    QTest::newRow("line break in the board") << u".Gob\nlins.aB3dE9.vitrack-tmp"_s << false;
    QTest::newRow("suffix only") << u".vitrack-tmp"_s << false;
}

// Only names writeFileSafely makes count as its temporary files; a user's file that merely looks similar does not.
void TestSafeWrite::recognisesItsTemporaryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, temporary);
    QCOMPARE(storage::isTemporaryFileName(name), temporary);
}

namespace {

// Another writer that comes in between: when the merging writer is about to put its file in place, the other
// writer puts in its own, up to times times.
struct InBetween {
    QString path;
    int times = 0;
    int came = 0;
    int handle = 0;

    InBetween(const QString& file, int count) : path(file), times(count)
    {
        handle = storage::addReplaceObserver([this](const QString& target, const storage::FileIdentity&) {
            if (target != path || came >= times)
                return;
            ++came;
            QFile file(path);
            if (file.open(QIODevice::ReadWrite | QIODevice::Append))
                file.write("Edit" + QByteArray::number(came) + "=1\n");
        });
    }
    ~InBetween() { storage::removeReplaceObserver(handle); }
};

// A merging write that keeps every line another writer added: the file as it stands, with this writer's line.
storage::MergingWrite addingLine(const QByteArray& known, const QByteArray& line)
{
    storage::MergingWrite write;
    write.isKnown = [known](const QByteArray& bytes) { return bytes == known; };
    write.merge = [known, line](const std::optional<QByteArray>& current) { return current.value_or(known) + line; };
    return write;
}

} // namespace

void TestSafeWrite::replacesTheFileMergedOnto_data()
{
    QTest::addColumn<int>("times"); // another writer comes in between, at the last moment, this often
    QTest::newRow("nobody in between") << 0;
    QTest::newRow("once") << 1;
    QTest::newRow("three times") << 3;
}

// A merging write replaces the very file it merged onto: when another writer puts its file in place after the merge
// read the file and before the new file takes its place, the write merges again onto the other writer's file, so
// that the file ends with the other writer's lines and this writer's.
void TestSafeWrite::replacesTheFileMergedOnto()
{
    QFETCH(int, times);
    TestFolder folder;
    folder.write(u"ini/Goblins.ini"_s, OldBoard);
    const QString path = folder.filePath(u"ini/Goblins.ini"_s);
    const InBetween other(QFileInfo(path).absoluteFilePath(), times);

    const QByteArray written = storage::writeFileMerging(path, addingLine(OldBoard, "Save=1\n"));
    QByteArray expected = OldBoard;
    for (int n = 1; n <= times; ++n)
        expected += "Edit" + QByteArray::number(n) + "=1\n";
    expected += "Save=1\n";
    QCOMPARE(other.came, times);
    QCOMPARE(folder.read(u"ini/Goblins.ini"_s), expected);
    QCOMPARE(written, expected);
    QCOMPARE(QDir(folder.filePath(u"ini"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"Goblins.ini"_s});
}

// When another writer keeps changing the file, however long the write waits and merges again, its file is kept as
// it left it: this writer's file goes aside, named after the board with ".vitrack-" and the time, and the error says
// where. The file aside is not removed as a leftover of a killed write.
void TestSafeWrite::keepsAWriterThatNeverStops()
{
    TestFolder folder;
    folder.write(u"ini/Goblins.ini"_s, OldBoard);
    const QString path = folder.filePath(u"ini/Goblins.ini"_s);
    const InBetween other(QFileInfo(path).absoluteFilePath(), std::numeric_limits<int>::max());

    QString message;
    try {
        storage::writeFileMerging(path, addingLine(OldBoard, "Save=1\n"));
        QFAIL("the write did not give way");
    } catch (const storage::IoError& error) {
        message = error.message();
    }
    QVERIFY(other.came > 1);
    QByteArray theirs = OldBoard;
    for (int n = 1; n <= other.came; ++n)
        theirs += "Edit" + QByteArray::number(n) + "=1\n";
    QCOMPARE(folder.read(u"ini/Goblins.ini"_s), theirs);
    const QStringList aside = QDir(folder.filePath(u"ini"_s)).entryList({u"Goblins.ini.vitrack-*"_s}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    const QByteArray mine = folder.read(u"ini/"_s + aside.first());
    QVERIFY2(mine.startsWith(OldBoard) && mine.endsWith("Save=1\n"), mine.constData());
    QCOMPARE(message, u"The file \"%1\" was being changed by another program. It was left as that program wrote it, "
                      "and what this window holds was written to \"%2\"."_s.arg(
                          path, folder.filePath(u"ini/"_s + aside.first())));

    QFile file(folder.filePath(u"ini/"_s + aside.first()));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    storage::removeStaleTemporaryFiles(folder.filePath(u"ini"_s));
    QVERIFY(folder.exists(u"ini/"_s + aside.first()));
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"

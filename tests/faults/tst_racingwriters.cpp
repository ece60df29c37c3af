// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/IniFile.h"
#include "support/TestFolder.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The program's saves and the editor's edits.
constexpr int Saves = 60;
constexpr int MostEdits = 5000;

// Starts a racing_writer child.
bool startWriter(QProcess& child, const QString& mode, const QString& board, int rounds, int seed)
{
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(RACING_WRITER_PATH), {mode, board, QString::number(rounds), QString::number(seed)});
    return child.waitForStarted(10000);
}

// The rounds a child reported with that word.
QList<int> reported(const QByteArray& output, const QByteArray& word)
{
    QList<int> rounds;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2 && parts.at(0) == word)
            rounds.append(parts.at(1).toInt());
    }
    return rounds;
}

// Whether the file holds the value n under the key of that stem.
bool holds(const storage::IniFile& file, const QString& section, const QString& stem, int n)
{
    return file.readInteger(section, stem + QString::number(n), -1) == n;
}

} // namespace

// The program saving again and again while another program writes the same board file, each a process of its own
// over a bounded number of rounds: however their writes interleave, every edit of the other program and every
// save of the program is in the board file at the end, or, where the program could not tell what the other
// program was doing, in the program's own file kept aside beside it. No line of the board is lost.
class TestRacingWriters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyEditAndEverySaveStays_data();
    void everyEditAndEverySaveStays();
};

void TestRacingWriters::everyEditAndEverySaveStays_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("seed");
    QTest::newRow("an editor writing in place (emptied, then filled)") << u"in-place"_s << 1;
    QTest::newRow("an editor writing through a temporary file and rename") << u"rename"_s << 2;
}

void TestRacingWriters::everyEditAndEverySaveStays()
{
    QFETCH(QString, editor);
    QFETCH(int, seed);
    TestFolder folder;
    folder.copyFixture(u"board/Stammtisch.ini"_s, u"ini/Kampf.ini"_s);
    const QString board = folder.filePath(u"ini/Kampf.ini"_s);
    const QByteArray original = folder.read(u"ini/Kampf.ini"_s);

    QProcess editing;
    QProcess saving;
    QVERIFY(startWriter(editing, editor, board, MostEdits, seed));
    QVERIFY(startWriter(saving, u"save"_s, board, Saves, seed));
    QVERIFY(saving.waitForFinished(240000));
    editing.write("stop\n");
    editing.closeWriteChannel();
    QVERIFY(editing.waitForFinished(60000));
    QCOMPARE(saving.exitStatus(), QProcess::NormalExit);
    QVERIFY2(saving.exitCode() == 0, saving.readAllStandardError().constData());
    QCOMPARE(editing.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editing.exitCode(), 0);

    const QByteArray editorOutput = editing.readAllStandardOutput();
    const QByteArray saverOutput = saving.readAllStandardOutput();
    const QList<int> edits = reported(editorOutput, "edited");
    const QList<int> saved = reported(saverOutput, "saved");
    const QList<int> aside = reported(saverOutput, "aside");
    QCOMPARE(saved.size() + aside.size(), Saves);

    const storage::IniFile last = storage::IniFile::fromBytes(folder.read(u"ini/Kampf.ini"_s));
    QList<storage::IniFile> keptAside;
    for (const QString& name : QDir(folder.filePath(u"ini"_s)).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(u"Kampf.ini.vitrack-"_s))
            keptAside.append(storage::IniFile::fromBytes(folder.read(u"ini/"_s + name)));
    QCOMPARE(keptAside.isEmpty(), aside.isEmpty());
    const auto anywhere = [&](const QString& section, const QString& stem, int n) {
        return holds(last, section, stem, n) ||
               std::any_of(keptAside.cbegin(), keptAside.cend(),
                           [&](const storage::IniFile& file) { return holds(file, section, stem, n); });
    };

    QStringList missing;
    for (const int n : saved)
        if (!holds(last, u"Saves"_s, u"Save"_s, n))
            missing.append(u"save %1"_s.arg(n));
    for (const int n : aside)
        if (!anywhere(u"Saves"_s, u"Save"_s, n))
            missing.append(u"save %1, kept aside"_s.arg(n));
    for (const int n : edits)
        if (!anywhere(u"Edits"_s, u"Edit"_s, n))
            missing.append(u"edit %1"_s.arg(n));
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing at the end: "_s + missing.join(u", "_s)));
    // The board itself is whole: every line it had is still there.
    const QByteArray now = folder.read(u"ini/Kampf.ini"_s);
    for (const QByteArray& line : original.split('\n'))
        QVERIFY2(now.contains(line), line.constData());
    qInfo("%lld edits, %lld saves, %lld kept aside", qlonglong(edits.size()), qlonglong(saved.size()),
          qlonglong(aside.size()));
}

QTEST_GUILESS_MAIN(TestRacingWriters)
#include "tst_racingwriters.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "storage/TranslationCatalogue.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <optional>

using namespace Qt::StringLiterals;
using ui::TranslationCatalogue;

// Tests how translation catalogues are read from PO and MO data, how one is found for a language
// code, and how messages are filled and translated. Qt Test runs a function ending in _data first,
// then its namesake once for each row, with the row's columns fetched by name. Small helpers turn
// fixture names into paths, bytes or parsed catalogues, and tests that need a certain folder
// layout write it into a temporary folder of their own. The last tests read the shipped catalogues
// instead of fixtures. The metatype declared here lets a table column hold a whole message.
Q_DECLARE_METATYPE(storage::Message)

namespace {

QString fixture(const QString& name)
{
    // TEST_DATA_DIR has to be a string literal set by the build: it is joined to the subfolder at
    // compile time, so a variable would not do.
    return QStringLiteral(TEST_DATA_DIR "/languages/") + name;
}

// Ends the whole run if the fixture cannot be opened. Returning empty bytes instead would let rows
// about damaged files be refused for the wrong reason, and their builders read and write at fixed
// offsets in these bytes.
QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The suffix picks the reader: ".po" goes to readPo, anything else to readMo. A null error pointer
// is passed on as it is, so the readers are called both with and without a place for the reason.
std::optional<TranslationCatalogue> readFixture(const QString& name, QString* error = nullptr)
{
    return name.endsWith(QStringLiteral(".po")) ? TranslationCatalogue::readPo(fixture(name), error)
                                                : TranslationCatalogue::readMo(fixture(name), error);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file for writing does not create its folders, and the "languages" folder of a
    // fresh temporary folder does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // The file is closed when the function returns, so the bytes are written out before a test
    // opens the path for reading.
    file.write(bytes);
}

// A small catalogue whose one entry names the file it stands for.
QByteArray poNaming(const QString& marker)
{
    // The entry with the empty msgid is the PO header; its charset has to agree with toUtf8()
    // below. The marker goes in unescaped, so it must not contain a double quote, a backslash or a
    // line break.
    return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"which\"\nmsgstr \"" +
           marker.toUtf8() + "\"\n";
}

// The same entries in three encodings: PO text, little-endian MO and big-endian MO. Tables loop
// over this list, so an entry added to one of the files has to be added to the others too.
const QStringList CatalogueFiles{QStringLiteral("sample.po"), QStringLiteral("sample.mo"),
                                 QStringLiteral("sample-be.mo")};

} // namespace

// Qt Test finds a table by name: renaming a test without its _data partner leaves it without rows,
// and its QFETCH calls then have nothing to fetch.
class TestCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEntries_data();
    void readsEntries();
    void leavesOutEntriesWithoutUsableTranslation_data();
    void leavesOutEntriesWithoutUsableTranslation();
    void convertsTheFilesCharacterSet();
    void rejectsAPoFileWithSyntaxErrors();
    void rejectsDamagedMoFiles_data();
    void rejectsDamagedMoFiles();
    void lookupPrefersTheControlsContext();
    void findsTheFirstFileInOrder_data();
    void findsTheFirstFileInOrder();
    void passesOverAnUnreadableFile();
    void codesNeverLeadOutOfTheFolder_data();
    void codesNeverLeadOutOfTheFolder();
    void messagesFillTheirPlacesOnce_data();
    void messagesFillTheirPlacesOnce();
    void shippedCataloguesTranslateEveryMessage_data();
    void shippedCataloguesTranslateEveryMessage();
    void germanMessagesReadWhole_data();
    void germanMessagesReadWhole();
};

void TestCatalogue::readsEntries_data()
{
    QTest::addColumn<QString>("file");
    // Tells "no context" from "empty context". Both leave the context column empty, yet they are
    // different entries with different translations.
    QTest::addColumn<bool>("withContext");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    for (const QString& file : CatalogueFiles) {
        // addRow formats its name like printf, so %s needs a char pointer and not a QString. The
        // file name in front keeps row names distinct across the three files.
        const QByteArray f = file.toUtf8();
        QTest::addRow("%s: plain", f.constData())
            << file << false << QString() << QStringLiteral("Abfrage") << QStringLiteral("Query");
        QTest::addRow("%s: non-ASCII source", f.constData())
            << file << false << QString() << QStringLiteral("Eintrag zufügen") << QStringLiteral("Add entry");
        QTest::addRow("%s: several lines", f.constData())
            << file << false << QString()
            << QStringLiteral("The new list has been downloaded successfully.\nDo you want to activate the new list?")
            << QStringLiteral("Die neue Liste wurde erfolgreich heruntergeladen.\n"
                              "Soll die neue Liste aktiviert werden?");
        // Compared after unescaping: the C++ literal holds one real tab, plain quotes and a single
        // backslash, which the catalogue has to yield as the same characters.
        QTest::addRow("%s: escapes", f.constData())
            << file << false << QString() << QStringLiteral("Tab\there, \"quoted\", back\\slash")
            << QStringLiteral("Tab\thier, \"zitiert\", Rück\\strich");
        QTest::addRow("%s: context", f.constData())
            << file << true << QStringLiteral("TForm4.Label9.Caption") << QStringLiteral("Eintrag")
            << QStringLiteral("Entry of the label");
        QTest::addRow("%s: same source without context", f.constData())
            << file << false << QString() << QStringLiteral("Eintrag") << QStringLiteral("Entry");
        // "Abfrage" also has an entry without context, giving "Query". A reader that treats an
        // empty context as none would return that text or overwrite it.
        QTest::addRow("%s: empty context", f.constData())
            << file << true << QString() << QStringLiteral("Abfrage") << QStringLiteral("Query in an empty context");
    }
}

// PO and MO files of either byte order give the same entries: lines joined, escapes resolved, contexts kept
// apart from entries without one.
void TestCatalogue::readsEntries()
{
    QFETCH(QString, file);
    QFETCH(bool, withContext);
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QString error;
    const std::optional<TranslationCatalogue> catalogue = readFixture(file, &error);
    // QVERIFY2 returns from the test on failure, so the lines below never dereference an empty
    // optional.
    QVERIFY2(catalogue, qPrintable(error));
    // fileName() is the full path that was handed to the reader, not the bare name.
    QCOMPARE(catalogue->fileName(), fixture(file));
    // The overload with one argument asks for the entry without context; the one with two asks for
    // exactly that pair, even when the context is empty.
    const std::optional<QString> text =
        withContext ? catalogue->translation(context, source) : catalogue->translation(source);
    QVERIFY(text);
    QCOMPARE(*text, expected);
}

void TestCatalogue::leavesOutEntriesWithoutUsableTranslation_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("source");
    for (const QString& file : CatalogueFiles) {
        const QByteArray f = file.toUtf8();
        QTest::addRow("%s: fuzzy", f.constData()) << file << QStringLiteral("Datei existiert bereits!");
        QTest::addRow("%s: untranslated", f.constData()) << file << QStringLiteral("Neuer Eintrag");
        QTest::addRow("%s: obsolete", f.constData()) << file << QStringLiteral("Veraltet");
        QTest::addRow("%s: plural", f.constData()) << file << QStringLiteral("%d board");
        // The header is stored under the empty source text, so it is asked for with an empty
        // string. If it were kept, a window text that is empty would be replaced by the header's
        // fields.
        QTest::addRow("%s: header", f.constData()) << file << QString();
    }
}

// Fuzzy, untranslated, obsolete and plural entries and the header are not translations of a window text.
void TestCatalogue::leavesOutEntriesWithoutUsableTranslation()
{
    QFETCH(QString, file);
    QFETCH(QString, source);
    const std::optional<TranslationCatalogue> catalogue = readFixture(file);
    QVERIFY(catalogue);
    QCOMPARE(catalogue->translation(source), std::nullopt);
    // lookup() falls back from the control's context to the entry without one, so a left-out entry
    // must not come back by that way either.
    QCOMPARE(catalogue->lookup(QStringLiteral("TForm4.Label8.Caption"), source), std::nullopt);
    // Seven are the entries that readsEntries asks for in each file: five without context, one for
    // a label and one with an empty context. The count also catches an unwanted entry stored under
    // some other key.
    QCOMPARE(catalogue->size(), 7);
}

// A PO file in ISO-8859-1 reads as the same texts as one in UTF-8.
void TestCatalogue::convertsTheFilesCharacterSet()
{
    QString error;
    const std::optional<TranslationCatalogue> catalogue = readFixture(QStringLiteral("latin1.po"), &error);
    QVERIFY2(catalogue, qPrintable(error));
    // The pair covers both directions: here the non-ASCII letters are in the translation, in the
    // next line they are in the source and so in the key that is searched.
    QCOMPARE(catalogue->translation(QStringLiteral("Size")), QStringLiteral("Größe"));
    QCOMPARE(catalogue->translation(QStringLiteral("Größe")), QStringLiteral("Size"));
}

// A PO file with a syntax error is refused as a whole, and a good file reads normally afterwards.
void TestCatalogue::rejectsAPoFileWithSyntaxErrors()
{
    QString error;
    QCOMPARE(readFixture(QStringLiteral("broken.po"), &error), std::nullopt);
    QVERIFY(!error.isEmpty());
    // The same refusal without an error pointer: the reader must cope with null when it has a
    // reason to report.
    QCOMPARE(readFixture(QStringLiteral("broken.po")), std::nullopt);
    // Has to come after the two failures, since it shows that nothing of a failed read carries
    // over to the next one.
    const std::optional<TranslationCatalogue> good = readFixture(QStringLiteral("sample.po"), &error);
    QVERIFY2(good, qPrintable(error));
    QCOMPARE(good->translation(QStringLiteral("Abfrage")), QStringLiteral("Query"));
}

void TestCatalogue::rejectsDamagedMoFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray mo = fixtureBytes(QStringLiteral("sample.mo"));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("PO text") << fixtureBytes(QStringLiteral("sample.po"));
    // An MO header is seven words of four bytes, 28 in all. It stays whole here, but the tables it
    // points to are gone.
    QTest::newRow("cut after the header") << mo.left(28);
    // The header is intact, so checking the file's size against the header alone would not notice
    // the loss.
    QTest::newRow("cut in the strings") << mo.left(mo.size() / 2);

    // The copy shares its bytes with mo until data() detaches it, so each damaged variant starts
    // from the good file and differs in one word.
    QByteArray farString = mo;
    // The word at byte 12 is the offset of the table of source texts. An entry there is a length
    // followed by an offset, so 4 bytes further lies the offset of the first string.
    const quint32 originals = qFromLittleEndian<quint32>(mo.constData() + 12);
    qToLittleEndian<quint32>(0xfffffff0u, farString.data() + originals + 4);
    QTest::newRow("string beyond the end") << farString;

    QByteArray hugeCount = mo;
    // The word at byte 8 is the number of strings. 2147483647 entries of 8 bytes make 17179869176
    // bytes, which does not fit into 32 bits, so the bounds check must not be worked out in that
    // width.
    qToLittleEndian<quint32>(0x7fffffffu, hugeCount.data() + 8);
    QTest::newRow("table beyond the end") << hugeCount;

    QByteArray futureRevision = mo;
    // The word at byte 4 is the revision, with the major number in its upper half: this is major
    // 2, minor 0. All else is valid, so the revision alone has to cause the refusal.
    qToLittleEndian<quint32>(0x00020000u, futureRevision.data() + 4);
    QTest::newRow("unknown revision") << futureRevision;
}

// A damaged or foreign file is refused with a reason instead of being read past its end.
void TestCatalogue::rejectsDamagedMoFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.mo"));
    writeFile(path, bytes);
    QString error;
    QCOMPARE(TranslationCatalogue::readMo(path, &error), std::nullopt);
    QVERIFY(!error.isEmpty());
}

// A control's own entry wins over the entry without context; other controls get the entry without context.
void TestCatalogue::lookupPrefersTheControlsContext()
{
    const std::optional<TranslationCatalogue> catalogue = readFixture(QStringLiteral("sample.po"));
    QVERIFY(catalogue);
    QCOMPARE(catalogue->lookup(QStringLiteral("TForm4.Label9.Caption"), QStringLiteral("Eintrag")),
             QStringLiteral("Entry of the label"));
    // Label7 has no entry of its own for this source, so the text without context is used and not
    // the one that belongs to Label9.
    QCOMPARE(catalogue->lookup(QStringLiteral("TForm4.Label7.Caption"), QStringLiteral("Eintrag")),
             QStringLiteral("Entry"));
    QCOMPARE(catalogue->lookup(QString(), QStringLiteral("Eintrag")), QStringLiteral("Entry"));
    // Label9 has an entry, but for another source. The match is on context and source together, so
    // this too falls back.
    QCOMPARE(catalogue->lookup(QStringLiteral("TForm4.Label9.Caption"), QStringLiteral("Abfrage")),
             QStringLiteral("Query"));
    // With neither entry present the result is empty and not the source text; choosing a
    // substitute is left to the caller.
    QCOMPARE(catalogue->lookup(QStringLiteral("TForm4.Label9.Caption"), QStringLiteral("Anything")), std::nullopt);
}

void TestCatalogue::findsTheFirstFileInOrder_data()
{
    QTest::addColumn<QStringList>("present");
    // Path relative to the language folder, or empty when no file may be found.
    QTest::addColumn<QString>("expected");
    const QString folderPo = QStringLiteral("en/vitrack.po");
    const QString flatPo = QStringLiteral("vitrack.en.po");
    const QString folderMo = QStringLiteral("en/vitrack.mo");
    const QString flatMo = QStringLiteral("vitrack.en.mo");
    QTest::newRow("all four") << QStringList{folderPo, flatPo, folderMo, flatMo} << folderPo;
    // The file type outranks the place: a flat PO file wins even over an MO file in the language's
    // own folder.
    QTest::newRow("flat PO before any MO") << QStringList{flatPo, folderMo, flatMo} << flatPo;
    QTest::newRow("MO when no PO") << QStringList{folderMo, flatMo} << folderMo;
    QTest::newRow("flat MO") << QStringList{flatMo} << flatMo;
    QTest::newRow("other language only") << QStringList{QStringLiteral("vitrack.de.po")} << QString();
    QTest::newRow("other program only") << QStringList{QStringLiteral("other.en.po")} << QString();
    QTest::newRow("none") << QStringList{} << QString();
}

// For a code, "<code>/<program>.po" comes first, then "<program>.<code>.po", then the MO files of those names.
void TestCatalogue::findsTheFirstFileInOrder()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Only the path is made here. In the row "none" nothing is written, so find() also meets a
    // folder that does not exist.
    const QString folder = dir.filePath(QStringLiteral("languages"));
    const QByteArray mo = fixtureBytes(QStringLiteral("sample.mo"));
    // Each PO file holds its own relative path as the translation of "which", so its content shows
    // which one was read. The MO files are all the same bytes and are told apart by fileName()
    // alone.
    for (const QString& file : present)
        writeFile(folder + u'/' + file, file.endsWith(QStringLiteral(".mo")) ? mo : poNaming(file));

    const std::optional<TranslationCatalogue> catalogue =
        TranslationCatalogue::find(folder, QStringLiteral("vitrack"), QStringLiteral("en"));
    // Rows without an expected file end here, because the checks below dereference the catalogue.
    if (expected.isEmpty()) {
        QCOMPARE(catalogue, std::nullopt);
        return;
    }
    QVERIFY(catalogue);
    QCOMPARE(catalogue->fileName(), folder + u'/' + expected);
    if (expected.endsWith(QStringLiteral(".po")))
        QCOMPARE(catalogue->translation(QStringLiteral("which")), expected);
    else
        QCOMPARE(catalogue->translation(QStringLiteral("Abfrage")), QStringLiteral("Query"));
}

// A PO file that does not read gives way to the MO file of the same name.
void TestCatalogue::passesOverAnUnreadableFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("languages"));
    writeFile(folder + QStringLiteral("/vitrack.en.po"), fixtureBytes(QStringLiteral("broken.po")));
    writeFile(folder + QStringLiteral("/vitrack.en.mo"), fixtureBytes(QStringLiteral("sample-be.mo")));
    // Has to be set before find() runs. It keeps the warning out of the log and also demands it:
    // Qt Test fails the test if no such message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("vitrack\\.en\\.po is not used")));
    const std::optional<TranslationCatalogue> catalogue =
        TranslationCatalogue::find(folder, QStringLiteral("vitrack"), QStringLiteral("en"));
    QVERIFY(catalogue);
    QCOMPARE(catalogue->fileName(), folder + QStringLiteral("/vitrack.en.mo"));
}

void TestCatalogue::codesNeverLeadOutOfTheFolder_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << QString();
    QTest::newRow("parent folder") << QStringLiteral("../en");
    QTest::newRow("separator") << QStringLiteral("en/x");
    QTest::newRow("dot") << QStringLiteral("en.x");
    QTest::newRow("blank") << QStringLiteral("e n");
    // In a regular expression "$" also matches before a final line break, so a check anchored that
    // way would let this code through.
    QTest::newRow("line break after") << QStringLiteral("en\n");
}

// A code that is not a plain language code finds no file, even where a file of that name exists.
void TestCatalogue::codesNeverLeadOutOfTheFolder()
{
    QFETCH(QString, code);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("languages"));
    writeFile(dir.filePath(QStringLiteral("vitrack.po")), poNaming(QStringLiteral("outside")));
    // The file that the code "en/x" would lead to if it were pasted into the folder form; the next
    // one is what "en.x" would give in the flat form. Both exist, so the code itself has to be
    // refused.
    writeFile(folder + QStringLiteral("/en/x/vitrack.po"), poNaming(QStringLiteral("nested")));
    writeFile(folder + QStringLiteral("/vitrack.en.x.po"), poNaming(QStringLiteral("dotted")));
    // An empty list shows that the code is turned down before any path is built. find() alone
    // would prove less, since for several rows no matching file exists anyway.
    QVERIFY(TranslationCatalogue::candidateFiles(folder, QStringLiteral("vitrack"), code).isEmpty());
    QCOMPARE(TranslationCatalogue::find(folder, QStringLiteral("vitrack"), code), std::nullopt);
}

void TestCatalogue::messagesFillTheirPlacesOnce_data()
{
    QTest::addColumn<storage::Message>("message");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    // Builds the usual nesting, a message whose second argument is a message itself, so the reason
    // can be translated on its own.
    const auto write = [](const QString& path, const storage::Message& reason) {
        return storage::Message(storage::texts::CannotWriteFile).arg(path).arg(reason);
    };
    QTest::newRow("path and reason") << write(u"/a/ini/Orks.ini"_s, storage::systemReason(ENOSPC))
                                     << u"Cannot write file \"/a/ini/Orks.ini\": No space left on device"_s
                                     << u"Datei /a/ini/Orks.ini: Platz"_s;
    // A path that looks like a place stays as it is, and so does a place the message has no argument for.
    QTest::newRow("percent in the path") << write(u"/a/%2%1.ini"_s, storage::Message(u"it is a folder"_s))
                                         << u"Cannot write file \"/a/%2%1.ini\": it is a folder"_s
                                         << u"Datei /a/%2%1.ini: Ordner"_s;
    // The German table has no such source, so its text passes through unchanged and both columns
    // are equal.
    QTest::newRow("place without argument")
        << storage::Message(u"%1 and %2"_s).arg(u"one"_s) << u"one and %2"_s << u"one and %2"_s;
    QTest::newRow("number") << storage::Message(storage::texts::LargerThanMiB).arg(16) << u"it is larger than 16 MiB"_s
                            << u"über 16 MiB"_s;
}

// A message fills each place once, with data as it is and with message arguments translated like the message:
// a "%" in a path is never read as a place.
void TestCatalogue::messagesFillTheirPlacesOnce()
{
    QFETCH(storage::Message, message);
    // Stands in for a catalogue, keyed by the English source. Its wording differs from the shipped
    // one on purpose of the rows above, which compare against these short texts.
    const QHash<QString, QString> german{
        {storage::texts::CannotWriteFile, u"Datei %1: %2"_s},
        {u"No space left on device"_s, u"Platz"_s},
        {u"it is a folder"_s, u"Ordner"_s},
        {storage::texts::LargerThanMiB, u"über %1 MiB"_s},
    };
    // Without a translator the source texts are used. For "/a/%2%1.ini", chained QString::arg
    // calls would put the reason into the path's own %1 and leave the final %2 standing; the
    // expected text rules that out.
    QTEST(message.toString(), "english");
    QTEST(message.toString([&german](const QString& source) { return german.value(source, source); }), "german");
}

void TestCatalogue::shippedCataloguesTranslateEveryMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("de") << u"vitrack.de.po"_s;
    QTest::newRow("en") << u"vitrack.en.po"_s;
}

// Both shipped catalogues translate every message the program builds itself, and each translation has the places
// of its source, so no path or reason is dropped or doubled in either language.
void TestCatalogue::shippedCataloguesTranslateEveryMessage()
{
    QFETCH(QString, file);
    QString error;
    const auto catalogue = TranslationCatalogue::readPo(QStringLiteral(SHIPPED_LANGUAGES_DIR "/") + file, &error);
    QVERIFY2(catalogue, qPrintable(error));
    const QRegularExpression place(u"%[1-9]"_s);
    // Sorted, because a translation may change the word order: "%2: %1" and "%1: %2" both give %1,
    // %2. Repeats are kept, so a doubled place still shows as a difference.
    const auto places = [&place](const QString& text) {
        QStringList found;
        // The loop has no step of its own, since next() in the body moves the iterator on.
        for (auto match = place.globalMatch(text); match.hasNext();)
            found.append(match.next().captured());
        found.sort();
        return found;
    };
    // Untranslated sources are collected so that one run lists them all, while a mismatch of
    // places ends the test at once.
    QStringList missing;
    for (const QString& source : storage::texts::all()) {
        const std::optional<QString> translation = catalogue->translation(source);
        if (!translation)
            missing.append(source);
        else
            QCOMPARE(places(*translation), places(source));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    // Keeps the loop from passing on too little: with an empty list nothing would be missing. The
    // list has to hold more than the system errors.
    QVERIFY(storage::texts::all().size() > storage::texts::translatedSystemErrors().size());
}

void TestCatalogue::germanMessagesReadWhole_data()
{
    QTest::addColumn<storage::Message>("message");
    QTest::addColumn<QString>("german");
    using storage::Message;
    namespace texts = storage::texts;
    // The expected sentences below spell this path out, so both have to change together.
    const QString fight = u"/s/fights/Gruft.1a2b.json"_s;
    // The reason's "sie" is the file it names.
    QTest::newRow("kept fight, damaged")
        << Message(texts::FightFileUnreadable).arg(fight).arg(Message(texts::DamagedFightFile))
        << u"Die Datei des gesicherten Kampfes „/s/fights/Gruft.1a2b.json“ kann nicht gelesen werden: "
           "sie ist beschädigt"_s;
    QTest::newRow("kept fight, something else")
        << Message(texts::FightFileUnreadable).arg(fight).arg(Message(texts::NotAFightFile))
        << u"Die Datei des gesicherten Kampfes „/s/fights/Gruft.1a2b.json“ kann nicht gelesen werden: "
           "sie enthält keinen Kampf von Vitrack"_s;
    QTest::newRow("kept fight, a folder")
        << Message(texts::FightFileUnreadable).arg(fight).arg(Message(texts::ItIsAFolder))
        << u"Die Datei des gesicherten Kampfes „/s/fights/Gruft.1a2b.json“ kann nicht gelesen werden: "
           "sie ist ein Ordner"_s;
    // The reason has an argument of its own: 16 fills the reason's place first, and the finished
    // reason then fills the second place of the outer message.
    QTest::newRow("board file, too large")
        << Message(texts::CannotReadFile).arg(u"/p/ini/Gruft.ini"_s).arg(Message(texts::LargerThanMiB).arg(16))
        << u"Die Datei „/p/ini/Gruft.ini“ kann nicht gelesen werden: sie ist größer als 16 MiB"_s;
    // Three levels deep: the system's reason sits in the write error, which sits in the outer
    // message. Each level has to be translated before it is put into the next.
    QTest::newRow("fight not kept")
        << Message(texts::FightNotKept)
               .arg(Message(texts::CannotWriteFile).arg(fight).arg(storage::systemReason(ENOSPC)))
        << u"Der Kampf kann nicht gesichert werden: Die Datei „/s/fights/Gruft.1a2b.json“ kann nicht geschrieben "
           "werden: Kein Speicherplatz mehr auf dem Gerät"_s;
}

// The program's messages put together from a message and its reason read as whole German sentences with the
// shipped German catalogue: every pronoun agrees with the noun it stands for.
void TestCatalogue::germanMessagesReadWhole()
{
    QFETCH(storage::Message, message);
    QString error;
    const auto catalogue = TranslationCatalogue::readPo(QStringLiteral(SHIPPED_LANGUAGES_DIR "/vitrack.de.po"), &error);
    QVERIFY2(catalogue, qPrintable(error));
    // A source without a translation stays English, so a gap in the catalogue shows up as a mixed
    // sentence and fails the row.
    QTEST(message.toString([&](const QString& source) { return catalogue->translation(source).value_or(source); }),
          "german");
}

// Supplies main() with a core application and no GUI, so the tests need no display. The moc output
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"

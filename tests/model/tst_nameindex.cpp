// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/CreatureNames.h"
#include "model/bestiary/NameIndex.h"

#include <QRandomGenerator>
#include <QStringListModel>
#include <QtTest>

using board::NameIndex;

namespace {

// Names as a bestiary might list them: umlauts and ß in several cases, duplicates, digits and symbols, Greek
// final sigma, a titlecase digraph, a ligature, letters outside the basic plane (Deseret capital and small),
// Turkish dotted and dotless i, and letters that fold to ASCII ones (Kelvin sign, long s).
const QStringList kNames = {
    " ",        "Abz",      "Abä",     "abä",    "ABÄ",     "Äbz",    "Ork",   "ork",        "Orkan",
    "Ork",      "Straße",   "STRASSE", "straße", "1 Zwerg", "#Geist", "_x",    "Zombie",     "zombie",
    "ÖL",       "öl",       "Ölgötze", "𐐀x",     "𐐨x",      "ǅemal",  "ǆemal", "Dželo",      "ﬀoo",
    "İstanbul", "istanbul", "ΣΟΦΙΑ",   "σοφια",  "ςοφ",     "",       "Ork",   "Zz zuletzt", "ıstanbul",
    "ISTANBUL", "Kobold",   "kobold",  "ſtraße", "Orkß",    "orkSS",  "𐐀",     "@x",         "`x",
};

const QStringList kPrefixes = {
    "",       " ",   "a",     "AB",     "abä", "ABÄ", "ä",          "Ä",
    "or",     "ORK", "orkan", "orkans", "x",   "zz",  "ZZ ZULETZT", "straß",
    "STRASS", "ss",  "1",     "#",      "_",   "ö",   "ÖLG",        "𐐨",
    "𐐀",      "𐐀X",  "σ",     "Σ",      "ς",   "i",   "İ",          "ǅ",
    "ǆ",      "Ǆ",   "dž",    "dz",     "ﬀ",   "ff",  "ȥ",          "Zombie",
    "ı",      "I",   "ıs",    "k",      "K",   "K",   "kob",        "s",
    "ſ",      "ſt",  "orkß",  "ORKSS",  "@",   "`",   "\U00010400", QString(QChar(0xD801)),
    "𐐨X",
};

// Names made of few letters, so that many begin alike and many repeat.
QStringList generatedNames()
{
    const QString letters = QStringLiteral("aAäÄsSßz- 1");
    QRandomGenerator random(4711);
    QStringList names;
    for (int i = 0; i < 3000; ++i) {
        QString name;
        const int length = int(random.bounded(1, 7));
        for (int c = 0; c < length; ++c)
            name.append(letters.at(int(random.bounded(letters.size()))));
        names.append(name);
    }
    return names;
}

QList<int> scanStartingWith(const QStringList& names, const QString& prefix)
{
    QList<int> rows;
    for (int row = 0; row < names.size(); ++row)
        if (names.at(row).startsWith(prefix, Qt::CaseInsensitive))
            rows.append(row);
    return rows;
}

QList<int> scanEqualTo(const QStringList& names, const QString& text)
{
    QList<int> rows;
    for (int row = 0; row < names.size(); ++row)
        if (names.at(row).compare(text, Qt::CaseInsensitive) == 0)
            rows.append(row);
    return rows;
}

int firstFrom(const QList<int>& rows, int from)
{
    for (int row : rows)
        if (row >= from)
            return row;
    return -1;
}

} // namespace

class TestNameIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsWhatAScanFinds_data();
    void findsWhatAScanFinds();
    void scanFindsWhatTheIndexFinds_data();
    void scanFindsWhatTheIndexFinds();
    void emptyIndexFindsNothing();
    void matchAnswersAsTheListModel_data();
    void matchAnswersAsTheListModel();
};

// For any prefix the index finds the same rows as a scan of the names from the top with QString::startsWith
// and QString::compare ignoring case: the first match, the first from a given row on, the next and previous
// match around each match, and the first name equal to the text.
void TestNameIndex::findsWhatAScanFinds_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("prefix");

    for (const QString& prefix : kPrefixes)
        QTest::addRow("names \"%s\"", qPrintable(prefix)) << kNames << prefix;
    const QStringList generated = generatedNames();
    for (const char* prefix : {"a", "A", "ä", "Ä", "äS", "ÄSS", "ß", "ss", "z-", "-", " 1", "11", "aaa", "Zz"})
        QTest::addRow("generated \"%s\"", prefix) << generated << QString::fromUtf8(prefix);
    // The whole of some generated names, which also finds their duplicates.
    for (int row : {0, 1, 2, 17, 500, 2999})
        QTest::addRow("generated name %d", row) << generated << generated.at(row);
}

void TestNameIndex::findsWhatAScanFinds()
{
    QFETCH(QStringList, names);
    QFETCH(QString, prefix);

    const NameIndex index(names);
    QCOMPARE(index.size(), names.size());
    const QList<int> matches = scanStartingWith(names, prefix);
    const QList<int> equal = scanEqualTo(names, prefix);
    QCOMPARE(index.firstStartingWith(prefix), matches.value(0, -1));
    QCOMPARE(index.firstEqualTo(prefix), equal.value(0, -1));
    for (int from = 0; from <= int(names.size()); from += names.size() > 100 ? 97 : 1) {
        QCOMPARE(index.firstStartingWith(prefix, from), firstFrom(matches, from));
        QCOMPARE(index.firstEqualTo(prefix, from), firstFrom(equal, from));
    }
    QCOMPARE(index.firstStartingWith(prefix, int(names.size()) - 1), firstFrom(matches, int(names.size()) - 1));
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const int row = matches.at(i);
        const int next = matches.size() > 1 ? matches.at((i + 1) % matches.size()) : -1;
        const int previous = matches.size() > 1 ? matches.at((i + matches.size() - 1) % matches.size()) : -1;
        QCOMPARE(index.nextStartingWith(prefix, row), next);
        QCOMPARE(index.previousStartingWith(prefix, row), previous);
    }
}

// Going through the names in list order, as is done while the index is being built, finds the same rows as the
// index for every kind of search: the first match from any row on, the first equal name, and the next and
// previous match around every row, wrapping around at the ends.
void TestNameIndex::scanFindsWhatTheIndexFinds_data()
{
    findsWhatAScanFinds_data();
}

void TestNameIndex::scanFindsWhatTheIndexFinds()
{
    QFETCH(QStringList, names);
    QFETCH(QString, prefix);

    const NameIndex index(names);
    const board::NameTable table(names);
    const int size = int(names.size());
    const int step = size > 100 ? 37 : 1;
    for (int from = -1; from <= size + 1; from += step) {
        const QString where = QStringLiteral("from %1").arg(from);
        QVERIFY2(board::NameScan::firstStartingWith(table, prefix, from) == index.firstStartingWith(prefix, from),
                 qPrintable(where));
        QVERIFY2(board::NameScan::firstEqualTo(table, prefix, from) == index.firstEqualTo(prefix, from),
                 qPrintable(where));
        QVERIFY2(board::NameScan::nextStartingWith(table, prefix, from) == index.nextStartingWith(prefix, from),
                 qPrintable(where));
        QVERIFY2(board::NameScan::previousStartingWith(table, prefix, from) == index.previousStartingWith(prefix, from),
                 qPrintable(where));
    }
    // A typed text completes to a name equal to it before one that only begins with it.
    const int exact = index.firstEqualTo(prefix);
    QCOMPARE(board::NameScan::completionOf(table, prefix), exact >= 0 ? exact : index.firstStartingWith(prefix));
    for (int row : scanStartingWith(names, prefix)) {
        QCOMPARE(board::NameScan::nextStartingWith(table, prefix, row), index.nextStartingWith(prefix, row));
        QCOMPARE(board::NameScan::previousStartingWith(table, prefix, row), index.previousStartingWith(prefix, row));
    }
}

// An index of no names finds nothing, not even for an empty text.
void TestNameIndex::emptyIndexFindsNothing()
{
    const NameIndex index{QStringList()};
    QCOMPARE(index.firstStartingWith(QString()), -1);
    QCOMPARE(index.firstEqualTo(QStringLiteral("a")), -1);
    QCOMPARE(index.nextStartingWith(QString(), 0), -1);
    QCOMPARE(index.previousStartingWith(QString(), 0), -1);
}

// The creature names answer QAbstractItemModel::match as a plain string list model does, for every search the
// combo box and its list make (a whole name or a beginning, case ignored, from any row, with or without going
// on at the top) and for those the index does not take.
void TestNameIndex::matchAnswersAsTheListModel_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("hits");

    QTest::newRow("whole name") << int(Qt::MatchFixedString) << 1;
    QTest::newRow("whole name, wrapping") << int(Qt::MatchFixedString | Qt::MatchWrap) << 1;
    QTest::newRow("beginning") << int(Qt::MatchStartsWith) << 1;
    QTest::newRow("beginning, wrapping") << int(Qt::MatchStartsWith | Qt::MatchWrap) << 1;
    QTest::newRow("whole name, case kept") << int(Qt::MatchFixedString | Qt::MatchCaseSensitive) << 1;
    QTest::newRow("beginning, all hits") << int(Qt::MatchStartsWith) << -1;
    QTest::newRow("contained") << int(Qt::MatchContains) << 1;
}

void TestNameIndex::matchAnswersAsTheListModel()
{
    QFETCH(int, flags);
    QFETCH(int, hits);

    for (const QStringList& names : {kNames, generatedNames()}) {
        QStringListModel plain(names);
        CreatureNames indexed;
        indexed.setStringList(names);
        QStringList texts = kPrefixes;
        texts << names.mid(0, 40);
        for (const QString& text : texts) {
            for (int start = 0; start<plain.rowCount(); start += plain.rowCount()> 100 ? 331 : 1) {
                const QModelIndexList expected =
                    plain.match(plain.index(start, 0), Qt::DisplayRole, text, hits, Qt::MatchFlags(flags));
                const QModelIndexList found =
                    indexed.match(indexed.index(start, 0), Qt::DisplayRole, text, hits, Qt::MatchFlags(flags));
                QList<int> expectedRows;
                QList<int> foundRows;
                for (const QModelIndex& index : expected)
                    expectedRows.append(index.row());
                for (const QModelIndex& index : found) {
                    QCOMPARE(index.model(), &indexed);
                    foundRows.append(index.row());
                }
                QVERIFY2(foundRows == expectedRows, qPrintable(QStringLiteral("\"%1\" from %2").arg(text).arg(start)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestNameIndex)
#include "tst_nameindex.moc"

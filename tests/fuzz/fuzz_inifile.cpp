// The INI reader and writer through real files, where fuzz_inibytes checks reading and writing in memory: any bytes
// open from a file as from memory; then another program (a second reader of the same file) stores a value, and
// this program's write goes onto what the file holds now: the file keeps the other's value beside this program's,
// every other value stays, and the file reads back as this program holds it.

#include "FuzzSupport.h"

#include "storage/IniFile.h"
#include "storage/Windows1252.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

namespace {

struct Names {
    QStringList sections;
    QList<std::pair<QString, QString>> keys; // section, key
};

// The sections and keys the bytes may hold, found leniently (leading byte-order marks and blanks skipped), so that
// a name one reading sees and the other does not is asked of both. Capped: the in-memory target asks many more.
Names candidateNames(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = storage::fromWindows1252(bytes);
    Names names;
    QString section;
    qsizetype start = 0;
    while (start <= text.size() && (names.sections.size() < 8 || names.keys.size() < 16)) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        QString line = text.mid(start, end - start);
        start = end + 1;
        while (!line.isEmpty() && (line.at(0) == QChar(0xFEFF) || line.at(0).isSpace()))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (names.sections.size() < 8)
                names.sections.append(section);
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && names.keys.size() < 16) {
            names.keys.append({section, line.left(eq).trimmed()});
        }
    }
    names.sections.append(QStringLiteral("Panel 1"));
    names.keys.append({QStringLiteral("Panel 1"), QStringLiteral("Name")});
    return names;
}

QString asWritten(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    return text.trimmed();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = fuzz::writeScratchFile(QStringLiteral("board.ini"), input);

    storage::IniFile mine;
    try {
        mine.open(path);
    } catch (...) {
        fuzz::fail("a small regular file was refused");
    }
    const storage::IniFile original = storage::IniFile::fromBytes(input);
    fuzz::check(mine.serialize() == original.serialize(), "a file reads otherwise than its bytes");

    // Two writes of keys the program uses, each into a section of the file (or a new one): the other program's
    // first, then this program's onto what the file holds then.
    static const QStringList programKeys = {QStringLiteral("Name"), QStringLiteral("HP"), QStringLiteral("X-POS"),
                                            QStringLiteral("CSV Filename"), QStringLiteral("Trenner")};
    const Names names = candidateNames(input);
    const auto pick = [&](std::uint8_t choice) {
        QString section = names.sections.at(choice % names.sections.size());
        if (section.isEmpty())
            section = QStringLiteral("Panel 1");
        return std::pair{section, programKeys.at((choice / 16) % programKeys.size())};
    };
    const auto [theirSection, theirKey] = pick(size > 0 ? data[0] : 0);
    const auto [mySection, myKey] = pick(size > 1 ? data[1] : 0);
    const QString theirValue = QString::fromUtf8(input.left(20));
    const QString myValue = QString::fromUtf8(input.right(qMin<qsizetype>(input.size(), 40)));

    try {
        storage::IniFile theirs(path);
        theirs.writeString(theirSection, theirKey, theirValue);
    } catch (...) {
        fuzz::fail("the other program's write failed");
    }
    const storage::IniFile afterTheirs(path);
    try {
        mine.writeString(mySection, myKey, myValue);
    } catch (...) {
        fuzz::fail("this program's write failed");
    }
    const storage::IniFile reread(path);
    fuzz::check(reread.serialize() == mine.serialize(), "the file does not hold what the program holds");

    const bool sameKey = sameName(mySection, theirSection) && sameName(myKey, theirKey);
    // Writing the value the file held is no change, so then the other's value of that key stays.
    const bool held = original.value(mySection, myKey) == asWritten(myValue);
    if (!(sameKey && held))
        fuzz::check(reread.value(mySection, myKey) == asWritten(myValue), "this program's value is not in the file",
                    u'[' + mySection + QStringLiteral("] ") + myKey);
    if (!sameKey)
        fuzz::check(reread.value(theirSection, theirKey) == afterTheirs.value(theirSection, theirKey),
                    "the other program's value is gone", u'[' + theirSection + QStringLiteral("] ") + theirKey);
    for (const auto& [s, k] : names.keys)
        if (!(sameName(s, mySection) && sameName(k, myKey)))
            fuzz::check(reread.value(s, k) == afterTheirs.value(s, k), "a write changed another value",
                        u'[' + s + QStringLiteral("] ") + k);
    return 0;
}

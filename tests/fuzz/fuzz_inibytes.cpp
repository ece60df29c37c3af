// The INI reader in memory, from bytes as open() reads a file's bytes: any bytes read without a crash; the bytes
// written back read as the same sections and values, and give the same bytes again; one more write of a value
// reads back as written and changes no other value. Without real files, so that many more inputs get through;
// fuzz_inifile checks what only real files show.

#include "FuzzSupport.h"

#include "storage/IniFile.h"
#include "storage/Windows1252.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

struct Names {
    QStringList sections;
    QList<std::pair<QString, QString>> keys; // section, key
};

// The sections and keys the bytes may hold, found leniently (leading byte-order marks and blanks skipped), so that
// a name one reading sees and the other does not is asked of both. Capped, so a large input stays quick.
Names candidateNames(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = storage::fromWindows1252(bytes);
    Names names;
    QString section;
    static const QRegularExpression lineEnd(QStringLiteral("[\\r\\n]"));
    const QStringList lines = text.split(lineEnd);
    for (QString line : lines) {
        while (!line.isEmpty() && (line.at(0) == QChar(0xFEFF) || line.at(0).isSpace()))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (names.sections.size() < 32)
                names.sections.append(section);
        } else if (const qsizetype eq = line.indexOf(u'='); eq > 0 && names.keys.size() < 64) {
            names.keys.append({section, line.left(eq).trimmed()});
        }
    }
    names.sections.append(QStringLiteral("Panel 1"));
    names.keys.append({QStringLiteral("Panel 1"), QStringLiteral("Name")});
    return names;
}

void checkSameContents(const storage::IniFile& a, const storage::IniFile& b, const Names& names, const char* what)
{
    for (const QString& section : names.sections)
        fuzz::check(a.hasSection(section) == b.hasSection(section), what, QStringLiteral("section [") + section + u']');
    for (const auto& [section, key] : names.keys)
        fuzz::check(a.value(section, key) == b.value(section, key), what, u'[' + section + QStringLiteral("] ") + key);
}

QString withoutLineBreaks(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const storage::IniFile first = storage::IniFile::fromBytes(input);
    const QByteArray written = first.serialize();
    Names names = candidateNames(input);
    const Names more = candidateNames(written);
    names.sections += more.sections;
    names.keys += more.keys;

    storage::IniFile second = storage::IniFile::fromBytes(written);
    checkSameContents(first, second, names, "read, write, read changed");
    fuzz::check(second.serialize() == written, "a second write changed the bytes");

    // One write as the program writes: a section of the file (or a new one), a key the program uses.
    static const QStringList programKeys = {QStringLiteral("Name"), QStringLiteral("HP"), QStringLiteral("X-POS"),
                                            QStringLiteral("CSV Filename"), QStringLiteral("Trenner")};
    const std::uint8_t pick = size > 0 ? data[0] : 0;
    QString section = names.sections.at(pick % names.sections.size());
    if (section.isEmpty())
        section = QStringLiteral("Panel 1");
    const QString key = programKeys.at((pick / 16) % programKeys.size());
    const QString value = QString::fromUtf8(input.right(qMin<qsizetype>(input.size(), 40)));
    const storage::IniFile before = storage::IniFile::fromBytes(written);
    second.writeString(section, key, value);
    const storage::IniFile reread = storage::IniFile::fromBytes(second.serialize());
    fuzz::check(reread.value(section, key) == withoutLineBreaks(value).trimmed(), "a written value read back wrong",
                u'[' + section + QStringLiteral("] ") + key);
    fuzz::check(reread.serialize() == second.serialize(), "the written bytes read back different");
    for (const auto& [s, k] : names.keys)
        if (!(s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0))
            fuzz::check(reread.value(s, k) == before.value(s, k), "a write changed another value",
                        u'[' + s + QStringLiteral("] ") + k);
    return 0;
}

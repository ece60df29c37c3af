// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader in memory, from bytes as open() reads a file's bytes: any bytes read without a crash; the bytes
// written back read as the same sections and values, and give the same bytes again; one more write of a value
// reads back as written and changes no other value. Without real files, so that many more inputs get through;
// fuzz_inifile checks what only real files show.

#include "FuzzSupport.h"
#include "IniNames.h"

#include "storage/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using Names = fuzz::IniNames;

Names candidateNames(const QByteArray& bytes)
{
    return fuzz::candidateNames(bytes, 32, 64);
}

void checkSameContents(const storage::IniFile& a, const storage::IniFile& b, const Names& names, const char* what)
{
    for (const QString& section : names.sections)
        fuzz::check(a.hasSection(section) == b.hasSection(section), what, QStringLiteral("section [") + section + u']');
    for (const auto& [section, key] : names.keys)
        fuzz::check(a.value(section, key) == b.value(section, key), what, u'[' + section + QStringLiteral("] ") + key);
}

using fuzz::asWritten;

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
    // Under the name the write gives it: a line break in a section name of the file is written as a blank.
    QString section = asWritten(names.sections.at(pick % names.sections.size()));
    if (section.isEmpty())
        section = QStringLiteral("Panel 1");
    const QString key = programKeys.at((pick / 16) % programKeys.size());
    const QString value = QString::fromUtf8(input.right(qMin<qsizetype>(input.size(), 40)));
    const storage::IniFile before = storage::IniFile::fromBytes(written);
    second.writeString(section, key, value);
    const storage::IniFile reread = storage::IniFile::fromBytes(second.serialize());
    fuzz::check(reread.value(section, key) == asWritten(value), "a written value read back wrong",
                u'[' + section + QStringLiteral("] ") + key);
    fuzz::check(reread.serialize() == second.serialize(), "the written bytes read back different");
    for (const auto& [s, k] : names.keys)
        if (!(s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0))
            fuzz::check(reread.value(s, k) == before.value(s, k), "a write changed another value",
                        u'[' + s + QStringLiteral("] ") + k);
    return 0;
}

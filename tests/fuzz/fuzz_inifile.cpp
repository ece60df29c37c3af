// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader and writer through real files, where fuzz_inibytes checks reading and writing in memory: any bytes
// open from a file as from memory; then another program (a second reader of the same file) stores a value, and
// this program's write goes onto what the file holds now: the file keeps the other's value beside this program's,
// every other value stays, and the file reads back as this program holds it.

#include "FuzzSupport.h"
#include "IniNames.h"

#include "storage/IniFile.h"

#include <cstddef>
#include <cstdint>

namespace {

using Names = fuzz::IniNames;

Names candidateNames(const QByteArray& bytes)
{
    return fuzz::candidateNames(bytes, 8, 16);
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
        // Under the name the write gives it: a line break in a section name of the file is written as a blank.
        QString section = fuzz::asWritten(names.sections.at(choice % names.sections.size()));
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
    const bool held = original.value(mySection, myKey) == fuzz::asWritten(myValue);
    if (!(sameKey && held))
        fuzz::check(reread.value(mySection, myKey) == fuzz::asWritten(myValue),
                    "this program's value is not in the file", u'[' + mySection + QStringLiteral("] ") + myKey);
    if (!sameKey)
        fuzz::check(reread.value(theirSection, theirKey) == afterTheirs.value(theirSection, theirKey),
                    "the other program's value is gone", u'[' + theirSection + QStringLiteral("] ") + theirKey);
    for (const auto& [s, k] : names.keys)
        if (!(sameName(s, mySection) && sameName(k, myKey)))
            fuzz::check(reread.value(s, k) == afterTheirs.value(s, k), "a write changed another value",
                        u'[' + s + QStringLiteral("] ") + k);
    return 0;
}

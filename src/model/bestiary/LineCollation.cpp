// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/LineCollation.h"

#include "model/bestiary/HugePages.h"
#include "model/workers/Stop.h"

#include <QString>
#include <QStringDecoder>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <numeric>
#include <string>

namespace board {

namespace {

const UChar* icuText(QStringView text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

int32_t icuLength(QStringView text)
{
    return static_cast<int32_t>(text.size());
}

bool isAscii(QByteArrayView text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// A sort key: its first sixteen bytes, padded with zeros, in head and the rest in a shared byte arena. Key bytes
// are never 0, so the heads order two keys correctly whenever they differ there, and most comparisons end
// without touching the arena, which holds only what keys longer than their heads need.
struct KeyRef {
    quint64 head[2];
    quint32 offset; // of the rest in the arena
    quint32 length; // of the rest
    int line;
};

constexpr quint32 HeadBytes = 16;

// A key of length bytes made into a KeyRef, the part past its head appended to arena.
KeyRef makeKeyRef(const quint8* key, std::size_t length, std::vector<quint8>& arena, int line)
{
    const std::size_t rest = length > HeadBytes ? length - HeadBytes : 0;
    KeyRef ref{{0, 0}, static_cast<quint32>(arena.size()), static_cast<quint32>(rest), line};
    for (std::size_t i = 0; i < HeadBytes; ++i)
        ref.head[i / 8] = (ref.head[i / 8] << 8) | (i < length ? key[i] : 0u);
    arena.insert(arena.end(), key + length - rest, key + length);
    return ref;
}

// Sorts by key; equal keys keep the order of their lines. A sort no longer wanted ends with Stopped, looked for
// once every 65,536 comparisons.
void sortKeys(std::vector<KeyRef>& keys, const std::vector<quint8>& arena, const std::stop_token& stop)
{
    const quint8* base = arena.data();
    quint32 comparisons = 0;
    std::sort(keys.begin(), keys.end(), [base, &comparisons, &stop](const KeyRef& a, const KeyRef& b) {
        if ((++comparisons & 0xffff) == 0)
            stopIfAsked(stop);
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        const quint32 common = std::min(a.length, b.length);
        if (common > 0) {
            const int c = std::memcmp(base + a.offset, base + b.offset, common);
            if (c != 0)
                return c < 0;
        }
        if (a.length != b.length)
            return a.length < b.length;
        return a.line < b.line;
    });
}

UCollationResult collate(const UCollator* collator, int a, int b)
{
    // Characters 0-127 as one-character texts; -1 stands for the empty text.
    const UChar textA = static_cast<UChar>(a);
    const UChar textB = static_cast<UChar>(b);
    return ucol_strcoll(collator, &textA, a < 0 ? 0 : 1, &textB, b < 0 ? 0 : 1);
}

// True when some contraction (or context) of the collator is made of ASCII characters only.
bool hasAsciiContraction(const USet* contractions)
{
    std::vector<UChar> text(64);
    for (int32_t i = 0, count = uset_getItemCount(contractions); i < count; ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = uset_getItem(contractions, i, &start, &end, text.data(), int32_t(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(std::size_t(length));
            status = U_ZERO_ERROR;
            length = uset_getItem(contractions, i, &start, &end, text.data(), int32_t(text.size()), &status);
        }
        if (U_FAILURE(status))
            return true; // cannot tell: take the safe way
        if (length <= 0)
            continue; // a range of single code points, not a contraction
        if (std::all_of(text.begin(), text.begin() + length, [](UChar c) { return c < 0x80; }))
            return true;
    }
    return false;
}

// Gives each ASCII character its rank in the collation (0 for characters the collation ignores). Fails when a
// comparison of rank strings would not give the collator's order: ASCII contractions or expansions, or two
// ASCII characters that differ at the secondary level only (or by a case level).
bool buildAsciiRanks(const UCollator* collator, std::array<quint8, 128>& rank)
{
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    USet* ascii = uset_open(0, 0x7f);
    ucol_getContractionsAndExpansions(collator, contractions, expansions, true, &status);
    const bool simple = U_SUCCESS(status) && uset_containsNone(expansions, ascii) && !hasAsciiContraction(contractions);
    uset_close(ascii);
    uset_close(expansions);
    uset_close(contractions);
    if (!simple)
        return false;

    std::array<int, 129> items;
    for (int i = 0; i < 129; ++i)
        items[std::size_t(i)] = i - 1;
    std::stable_sort(items.begin(), items.end(),
                     [collator](int a, int b) { return collate(collator, a, b) == UCOL_LESS; });

    UCollator* primary = ucol_clone(collator, &status);
    ucol_setAttribute(primary, UCOL_STRENGTH, UCOL_PRIMARY, &status);
    ucol_setAttribute(primary, UCOL_CASE_LEVEL, UCOL_OFF, &status);
    bool ok = U_SUCCESS(status) && items[0] == -1;
    int current = 0;
    for (std::size_t k = 1; ok && k < items.size(); ++k) {
        const UCollationResult order = collate(collator, items[k - 1], items[k]);
        if (order == UCOL_LESS) {
            // Neighbours that differ must differ in their base letters, or the rank would put accents first.
            ok = collate(primary, items[k - 1], items[k]) == UCOL_LESS;
            ++current;
        } else {
            ok = order == UCOL_EQUAL;
        }
        rank[std::size_t(items[k])] = static_cast<quint8>(current);
    }
    ucol_close(primary);
    return ok;
}

} // namespace

QString decodeUtf8(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

struct LineCollation::Private {
    UCollator* collator = nullptr; // none: code-point order with case folded, as QCollator for "C"
    bool asciiFast = true;
    std::array<quint8, 128> rank{};

    void useCodePoints()
    {
        collator = nullptr;
        asciiFast = true;
        for (int c = 0; c < 128; ++c)
            rank[std::size_t(c)] = static_cast<quint8>((c >= 'A' && c <= 'Z' ? c + 32 : c) + 1);
    }
};

LineCollation::LineCollation(const QLocale& locale) : d(std::make_unique<Private>()), m_locale(locale)
{
    // The collator is set up the way QCollator sets up its own for a case-insensitive comparison.
    if (locale.language() == QLocale::C) {
        d->useCodePoints();
        return;
    }
    const QByteArray name = locale.bcp47Name().replace(u'-', u'_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(name.constData(), &status);
    if (U_SUCCESS(status)) {
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    if (U_FAILURE(status)) {
        ucol_close(collator);
        d->useCodePoints();
        return;
    }
    d->collator = collator;
    d->asciiFast = buildAsciiRanks(collator, d->rank);
}

LineCollation::~LineCollation()
{
    ucol_close(d->collator);
}

const LineCollation& LineCollation::forLocale(const QLocale& locale)
{
    // A program meets one or two locales: each collation is kept for the program's life.
    static std::mutex mutex;
    static std::vector<std::unique_ptr<LineCollation>> made;
    const std::lock_guard lock(mutex);
    for (const auto& collation : made)
        if (collation->m_locale == locale)
            return *collation;
    made.push_back(std::make_unique<LineCollation>(locale));
    return *made.back();
}

bool LineCollation::asciiFastPath() const
{
    return d->asciiFast;
}

int LineCollation::compare(QStringView a, QStringView b) const
{
    if (a.isEmpty())
        return b.isEmpty() ? 0 : -1;
    if (b.isEmpty())
        return 1;
    if (!d->collator)
        return a.compare(b, Qt::CaseInsensitive);
    return int(ucol_strcoll(d->collator, icuText(a), icuLength(a), icuText(b), icuLength(b)));
}

std::vector<int> LineCollation::order(const std::vector<QByteArrayView>& lines, const std::stop_token& stop) const
{
    const int count = int(lines.size());
    qsizetype totalBytes = 0;
    for (const QByteArrayView line : lines)
        totalBytes += line.size();

    // ASCII lines: one rank byte per character. The arena takes only what goes past the heads; the part of its
    // reservation never used is never touched.
    std::vector<quint8> fastArena;
    fastArena.reserve(std::size_t(totalBytes));
    adviseHugePages(fastArena.data(), fastArena.capacity());
    std::vector<KeyRef> fast;
    fast.reserve(std::size_t(count));
    adviseHugePages(fast.data(), fast.capacity() * sizeof(KeyRef));
    std::vector<int> others;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView line = lines[std::size_t(i)];
        if (!d->asciiFast || !isAscii(line)) {
            others.push_back(i);
            continue;
        }
        KeyRef ref{{0, 0}, static_cast<quint32>(fastArena.size()), 0, i};
        const char* c = line.data();
        const char* const end = c + line.size();
        for (quint32 taken = 0; taken < HeadBytes && c != end; ++c) {
            const quint8 r = d->rank[static_cast<unsigned char>(*c)];
            if (r != 0) {
                ref.head[taken / 8] |= quint64(r) << (56 - 8 * (taken % 8));
                ++taken;
            }
        }
        for (; c != end; ++c) {
            const quint8 r = d->rank[static_cast<unsigned char>(*c)];
            if (r != 0)
                fastArena.push_back(r);
        }
        ref.length = static_cast<quint32>(fastArena.size() - ref.offset);
        fast.push_back(ref);
    }
    stopIfAsked(stop);
    sortKeys(fast, fastArena, stop);

    // The other lines: the collator's own sort keys, or a direct comparison without a collator. They are
    // numbered in file order ("slots"), so that a slot stands for its line and its decoded text.
    const std::size_t otherCount = others.size();
    std::vector<QString> otherText(otherCount);
    stopIfAsked(stop);
    for (std::size_t slot = 0; slot < otherCount; ++slot)
        otherText[slot] = decodeUtf8(lines[std::size_t(others[slot])]);
    stopIfAsked(stop);
    std::vector<int> slots(otherCount);
    if (d->collator) {
        std::vector<quint8> arena;
        std::vector<quint8> key; // one line's key, reused
        std::vector<KeyRef> keys;
        keys.reserve(otherCount);
        for (std::size_t slot = 0; slot < otherCount; ++slot) {
            const QString& text = otherText[slot];
            const int32_t capacity = int32_t(text.size()) * 4 + 32;
            if (key.size() < std::size_t(capacity))
                key.resize(std::size_t(capacity));
            int32_t length = ucol_getSortKey(d->collator, icuText(text), icuLength(text), key.data(), capacity);
            if (length > capacity) {
                key.resize(std::size_t(length));
                length = ucol_getSortKey(d->collator, icuText(text), icuLength(text), key.data(), length);
            }
            // The key ends with a 0 byte that comparisons by length do not need.
            keys.push_back(makeKeyRef(key.data(), std::size_t(std::max(length - 1, 0)), arena, int(slot)));
        }
        sortKeys(keys, arena, stop);
        for (std::size_t k = 0; k < otherCount; ++k)
            slots[k] = keys[k].line;
    } else {
        std::iota(slots.begin(), slots.end(), 0);
        std::stable_sort(slots.begin(), slots.end(), [this, &otherText](int a, int b) {
            return compare(otherText[std::size_t(a)], otherText[std::size_t(b)]) < 0;
        });
    }

    // Merge the two sorted groups; equal lines keep their order. An ASCII line is widened into one reused
    // buffer for the comparison, once for all the comparisons in a row that it takes part in.
    std::vector<int> result;
    result.reserve(std::size_t(count));
    std::u16string wide;
    int widened = -1;
    auto fastFirst = [&](const KeyRef& f, int slot) {
        if (widened != f.line) {
            const QByteArrayView line = lines[std::size_t(f.line)];
            wide.assign(line.begin(), line.end());
            widened = f.line;
        }
        const int c = compare(QStringView(wide), otherText[std::size_t(slot)]);
        return c < 0 || (c == 0 && f.line < others[std::size_t(slot)]);
    };
    const std::size_t fastCount = fast.size();
    std::size_t next = 0;
    const bool fewOthers = otherCount * (std::bit_width(fastCount) + 1) < fastCount;
    for (const int slot : slots) {
        if (fewOthers) {
            // With few other lines a binary search finds each one's place.
            const auto place = std::partition_point(fast.begin() + std::ptrdiff_t(next), fast.end(),
                                                    [&](const KeyRef& f) { return fastFirst(f, slot); });
            for (const auto end = std::size_t(place - fast.begin()); next < end; ++next)
                result.push_back(fast[next].line);
        } else {
            // Otherwise both groups are walked; the ASCII lines come in sorted order, scattered in memory, so
            // they are asked for some steps ahead.
            for (; next < fastCount; ++next) {
                if (next + 16 < fastCount)
                    __builtin_prefetch(&lines[std::size_t(fast[next + 16].line)]);
                if (next + 8 < fastCount)
                    __builtin_prefetch(lines[std::size_t(fast[next + 8].line)].data());
                if (!fastFirst(fast[next], slot))
                    break;
                result.push_back(fast[next].line);
            }
        }
        result.push_back(others[std::size_t(slot)]);
    }
    for (; next < fastCount; ++next)
        result.push_back(fast[next].line);
    return result;
}

} // namespace board

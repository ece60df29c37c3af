// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/Bestiary.h"

#include "model/bestiary/HugePages.h"
#include "model/bestiary/LineCollation.h"
#include "model/workers/Stop.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace board {

namespace {

bool isControlOrBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isControlOrBlank(text[begin]))
        ++begin;
    while (end > begin && isControlOrBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isBlank(QByteArrayView line)
{
    return std::all_of(line.begin(), line.end(), isControlOrBlank);
}

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

bool equalsUpperAscii(QByteArrayView cell, QByteArrayView upperTarget)
{
    if (cell.size() != upperTarget.size())
        return false;
    for (qsizetype i = 0; i < cell.size(); ++i)
        if (upperAscii(cell[i]) != upperTarget[i])
            return false;
    return true;
}

// Splits one line into cells at the separator, with '"' as quote character: a cell that begins with a quote
// runs to the next quote not doubled (or to the end of the line), "" inside it stands for one quote and the
// separator means nothing there; text after the closing quote up to the next separator is a cell of its own.
// Cells are views into the line or, for quoted cells with doubled quotes, into a scratch buffer, and stay
// valid until the next split. Nothing is trimmed here.
class CellSplitter {
public:
    // Keeps every cell.
    explicit CellSplitter(QByteArrayView separator) : m_separator(separator) {}

    // Keeps only the cells of the given columns and stops after the last of them, so a line of many thousands
    // of cells costs no more than one of ten. Negative columns are never found.
    CellSplitter(QByteArrayView separator, std::vector<qsizetype> columns) : m_separator(separator), m_filtered(true)
    {
        std::erase_if(columns, [](qsizetype column) { return column < 0; });
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        m_wanted = std::move(columns);
    }

    // Splits line and returns the number of cells seen: all of them, or, with chosen columns, at most up to the
    // last of those. The kept cells are in column order: with chosen columns, kept cell i (if there is one) is
    // the cell of the i-th column in ascending order.
    qsizetype split(QByteArrayView line)
    {
        m_pieces.clear();
        m_scratch.clear();
        const char* p = line.data();
        const qsizetype n = line.size();
        qsizetype pos = 0;
        qsizetype column = 0;
        std::size_t nextWanted = 0;
        for (;;) {
            if (m_filtered && nextWanted == m_wanted.size())
                break; // every cell asked for is there; the rest of the line is not needed
            const bool keep = !m_filtered || m_wanted[nextWanted] == column;
            if (pos < n && p[pos] == '"')
                pos = quotedCell(p, n, pos + 1, keep);
            else
                pos = plainCell(p, n, pos, keep);
            ++column;
            if (m_filtered && keep)
                ++nextWanted;
            if (pos >= n)
                break;
            if (atSeparator(p, n, pos))
                pos += m_separator.size();
            // otherwise text follows a closing quote: it starts the next cell without a separator
        }
        // The scratch buffer may have moved while it grew, so its views are made only now.
        m_cells.clear();
        m_cells.reserve(m_pieces.size());
        for (const Piece& piece : m_pieces)
            m_cells.emplace_back((piece.inScratch ? m_scratch.data() : p) + piece.begin, piece.length);
        return column;
    }

    const std::vector<QByteArrayView>& cells() const { return m_cells; }

    // The index among the kept cells of a column given to the constructor.
    std::size_t slotOf(qsizetype column) const
    {
        return std::size_t(std::lower_bound(m_wanted.begin(), m_wanted.end(), column) - m_wanted.begin());
    }

private:
    struct Piece {
        qsizetype begin;
        qsizetype length;
        bool inScratch;
    };

    bool atSeparator(const char* p, qsizetype n, qsizetype pos) const
    {
        const qsizetype size = m_separator.size();
        return pos + size <= n && p[pos] == m_separator[0] &&
               (size == 1 || std::memcmp(p + pos, m_separator.data(), std::size_t(size)) == 0);
    }

    qsizetype plainCell(const char* p, qsizetype n, qsizetype pos, bool keep)
    {
        qsizetype end = pos;
        if (m_separator.size() == 1) {
            const void* hit = pos < n ? std::memchr(p + pos, m_separator[0], std::size_t(n - pos)) : nullptr;
            end = hit ? static_cast<const char*>(hit) - p : n;
        } else {
            while (end < n && !atSeparator(p, n, end))
                ++end;
        }
        if (keep)
            m_pieces.push_back({pos, end - pos, false});
        return end;
    }

    qsizetype quotedCell(const char* p, qsizetype n, qsizetype pos, bool keep)
    {
        const qsizetype start = pos;
        qsizetype segment = pos;
        bool unescaped = false;
        const std::size_t scratchStart = m_scratch.size();
        for (;;) {
            const void* hit = std::memchr(p + pos, '"', std::size_t(n - pos));
            const qsizetype quote = hit ? static_cast<const char*>(hit) - p : n;
            if (quote + 1 < n && p[quote + 1] == '"') {
                // A doubled quote stands for one.
                unescaped = true;
                if (keep)
                    m_scratch.append(p + segment, std::size_t(quote + 1 - segment));
                pos = segment = quote + 2;
                continue;
            }
            if (keep && unescaped) {
                m_scratch.append(p + segment, std::size_t(quote - segment));
                m_pieces.push_back({qsizetype(scratchStart), qsizetype(m_scratch.size() - scratchStart), true});
            } else if (keep) {
                m_pieces.push_back({start, quote - start, false});
            }
            return quote < n ? quote + 1 : n;
        }
    }

    QByteArrayView m_separator;
    bool m_filtered = false;
    std::vector<qsizetype> m_wanted; // ascending, when filtered
    std::vector<Piece> m_pieces;
    std::vector<QByteArrayView> m_cells;
    std::string m_scratch;
};

// One accepted row: its normalised line lives in a shared buffer, where it ends at the next row's line; the
// values are converted already. Kept small: a bestiary may hold a million rows.
// A name of 4 GiB or more would not fit nameLength; such a line cannot be held in memory as text anyway.
struct Row {
    quint64 lineOffset : 63;
    quint64 monster : 1;
    quint32 nameLength;
    std::array<int, ValueCount> values;
};
static_assert(sizeof(Row) == 40);

// A read no longer wanted is looked for between blocks of this many lines.
constexpr std::size_t StopCheckLines = 4096;

QByteArray separatorOf(const BestiarySettings& settings)
{
    return settings.separator.isEmpty() ? QByteArray(";") : settings.separator.toUtf8();
}

// The cells of a line that gives a creature: its name (trimmed, never empty), whether the kind cell marks a
// monster, and a value cell by its index among the values (untrimmed).
struct CreatureLine {
    QByteArrayView name;
    bool monster;
    const std::vector<QByteArrayView>& cells;
    const std::array<std::size_t, BestiarySettings::FieldCount>& slots;
    QByteArrayView valueCell(std::size_t value) const
    {
        return cells[slots[BestiarySettings::FirstValueField + value]];
    }
};

// Walks the lines of bytes as the reader takes them (lines end at CR, LF or CR LF; blank lines, comments and the
// head line are skipped) and calls take for each line that gives a creature with the settings' columns, until take
// returns false. A walk whose stop is asked for ends with board::Stopped.
template <typename Take>
void forEachCreatureLine(QByteArrayView bytes, const BestiarySettings& settings, const std::stop_token& stop, Take take)
{
    const QByteArray separator = separatorOf(settings);
    const QByteArray monsterMark = [&] {
        QByteArray mark = trimmed(settings.checkMonster.toUtf8()).toByteArray();
        std::transform(mark.begin(), mark.end(), mark.begin(), upperAscii);
        return mark;
    }();
    const auto& columns = settings.columns;
    const int lastColumn = *std::max_element(columns.begin(), columns.end());
    // A negative column never has a cell, so no row can be used.
    const bool usable = *std::min_element(columns.begin(), columns.end()) >= 0;

    // Only the cells of the configured columns are kept: a line may hold any number of cells.
    const qsizetype kindColumn = settings.checkMonsterCol;
    std::vector<qsizetype> wanted(columns.begin(), columns.end());
    wanted.push_back(kindColumn);
    CellSplitter splitter(separator, wanted);
    std::array<std::size_t, BestiarySettings::FieldCount> slots{};
    for (std::size_t field = 0; field < slots.size(); ++field)
        slots[field] = splitter.slotOf(columns[field]);
    const std::size_t kindSlot = splitter.slotOf(kindColumn);

    const char* p = bytes.data();
    const qsizetype n = bytes.size();
    // Lines end at CR, LF or CR LF. The next CR and the next LF are each looked up only once they are passed,
    // so a file of one kind of line end is not scanned again for the other at every line.
    const auto find = [p, n](char c, qsizetype from) {
        const void* hit = from < n ? std::memchr(p + from, c, std::size_t(n - from)) : nullptr;
        return hit ? static_cast<const char*>(hit) - p : n;
    };
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    qsizetype pos = 0;
    for (std::size_t lineCount = 1; usable && pos < n; ++lineCount) {
        if (lineCount % StopCheckLines == 0)
            stopIfAsked(stop);
        if (nextCr < pos)
            nextCr = find('\r', pos);
        if (nextLf < pos)
            nextLf = find('\n', pos);
        const qsizetype end = std::min(nextCr, nextLf);
        const QByteArrayView line(p + pos, end - pos);
        pos = end == nextCr && nextLf == end + 1 ? end + 2 : end + 1;

        if (isBlank(line) || line[0] == '#' || trimmed(line).startsWith("Name;"))
            continue;
        const qsizetype cellCount = splitter.split(line);
        if (cellCount <= lastColumn)
            continue;
        const std::vector<QByteArrayView>& cells = splitter.cells();
        const QByteArrayView name = trimmed(cells[slots[BestiarySettings::NameField]]);
        if (name.isEmpty())
            continue;
        const bool monster =
            kindColumn >= 0 && kindColumn < cellCount && equalsUpperAscii(trimmed(cells[kindSlot]), monsterMark);
        if (!take(CreatureLine{name, monster, cells, slots}))
            return;
    }
}

} // namespace

QList<QByteArray> Bestiary::splitLine(QByteArrayView line, QByteArrayView separator)
{
    CellSplitter splitter(separator);
    QList<QByteArray> cells;
    splitter.split(line);
    for (const QByteArrayView cell : splitter.cells())
        cells.append(cell.toByteArray());
    return cells;
}

int Bestiary::toValue(QByteArrayView cell)
{
    qsizetype i = 0;
    bool negative = false;
    if (!cell.isEmpty() && (cell[0] == '+' || cell[0] == '-')) {
        negative = cell[0] == '-';
        i = 1;
    }
    if (i >= cell.size())
        return NO_VALUE;
    qint64 magnitude = 0;
    for (; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c < '0' || c > '9')
            return NO_VALUE;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > qint64(2147483648))
            return NO_VALUE;
    }
    if (!negative && magnitude > 2147483647)
        return NO_VALUE;
    return int(negative ? -magnitude : magnitude);
}

Bestiary Bestiary::parse(QByteArrayView bytes, const BestiarySettings& settings, const QLocale& collationLocale,
                         const std::stop_token& stop)
{
    return parse(bytes, nullptr, settings, collationLocale, stop);
}

bool Bestiary::hasCreature(QByteArrayView bytes, const BestiarySettings& settings)
{
    bool found = false;
    forEachCreatureLine(bytes, settings, {}, [&found](const CreatureLine&) {
        found = true;
        return false;
    });
    return found;
}

Bestiary Bestiary::parse(QByteArray&& bytes, const BestiarySettings& settings, const QLocale& collationLocale,
                         const std::stop_token& stop)
{
    QByteArray owned = std::move(bytes);
    return parse(owned, &owned, settings, collationLocale, stop);
}

Bestiary Bestiary::parse(QByteArrayView bytes, QByteArray* owner, const BestiarySettings& settings,
                         const QLocale& collationLocale, const std::stop_token& stop)
{
    const QByteArray separator = separatorOf(settings);
    const auto& columns = settings.columns;
    const int lastColumn = *std::max_element(columns.begin(), columns.end());

    std::string normalised; // every accepted row's normalised line, back to back
    normalised.reserve(std::size_t(bytes.size() + bytes.size() / 8));
    adviseHugePages(normalised.data(), normalised.capacity());
    // A row takes a line of at least a name, a byte between any two cells up to the last column and a line end:
    // the rows do not outgrow this bound, and the part of it never used is never touched.
    std::vector<Row> rows;
    rows.reserve(std::size_t(bytes.size() / std::max<qsizetype>(qsizetype(lastColumn) + 2, 2) + 1));
    // Its reservation is a bound, several times what a usual file takes: only the size of the file tells whether
    // the rows will fill huge pages.
    if (std::size_t(bytes.size()) * sizeof(Row) / 32 >= HugePageThreshold)
        adviseHugePages(rows.data(), rows.capacity() * sizeof(Row));
    qsizetype monsters = 0;
    forEachCreatureLine(bytes, settings, stop, [&](const CreatureLine& line) {
        Row row{normalised.size(), line.monster, quint32(line.name.size()), {}};
        normalised.append(line.name.data(), std::size_t(line.name.size()));
        normalised.append(separator.constData(), std::size_t(separator.size()));
        normalised += line.monster ? '1' : '0';
        for (std::size_t value = 0; value < ValueCount; ++value) {
            const QByteArrayView cell = trimmed(line.valueCell(value));
            row.values[value] = toValue(cell);
            normalised.append(separator.constData(), std::size_t(separator.size()));
            normalised.append(cell.data(), std::size_t(cell.size()));
        }
        rows.push_back(row);
        monsters += line.monster ? 1 : 0;
        return true;
    });
    // The file is not needed any more: what the lists take from it is in normalised and rows.
    if (owner)
        *owner = QByteArray();

    std::vector<int> order;
    {
        std::vector<QByteArrayView> lines;
        lines.reserve(rows.size());
        adviseHugePages(lines.data(), lines.capacity() * sizeof(QByteArrayView));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::size_t end = i + 1 < rows.size() ? rows[i + 1].lineOffset : normalised.size();
            lines.emplace_back(normalised.data() + rows[i].lineOffset, qsizetype(end - rows[i].lineOffset));
        }
        order = LineCollation::forLocale(collationLocale).order(lines, stop);
    }

    // The names take at most as many UTF-16 units as their UTF-8 bytes.
    std::array<std::size_t, 2> nameUnits{};
    for (const Row& row : rows)
        nameUnits[row.monster] += row.nameLength;
    std::array<CreatureList::Builder, 2> lists; // NPCs, monsters
    lists[0].reserve(rows.size() - std::size_t(monsters), nameUnits[0]);
    lists[1].reserve(std::size_t(monsters), nameUnits[1]);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i % StopCheckLines == 0)
            stopIfAsked(stop);
        // Sorted order visits the rows at random: ask for a row some steps ahead, and for the name of a row
        // asked for earlier.
        if (i + 16 < order.size())
            __builtin_prefetch(&rows[std::size_t(order[i + 16])]);
        if (i + 8 < order.size())
            __builtin_prefetch(normalised.data() + rows[std::size_t(order[i + 8])].lineOffset);
        const Row& row = rows[std::size_t(order[i])];
        lists[row.monster].append(
            decodeUtf8(QByteArrayView(normalised.data() + row.lineOffset, qsizetype(row.nameLength))), row.values);
    }
    Bestiary result;
    result.npcs = lists[0].finish();
    result.monsters = lists[1].finish();
    return result;
}

} // namespace board

#include "board/Bestiary.h"

#include "board/LineCollation.h"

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
    explicit CellSplitter(QByteArrayView separator) : m_separator(separator) {}

    const std::vector<QByteArrayView>& split(QByteArrayView line)
    {
        m_cells.clear();
        m_scratch.clear();
        // Unquoted text never grows, so the scratch buffer does not move while the cells point into it.
        m_scratch.reserve(std::size_t(line.size()));
        const char* p = line.data();
        const qsizetype n = line.size();
        qsizetype pos = 0;
        for (;;) {
            if (pos < n && p[pos] == '"')
                pos = quotedCell(p, n, pos + 1);
            else
                pos = plainCell(p, n, pos);
            if (pos >= n)
                break;
            if (atSeparator(p, n, pos))
                pos += m_separator.size();
            // otherwise text follows a closing quote: it starts the next cell without a separator
        }
        return m_cells;
    }

private:
    bool atSeparator(const char* p, qsizetype n, qsizetype pos) const
    {
        const qsizetype size = m_separator.size();
        return pos + size <= n && p[pos] == m_separator[0] &&
               (size == 1 || std::memcmp(p + pos, m_separator.data(), std::size_t(size)) == 0);
    }

    qsizetype plainCell(const char* p, qsizetype n, qsizetype pos)
    {
        qsizetype end = pos;
        if (m_separator.size() == 1) {
            const void* hit = std::memchr(p + pos, m_separator[0], std::size_t(n - pos));
            end = hit ? static_cast<const char*>(hit) - p : n;
        } else {
            while (end < n && !atSeparator(p, n, end))
                ++end;
        }
        m_cells.emplace_back(p + pos, end - pos);
        return end;
    }

    qsizetype quotedCell(const char* p, qsizetype n, qsizetype pos)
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
                m_scratch.append(p + segment, std::size_t(quote + 1 - segment));
                pos = segment = quote + 2;
                continue;
            }
            if (unescaped) {
                m_scratch.append(p + segment, std::size_t(quote - segment));
                m_cells.emplace_back(m_scratch.data() + scratchStart, qsizetype(m_scratch.size() - scratchStart));
            } else {
                m_cells.emplace_back(p + start, quote - start);
            }
            return quote < n ? quote + 1 : n;
        }
    }

    QByteArrayView m_separator;
    std::vector<QByteArrayView> m_cells;
    std::string m_scratch;
};

// One accepted row: its normalised line lives in a shared buffer; the values are converted already.
struct Row {
    qsizetype lineOffset;
    qsizetype lineLength;
    qsizetype nameLength;
    bool monster;
    std::array<int, 7> values;
};

} // namespace

QList<QByteArray> Bestiary::splitLine(QByteArrayView line, QByteArrayView separator)
{
    CellSplitter splitter(separator);
    QList<QByteArray> cells;
    for (const QByteArrayView cell : splitter.split(line))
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

Bestiary Bestiary::parse(QByteArrayView bytes, const BestiarySettings& settings, const QLocale& collationLocale)
{
    const QByteArray separator = settings.separator.isEmpty() ? QByteArray(";") : settings.separator.toUtf8();
    const QByteArray monsterMark = [&] {
        QByteArray mark = trimmed(settings.checkMonster.toUtf8()).toByteArray();
        std::transform(mark.begin(), mark.end(), mark.begin(), upperAscii);
        return mark;
    }();
    const auto& columns = settings.columns;
    const int lastColumn = *std::max_element(columns.begin(), columns.end());
    // A negative column never has a cell, so no row can be used.
    const bool usable = *std::min_element(columns.begin(), columns.end()) >= 0;

    std::string normalised; // every accepted row's normalised line, back to back
    normalised.reserve(std::size_t(bytes.size() + bytes.size() / 8));
    std::vector<Row> rows;
    rows.reserve(std::size_t(bytes.size() / 32));
    CellSplitter splitter(separator);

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
    while (usable && pos < n) {
        if (nextCr < pos)
            nextCr = find('\r', pos);
        if (nextLf < pos)
            nextLf = find('\n', pos);
        const qsizetype end = std::min(nextCr, nextLf);
        const QByteArrayView line(p + pos, end - pos);
        pos = end == nextCr && nextLf == end + 1 ? end + 2 : end + 1;

        if (isBlank(line) || line[0] == '#' || trimmed(line).startsWith("Name;"))
            continue;
        const std::vector<QByteArrayView>& cells = splitter.split(line);
        if (qsizetype(cells.size()) <= lastColumn)
            continue;
        const QByteArrayView name = trimmed(cells[std::size_t(columns[BestiarySettings::Name])]);
        if (name.isEmpty())
            continue;
        const qsizetype kindColumn = settings.checkMonsterCol;
        const bool monster = kindColumn >= 0 && kindColumn < qsizetype(cells.size()) &&
                             equalsUpperAscii(trimmed(cells[std::size_t(kindColumn)]), monsterMark);

        Row row{qsizetype(normalised.size()), 0, name.size(), monster, {}};
        normalised.append(name.data(), std::size_t(name.size()));
        normalised.append(separator.constData(), std::size_t(separator.size()));
        normalised += monster ? '1' : '0';
        for (int field = BestiarySettings::HP; field < BestiarySettings::FieldCount; ++field) {
            const QByteArrayView cell = trimmed(cells[std::size_t(columns[std::size_t(field)])]);
            row.values[std::size_t(field - 1)] = toValue(cell);
            normalised.append(separator.constData(), std::size_t(separator.size()));
            normalised.append(cell.data(), std::size_t(cell.size()));
        }
        row.lineLength = qsizetype(normalised.size()) - row.lineOffset;
        rows.push_back(row);
    }

    std::vector<QByteArrayView> lines;
    lines.reserve(rows.size());
    for (const Row& row : rows)
        lines.emplace_back(normalised.data() + row.lineOffset, row.lineLength);
    const std::vector<int> order = LineCollation::forLocale(collationLocale).order(lines);

    Bestiary result;
    const auto monsters = std::count_if(rows.begin(), rows.end(), [](const Row& row) { return row.monster; });
    result.monsters.reserve(qsizetype(monsters));
    result.npcs.reserve(qsizetype(rows.size()) - qsizetype(monsters));
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Sorted order visits the rows at random: ask for a row some steps ahead, and for the name of a row
        // asked for earlier.
        if (i + 16 < order.size())
            __builtin_prefetch(&rows[std::size_t(order[i + 16])]);
        if (i + 8 < order.size())
            __builtin_prefetch(normalised.data() + rows[std::size_t(order[i + 8])].lineOffset);
        const Row& row = rows[std::size_t(order[i])];
        const auto& v = row.values;
        TCharacter character{decodeUtf8(QByteArrayView(normalised.data() + row.lineOffset, row.nameLength)), v[0],
                             v[1], v[2], v[3], v[4], v[5], v[6]};
        (row.monster ? result.monsters : result.npcs).append(std::move(character));
    }
    return result;
}

} // namespace board

// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/IniFile.h"

#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/FileNames.h"
#include "storage/MessageTexts.h"
#include "storage/Text.h"
#include "storage/Windows1252.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace storage {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of a section's key in IniFile::m_known: names that compare equal without regard to case give one key.
QString knownId(const QString& section, const QString& key)
{
    return section.toCaseFolded() + QChar(0) + key.toCaseFolded();
}

// The blanks QString::trimmed drops, as far as ASCII goes.
constexpr bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Bytes are looked at eight at a time where a line holds nothing of interest, which is most of it.
constexpr quint64 EveryByte = 0x0101010101010101ULL;
constexpr quint64 HighBits = 0x8080808080808080ULL;

quint64 eightBytes(const char* data)
{
    quint64 word;
    std::memcpy(&word, data, sizeof word);
    return word;
}

bool isAscii(QByteArrayView bytes)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8)
        if (eightBytes(data + i) & HighBits)
            return false;
    for (; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    return true;
}

// Names are hashed by their case-folded code points, so that names that compare equal without regard to case
// (QString::compare folds each code point) hash alike, whether read from ASCII bytes or decoded.
constexpr quint64 HashStart = 14695981039346656037ULL;

constexpr quint64 hashStep(quint64 hash, char32_t c)
{
    return (hash ^ c) * 1099511628211ULL;
}

constexpr quint64 finish(quint64 x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

quint64 hashAscii(const char* data, qsizetype size)
{
    quint64 hash = HashStart;
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = static_cast<unsigned char>(data[i]);
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        hash = hashStep(hash, c);
    }
    return finish(hash);
}

quint64 hashText(QStringView text)
{
    quint64 hash = HashStart;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        hash = hashStep(hash, QChar::toCaseFolded(c));
    }
    return finish(hash);
}

quint64 keyHash(quint64 nameHash, qsizetype section)
{
    return finish(nameHash ^ (quint64(section) * 0x9E3779B97F4A7C15ULL));
}

// The slot a hash starts looking at, in a table of size slots.
std::size_t slotOf(quint64 hash, std::size_t size)
{
    return std::size_t(((hash >> 32) * size) >> 32);
}

// Slots for count names, so that a table is never more than three quarters full.
std::size_t slotsFor(std::size_t count)
{
    return count > 0 ? count + count / 3 + 1 : 0;
}

} // namespace

// ---- Content ----

IniFile::Content IniFile::Content::read(QByteArray bytes)
{
    // Every mark at the start goes: one left behind would hide the first section from this reading, and the
    // next reading (the write drops a mark) would see it again, beside the copy this one appended.
    qsizetype marks = 0;
    while (QByteArrayView(bytes).sliced(marks).startsWith("\xEF\xBB\xBF"))
        marks += 3;
    if (marks > 0)
        bytes.remove(0, marks);
    const Encoding encoding = QByteArrayView(bytes).isValidUtf8() ? Encoding::Utf8 : Encoding::Windows1252;
    return Content(std::move(bytes), encoding);
}

IniFile::Content::Content(QByteArray bytes, Encoding encoding) : m_bytes(std::move(bytes)), m_encoding(encoding)
{
    if (m_bytes.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        throw IoError(QStringLiteral("An INI file of %1 bytes is too large").arg(m_bytes.size()));
    // New lines take the line end of the first line.
    const qsizetype end = textEnd(0);
    if (end < m_bytes.size())
        m_lineEnd = m_bytes.mid(end, nextLine(end) - end);
    index();
}

qsizetype IniFile::Content::textEnd(qsizetype start) const
{
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    for (;;) {
        // Past eight bytes at a time that hold no byte below 14, so neither CR (13) nor LF (10).
        while (start + 8 <= size) {
            const quint64 word = eightBytes(data + start);
            if ((word - EveryByte * 14) & ~word & HighBits)
                break;
            start += 8;
        }
        const qsizetype stop = std::min(size, start + 8);
        for (; start < stop; ++start)
            if (data[start] == '\r' || data[start] == '\n')
                return start;
        if (start >= size)
            return size;
    }
}

qsizetype IniFile::Content::nextLine(qsizetype end) const
{
    if (end >= m_bytes.size())
        return m_bytes.size();
    if (m_bytes.at(end) == '\r' && end + 1 < m_bytes.size() && m_bytes.at(end + 1) == '\n')
        return end + 2;
    return end + 1;
}

QString IniFile::Content::decode(qsizetype from, qsizetype to) const
{
    const QByteArrayView bytes = QByteArrayView(m_bytes).sliced(from, to - from);
    return m_encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : fromWindows1252(bytes);
}

IniFile::Content::Line IniFile::Content::classify(qsizetype start, qsizetype end) const
{
    Line line;
    const char* data = m_bytes.constData();
    if (isAscii(QByteArrayView(data + start, end - start))) {
        // The common case, read from the bytes without decoding; the same rules as for decoded text below.
        qsizetype first = start, last = end;
        while (first < last && isAsciiSpace(data[first]))
            ++first;
        while (last > first && isAsciiSpace(data[last - 1]))
            --last;
        if (first == last) {
            line.blank = true;
            return line;
        }
        if (last - first >= 2 && data[first] == '[' && data[last - 1] == ']') {
            qsizetype a = first + 1, b = last - 1;
            while (a < b && isAsciiSpace(data[a]))
                ++a;
            while (b > a && isAsciiSpace(data[b - 1]))
                --b;
            line.kind = Line::Header;
            line.from = a;
            line.to = b;
            return line;
        }
        if (data[first] == ';')
            return line;
        const void* eq = std::memchr(data + start, '=', std::size_t(end - start));
        if (!eq)
            return line;
        qsizetype a = start, b = static_cast<const char*>(eq) - data;
        while (a < b && isAsciiSpace(data[a]))
            ++a;
        while (b > a && isAsciiSpace(data[b - 1]))
            --b;
        if (a == b)
            return line;
        line.kind = Line::Key;
        line.from = a;
        line.to = b;
        return line;
    }

    const QString raw = decode(start, end);
    const QString trimmed = raw.trimmed();
    line.decoded = true;
    if (trimmed.isEmpty()) {
        line.blank = true;
        return line;
    }
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && trimmed.size() >= 2) {
        line.kind = Line::Header;
        line.text = trimmed.mid(1, trimmed.size() - 2).trimmed();
        return line;
    }
    const qsizetype eq = raw.indexOf(u'=');
    if (trimmed.startsWith(u';') || eq < 0)
        return line;
    QString key = raw.left(eq).trimmed();
    if (key.isEmpty())
        return line;
    line.kind = Line::Key;
    line.text = std::move(key);
    return line;
}

QString IniFile::Content::nameOf(const Line& line) const
{
    return line.decoded ? line.text : QString::fromLatin1(m_bytes.constData() + line.from, line.to - line.from);
}

bool IniFile::Content::sameName(const Line& a, const Line& b) const
{
    if (!a.decoded && !b.decoded) {
        const qsizetype size = a.to - a.from;
        if (b.to - b.from != size)
            return false;
        const char* x = m_bytes.constData() + a.from;
        const char* y = m_bytes.constData() + b.from;
        for (qsizetype i = 0; i < size; ++i)
            if (x[i] != y[i] && QChar::toLower(char32_t(uchar(x[i]))) != QChar::toLower(char32_t(uchar(y[i]))))
                return false;
        return true;
    }
    return storage::sameName(nameOf(a), nameOf(b));
}

bool IniFile::Content::sameName(const Line& line, QStringView name) const
{
    if (line.decoded)
        return QStringView(line.text).compare(name, Qt::CaseInsensitive) == 0;
    return QLatin1StringView(m_bytes.constData() + line.from, line.to - line.from).compare(name, Qt::CaseInsensitive) ==
           0;
}

quint64 IniFile::Content::hashOf(const Line& line) const
{
    return line.decoded ? hashText(line.text) : hashAscii(m_bytes.constData() + line.from, line.to - line.from);
}

IniFile::Content::Line IniFile::Content::nameAt(qsizetype start, Line::Kind kind) const
{
    if (kind == Line::Header)
        return classify(start, textEnd(start));
    // A key's name ends at the line's first "=", which classify found there: the value is not looked at, however
    // long it is.
    const char* data = m_bytes.constData();
    const auto* eq = static_cast<const char*>(std::memchr(data + start, '=', std::size_t(m_bytes.size() - start)));
    const qsizetype end = eq - data;
    Line line;
    line.kind = Line::Key;
    if (isAscii(QByteArrayView(data + start, end - start))) {
        qsizetype a = start, b = end;
        while (a < b && isAsciiSpace(data[a]))
            ++a;
        while (b > a && isAsciiSpace(data[b - 1]))
            --b;
        line.from = a;
        line.to = b;
        return line;
    }
    line.decoded = true;
    line.text = decode(start, end).trimmed();
    return line;
}

quint32 IniFile::Content::slotFor(qsizetype line, quint64 hash) const
{
    return quint32(quint64(line + 1) | (tagOf(hash) << m_lineBits));
}

qsizetype IniFile::Content::lineOf(quint32 slot) const
{
    return qsizetype(slot & ((quint64(1) << m_lineBits) - 1)) - 1;
}

quint64 IniFile::Content::tagOf(quint64 hash) const
{
    // Bits of the hash that neither the place in a table nor the place in the table of recent names is taken from.
    return (hash >> 12) & ((quint64(1) << (32 - m_lineBits)) - 1);
}

bool IniFile::Content::sameTag(quint32 slot, quint64 hash) const
{
    return (quint64(slot) >> m_lineBits) == tagOf(hash);
}

void IniFile::Content::index()
{
    const qsizetype size = m_bytes.size();
    m_lineBits = std::bit_width(quint64(size) + 1);

    // The first pass counts the names, so that each table is allocated once at its size. A name is counted unless
    // a small table of names met before holds it: a file that repeats one section or key millions of times gets
    // a small table, and every name new to the file is counted, so that no table ever fills.
    // A name takes a line of two bytes at least, so a small file needs only a small table.
    const std::size_t recentSlots = std::bit_ceil(std::min<std::size_t>(4096, std::size_t(size) / 2 + 1));
    std::vector<quint32> recentSections(recentSlots, 0);
    std::vector<quint32> recentKeys(recentSlots, 0);
    std::size_t sections = 0, keys = 0;
    qsizetype section = -1; // the header of the section being read, when it is the first of its name
    for (qsizetype start = 0; start < size;) {
        const qsizetype end = textEnd(start);
        const Line line = classify(start, end);
        if (line.kind == Line::Header) {
            const quint64 hash = hashOf(line);
            quint32& recent = recentSections[hash & (recentSlots - 1)];
            if (recent != 0 && sameTag(recent, hash) && sameName(nameAt(lineOf(recent), Line::Header), line)) {
                section = -1;
            } else {
                recent = slotFor(start, hash);
                section = start;
                ++sections;
            }
        } else if (line.kind == Line::Key && section >= 0) {
            const quint64 hash = keyHash(hashOf(line), section);
            quint32& recent = recentKeys[hash & (recentSlots - 1)];
            // A key of this section comes after its header.
            if (recent == 0 || !sameTag(recent, hash) || lineOf(recent) < section ||
                !sameName(nameAt(lineOf(recent), Line::Key), line)) {
                recent = slotFor(start, hash);
                ++keys;
            }
        }
        start = nextLine(end);
    }
    recentSections = {};
    recentKeys = {};
    m_sections.assign(slotsFor(sections), SectionSlot{});
    m_keys.assign(slotsFor(keys), 0);

    // The second files the first section of each name, where it ends, and the first key of each name in it.
    section = -1;
    SectionSlot* reading = nullptr; // the slot of the section being read
    for (qsizetype start = 0; start < size;) {
        const qsizetype end = textEnd(start);
        const Line line = classify(start, end);
        if (line.kind == Line::Header) {
            if (reading)
                reading->end = quint32(start + 1);
            reading = nullptr;
            // A later section of the same name is never read or written.
            section = -1;
            const quint64 hash = hashOf(line);
            for (std::size_t i = slotOf(hash, m_sections.size());; i = i + 1 < m_sections.size() ? i + 1 : 0) {
                SectionSlot& slot = m_sections[i];
                if (slot.line == 0) {
                    slot.line = slotFor(start, hash);
                    section = start;
                    reading = &slot;
                    break;
                }
                if (sameTag(slot.line, hash) && sameName(nameAt(lineOf(slot.line), Line::Header), line))
                    break;
            }
        } else if (line.kind == Line::Key && section >= 0) {
            const quint64 hash = keyHash(hashOf(line), section);
            for (std::size_t i = slotOf(hash, m_keys.size());; i = i + 1 < m_keys.size() ? i + 1 : 0) {
                quint32& slot = m_keys[i];
                if (slot == 0) {
                    slot = slotFor(start, hash);
                    break;
                }
                // The keys filed after the header of this section are its own.
                if (sameTag(slot, hash) && lineOf(slot) > section && sameName(nameAt(lineOf(slot), Line::Key), line))
                    break;
            }
        }
        start = nextLine(end);
    }
    if (reading)
        reading->end = quint32(size + 1);
}

std::optional<IniFile::Content::Section> IniFile::Content::findSection(QStringView name) const
{
    if (m_sections.empty())
        return std::nullopt;
    const quint64 hash = hashText(name);
    for (std::size_t i = slotOf(hash, m_sections.size());; i = i + 1 < m_sections.size() ? i + 1 : 0) {
        const SectionSlot& slot = m_sections[i];
        if (slot.line == 0)
            return std::nullopt;
        if (sameTag(slot.line, hash) && sameName(nameAt(lineOf(slot.line), Line::Header), name))
            return Section{lineOf(slot.line), qsizetype(slot.end) - 1};
    }
}

std::optional<qsizetype> IniFile::Content::findKey(const Section& section, QStringView key) const
{
    if (m_keys.empty())
        return std::nullopt;
    const quint64 hash = keyHash(hashText(key), section.start);
    for (std::size_t i = slotOf(hash, m_keys.size());; i = i + 1 < m_keys.size() ? i + 1 : 0) {
        const quint32 slot = m_keys[i];
        if (slot == 0)
            return std::nullopt;
        const qsizetype line = lineOf(slot);
        if (sameTag(slot, hash) && line > section.start && line < section.end && sameName(nameAt(line, Line::Key), key))
            return line;
    }
}

std::pair<QString, QString> IniFile::Content::keyAndValue(qsizetype start) const
{
    const QString raw = decode(start, textEnd(start));
    const qsizetype eq = raw.indexOf(u'=');
    return {raw.left(eq).trimmed(), raw.mid(eq + 1).trimmed()};
}

QString IniFile::Content::valueAt(qsizetype start) const
{
    // After the line's first "=", as keyAndValue finds it: the key is not decoded. The "=" is decoded with the
    // value, so that a byte-order mark the value starts with stays part of it (UTF-8 decoding drops one at the start).
    const char* data = m_bytes.constData();
    const auto* eq = static_cast<const char*>(std::memchr(data + start, '=', std::size_t(m_bytes.size() - start)));
    return decode(eq - data, textEnd(start)).sliced(1).trimmed();
}

bool IniFile::Content::lastLineBlank() const
{
    qsizetype end = m_bytes.size();
    if (end == 0)
        return true;
    // Past the line end of the last line, if it has one.
    if (m_bytes.at(end - 1) == '\n')
        end -= end >= 2 && m_bytes.at(end - 2) == '\r' ? 2 : 1;
    else if (m_bytes.at(end - 1) == '\r')
        end -= 1;
    qsizetype start = end;
    while (start > 0 && m_bytes.at(start - 1) != '\r' && m_bytes.at(start - 1) != '\n')
        --start;
    return classify(start, end).blank;
}

// ---- IniFile ----

IniFile::Fingerprint IniFile::Fingerprint::of(const QByteArray& bytes)
{
    return Fingerprint{true, bytes.size(), qHashBits(bytes.constData(), std::size_t(bytes.size()), 0)};
}

IniFile::IniFile(QString path)
{
    open(path);
}

void IniFile::open(const QString& path)
{
    m_path = path;
    m_content = Content();
    m_base.reset();
    m_known.clear();
    m_disk = Fingerprint();
    m_changes.clear();

    if (!fileExists(path))
        return;
    QByteArray bytes = readRegularFile(path, MaxFileSize);
    m_disk = Fingerprint::of(bytes);
    m_content = Content::read(std::move(bytes));
}

IniFile IniFile::fromBytes(QByteArray bytes)
{
    IniFile file;
    file.m_content = Content::read(std::move(bytes));
    return file;
}

void IniFile::close()
{
    m_content = Content();
    m_base.reset();
    m_known.clear();
    m_changes.clear();
    m_path.clear();
}

bool IniFile::holdsWhatWasRead() const
{
    if (!isRegularFile(m_path))
        return !m_disk.exists && !fileExists(m_path);
    try {
        return Fingerprint::of(readRegularFile(m_path, std::max(MaxFileSize, m_disk.size))) == m_disk;
    } catch (const Error&) {
        return false;
    }
}

const IniFile::Change* IniFile::findChange(const QString& section, const QString& key) const
{
    for (const Change& change : m_changes)
        if (sameName(change.section, section) && sameName(change.key, key))
            return &change;
    return nullptr;
}

bool IniFile::hasSection(const QString& section) const
{
    for (const Change& change : m_changes)
        if (sameName(change.section, section))
            return true;
    return m_content.findSection(section).has_value();
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    if (const Change* change = findChange(section, key))
        return change->value.trimmed();
    const std::optional<Content::Section> header = m_content.findSection(section);
    if (!header)
        return std::nullopt;
    const std::optional<qsizetype> line = m_content.findKey(*header, key);
    if (!line)
        return std::nullopt;
    return m_content.valueAt(*line);
}

std::optional<QString> IniFile::baseValue(const QString& section, const QString& key) const
{
    const Content& base = m_base ? *m_base : m_content;
    const std::optional<Content::Section> header = base.findSection(section);
    const std::optional<qsizetype> line = header ? base.findKey(*header, key) : std::nullopt;
    if (!line)
        return std::nullopt;
    return base.valueAt(*line);
}

std::optional<QString> IniFile::knownValue(const QString& section, const QString& key) const
{
    if (!m_known.isEmpty())
        if (const auto known = m_known.constFind(knownId(section, key)); known != m_known.cend())
            return *known;
    return baseValue(section, key);
}

void IniFile::noteRead(const QString& section, const QString& key, const QString& seen) const
{
    // A value of this program's own not yet stored stays its change.
    if (findChange(section, key))
        return;
    if (baseValue(section, key) == seen)
        m_known.remove(knownId(section, key));
    else
        m_known.insert(knownId(section, key), seen);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::optional<QString> text = value(section, key);
    // The default read for a key the file lacks is what this program holds for it; so is a value read again
    // after a store brought another writer's value.
    if (!text)
        noteRead(section, key, defaultValue);
    else if (m_base)
        noteRead(section, key, *text);
    return text.value_or(defaultValue);
}

std::optional<int> IniFile::parseInteger(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text.at(0) == u'+' || text.at(0) == u'-') {
        negative = text.at(0) == u'-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > qint64(2147483648))
            return std::nullopt;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > 2147483647 || result < -qint64(2147483648))
        return std::nullopt;
    return static_cast<int>(result);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const auto text = value(section, key);
    if (!text) {
        noteRead(section, key, QString::number(defaultValue));
        return defaultValue;
    }
    if (m_base)
        noteRead(section, key, *text);
    return parseInteger(*text).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const auto text = value(section, key);
    if (!text)
        noteRead(section, key, defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
    else if (m_base)
        noteRead(section, key, *text);
    if (!text || text->isEmpty())
        return defaultValue;
    return text->at(0) == u'1';
}

void IniFile::writeString(const QString& sectionName, const QString& keyName, const QString& valueText)
{
    // Names are read without their outer blanks, so they are written so too: a name that ended in a line break
    // would otherwise be written anew at every store, never found again.
    const QString section = withoutLineBreaks(sectionName).trimmed();
    const QString key = withoutLineBreaks(keyName).trimmed();
    const QString text = withoutLineBreaks(valueText);
    if (section.isEmpty() || key.isEmpty())
        return;

    const std::vector<Change> before = m_changes;
    auto change = std::find_if(m_changes.begin(), m_changes.end(),
                               [&](const Change& c) { return sameName(c.section, section) && sameName(c.key, key); });
    // Writing what this program read for the key is no change, however the file's line spells it: it must not
    // undo what another program wrote meanwhile, nor rewrite a line laid out by hand. Only a key the file lacks
    // is still filled, where no other writer filled it first.
    const bool weak = knownValue(section, key) == text.trimmed();
    const std::optional<Content::Section> header = weak ? m_content.findSection(section) : std::nullopt;
    if (weak && header && m_content.findKey(*header, key)) {
        if (change != m_changes.end())
            m_changes.erase(change);
    } else if (change != m_changes.end()) {
        change->value = text;
        change->weak = weak;
    } else {
        m_changes.push_back(Change{section, key, text, weak});
    }
    if (m_batchDepth > 0) {
        m_unsaved = true;
        return;
    }
    try {
        store();
    } catch (...) {
        // A rejected write stays rejected: the next store must not carry it to the file.
        m_changes = before;
        throw;
    }
}

IniFile::Batch::Batch(IniFile& file) : m_file(file), m_changes(file.m_changes), m_unsaved(file.m_unsaved)
{
    ++m_file.m_batchDepth;
}

IniFile::Batch::~Batch()
{
    if (m_ended)
        return;
    // Ended by an error on the way: its writes go from memory too.
    --m_file.m_batchDepth;
    m_file.m_changes = std::move(m_changes);
    m_file.m_unsaved = m_unsaved;
}

void IniFile::Batch::commit()
{
    if (m_ended)
        return;
    m_ended = true;
    if (--m_file.m_batchDepth > 0 || !m_file.m_unsaved)
        return;
    try {
        m_file.store();
    } catch (...) {
        m_file.m_changes = std::move(m_changes);
        m_file.m_unsaved = m_unsaved;
        throw;
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray IniFile::serialize() const
{
    Encoding used;
    return render(m_content, &used);
}

std::optional<QByteArray> IniFile::assemble(const Content& base, bool toUtf8) const
{
    // What the changes do to the lines of base: a key line gets its new value, keys new to a section go after
    // its last line that is not blank, and new sections go to the end, in the order of their first write.
    struct Edit {
        qsizetype at = 0;  // where the edit starts in base
        qsizetype end = 0; // where base goes on after it
        QStringList lines;
        bool replaces = false;   // lines[0] replaces the text of the line at `at`, whose line end stays
        bool terminates = false; // the insertion follows a last line without a line end
    };
    struct NewSection {
        QString name;
        QStringList lines;
    };
    std::vector<Edit> edits;
    std::vector<std::pair<Content::Section, QStringList>> newKeys;
    std::vector<NewSection> newSections;
    for (const Change& change : m_changes) {
        const std::optional<Content::Section> header = base.findSection(change.section);
        if (!header) {
            auto s = std::find_if(newSections.begin(), newSections.end(),
                                  [&](const NewSection& n) { return sameName(n.name, change.section); });
            if (s == newSections.end())
                s = newSections.insert(newSections.end(), NewSection{change.section, {}});
            s->lines.append(change.key + u'=' + change.value);
            continue;
        }
        if (const std::optional<qsizetype> line = base.findKey(*header, change.key)) {
            // What another writer put into a key this program only wrote back stays.
            if (change.weak)
                continue;
            // The key keeps its place and its spelling; only the value changes.
            edits.push_back(
                Edit{*line, base.textEnd(*line), {base.keyAndValue(*line).first + u'=' + change.value}, true, false});
            continue;
        }
        auto s =
            std::find_if(newKeys.begin(), newKeys.end(), [&](const auto& n) { return n.first.start == header->start; });
        if (s == newKeys.end()) {
            newKeys.emplace_back(*header, QStringList());
            s = std::prev(newKeys.end());
        }
        s->second.append(change.key + u'=' + change.value);
    }
    const qsizetype size = base.bytes().size();
    for (auto& [header, lines] : newKeys) {
        qsizetype last = header.start;
        for (qsizetype start = base.nextLine(base.textEnd(header.start)); start < header.end;) {
            const qsizetype end = base.textEnd(start);
            if (!base.classify(start, end).blank)
                last = start;
            start = base.nextLine(end);
        }
        const qsizetype lastEnd = base.textEnd(last);
        const qsizetype after = base.nextLine(lastEnd);
        edits.push_back(Edit{after, after, std::move(lines), false, after == lastEnd});
    }
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });

    const bool convert = toUtf8 && base.encoding() == Encoding::Windows1252;
    const bool windows1252 = !toUtf8 && base.encoding() == Encoding::Windows1252;
    const QByteArray& lineEnd = base.lineEnd();
    QByteArray out;
    out.reserve(size + 64 * qsizetype(m_changes.size()));
    const auto appendBase = [&](qsizetype from, qsizetype to) {
        const QByteArrayView bytes = QByteArrayView(base.bytes()).sliced(from, to - from);
        if (convert)
            out += fromWindows1252(bytes).toUtf8();
        else
            out += bytes;
    };
    const auto appendText = [&](const QString& text) {
        if (!windows1252) {
            out += text.toUtf8();
            return true;
        }
        const std::optional<QByteArray> bytes = toWindows1252(text);
        if (bytes)
            out += *bytes;
        return bytes.has_value();
    };

    qsizetype position = 0;
    for (const Edit& edit : edits) {
        appendBase(position, edit.at);
        if (edit.terminates)
            out += lineEnd;
        for (const QString& line : edit.lines) {
            if (!appendText(line))
                return std::nullopt;
            if (!edit.replaces)
                out += lineEnd;
        }
        position = edit.end;
    }
    appendBase(position, size);

    if (!newSections.empty()) {
        // A new section follows an empty line that parts it from what comes before.
        if (!out.isEmpty()) {
            const bool endsWithInsertion = !edits.empty() && !edits.back().replaces && edits.back().at == size;
            if (!out.endsWith('\r') && !out.endsWith('\n'))
                out += lineEnd;
            if (endsWithInsertion || !base.lastLineBlank())
                out += lineEnd;
        }
        bool first = true;
        for (const NewSection& section : newSections) {
            if (!first)
                out += lineEnd;
            first = false;
            if (!appendText(u'[' + section.name + u']'))
                return std::nullopt;
            out += lineEnd;
            for (const QString& line : section.lines) {
                if (!appendText(line))
                    return std::nullopt;
                out += lineEnd;
            }
        }
    }
    return out;
}

QByteArray IniFile::render(const Content& base, Encoding* used) const
{
    if (base.encoding() == Encoding::Windows1252) {
        if (std::optional<QByteArray> bytes = assemble(base, false)) {
            // Once the write has replaced the bytes that were no UTF-8, the rest may read as UTF-8 ("Ã¯" as "ï"):
            // such a file is written in UTF-8, so that every value keeps its meaning.
            if (!QByteArrayView(*bytes).isValidUtf8() || isAscii(*bytes)) {
                *used = Encoding::Windows1252;
                return *bytes;
            }
            *used = Encoding::Utf8;
            return fromWindows1252(*bytes).toUtf8();
        }
    }
    *used = Encoding::Utf8;
    return *assemble(base, true);
}

void IniFile::flush()
{
    store();
}

void IniFile::saveAs(const QString& path)
{
    m_path = path;
    store(true);
}

void IniFile::store(bool replace)
{
    Encoding used = Encoding::Utf8;
    if (m_path.isEmpty()) {
        // A file without a path keeps its writes in memory.
        QByteArray bytes = render(m_content, &used);
        m_content = Content(std::move(bytes), used);
        for (const Change& change : m_changes)
            m_known.remove(knownId(change.section, change.key));
        m_changes.clear();
        m_unsaved = false;
        return;
    }
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw IoError(Message(texts::CannotCreateFolder).arg(info.absolutePath()));

    QByteArray bytes;
    bool mergedOntoOther = false;
    if (replace) {
        bytes = render(m_content, &used);
        if (bytes.size() > MaxFileSize)
            throw IoError(Message(texts::CannotWriteFile)
                              .arg(readableFileName(m_path))
                              .arg(Message(texts::LargerThanMiB).arg(MaxFileSize / (1024 * 1024))));
        writeFileSafely(m_path, bytes);
    } else {
        // What this program holds goes onto the file as it stands when another writer changed it meanwhile; a file
        // that is gone is written anew from what this program holds.
        MergingWrite write;
        write.maxSize = MaxFileSize;
        write.isKnown = [this](const QByteArray& current) {
            return m_disk.exists && Fingerprint::of(current) == m_disk;
        };
        write.merge = [&](const std::optional<QByteArray>& current) {
            mergedOntoOther = current && !write.isKnown(*current);
            if (!mergedOntoOther)
                return render(m_content, &used);
            return render(Content::read(*current), &used);
        };
        bytes = writeFileMerging(m_path, write);
    }

    // From now on this program holds the values it stored; for every other key, what it read.
    if (replace) {
        m_base.reset();
        m_known.clear();
    } else if (mergedOntoOther && !m_base) {
        m_base = std::move(m_content);
    }
    for (const Change& change : m_changes) {
        if (m_base)
            m_known.insert(knownId(change.section, change.key), change.value.trimmed());
        else
            m_known.remove(knownId(change.section, change.key));
    }
    m_disk = Fingerprint::of(bytes);
    m_changes.clear();
    m_unsaved = false;
    m_content = Content();
    // Once written in UTF-8, the file is a UTF-8 file.
    m_content = Content(std::move(bytes), used);
}

} // namespace storage

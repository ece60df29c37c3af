#include "storage/IniFile.h"

#include "storage/Errors.h"
#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace storage {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// Each line break becomes a blank, so that a written name or value stays on its own line.
QString withoutLineBreaks(QString text)
{
    for (QChar& c : text)
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    return text;
}

} // namespace

IniFile::IniFile(QString path)
{
    open(path);
}

void IniFile::open(const QString& path)
{
    m_path = path;
    m_sections.clear();
    m_sections.push_back(Section{});
    m_encoding = Encoding::Utf8;
    m_open = true;

    if (!QFile::exists(path))
        return;
    QByteArray bytes = readRegularFile(path, MaxFileSize);
    // Every mark at the start goes: one left behind would hide the first section from this reading, and the
    // next reading (the write drops a mark) would see it again, beside the copy this one appended.
    while (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        m_encoding = Encoding::Windows1252;
        text = fromWindows1252(bytes);
    }
    parse(text);
}

void IniFile::close()
{
    m_open = false;
    m_sections.clear();
    m_path.clear();
}

void IniFile::parse(const QString& text)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        const QString raw = text.mid(start, end - start);
        if (end < n && text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n')
            end += 2;
        else
            end += 1;
        start = end;

        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']') && trimmed.size() >= 2) {
            m_sections.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {Line{raw, {}, {}}}});
            continue;
        }
        Line line{raw, {}, {}};
        const qsizetype eq = raw.indexOf(u'=');
        if (!trimmed.isEmpty() && !trimmed.startsWith(u';') && eq >= 0) {
            const QString key = raw.left(eq).trimmed();
            if (!key.isEmpty()) {
                line.key = key;
                line.value = raw.mid(eq + 1).trimmed();
            }
        }
        m_sections.back().lines.push_back(std::move(line));
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (std::size_t i = 1; i < m_sections.size(); ++i)
        if (sameName(m_sections[i].name, name))
            return &m_sections[i];
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Line* IniFile::findKey(const Section& section, const QString& key)
{
    for (const Line& line : section.lines)
        if (!line.key.isEmpty() && sameName(line.key, key))
            return &line;
    return nullptr;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    const Line* line = findKey(*s, key);
    if (!line)
        return std::nullopt;
    return line->value;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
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
    if (!text)
        return defaultValue;
    return parseInteger(*text).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const auto text = value(section, key);
    if (!text || text->isEmpty())
        return defaultValue;
    return text->at(0) == u'1';
}

void IniFile::writeString(const QString& sectionName, const QString& keyName, const QString& valueText)
{
    const QString section = withoutLineBreaks(sectionName);
    const QString key = withoutLineBreaks(keyName);
    const QString value = withoutLineBreaks(valueText);
    if (section.isEmpty() || key.isEmpty())
        return;
    if (m_sections.empty())
        m_sections.push_back(Section{});

    const QString keyLine = key + u'=' + value;
    Section* s = findSection(section);
    if (!s) {
        // A new section goes to the end, after an empty line that parts it from what comes before.
        Section& last = m_sections.back();
        const bool fileEmpty = m_sections.size() == 1 && last.lines.empty();
        if (!fileEmpty && !last.lines.empty() && !isBlank(last.lines.back().text))
            last.lines.push_back(Line{});
        m_sections.push_back(Section{section, {Line{u'[' + section + u']', {}, {}}}});
        s = &m_sections.back();
    }
    Line* existing = const_cast<Line*>(findKey(*s, key));
    if (existing) {
        // The key keeps its place and its spelling; only the value changes.
        existing->text = existing->key + u'=' + value;
        existing->value = value.trimmed();
    } else {
        // A new key goes after the last non-blank line of its section, before the empty line that ends it.
        auto pos = s->lines.end();
        while (pos != s->lines.begin() && isBlank(std::prev(pos)->text))
            --pos;
        s->lines.insert(pos, Line{keyLine, key, value.trimmed()});
    }
    if (m_batchDepth > 0)
        m_unsaved = true;
    else
        save();
}

IniFile::Batch::Batch(IniFile& file) : m_file(file)
{
    ++m_file.m_batchDepth;
}

IniFile::Batch::~Batch()
{
    if (!m_ended)
        --m_file.m_batchDepth;
}

void IniFile::Batch::commit()
{
    if (m_ended)
        return;
    m_ended = true;
    if (--m_file.m_batchDepth == 0 && m_file.m_unsaved)
        m_file.save();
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
    return encode(&used);
}

QByteArray IniFile::encode(Encoding* used) const
{
    QString text;
    for (const Section& s : m_sections)
        for (const Line& line : s.lines) {
            text += line.text;
            text += u'\n';
        }
    if (m_encoding == Encoding::Windows1252) {
        if (std::optional<QByteArray> bytes = toWindows1252(text)) {
            // Once the write has replaced the bytes that were no UTF-8, the rest may read as UTF-8 ("Ã¯" as "ï"):
            // such a file is written in UTF-8, so that every value keeps its meaning.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString asUtf8 = utf8(*bytes);
            if (utf8.hasError() || asUtf8 == text) {
                *used = Encoding::Windows1252;
                return *bytes;
            }
        }
    }
    *used = Encoding::Utf8;
    return text.toUtf8();
}

void IniFile::flush()
{
    save();
}

void IniFile::saveAs(const QString& path)
{
    m_path = path;
    save();
}

void IniFile::save()
{
    if (m_path.isEmpty())
        return;
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw IoError(Message(texts::CannotCreateFolder).arg(info.absolutePath()));
    Encoding used;
    writeFileSafely(m_path, encode(&used));
    m_unsaved = false;
    // Once written in UTF-8, the file is a UTF-8 file.
    m_encoding = used;
}

} // namespace storage

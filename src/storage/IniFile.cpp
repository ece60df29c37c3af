#include "storage/IniFile.h"

#include "storage/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    m_open = true;

    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    parse(file.readAll());
}

void IniFile::close()
{
    m_open = false;
    m_sections.clear();
    m_path.clear();
}

void IniFile::parse(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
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

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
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
    save();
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
    QByteArray out;
    for (const Section& s : m_sections)
        for (const Line& line : s.lines) {
            out += line.text.toUtf8();
            out += '\n';
        }
    return out;
}

void IniFile::flush()
{
    save();
}

void IniFile::save()
{
    if (m_path.isEmpty())
        return;
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw IoError(QStringLiteral("Cannot create folder \"%1\"").arg(info.absolutePath()));
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(QStringLiteral("Cannot write file \"%1\": %2").arg(m_path, file.errorString()));
    const QByteArray bytes = serialize();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw IoError(QStringLiteral("Cannot write file \"%1\": %2").arg(m_path, file.errorString()));
}

} // namespace storage

#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace storage {

// An INI file held in memory. Opening reads the whole file at once (a missing file opens empty and is not
// created); reads see memory only. Every write stores the whole file at once, atomically (temporary file +
// rename in the same folder), creating a missing folder on its path; a failed write throws storage::IoError naming
// the path and leaves the earlier file whole.
//
// Sections and keys are compared without regard to letter case and written as first given. Lines the program
// does not understand (comments, text before the first section, odd lines) stay where they are on a rewrite.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(QString path);

    // Reads path into memory; a missing file gives an empty file. Throws storage::IoError if it exists but
    // cannot be read.
    void open(const QString& path);
    void close();
    bool isOpen() const { return m_open; }
    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    // The raw value when the key exists (trimmed), else nullopt.
    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    // Writes the whole file out now.
    void flush();

    // The file as it would be written.
    QByteArray serialize() const;

    // A whole signed 32-bit decimal number: optional sign, digits only; nullopt otherwise.
    static std::optional<int> parseInteger(QStringView text);

private:
    struct Line {
        QString text;    // the line as read or written, without its line end
        QString key;     // empty unless this is a key line
        QString value;   // trimmed value of a key line
    };
    struct Section {
        QString name;    // empty for the lines before the first section
        std::vector<Line> lines;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findKey(const Section& section, const QString& key);
    void parse(const QByteArray& bytes);
    void save();

    QString m_path;
    bool m_open = false;
    std::vector<Section> m_sections; // m_sections[0] holds the lines before the first section header
};

} // namespace storage

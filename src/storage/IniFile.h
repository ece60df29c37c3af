#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace storage {

// An INI file held in memory. Opening reads the whole file at once (a missing file opens empty and is not
// created); reads see memory only. Every write stores the whole file at once through writeFileSafely (temporary
// file, synced, then renamed over the file in the same folder), creating a missing folder on its path; a failed
// write throws storage::IoError naming the path and leaves the earlier file whole.
//
// Sections and keys are compared without regard to letter case and written as first given. Lines the program
// does not understand (comments, text before the first section, odd lines) stay where they are on a rewrite.
// Lines are written with LF line ends.
//
// Only a regular file (or a link to one) of at most MaxFileSize bytes is read; anything else at the path (a
// folder, FIFO, device or socket) or a larger file is refused with storage::IoError, without reading it.
//
// Encoding: a UTF-8 byte-order mark at the start is dropped and never written. A file whose bytes are valid
// UTF-8 is read and written as UTF-8; any other file is taken for Windows-1252 (files of older programs) and
// written back in Windows-1252, so the lines the program does not change keep their bytes. When a write puts a
// character into the file that Windows-1252 has no byte for, or leaves bytes that would read as other characters
// in UTF-8, the whole file is written in UTF-8 from then on.
// New files are UTF-8.
//
// A line break (CR, LF, U+2028, U+2029) in a section name, key or value is written as a blank: a written value
// can never start a line of its own.
class IniFile {
public:
    // Files larger than this are no INI files of this program and are never read whole.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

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

    // Groups writes into one store: while a Batch is open, writes change the file in memory only, and commit()
    // stores the whole file once, so a crash leaves the old file or the new one, never a mixture. Batches nest;
    // the outermost commit stores. A batch that ends without commit (an error on the way) stores nothing.
    class Batch {
    public:
        explicit Batch(IniFile& file);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit();

    private:
        IniFile& m_file;
        bool m_ended = false;
    };
    // Stores the file under path, which it keeps from then on.
    void saveAs(const QString& path);

    // The file as it would be written.
    QByteArray serialize() const;

    // A whole signed 32-bit decimal number: optional sign, digits only; nullopt otherwise.
    static std::optional<int> parseInteger(QStringView text);

private:
    struct Line {
        QString text;  // the line as read or written, without its line end
        QString key;   // empty unless this is a key line
        QString value; // trimmed value of a key line
    };
    struct Section {
        QString name; // empty for the lines before the first section
        std::vector<Line> lines;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findKey(const Section& section, const QString& key);
    enum class Encoding { Utf8, Windows1252 };

    void parse(const QString& text);
    QByteArray encode(Encoding* used) const;
    void save();

    QString m_path;
    bool m_open = false;
    Encoding m_encoding = Encoding::Utf8;
    int m_batchDepth = 0;
    bool m_unsaved = false;          // a batch changed the file in memory since the last store
    std::vector<Section> m_sections; // m_sections[0] holds the lines before the first section header
};

} // namespace storage

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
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
// A store writes what this program changed onto what the file holds now. A value is this program's change only
// when it differs from what this program read for it: the value the file held when it was read (or the default a
// read returned for a key the file lacked), or the value this program stored last. So writing back what was read
// changes nothing, however the line is laid out ("Key = Value" reads as "Key=Value" does), and the line keeps its
// bytes; a key the file lacks is still added then, unless another writer added it meanwhile. When the file on the
// disk is no longer the one read or last stored, it is read again once it stands still
// and only this program's changes are applied to it (writeFileMerging), so that whatever another program or a
// hand edit wrote meanwhile stays: its new sections, keys and values, and the sections and keys it removed. The
// same key changed on both sides gets this program's value. When another writer keeps changing the file, its file
// is left as it is and this program's goes aside, and storage::IoError says where. A file that is gone is not
// read again: the store writes what this program holds. A failed store, or a Batch that ends without commit,
// leaves the file in memory as it was before those writes.
//
// Sections and keys are compared without regard to letter case and written as first given. Lines the program
// does not understand (comments, text before the first section, odd lines) stay where they are on a rewrite.
// Every line the program does not change keeps its bytes, its line end included; a new line takes the line end
// of the file's first line (CR LF, LF or CR), and LF in a file without any.
//
// Only a regular file (or a link to one) of at most MaxFileSize bytes is read; anything else at the path (a
// folder, FIFO, device or socket) or a larger file is refused with storage::IoError, without reading it. A store
// never writes a file larger than that, which could not be read again: it is refused, the old file kept. Only a
// regular file is replaced. The
// file is held as its bytes with an index of its sections and keys, built in two passes over the lines (the first
// counts the names, so that each table of the index is allocated once), so reading takes time in proportion to
// the file and memory of a few times its size, however its lines are laid out.
//
// Encoding: a UTF-8 byte-order mark at the start is dropped and never written. A file whose bytes are valid
// UTF-8 is read and written as UTF-8; any other file is taken for Windows-1252 (files of older programs) and
// written back in Windows-1252, so the lines the program does not change keep their bytes. When a write puts a
// character into the file that Windows-1252 has no byte for, or leaves bytes that would read as other characters
// in UTF-8, the whole file is written in UTF-8 from then on.
// New files are UTF-8.
//
// A line break (storage/Text.h: CR, LF, CR LF, U+2028, U+2029) in a section name, key or value is written as one
// blank: a written value can never start a line of its own. Section names and keys are written without outer blanks, as they are read.
class IniFile {
    // One value written by this program since the file was read: section, key, value, as first spelled. A weak
    // change writes back what was read for a key the file lacked: it fills the key where the file still lacks it,
    // and gives way to a value another writer put there.
    struct Change {
        QString section;
        QString key;
        QString value;
        bool weak = false;
    };

public:
    // Files larger than this are no INI files of this program: they are never read whole, nor written.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    IniFile() = default;
    explicit IniFile(QString path);

    // Reads path into memory; a missing file gives an empty file. Throws storage::IoError if it exists but
    // cannot be read.
    void open(const QString& path);
    // A file read from bytes as open() reads a file's bytes; it has no path, so writes change it in memory only.
    static IniFile fromBytes(QByteArray bytes);
    void close();
    const QString& path() const { return m_path; }

    // Whether the file at path() still holds the very bytes that were read or last stored (a missing file that
    // is still missing does too). Reads the file, but does not parse it.
    bool holdsWhatWasRead() const;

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
    // the outermost commit stores. A batch that ends without commit (an error on the way), or whose store fails,
    // stores nothing and takes its writes back from memory too.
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
        std::vector<Change> m_changes; // the file's changes when the batch began, restored when it fails
        bool m_unsaved = false;
    };
    // Stores the file as it is in memory under path, which it keeps from then on; whatever path held is replaced.
    void saveAs(const QString& path);

    // The file as it would be written.
    QByteArray serialize() const;

    // The bytes the index of sections and keys takes beside the file's own bytes: at most about twice as many as
    // the file has, however its lines are laid out, and a few for a file that repeats the same names.
    std::size_t indexBytes() const { return m_content.indexBytes(); }

    // A whole signed 32-bit decimal number: optional sign, digits only; nullopt otherwise.
    static std::optional<int> parseInteger(QStringView text);

private:
    enum class Encoding { Utf8, Windows1252 };

    // The file's bytes as read or last stored (without byte-order marks), and an index of its sections and keys:
    // two hash tables of line offsets, so that no line is held as a string of its own.
    class Content {
    public:
        Content() = default;
        // Takes the bytes of a file as read: drops the marks at the start and finds the encoding.
        static Content read(QByteArray bytes);
        Content(QByteArray bytes, Encoding encoding);

        const QByteArray& bytes() const { return m_bytes; }
        Encoding encoding() const { return m_encoding; }
        const QByteArray& lineEnd() const { return m_lineEnd; }

        // The lines of a section: its header line starts at start, and the next header line (or the end) at end.
        struct Section {
            qsizetype start = 0;
            qsizetype end = 0;
        };
        // The first section of that name.
        std::optional<Section> findSection(QStringView name) const;
        // The start of the first line of that key in the section.
        std::optional<qsizetype> findKey(const Section& section, QStringView key) const;

        struct Line {
            enum Kind { Other, Header, Key } kind = Other;
            bool blank = false;
            qsizetype from = 0, to = 0; // the section name or key, in the bytes of an ASCII line
            bool decoded = false;       // a line with other bytes: the name is in text
            QString text;
        };
        qsizetype textEnd(qsizetype start) const;
        qsizetype nextLine(qsizetype textEnd) const;
        Line classify(qsizetype start, qsizetype end) const;
        QString decode(qsizetype from, qsizetype to) const;
        // The key and value of the key line starting at start.
        std::pair<QString, QString> keyAndValue(qsizetype start) const;
        // The value of the key line starting at start, as keyAndValue gives it.
        QString valueAt(qsizetype start) const;
        bool lastLineBlank() const;
        std::size_t indexBytes() const
        {
            return m_sections.capacity() * sizeof(SectionSlot) + m_keys.capacity() * sizeof(quint32);
        }

    private:
        // A section's header line (a slot, as slotFor makes it) and where the section ends + 1; line 0: a free slot.
        struct SectionSlot {
            quint32 line = 0;
            quint32 end = 0;
        };
        void index();
        // A line's slot in a table: its start + 1 in the low m_lineBits bits, and in the bits above them as much of
        // its name's hash as fits, so that a name is read for comparison only where the hashes agree that far.
        quint32 slotFor(qsizetype line, quint64 hash) const;
        qsizetype lineOf(quint32 slot) const;
        quint64 tagOf(quint64 hash) const;
        bool sameTag(quint32 slot, quint64 hash) const;
        // The name of the header line or key line starting at start, read no further than the name goes.
        Line nameAt(qsizetype start, Line::Kind kind) const;
        QString nameOf(const Line& line) const;
        bool sameName(const Line& a, const Line& b) const;
        bool sameName(const Line& line, QStringView name) const;
        quint64 hashOf(const Line& line) const;
        // Open addressing with linear probing, no more than three quarters full: one table holds the first section
        // of each name (8 bytes a slot), the other the first line of each key in it (4 bytes a slot; the key's
        // section is the one whose lines hold it). Each is sized for the names a first pass counts, where a name
        // met again shortly before is not counted twice.
        std::vector<SectionSlot> m_sections;
        std::vector<quint32> m_keys;
        int m_lineBits = 1;

        QByteArray m_bytes;
        Encoding m_encoding = Encoding::Utf8;
        QByteArray m_lineEnd = QByteArrayLiteral("\n");
    };

    // What the disk held when the file was read or last stored.
    struct Fingerprint {
        bool exists = false;
        qint64 size = 0;
        size_t hash = 0;
        static Fingerprint of(const QByteArray& bytes);
        bool operator==(const Fingerprint&) const = default;
    };

    const Change* findChange(const QString& section, const QString& key) const;
    // What this program read or stored last for the key (nullopt: the key was missing and read as nothing).
    std::optional<QString> knownValue(const QString& section, const QString& key) const;
    // A read returned seen for the key: from now on that is what this program holds for it.
    void noteRead(const QString& section, const QString& key, const QString& seen) const;
    // The value the file as read holds for the key.
    std::optional<QString> baseValue(const QString& section, const QString& key) const;
    QByteArray render(const Content& base, Encoding* used) const;
    std::optional<QByteArray> assemble(const Content& base, bool toUtf8) const;
    void store(bool replace = false);

    QString m_path;
    Content m_content;
    // The file as this program read it, kept once a store merged onto another writer's file (m_content is then
    // that merge): the values this program knows for the keys it has neither read again nor written.
    std::optional<Content> m_base;
    // What this program read again or stored for a key, where that is not the value in m_base (or m_content):
    // by section and key, case-folded.
    mutable QHash<QString, std::optional<QString>> m_known;
    Fingerprint m_disk;
    std::vector<Change> m_changes; // in the order of their first write
    int m_batchDepth = 0;
    bool m_unsaved = false; // a batch wrote since the last store
};

} // namespace storage

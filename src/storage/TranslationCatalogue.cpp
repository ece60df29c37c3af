// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/TranslationCatalogue.h"

#include "storage/FileAccess.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>
#include <QtGlobal>

#include <gettext-po.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace ui {

namespace {

const QChar ContextSeparator(0x0004);

// ---- Character sets -------------------------------------------------------------------------------------

// The charset named in a header's Content-Type field ("text/plain; charset=UTF-8"); empty when none is named.
QByteArray charsetOfContentType(QByteArray contentType)
{
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at < 0)
        return {};
    QByteArray name = contentType.mid(at + 8);
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name.at(i) == ';' || name.at(i) == ' ' || name.at(i) == '\t' || name.at(i) == '\n') {
            name.truncate(i);
            break;
        }
    return name.trimmed();
}

// A decoder for the charset of a catalogue. gettext writes "CHARSET" in fresh templates and ASCII is a subset
// of UTF-8, so both read as UTF-8.
std::optional<QStringDecoder> decoderFor(const QByteArray& charset)
{
    const QByteArray name = charset.trimmed().toLower();
    const QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    if (name.isEmpty() || name == "charset" || name == "ascii" || name == "us-ascii" || name == "ansi_x3.4-1968")
        return QStringDecoder(QStringDecoder::Utf8, flags);
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(name.constData());
    if (!encoding)
        return std::nullopt;
    return QStringDecoder(*encoding, flags);
}

// Converts one text; nullopt when the bytes are not valid in the charset.
std::optional<QString> decode(QStringDecoder& decoder, QByteArrayView bytes)
{
    decoder.resetState();
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// ---- PO files through libgettextpo ------------------------------------------------------------------------

// libgettextpo reports problems through a handler that carries no user data, and its handler must not return
// from a fatal error: the read jumps back to where it started. The state is plain data, so the jump skips no
// destructor. The program reads on one thread only.
struct PoReadState {
    std::jmp_buf fatal;
    int errors = 0;
    char firstError[512] = {};
};
PoReadState* g_poRead = nullptr;

void notePoProblem(int severity, const char* fileName, size_t line, const char* text)
{
    if (severity == PO_SEVERITY_WARNING || !g_poRead)
        return;
    ++g_poRead->errors;
    if (g_poRead->firstError[0] == '\0') {
        if (fileName && line != static_cast<size_t>(-1))
            std::snprintf(g_poRead->firstError, sizeof g_poRead->firstError, "line %zu: %s", line, text ? text : "");
        else
            std::snprintf(g_poRead->firstError, sizeof g_poRead->firstError, "%s", text ? text : "");
    }
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(g_poRead->fatal, 1);
}

void poXerror(int severity, po_message_t, const char* fileName, size_t line, size_t, int, const char* text)
{
    notePoProblem(severity, fileName, line, text);
}

void poXerror2(int severity, po_message_t, const char* fileName, size_t line, size_t, int, const char* text,
               po_message_t, const char*, size_t, size_t, int, const char*)
{
    notePoProblem(severity, fileName, line, text);
}

const po_xerror_handler g_poHandler = {poXerror, poXerror2};

// Reads a PO file; nullptr when libgettextpo gave up on it. Owns nothing while the library runs, because a
// fatal error leaves through longjmp.
po_file_t readPoFile(const char* path, PoReadState& state)
{
    g_poRead = &state;
    if (setjmp(state.fatal) != 0) {
        g_poRead = nullptr;
        return nullptr;
    }
    po_file_t file = po_file_read(path, &g_poHandler);
    g_poRead = nullptr;
    return file;
}

struct PoIteratorDeleter {
    void operator()(po_message_iterator_t iterator) const { po_message_iterator_free(iterator); }
};
using PoIterator = std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, PoIteratorDeleter>;

struct PoFileDeleter {
    void operator()(po_file_t file) const
    {
        // po_file_free leaves the messages' contexts behind; setting them to none frees them first.
        for (const char* const* domains = po_file_domains(file); domains && *domains; ++domains) {
            const PoIterator messages(po_message_iterator(file, *domains));
            while (po_message_t message = po_next_message(messages.get()))
                if (po_message_msgctxt(message))
                    po_message_set_msgctxt(message, nullptr);
        }
        po_file_free(file);
    }
};
using PoFile = std::unique_ptr<std::remove_pointer_t<po_file_t>, PoFileDeleter>;

// The charset named by the Content-Type line of a header entry (of a PO or an MO file).
QByteArray headerCharset(QByteArrayView header)
{
    const QList<QByteArray> lines = header.toByteArray().split('\n');
    for (const QByteArray& line : lines)
        if (line.trimmed().toLower().startsWith("content-type:"))
            return charsetOfContentType(line);
    return {};
}

// The header entry of a domain. Found here rather than with po_file_domain_header, whose result is a copy that
// some versions of the library expect the caller to free and others do not.
QByteArray poHeader(po_file_t file, const char* domain)
{
    const PoIterator messages(po_message_iterator(file, domain));
    while (po_message_t message = po_next_message(messages.get()))
        if (!po_message_msgctxt(message) && *po_message_msgid(message) == '\0' && !po_message_is_obsolete(message))
            return QByteArray(po_message_msgstr(message));
    return {};
}

// ---- MO files ------------------------------------------------------------------------------------------

constexpr quint32 MoMagic = 0x950412de;

class MoReader {
public:
    explicit MoReader(const QByteArray& data) : m_data(data) {}

    // Checks the magic number and the tables; false for anything that is not a whole MO file.
    bool open(QString* error)
    {
        if (m_data.size() < 20) {
            setError(error, QStringLiteral("not an MO file"));
            return false;
        }
        if (qFromLittleEndian<quint32>(m_data.constData()) == MoMagic)
            m_bigEndian = false;
        else if (qFromBigEndian<quint32>(m_data.constData()) == MoMagic)
            m_bigEndian = true;
        else {
            setError(error, QStringLiteral("not an MO file"));
            return false;
        }
        if ((word(4) >> 16) > 1) {
            setError(error, QStringLiteral("unknown MO file revision"));
            return false;
        }
        m_count = word(8);
        m_originals = word(12);
        m_translations = word(16);
        if (!tableFits(m_originals) || !tableFits(m_translations)) {
            setError(error, QStringLiteral("damaged MO file"));
            return false;
        }
        return true;
    }

    quint32 count() const { return m_count; }
    std::optional<QByteArrayView> original(quint32 index) const { return string(m_originals, index); }
    std::optional<QByteArrayView> translation(quint32 index) const { return string(m_translations, index); }

private:
    quint32 word(quint64 offset) const
    {
        const char* at = m_data.constData() + offset;
        return m_bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    }

    bool tableFits(quint64 table) const { return table + quint64(m_count) * 8 <= quint64(m_data.size()); }

    std::optional<QByteArrayView> string(quint64 table, quint32 index) const
    {
        const quint32 length = word(table + quint64(index) * 8);
        const quint32 offset = word(table + quint64(index) * 8 + 4);
        if (quint64(offset) + length > quint64(m_data.size()))
            return std::nullopt;
        return QByteArrayView(m_data.constData() + offset, length);
    }

    const QByteArray& m_data;
    bool m_bigEndian = false;
    quint32 m_count = 0;
    quint32 m_originals = 0;
    quint32 m_translations = 0;
};

// MO files of real catalogues are a few kilobytes; anything far larger is not one.
constexpr qint64 MaxMoFileSize = 64 * 1024 * 1024;
// The same for PO files, which the reader takes minutes to read when they reach gigabytes.
constexpr qint64 MaxPoFileSize = 16 * 1024 * 1024;

} // namespace

std::optional<TranslationCatalogue> TranslationCatalogue::readPo(const QString& path, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("no such file"));
        return std::nullopt;
    }
    {
        // Only a regular file of at most the limit is handed to the reader.
        QFile file(path);
        if (const std::optional<storage::Message> reason = storage::openRegularFile(file, MaxPoFileSize)) {
            setError(error, reason->toString());
            return std::nullopt;
        }
    }
    PoReadState state;
    const QByteArray nativePath = QFile::encodeName(path);
    const PoFile file(readPoFile(nativePath.constData(), state));
    if (!file || state.errors > 0) {
        setError(error, state.firstError[0] ? QString::fromLocal8Bit(state.firstError)
                                            : QStringLiteral("not a readable PO file"));
        return std::nullopt;
    }

    TranslationCatalogue catalogue;
    catalogue.m_fileName = path;
    const char* const* domains = po_file_domains(file.get());
    for (; domains && *domains; ++domains) {
        std::optional<QStringDecoder> decoder = decoderFor(headerCharset(poHeader(file.get(), *domains)));
        if (!decoder) {
            setError(error, QStringLiteral("unsupported character set"));
            return std::nullopt;
        }
        const PoIterator messages(po_message_iterator(file.get(), *domains));
        while (po_message_t message = po_next_message(messages.get())) {
            if (po_message_is_obsolete(message) || po_message_is_fuzzy(message) || po_message_msgid_plural(message))
                continue;
            const char* context = po_message_msgctxt(message);
            const char* msgid = po_message_msgid(message);
            const char* msgstr = po_message_msgstr(message);
            if (!msgid || !msgstr || *msgstr == '\0' || (!context && *msgid == '\0'))
                continue;
            const std::optional<QString> source = decode(*decoder, msgid);
            const std::optional<QString> text = decode(*decoder, msgstr);
            const std::optional<QString> contextText =
                context ? decode(*decoder, context) : std::optional<QString>(QString());
            if (!source || !text || !contextText) {
                setError(error, QStringLiteral("text not valid in the file's character set"));
                return std::nullopt;
            }
            if (context)
                catalogue.insert(*contextText, *source, *text);
            else
                catalogue.insert(*source, *text);
        }
    }
    return catalogue;
}

std::optional<TranslationCatalogue> TranslationCatalogue::readMo(const QString& path, QString* error)
{
    QFile file(path);
    // Only a regular file: opening a FIFO or device in the languages folder could block for good.
    if (const std::optional<storage::Message> reason = storage::openRegularFile(file)) {
        setError(error, reason->toString());
        return std::nullopt;
    }
    if (file.size() > MaxMoFileSize) {
        setError(error, QStringLiteral("not an MO file"));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    MoReader reader(data);
    if (!reader.open(error))
        return std::nullopt;

    // The header (the translation of the empty text) names the character set of all other texts.
    QByteArray charset;
    for (quint32 i = 0; i < reader.count(); ++i) {
        const std::optional<QByteArrayView> original = reader.original(i);
        const std::optional<QByteArrayView> translation = reader.translation(i);
        if (original && translation && original->isEmpty()) {
            charset = headerCharset(*translation);
            break;
        }
    }
    std::optional<QStringDecoder> decoder = decoderFor(charset);
    if (!decoder) {
        setError(error, QStringLiteral("unsupported character set"));
        return std::nullopt;
    }

    TranslationCatalogue catalogue;
    catalogue.m_fileName = path;
    for (quint32 i = 0; i < reader.count(); ++i) {
        const std::optional<QByteArrayView> original = reader.original(i);
        const std::optional<QByteArrayView> translation = reader.translation(i);
        if (!original || !translation) {
            setError(error, QStringLiteral("damaged MO file"));
            return std::nullopt;
        }
        // Plural entries hold their forms separated by NUL; the header is the empty text.
        if (original->isEmpty() || original->contains('\0') || translation->isEmpty())
            continue;
        const qsizetype separator = original->indexOf('\x04');
        const QByteArrayView context = separator < 0 ? QByteArrayView() : original->first(separator);
        const QByteArrayView msgid = separator < 0 ? *original : original->sliced(separator + 1);
        const std::optional<QString> source = decode(*decoder, msgid);
        const std::optional<QString> text = decode(*decoder, *translation);
        const std::optional<QString> contextText = decode(*decoder, context);
        if (!source || !text || !contextText) {
            setError(error, QStringLiteral("text not valid in the file's character set"));
            return std::nullopt;
        }
        if (separator >= 0)
            catalogue.insert(*contextText, *source, *text);
        else
            catalogue.insert(*source, *text);
    }
    return catalogue;
}

QStringList TranslationCatalogue::candidateFiles(const QString& languagesFolder, const QString& programName,
                                                 const QString& code)
{
    // A plain code ("de", "en_GB", "sr@latin"): nothing that could name another folder.
    const auto plain = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'@' || c == u'-';
    };
    if (programName.isEmpty() || code.isEmpty() || !std::all_of(code.begin(), code.end(), plain))
        return {};
    const QString folder = languagesFolder.endsWith(u'/') ? languagesFolder : languagesFolder + u'/';
    const QStringList stems{folder + code + u'/' + programName, folder + programName + u'.' + code};
    QStringList files;
    for (const QString& stem : stems)
        files.append(stem + QStringLiteral(".po"));
    for (const QString& stem : stems)
        files.append(stem + QStringLiteral(".mo"));
    return files;
}

std::optional<TranslationCatalogue> TranslationCatalogue::find(const QString& languagesFolder,
                                                               const QString& programName, const QString& code)
{
    for (const QString& candidate : candidateFiles(languagesFolder, programName, code)) {
        if (!QFileInfo(candidate).isFile())
            continue;
        QString error;
        std::optional<TranslationCatalogue> catalogue =
            candidate.endsWith(QStringLiteral(".po")) ? readPo(candidate, &error) : readMo(candidate, &error);
        if (catalogue)
            return catalogue;
        qWarning("Translation file %s is not used: %s", qPrintable(candidate), qPrintable(error));
    }
    return std::nullopt;
}

QString TranslationCatalogue::contextKey(const QString& context, const QString& sourceText)
{
    return context + ContextSeparator + sourceText;
}

std::optional<QString> TranslationCatalogue::translation(const QString& context, const QString& sourceText) const
{
    const auto it = m_withContext.constFind(contextKey(context, sourceText));
    if (it == m_withContext.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> TranslationCatalogue::translation(const QString& sourceText) const
{
    const auto it = m_plain.constFind(sourceText);
    if (it == m_plain.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> TranslationCatalogue::lookup(const QString& context, const QString& sourceText) const
{
    if (!context.isEmpty())
        if (std::optional<QString> text = translation(context, sourceText))
            return text;
    return translation(sourceText);
}

void TranslationCatalogue::insert(const QString& context, const QString& sourceText, const QString& translation)
{
    m_withContext.insert(contextKey(context, sourceText), translation);
}

void TranslationCatalogue::insert(const QString& sourceText, const QString& translation)
{
    m_plain.insert(sourceText, translation);
}

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace ui {

// The texts of one interface language, read from a GNU gettext PO file or, failing that, from a compiled MO
// file. An entry is found by its source text (msgid), either within a context (msgctxt) or without one.
// Holds plain values only: no widget is involved.
class TranslationCatalogue {
public:
    // Reads a PO file. Fuzzy, obsolete and untranslated entries, plural entries and the header are left out.
    // Returns nullopt, with the reason in *error, when the file cannot be read, has syntax errors or uses a
    // character set the program cannot convert.
    static std::optional<TranslationCatalogue> readPo(const QString& path, QString* error = nullptr);
    // Reads a compiled MO file of either byte order; the same entries are left out as from a PO file.
    static std::optional<TranslationCatalogue> readMo(const QString& path, QString* error = nullptr);

    // The files that may hold the language code for the program, in the order they are tried: the PO files
    // "<code>/<program>.po" and "<program>.<code>.po" in languagesFolder, then the MO files of the same
    // names. Empty when code is empty or holds anything but letters, digits, '_', '-' and '@' (a code never
    // leads out of the folder).
    static QStringList candidateFiles(const QString& languagesFolder, const QString& programName, const QString& code);
    // The first candidate file that exists and reads; files that do not read are passed over with a warning.
    // nullopt when there is none.
    static std::optional<TranslationCatalogue> find(const QString& languagesFolder, const QString& programName,
                                                    const QString& code);

    // The translation of sourceText within context.
    std::optional<QString> translation(const QString& context, const QString& sourceText) const;
    // The translation of sourceText in an entry without context.
    std::optional<QString> translation(const QString& sourceText) const;
    // The translation of a text of a control: the entry of its context first, then the entry without context.
    std::optional<QString> lookup(const QString& context, const QString& sourceText) const;

    // Adds an entry; a later entry with the same context and source text replaces an earlier one.
    void insert(const QString& context, const QString& sourceText, const QString& translation);
    void insert(const QString& sourceText, const QString& translation);

    qsizetype size() const { return m_withContext.size() + m_plain.size(); }
    bool isEmpty() const { return size() == 0; }
    // The file the entries were read from.
    const QString& fileName() const { return m_fileName; }

private:
    static QString contextKey(const QString& context, const QString& sourceText);

    QHash<QString, QString> m_withContext; // context + U+0004 + source text
    QHash<QString, QString> m_plain;       // source text
    QString m_fileName;
};

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <memory>
#include <stop_token>
#include <vector>

namespace board {

// Bytes as UTF-8 text. Unlike QString::fromUtf8, a byte-order mark at the start stays in the text as U+FEFF:
// it is part of what the file says.
QString decodeUtf8(QByteArrayView bytes);

// Orders text lines as QCollator does for a locale with letter case ignored, fast enough for bestiaries of
// tens of thousands of lines.
//
// Lines made of ASCII characters only are compared through a byte per character (their collation rank), which
// is exact for every locale whose collation treats ASCII simply: no contraction or expansion among ASCII
// characters and no two ASCII characters that differ only in accent. Other lines, and every line of a locale
// that fails that test, go through the collator's own sort keys. The two sorted groups are then merged by
// direct comparison.
class LineCollation {
public:
    explicit LineCollation(const QLocale& locale);
    ~LineCollation();
    LineCollation(const LineCollation&) = delete;
    LineCollation& operator=(const LineCollation&) = delete;

    // The collation of a locale, made once for the program's life: setting one up costs some milliseconds.
    // Comparing and ordering may run on several threads at once.
    static const LineCollation& forLocale(const QLocale& locale);

    // Compares two lines: negative, zero (equal for the collation) or positive.
    int compare(QStringView a, QStringView b) const;

    // The indexes of lines (UTF-8) in ascending order; lines that compare equal keep their given order. An order
    // whose stop is asked for ends with board::Stopped.
    std::vector<int> order(const std::vector<QByteArrayView>& lines, const std::stop_token& stop = {}) const;

    // Whether ASCII lines take the fast way for this locale (for tests and benchmarks).
    bool asciiFastPath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    QLocale m_locale;
};

} // namespace board

// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Text.h"

#include <algorithm>

namespace storage {

// Works on single UTF-16 units to trim both ends of a text, find line breaks and turn them into
// blanks, with isLineBreak as the one test for a break.
QString trimmedText(QStringView text)
{
    const auto isBlankOrControl = [](QChar ch) { return ch.unicode() <= 32; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    // Stops at begin, so a text of blanks alone gives an empty string.
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool holdsLineBreak(QStringView text)
{
    return std::any_of(text.begin(), text.end(), isLineBreak);
}

QString withoutLineBreaks(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c)) {
            result.append(c);
            continue;
        }
        result.append(u' ');
        // Skips the LF of a pair: "a\r\nb" gives "a b", but "a\n\rb" gets two blanks.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
    }
    return result;
}

} // namespace storage

// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Text.h"

namespace storage {

QString trimmedText(QStringView text)
{
    const auto isBlankOrControl = [](QChar ch) { return ch.unicode() <= 32; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace storage

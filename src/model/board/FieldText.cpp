// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/FieldText.h"

#include "model/board/BoardLayout.h"

#include "storage/IniFile.h"
#include "storage/Text.h"

#include <algorithm>

namespace board {

namespace {

constexpr int NotANumber = -1;

bool isBlankOrControl(QChar ch)
{
    return ch.unicode() <= 32;
}

} // namespace

int fieldNumber(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isBlankOrControl(text.at(begin)))
        ++begin;
    return storage::IniFile::parseInteger(text.mid(begin)).value_or(NotANumber);
}

int savedNumber(QStringView text)
{
    return storage::IniFile::parseInteger(storage::trimmedText(text)).value_or(NotANumber);
}

std::optional<int> hitPointArithmetic(QStringView text)
{
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && isBlankOrControl(text.at(at)))
            ++at;
    };
    // A number's digits; the sum is held far beyond any limit without overflowing, and only then limited.
    constexpr qint64 Ceiling = qint64(1) << 40;
    const auto number = [&]() -> std::optional<qint64> {
        const qsizetype start = at;
        qint64 value = 0;
        while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9') {
            value = std::min(value * 10 + (text.at(at).unicode() - u'0'), Ceiling);
            ++at;
        }
        if (at == start)
            return std::nullopt;
        return value;
    };

    skipBlanks();
    int sign = 1;
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        sign = text.at(at) == u'-' ? -1 : 1;
        ++at;
    }
    const std::optional<qint64> first = number();
    if (!first)
        return std::nullopt;
    qint64 result = sign * *first;
    int operators = 0;
    for (;;) {
        skipBlanks();
        if (at == text.size())
            break;
        if (text.at(at) != u'+' && text.at(at) != u'-')
            return std::nullopt;
        const qint64 direction = text.at(at) == u'-' ? -1 : 1;
        ++at;
        skipBlanks();
        const std::optional<qint64> operand = number();
        if (!operand)
            return std::nullopt;
        result = std::clamp(result + direction * *operand, -Ceiling, Ceiling);
        ++operators;
    }
    if (operators == 0)
        return std::nullopt;
    return int(std::clamp<qint64>(result, MinHitPoints, MaxHitPoints));
}

} // namespace board

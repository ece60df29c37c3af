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

std::optional<int> wholeNumber(QStringView text)
{
    return storage::IniFile::parseInteger(storage::trimmedText(text));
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

namespace {

// Whole numbers joined by "+" and "-", the first with an optional sign, blanks around them: their sum, held far
// beyond any limit without overflowing; the number of operators after the first number and its sign go to the
// caller. Nullopt for anything else.
struct Sum {
    qint64 value = 0;
    int operators = 0;
    QChar sign; // '+', '-' or none
};

std::optional<Sum> arithmeticSum(QStringView text)
{
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && isBlankOrControl(text.at(at)))
            ++at;
    };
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

    Sum sum;
    skipBlanks();
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        sum.sign = text.at(at);
        ++at;
    }
    const std::optional<qint64> first = number();
    if (!first)
        return std::nullopt;
    sum.value = sum.sign == u'-' ? -*first : *first;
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
        sum.value = std::clamp(sum.value + direction * *operand, -Ceiling, Ceiling);
        ++sum.operators;
    }
    return sum;
}

} // namespace

std::optional<int> hitPointArithmetic(QStringView text)
{
    const std::optional<Sum> sum = arithmeticSum(text);
    if (!sum || sum->operators == 0)
        return std::nullopt;
    return int(std::clamp<qint64>(sum->value, MinHitPoints, MaxHitPoints));
}

std::optional<int> hitPointChange(QStringView text)
{
    const std::optional<Sum> sum = arithmeticSum(text);
    if (!sum)
        return std::nullopt;
    // Damage is the common case: an amount without a sign of its own is taken off.
    const qint64 change = sum->sign.isNull() ? -sum->value : sum->value;
    constexpr qint64 Widest = MaxHitPoints - MinHitPoints;
    return int(std::clamp(change, -Widest, Widest));
}

std::optional<int> hitPointsAfter(QStringView current, int change)
{
    const std::optional<int> now = wholeNumber(current);
    if (!now)
        return std::nullopt;
    const qint64 moved = qint64(*now) + change;
    // Towards and within the limits, as the arrows move it: a value already beyond them in the change's direction
    // stays.
    if (change < 0)
        return int(std::min<qint64>(*now, std::max<qint64>(moved, MinHitPoints)));
    if (change > 0)
        return int(std::max<qint64>(*now, std::min<qint64>(moved, MaxHitPoints)));
    return *now;
}

} // namespace board

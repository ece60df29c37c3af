#include "board/FieldText.h"

#include "storage/IniFile.h"

namespace board {

namespace {

constexpr int NotANumber = -1;

bool isBlankOrControl(QChar ch)
{
    return ch.unicode() <= 32;
}

} // namespace

QString trimmedText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

int fieldNumber(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isBlankOrControl(text.at(begin)))
        ++begin;
    return storage::IniFile::parseInteger(text.mid(begin)).value_or(NotANumber);
}

int savedNumber(QStringView text)
{
    return storage::IniFile::parseInteger(trimmedText(text)).value_or(NotANumber);
}

} // namespace board

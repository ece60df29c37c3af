/*
 * Turns field text into integers through IniFile::parseInteger, with -1 standing for text it
 * rejects.
 */
#include "board/FieldText.h"

#include "storage/IniFile.h"
#include "storage/Text.h"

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
    // Only leading blanks are skipped here; trailing ones reach parseInteger, whereas
    // savedNumber() trims both ends.
    return storage::IniFile::parseInteger(text.mid(begin)).value_or(NotANumber);
}

int savedNumber(QStringView text)
{
    return storage::IniFile::parseInteger(storage::trimmedText(text)).value_or(NotANumber);
}

} // namespace board

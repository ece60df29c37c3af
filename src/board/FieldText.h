#pragma once

#include <QString>
#include <QStringView>

// Values live as text in the board's edit fields; these turn that text into what is stored or stepped.
namespace board {

// The text without blanks and control characters (codes 0 to 32) at either end.
QString trimmedText(QStringView text);

// The whole number an edit field shows: optional blanks, an optional sign, decimal digits and nothing after
// them, within signed 32 bits; -1 for any other text.
int fieldNumber(QStringView text);

// The number a field is saved as: its trimmed text read as a whole number, -1 when it is not one.
int savedNumber(QStringView text);

} // namespace board

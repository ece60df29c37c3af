// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Windows1252.h"

namespace storage {

namespace {

// The characters of the bytes 80 to 9F; the others are Latin-1 (the byte is the code).
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

// Each byte gives exactly one UTF-16 unit, so the string is sized once and filled in place.
QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        // Plain char may be signed; without the cast, byte 0x80 would be negative and miss the
        // range test for the table.
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte >= 0x80 && byte < 0xA0 ? High[byte - 0x80] : char16_t(byte);
    }
    return text;
}

std::optional<QByteArray> toWindows1252(QStringView text)
{
    // One UTF-16 unit gives one byte, so the size is exact whenever the loop completes.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            *out++ = static_cast<char>(c);
            continue;
        }
        // U+201C stands at index 19 and becomes byte 0x93. U+0080 and surrogate halves are not in
        // the table, so they end the conversion.
        int index = 0;
        while (index < 32 && High[index] != c)
            ++index;
        if (index == 32)
            return std::nullopt;
        *out++ = static_cast<char>(0x80 + index);
    }
    return bytes;
}

} // namespace storage

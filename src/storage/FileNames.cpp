// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/FileNames.h"

#include "storage/Windows1252.h"

#include <QStringDecoder>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

constexpr char16_t ForeignByte = 0xDC00; // + the byte, for the bytes 80 to FF that are no UTF-8

bool isForeignByte(QStringView text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    // A low surrogate after a high one is half of a character, not a byte.
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && text.at(i - 1).isHighSurrogate());
}

// The length of the UTF-8 sequence a lead byte starts, or 0 for a byte that starts none.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// UTF-8 bytes as text, a byte-order mark at the start included (QString::fromUtf8 drops it): it is part of the
// name.
QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype valid = 0; // the start of the valid bytes not yet taken
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = sequenceLength(static_cast<unsigned char>(bytes.at(i)));
        if (length > 0 && i + length <= bytes.size() && bytes.sliced(i, length).isValidUtf8()) {
            i += length;
            continue;
        }
        text += fromUtf8(bytes.sliced(valid, i - valid));
        text += QChar(char16_t(ForeignByte + static_cast<unsigned char>(bytes.at(i))));
        valid = ++i;
    }
    text += fromUtf8(bytes.sliced(valid));
    return text;
}

QByteArray fileNameBytes(QStringView name)
{
    if (!hasForeignBytes(name))
        return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype text = 0; // the start of the characters not yet taken
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isForeignByte(name, i))
            continue;
        bytes += name.sliced(text, i - text).toUtf8();
        bytes += char(name.at(i).unicode() - ForeignByte);
        text = i + 1;
    }
    bytes += name.sliced(text).toUtf8();
    return bytes;
}

bool hasForeignBytes(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (isForeignByte(name, i))
            return true;
    return false;
}

QString readableFileName(QStringView name)
{
    if (!hasForeignBytes(name))
        return name.toString();
    QString readable;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name.at(i) != u'/')
            continue;
        const QStringView part = name.sliced(start, i - start);
        readable += hasForeignBytes(part) ? fromWindows1252(fileNameBytes(part)) : part.toString();
        if (i < name.size())
            readable += u'/';
        start = i + 1;
    }
    return readable;
}

QStringList folderEntries(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(fileNameBytes(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            names.append(fileNameFromBytes(name));
    }
    ::closedir(dir);
    return names;
}

bool fileExists(const QString& path)
{
    struct stat status;
    return ::stat(fileNameBytes(path).constData(), &status) == 0;
}

bool pathExists(const QString& path)
{
    struct stat status;
    return ::lstat(fileNameBytes(path).constData(), &status) == 0;
}

bool removeFile(const QString& path)
{
    return ::unlink(fileNameBytes(path).constData()) == 0;
}

} // namespace storage

// SPDX-License-Identifier: GPL-3.0-or-later
// The board-name and file-name rules: whatever is typed or stored, an accepted name stays in its folder; and any
// bytes the system gives as a file name lead back to the very same bytes, and show without the marks that stand
// for bytes that are no UTF-8.

#include "FuzzSupport.h"

#include "model/bestiary/BestiarySettings.h"
#include "model/board/BoardName.h"
#include "storage/FileAccess.h"
#include "storage/FileNames.h"
#include "storage/Paths.h"

#include <QDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const QString Folder = QStringLiteral("/program/ini");

// Whether path, once "." and ".." are resolved, is folder or lies below it.
bool staysIn(const QString& path, const QString& folder)
{
    const QString clean = QDir::cleanPath(path);
    return clean == folder || clean.startsWith(folder + u'/');
}

void checkRelativePath(const QString& name)
{
    const std::optional<QString> relative = storage::relativePathInFolder(name);
    if (!relative)
        return;
    const QString path = *relative;
    fuzz::check(!path.startsWith(u'/') && !path.contains(u'\\') && !path.contains(QChar(0)), "odd relative path", path);
    for (const QString& part : path.split(u'/'))
        fuzz::check(path.isEmpty() || (!part.isEmpty() && part != u"." && part != u".."), "odd part", path);
    fuzz::check(staysIn(Folder + u'/' + path, Folder), "a relative path leaves the folder", path);
    fuzz::check(storage::relativePathInFolder(path) == relative, "a relative path is not its own", path);
    if (storage::isPlainFileName(name))
        fuzz::check(path == name, "a plain file name changed", name);
}

void checkName(const QString& name)
{
    checkRelativePath(name);

    if (storage::isPlainFileName(name)) {
        fuzz::check(QDir::cleanPath(Folder + u'/' + name) == Folder + u'/' + name,
                    "a plain file name is no file of the folder", name);
        fuzz::check(!name.contains(u'/') && !name.contains(u'\\'), "a plain name with a separator", name);
    }

    // The bestiary reader and the download take the same file: the value trimmed of 0-32, then the rule above.
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && name.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && name.at(end - 1).unicode() <= 32)
        --end;
    fuzz::check(board::bestiaryRelativePath(name) == storage::relativePathInFolder(name.mid(begin, end - begin)),
                "the bestiary path follows its own rule", name);

    if (board::isValidBoardName(name)) {
        const QString fileName = board::boardFileName(name);
        const QString path = Folder + u'/' + fileName;
        fuzz::check(storage::isPlainFileName(fileName), "an accepted board file is no plain file", name);
        fuzz::check(QDir::cleanPath(path) == path, "an accepted board name leaves the folder", name);
        fuzz::check(fileName.toUtf8().size() <= board::MaxBoardNameBytes + board::BoardFileNameExtraBytes,
                    "an accepted name is too long", name);
        // Every file named after the board fits, with what a write adds for its temporary file or the file aside.
        const qsizetype extra = std::max(storage::TemporaryNameExtraBytes, storage::AsideNameExtraBytes);
        for (const QString& file : {fileName, board::fightFileName(name, u"0123abcd")})
            fuzz::check(storage::fileNameBytes(file).size() + extra <= storage::MaxFileNameBytes,
                        "a file of an accepted board does not fit", name);
        for (const QChar c : name)
            fuzz::check(c.category() != QChar::Other_Control, "an accepted control character", name);
        fuzz::check(name.isValidUtf16(), "an accepted broken UTF-16 text", name);
        fuzz::check(board::boardNameOfFile(fileName) == name, "the board name of its file differs", name);
        fuzz::check(board::newBoardName(fileName) == name, "the typed name of its file differs", name);
    }

    const QString typedBoard = board::newBoardName(name);
    fuzz::check(name.startsWith(typedBoard), "a board name is no prefix of the typed text", name);
}

void checkFileNameBytes(QByteArrayView bytes)
{
    const QString name = storage::fileNameFromBytes(bytes);
    fuzz::check(storage::fileNameBytes(name) == bytes, "a file name does not lead back to its bytes", name);
    fuzz::check(storage::hasForeignBytes(name) == !bytes.isValidUtf8(), "bytes that are no UTF-8 not marked", name);
    if (bytes.isValidUtf8())
        fuzz::check(name.toUtf8() == bytes, "a UTF-8 name read otherwise", name);
    const QString readable = storage::readableFileName(name);
    fuzz::check(!storage::hasForeignBytes(readable), "a name shows with marks", readable);
    fuzz::check(readable.count(u'/') == name.count(u'/'), "a name shows with other parts", readable);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkFileNameBytes(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (size == 0)
        return 0;
    // The first byte chooses how the rest becomes text: as UTF-8 (what a user types or a file holds) or as raw
    // UTF-16 units (lone surrogates included).
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype restSize = qsizetype(size - 1);
    if (data[0] & 1)
        checkName(QString::fromUtf8(rest, restSize));
    else {
        QString text(restSize / 2, Qt::Uninitialized);
        std::memcpy(text.data(), rest, std::size_t(text.size()) * sizeof(QChar));
        checkName(text);
    }
    return 0;
}

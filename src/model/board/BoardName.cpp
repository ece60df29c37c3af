// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardName.h"

#include "storage/Paths.h"

namespace board {

namespace {

constexpr QStringView BoardFileSuffix = u".ini";
constexpr QStringView FightFileSuffix = u".json";
static_assert(BoardFileNameExtraBytes == BoardFileSuffix.size());
static_assert(FightFileNameExtraBytes == 1 + FolderTagLength + FightFileSuffix.size());

bool isPathSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

} // namespace

QString boardFileName(const QString& boardName)
{
    return boardName + BoardFileSuffix.toString();
}

bool isBoardFileName(QStringView fileName)
{
    return fileName.endsWith(BoardFileSuffix);
}

QString boardNameOfFile(const QString& fileName)
{
    return isBoardFileName(fileName) ? fileName.chopped(BoardFileSuffix.size()) : fileName;
}

QString fightFileName(const QString& boardName, QStringView folderTag)
{
    QString name = boardName + u'.';
    name += folderTag;
    return name += FightFileSuffix;
}

QString newBoardName(const QString& typed)
{
    qsizetype nameStart = 0;
    for (qsizetype i = typed.size(); i > 0; --i) {
        if (isPathSeparator(typed.at(i - 1))) {
            nameStart = i;
            break;
        }
    }
    const qsizetype dot = typed.lastIndexOf(u'.');
    if (dot <= nameStart)
        return typed;
    return typed.left(dot);
}

bool isValidBoardName(const QString& name)
{
    if (!storage::isPlainFileName(name))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    // An unpaired surrogate would not survive the way into a file name and back into the list.
    if (!name.isValidUtf16())
        return false;
    // Every file named after the board must fit: a board whose fight file name is too long would never keep its
    // fight.
    return storage::fileNameBytes(name).size() <= MaxBoardNameBytes;
}

} // namespace board

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardName.h"

#include "storage/Paths.h"

#include <QByteArray>

namespace start {

namespace {

bool isPathSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

} // namespace

QString boardNameOf(const QString& typed)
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
    const QByteArray fileName = (name + QStringLiteral(".ini")).toUtf8();
    if (QString::fromUtf8(fileName) != name + QStringLiteral(".ini"))
        return false;
    // Board files are written through a temporary file named after them with seven more characters.
    return fileName.size() <= MaxBoardFileNameBytes;
}

} // namespace start

// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace storage {

namespace {
QString g_programFolder;
QString g_stateFolder;

QString withSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
} // namespace

QString programFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return withSlash(QCoreApplication::applicationDirPath());
}

void setProgramFolder(const QString& folder)
{
    g_programFolder = folder.isEmpty() ? QString() : withSlash(folder);
}

QString folderPath(const QString& folder)
{
    return programFolder() + folder;
}

QString filePath(const QString& folder, const QString& fileName)
{
    return programFolder() + folder + u'/' + fileName;
}

bool isPlainFileName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    return true;
}

std::optional<QString> relativePathInFolder(QStringView name)
{
    if (name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(QChar(0)))
        return std::nullopt;
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name.at(i) != u'/' && name.at(i) != u'\\')
            continue;
        const QStringView part = name.sliced(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..")
            return std::nullopt;
        parts.append(part.toString());
    }
    // "C:x" is relative to the current folder of drive C on Windows, "C:\x" absolute: both leave the folder. The
    // first part is checked after "." parts are dropped, so ".\C:\x" is refused as well and every path given
    // back is accepted again as it stands.
    const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!parts.isEmpty() && parts.first().size() >= 2 && parts.first().at(1) == u':' &&
        isAsciiLetter(parts.first().at(0)))
        return std::nullopt;
    return parts.join(u'/');
}

QString stateFolder()
{
    if (!g_stateFolder.isEmpty())
        return g_stateFolder;
    // The base folder for state data; a relative one is no valid setting and is passed over.
    const QString base = qEnvironmentVariable("XDG_STATE_HOME");
    const QString root =
        !base.isEmpty() && QDir::isAbsolutePath(base) ? base : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(root + QStringLiteral("/vitrack"));
}

void setStateFolder(const QString& folder)
{
    g_stateFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString settingsFilePath()
{
    return filePath(Folder::Setup, SettingsFileName);
}

QString boardFilePath(const QString& boardFileName)
{
    return filePath(Folder::Ini, boardFileName);
}

} // namespace storage

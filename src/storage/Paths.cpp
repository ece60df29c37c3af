#include "storage/Paths.h"

#include <QCoreApplication>

namespace storage {

namespace {
QString g_programFolder;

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

QString settingsFilePath()
{
    return filePath(Folder::Setup, SettingsFileName);
}

QString boardFilePath(const QString& boardFileName)
{
    return filePath(Folder::Ini, boardFileName);
}

} // namespace storage

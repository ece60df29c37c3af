#include "support/TestFolder.h"

#include "storage/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

TestFolder::TestFolder()
{
    storage::setProgramFolder(m_dir.path());
    storage::setStateFolder(m_state.path());
}

TestFolder::~TestFolder()
{
    storage::setProgramFolder(QString());
    storage::setStateFolder(QString());
}

QString TestFolder::statePath() const
{
    return m_state.path() + u'/';
}

QString TestFolder::path() const
{
    return m_dir.path() + u'/';
}

QString TestFolder::filePath(const QString& relative) const
{
    return path() + relative;
}

void TestFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write test file %s", qPrintable(target));
    file.write(bytes);
}

void TestFolder::copyFixture(const QString& fixture, const QString& relative) const
{
    QFile source(fixturePath(fixture));
    if (!source.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(fixture));
    write(relative, source.readAll());
}

QByteArray TestFolder::read(const QString& relative) const
{
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TestFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(filePath(relative));
}

void TestFolder::makeWorkingFolders() const
{
    for (const char* folder : {"languages", "ini", "csv", "setup"})
        QDir().mkpath(filePath(QString::fromLatin1(folder)));
}

QString TestFolder::fixturePath(const QString& fixture)
{
    return QStringLiteral(TEST_DATA_DIR "/") + fixture;
}

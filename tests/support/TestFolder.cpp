// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestFolder.h"

#include "storage/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Points the program's two storage paths at fresh temporary folders and resets them at the end, so
// that a test works on files of its own. Paths given to the methods are relative to the program
// folder. One group goes through QFile and QString names; the Named methods and namesIn use system
// calls and raw bytes instead. Failed writes end the test run with qFatal, while failed reads give
// empty bytes.
TestFolder::TestFolder()
{
    storage::setProgramFolder(m_dir.path());
    storage::setStateFolder(m_state.path());
}

// This body runs before the members are destroyed, so the paths are reset while both folders still
// exist.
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

// Creates no folders on the way, unlike write: the folder of relative has to exist already.
void TestFolder::writeNamed(const QByteArray& relative, const QByteArray& bytes) const
{
    const QByteArray target = QFile::encodeName(path()) + relative;
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The :: is needed, since a plain write would find the member function of that name. A short
    // write counts as a failure too.
    if (fd < 0 || ::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size())
        qFatal("cannot write test file %s", target.constData());
    ::close(fd);
}

QByteArray TestFolder::readNamed(const QByteArray& relative) const
{
    QFile file;
    const int fd = ::open((QFile::encodeName(path()) + relative).constData(), O_RDONLY | O_CLOEXEC);
    // The file takes over the descriptor and closes it when it goes out of scope.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.readAll();
}

void TestFolder::setModifiedNamed(const QByteArray& relative, qint64 secondsSinceEpoch) const
{
    // The first entry is the access time, the second the modification time; both get the same
    // whole second.
    const timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    if (::utimensat(AT_FDCWD, (QFile::encodeName(path()) + relative).constData(), times, 0) != 0)
        qFatal("cannot set the time of test file %s", relative.constData());
}

// A folder that cannot be opened gives an empty list.
QList<QByteArray> TestFolder::namesIn(const QString& relative) const
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(QFile::encodeName(filePath(relative)).constData())) {
        while (const dirent* entry = ::readdir(dir))
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names.append(QByteArray(entry->d_name));
        ::closedir(dir);
    }
    // readdir promises no order, so sorting gives tests a list they can compare.
    std::sort(names.begin(), names.end());
    return names;
}

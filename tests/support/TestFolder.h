// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder for one test: the program's paths point into it while it lives. The state folder (the
// fights of the boards) is a temporary folder of its own beside it, so that the program folder holds only what it
// holds for a user.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The folder, with a trailing "/".
    QString path() const;
    // path() + relative
    QString filePath(const QString& relative) const;

    // Writes bytes to relative, creating folders on the way.
    void write(const QString& relative, const QByteArray& bytes) const;
    // Copies a fixture from tests/data to relative.
    void copyFixture(const QString& fixture, const QString& relative) const;
    // The bytes of relative; empty when it does not exist.
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Creates the four working folders.
    void makeWorkingFolders() const;

    // Files named by the system's bytes, which need not be UTF-8 ("ini/K\xE4mpfer.ini" of an older system),
    // written, read and listed past Qt, which reads every name as UTF-8.
    void writeNamed(const QByteArray& relative, const QByteArray& bytes) const;
    QByteArray readNamed(const QByteArray& relative) const;
    void setModifiedNamed(const QByteArray& relative, qint64 secondsSinceEpoch) const;
    // The names of the entries in folder relative, as bytes, sorted.
    QList<QByteArray> namesIn(const QString& relative) const;

    static QString fixturePath(const QString& fixture);

    // The state folder, with a trailing "/".
    QString statePath() const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_state;
};

#pragma once

#include <QByteArray>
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

    static QString fixturePath(const QString& fixture);

    // The state folder, with a trailing "/".
    QString statePath() const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_state;
};

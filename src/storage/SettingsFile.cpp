// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/SettingsFile.h"

#include "storage/Errors.h"
#include "storage/Keys.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"

namespace storage {

namespace {

// The settings file opened to store a value. What was asked of it is a write, so a file that cannot even be
// read is reported as a file that cannot be written, with the reason of the read.
IniFile openToStore()
{
    const QString path = settingsFilePath();
    try {
        return IniFile(path);
    } catch (const IoError& error) {
        if (error.text().source() == texts::CannotReadFile)
            throw IoError(error.text().reworded(texts::CannotWriteFile));
        throw;
    }
}

} // namespace

SettingsFile::SettingsFile(const QString& path) : m_file(path) {}

SettingsFile SettingsFile::read()
{
    return SettingsFile(settingsFilePath());
}

int SettingsFile::languageIndex() const
{
    return m_file.readInteger(keys::SettingsSection, keys::Language, 0);
}

QPoint SettingsFile::boardPosition() const
{
    return QPoint(m_file.readInteger(keys::ScreenSection, keys::XPos, 0),
                  m_file.readInteger(keys::ScreenSection, keys::YPos, 0));
}

void SettingsFile::storeLanguage(int index)
{
    IniFile settings = openToStore();
    settings.writeInteger(keys::SettingsSection, keys::Language, index);
    settings.close();
}

void SettingsFile::storeBoardPosition(QPoint position)
{
    IniFile settings = openToStore();
    // Both coordinates in one store: a crash leaves the old place or the new one.
    IniFile::Batch batch(settings);
    settings.writeInteger(keys::ScreenSection, keys::XPos, position.x());
    settings.writeInteger(keys::ScreenSection, keys::YPos, position.y());
    batch.commit();
    settings.close();
}

} // namespace storage

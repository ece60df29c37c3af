#include "storage/SettingsFile.h"

#include "storage/Keys.h"
#include "storage/Paths.h"

namespace storage {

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
    IniFile settings(settingsFilePath());
    settings.writeInteger(keys::SettingsSection, keys::Language, index);
    settings.close();
}

void SettingsFile::storeBoardPosition(QPoint position)
{
    IniFile settings(settingsFilePath());
    // Both coordinates in one store: a crash leaves the old place or the new one.
    IniFile::Batch batch(settings);
    settings.writeInteger(keys::ScreenSection, keys::XPos, position.x());
    settings.writeInteger(keys::ScreenSection, keys::YPos, position.y());
    batch.commit();
    settings.close();
}

} // namespace storage

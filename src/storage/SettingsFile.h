// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/IniFile.h"

#include <QPoint>

namespace storage {

// The settings file (setup/"Vitrack Settings.set"): the entry of the language list in effect and where the
// board window was last. Reading never creates the file; each store writes it at once and throws
// storage::IoError naming the path when it cannot.
class SettingsFile {
public:
    // The settings as the file holds them now.
    static SettingsFile read();

    // The stored entry of the language list; 0 (the first) when none is stored.
    int languageIndex() const;
    // Where the board window was last; (0, 0) when nothing is stored.
    QPoint boardPosition() const;

    static void storeLanguage(int index);
    static void storeBoardPosition(QPoint position);

private:
    explicit SettingsFile(const QString& path);

    IniFile m_file;
};

} // namespace storage

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <functional>

class QWidget;

namespace storage {
class IniFile;
}

namespace appearance {

// Finds a control of the board window by name (case of a-z ignored).
using ControlFinder = std::function<QWidget*(QStringView name)>;

// Applies the board file's colour scheme to the 24 panels of the board window and to the six frameless value
// fields of each panel; the HP fields, name fields, creature boxes, arrows and icons keep their own look.
void applyColorScheme(const ControlFinder& findControl, const storage::IniFile& boardFile);

} // namespace appearance

/*
 * Gives applyColorScheme an empty body, so calling it changes nothing.
 */
#include "appearance/ColorSchemeApplier.h"

#include "storage/IniFile.h"

namespace appearance {

void applyColorScheme(const ControlFinder&, const storage::IniFile&) {}

} // namespace appearance

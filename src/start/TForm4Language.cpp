/*
 * Calls to these members return at once, leaving everything unchanged.
 */
#include "start/TForm4.h"

// The interface language.

void TForm4::ComboBoxEx1Select(int) {}

void TForm4::ComboBoxEx1Change() {}

void TForm4::applyLanguage(const QString&) {}

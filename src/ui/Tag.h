// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace ui {

// Every control carries one integer, its Tag; the board window's handlers read columns and rows from it.
int tagOf(const QObject* control);
void setTag(QObject* control, int tag);

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

namespace ui {

// Finds a window's controls by name, at any depth, comparing the letters a-z without regard to case
// (every other character must match exactly). The set of controls of a window is fixed, so the index is
// built once after the window has created its controls.
class ControlIndex {
public:
    // Indexes every descendant widget of root (and root itself) that has an object name.
    void rebuild(QWidget* root);

    QWidget* find(QStringView name) const;

    template <typename T> T* find(QStringView name) const { return qobject_cast<T*>(find(name)); }

    // Lower-cases only the ASCII letters A-Z, as the lookup does.
    static QString foldName(QStringView name);

private:
    QHash<QString, QWidget*> m_byName;
};

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ControlIndex.h"

namespace ui {

QString ControlIndex::foldName(QStringView name)
{
    QString folded = name.toString();
    for (QChar& ch : folded) {
        const char16_t u = ch.unicode();
        if (u >= u'A' && u <= u'Z')
            ch = QChar(static_cast<char16_t>(u + (u'a' - u'A')));
    }
    return folded;
}

void ControlIndex::rebuild(QWidget* root)
{
    m_byName.clear();
    if (!root)
        return;
    if (!root->objectName().isEmpty())
        m_byName.insert(foldName(root->objectName()), root);
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (w->objectName().isEmpty())
            continue;
        // The first control of a name wins, as a search in creation order would find it.
        const QString key = foldName(w->objectName());
        if (!m_byName.contains(key))
            m_byName.insert(key, w);
    }
}

QWidget* ControlIndex::find(QStringView name) const
{
    return m_byName.value(foldName(name), nullptr);
}

} // namespace ui

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

// A small mark in the panel's free space, where it covers no name or value: left of the hit-point arrows the copy's
// number (when other panels hold the same creature) and below it how many conditions the combatant has; right of
// the arrows that it waits and where in the line (where the acting panel shows its round); and a bar across the gap
// between the arrows and the icons when the panel is selected. Black or white on the other, whichever stands out on
// the panel's colour (the bar in the selection's colour). It says what it means in its tooltip and to a screen
// reader.
class PanelBadge : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Copy, Conditions, Waiting, Selected };

    PanelBadge(Kind kind, QWidget* panel);

    // Shows the badge with number (the copy's, conditions running, the place in the line; for the bar, 1 shows
    // it); 0 hides it.
    void showNumber(int number, const QString& toolTip, const QString& accessibleName);

    // Left of the down arrow, one above the other, and right of the up arrow: the panel's free corners; the gap
    // between the arrows and the icons.
    static constexpr QRect CopyBox{3, 30, 21, 12};
    static constexpr QRect ConditionsBox{3, 44, 21, 12};
    static constexpr QRect WaitingBox{119, 35, 23, 17};
    static constexpr QRect SelectedBox{3, 58, 139, 6};
    static QRect boxOf(Kind kind);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    int m_number = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

// A small mark in one of the panel's free corners beside the hit-point arrows, where it covers no name or value:
// how many conditions a combatant has (left of the arrows), or that it waits and where in the line (right of them,
// where the acting panel shows its round). Black or white on the other, whichever stands out on the panel's colour.
// It says what it means in its tooltip and to a screen reader.
class PanelBadge : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Conditions, Waiting };

    PanelBadge(Kind kind, QWidget* panel);

    // Shows the badge with number (conditions running, or the place in the line); 0 hides it.
    void showNumber(int number, const QString& toolTip, const QString& accessibleName);

    // Left of the down arrow, and right of the up arrow: the panel's free corners.
    static constexpr QRect ConditionsBox{3, 35, 21, 17};
    static constexpr QRect WaitingBox{119, 35, 23, 17};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    int m_number = 0;
};

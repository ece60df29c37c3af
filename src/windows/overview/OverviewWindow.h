// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fight/FightLog.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace fight {
class FightController;
}
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

// What the overview needs of the other windows; the application fills it in.
struct OverviewWindowContext {
    // Puts the focus into a panel of the board (0 to 23), the board in front.
    std::function<void(int panel)> focusPanel;
    // The open board's name, for the exported log.
    std::function<QString()> boardName;
};

// The fight's overview (Ctrl+O on the board), a window of its own beside the board that the game master can keep
// open: the round, the combatants in turn order with their hit points, conditions and turns left, and whether they
// act, have acted, wait or act next; a click on one puts the focus into its panel. Below, the fight's log by round,
// which a button exports as Markdown. It follows the fight as it changes and closes with the board.
class OverviewWindow : public QWidget {
    Q_OBJECT
public:
    OverviewWindow(fight::FightController& controller, QWidget* board);

    void setContext(OverviewWindowContext context);
    // Opens the window beside the board, or closes it.
    void toggle();

    // The columns of the turn order.
    enum Column { CombatantColumn, HitPointsColumn, ConditionsColumn, StateColumn, ColumnCount };

protected:
    void changeEvent(QEvent* event) override;

private:
    void putTexts();
    // The order and the round as the fight stands; the log's new lines, or all of them anew when the log is not
    // the one shown grown by some lines (undone, restored, or another language).
    void refresh();
    void refreshLog(bool anew);
    void exportLog();
    void placeBesideBoard();

    fight::FightController& m_controller;
    OverviewWindowContext m_context;
    QWidget* m_board;
    QLabel* m_round = nullptr;
    QTreeWidget* m_order = nullptr;
    QLabel* m_logLabel = nullptr;
    QListWidget* m_log = nullptr;
    QPushButton* m_export = nullptr;
    fight::Log m_shownLog;
    bool m_placed = false;
};

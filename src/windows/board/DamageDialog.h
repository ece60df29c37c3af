// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>

namespace fight {
class FightController;
}
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Damage or healing for several combatants at once (Ctrl+H): one amount ("-17", "+5", "12+4": an amount without a
// sign of its own is damage), and per combatant a tick for half (a save, rounded toward zero) and the hit points it
// will have, within the hit points' limits as the arrows keep them. Apply makes it one step to undo and one line in
// the log. The window stays beside the board until applied or closed.
class DamageDialog : public QDialog {
    Q_OBJECT
public:
    DamageDialog(QWidget* board, fight::FightController& controller);

    // Opens the window for the panels' combatants, in front, the amount empty.
    void openFor(const QList<int>& panels);
    const QList<int>& panels() const { return m_panels; }

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        int panel = -1;
        QLabel* name = nullptr;
        QCheckBox* half = nullptr;
        QLabel* after = nullptr;
    };

    void putTexts();
    void buildRows();
    // The hit points each combatant will have, as the amount and the ticks say now.
    void preview();
    void apply();

    fight::FightController& m_controller;
    QList<int> m_panels;
    QList<Row> m_rows;
    QLabel* m_amountLabel = nullptr;
    QLineEdit* m_amount = nullptr;
    QGridLayout* m_grid = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>

namespace fight {
class FightController;
}
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The conditions of a combatant (Ctrl+E): those it has, with the turns they have left, and a condition to give,
// change or remove. Its text is completed from the conditions used on the board before and a short list in the
// interface language; its length is "until removed", or a number of turns of a panel (the combatant's own by
// default) ending at the start or the end of that panel's turn. Each change is one step of the fight to undo.
// The window stays open beside the board until closed (its button or Esc).
class ConditionDialog : public QDialog {
    Q_OBJECT
public:
    ConditionDialog(QWidget* board, fight::FightController& controller);

    // Opens the window for the panel's combatant, in front.
    void openFor(int panel);
    int panel() const { return m_panel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void putTexts();
    // The conditions and the panels as the fight stands; the window closes when its combatant has left.
    void refresh();
    void fillFieldsFromSelection();
    std::optional<int> selectedId() const;
    void add();
    void change();
    void remove();
    struct Given;
    Given given() const;

    fight::FightController& m_controller;
    int m_panel = -1;
    QListWidget* m_list = nullptr;
    QLabel* m_textLabel = nullptr;
    QComboBox* m_text = nullptr;
    QRadioButton* m_untilRemoved = nullptr;
    QRadioButton* m_forTurns = nullptr;
    QSpinBox* m_turns = nullptr;
    QLabel* m_turnsOf = nullptr;
    QComboBox* m_clock = nullptr;
    QComboBox* m_ending = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_close = nullptr;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class BoardActions;
class QLabel;
class QPushButton;

// The short window that F1 opens on the board: each key of the board and what it does, in the interface language,
// a row for each of the board's actions. It stays open beside the board until closed (its button or Esc; F1 again
// brings it to the front).
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(QWidget* board, BoardActions& actions);

    // Shows the window in front, its texts in the language of the moment.
    void showKeys();

protected:
    void changeEvent(QEvent* event) override;

private:
    void putTexts();

    BoardActions& m_actions;
    QList<QLabel*> m_keyLabels;
    QList<QLabel*> m_doesLabels;
    QPushButton* m_close = nullptr;
};

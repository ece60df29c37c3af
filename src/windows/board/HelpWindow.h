// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

// The short window that F1 opens on the board: each key of the board and what it does, in the interface language.
// It stays open beside the board until closed (its button, Esc or F1 again brings it to the front).
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* board);

    // Shows the window in front, its texts in the language of the moment.
    void showKeys();

    struct Key {
        QString key;  // "Ctrl+Z"
        QString does; // "Undo the last change"
    };
    // The keys as the window lists them, in the language on the windows.
    static QList<Key> keys();

protected:
    void changeEvent(QEvent* event) override;

private:
    void putTexts();

    QList<QLabel*> m_keyLabels;
    QList<QLabel*> m_doesLabels;
    QPushButton* m_close = nullptr;
};

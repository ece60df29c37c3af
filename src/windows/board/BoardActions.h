// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QKeyEvent;
class QWidget;

// The board's keys as actions, each with its keys and what it does in the interface language, in the order the
// help window (F1) lists them. A new key of the board is one row of the table in BoardActions.cpp and one handler
// connected to its action.
//
// The keys reach their actions through the board's key preview (actionFor), ahead of the focused control: Qt's own
// shortcuts would let a focused text field take Ctrl+Z for itself even when it has nothing of its own to undo.
// Ctrl+S and Ctrl+I are listed here too, but stay the window's own keys (TForm1::FormKeyDown): their actions only
// name them.
class BoardActions : public QObject {
    Q_OBJECT
public:
    enum class Id { Setup, ChangeBoard, Undo, Redo, Restore, NextTurn, PreviousTurn, Wait, Conditions, Overview, Help };

    explicit BoardActions(QWidget* board);

    QAction* action(Id id) const;
    // Every action, in the order the help window lists them.
    const QList<QAction*>& listed() const { return m_listed; }

    // The action that a key press triggers, when it is one of the dispatched ones; nullptr otherwise.
    QAction* actionFor(const QKeyEvent& event) const;
    // The keys of an action as the help window shows them, in the interface language ("Strg+Umschalt+N").
    static QString keysText(const QAction* action);

    // Puts the interface language on the actions' texts.
    void translate();
    // The fight's keys work while a fight is under way only.
    void setFightKeysEnabled(bool enabled);

private:
    struct Entry {
        QAction* action = nullptr;
        QString does;            // what it does, in English, as the translations look it up
        bool dispatched = false; // false: a key of the window's own, only listed
        bool fightKey = false;   // works while a fight is under way only
    };
    QList<Entry> m_entries;
    QList<QAction*> m_listed;
};

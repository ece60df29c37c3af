// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/BoardActions.h"

#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "ui/Translator.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {

using Id = BoardActions::Id;

struct Row {
    Id id;
    const char* name; // the action's object name
    QList<QKeySequence> keys;
    // The row only refers to its text; Entry takes a copy, which the actions still need after the
    // table is gone.
    const QString& does;
    bool dispatched; // false: a key of the window's own, only listed
    bool fightKey;   // works while a fight is under way only
};

// The board's keys, in the order the help window lists them.
QList<Row> table()
{
    namespace texts = storage::texts;
    // Keep the rows in the order of Id: action() uses the enum value as an index into the list
    // built from them, so Help, value 10, has to be the eleventh row.
    return {
        {Id::Setup, "actionSetup", {QKeySequence(Qt::CTRL | Qt::Key_S)}, texts::DoesSetup, false, false},
        {Id::ChangeBoard,
         "actionChangeBoard",
         {QKeySequence(Qt::CTRL | Qt::Key_I)},
         texts::DoesChangeBoard,
         false,
         false},
        {Id::Undo, "actionUndo", {QKeySequence(QKeySequence::Undo)}, texts::DoesUndo, true, true},
        // Both on every desktop, whichever of them its own redo key is.
        {Id::Redo,
         "actionRedo",
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
         texts::DoesRedo,
         true,
         true},
        {Id::Restore, "actionRestore", {QKeySequence(Qt::CTRL | Qt::Key_R)}, texts::DoesRestore, true, true},
        {Id::NextTurn, "actionNextTurn", {QKeySequence(Qt::CTRL | Qt::Key_N)}, texts::DoesNextTurn, true, true},
        {Id::PreviousTurn,
         "actionPreviousTurn",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
         texts::DoesPreviousTurn,
         true,
         true},
        {Id::Wait, "actionWait", {QKeySequence(Qt::CTRL | Qt::Key_D)}, texts::DoesWait, true, true},
        {Id::Conditions, "actionConditions", {QKeySequence(Qt::CTRL | Qt::Key_E)}, texts::DoesConditions, true, true},
        {Id::Overview, "actionOverview", {QKeySequence(Qt::CTRL | Qt::Key_O)}, texts::DoesOverview, true, true},
        {Id::Help, "actionHelp", {QKeySequence(Qt::Key_F1)}, texts::DoesHelp, true, true},
    };
}

// Looks source up without a context; a text the catalogue lacks comes back in English.
QString translated(const QString& source)
{
    return ui::Translator::text(storage::Message(source));
}

} // namespace

BoardActions::BoardActions(QWidget* board) : QObject(board)
{
    for (const Row& row : table()) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(row.name));
        action->setShortcuts(row.keys);
        // Fight keys start disabled and wait for setFightKeysEnabled(true).
        action->setEnabled(!row.fightKey);
        m_entries.append(Entry{action, row.does, row.dispatched, row.fightKey});
        m_listed.append(action);
    }
    // Runs last because it walks m_entries, which the loop has just filled.
    translate();
}

QAction* BoardActions::action(Id id) const
{
    return m_listed.at(qsizetype(id));
}

QAction* BoardActions::actionFor(const QKeyEvent& event) const
{
    // A key of the number pad is the same key.
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    // The whole combination has to match, so Ctrl+Shift+N finds PreviousTurn and not NextTurn.
    // Ctrl+S yields nullptr because its row is not dispatched. The enabled state is not looked at:
    // a fight key's action is returned outside a fight too.
    for (const Entry& entry : m_entries)
        if (entry.dispatched && entry.action->shortcuts().contains(pressed))
            return entry.action;
    return nullptr;
}

QString BoardActions::keysText(const QAction* action)
{
    // Each modifier in the interface language, the key itself as its cap reads.
    QStringList sequences;
    for (const QKeySequence& keys : action->shortcuts()) {
        // The portable form has the same English modifier names on every system, which makes them
        // usable as lookup sources. The loop stops before the last part, the key: "Ctrl+Shift+N"
        // has Ctrl and Shift translated and N kept, while "F1" is a single part and stays as it
        // is.
        QStringList parts = keys.toString(QKeySequence::PortableText).split(u'+');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            parts[i] = translated(parts.at(i));
        sequences.append(parts.join(u'+'));
    }
    return sequences.join(QStringLiteral(", "));
}

void BoardActions::translate()
{
    // Starts from the English text in the entry, not from the action's present text, so it can run
    // again after each change of language.
    for (const Entry& entry : m_entries) {
        entry.action->setText(translated(entry.does));
        entry.action->setToolTip(keysText(entry.action));
    }
}

void BoardActions::setFightKeysEnabled(bool enabled)
{
    // Setup and ChangeBoard are not fight keys and keep their state.
    for (const Entry& entry : m_entries)
        if (entry.fightKey)
            entry.action->setEnabled(enabled);
}

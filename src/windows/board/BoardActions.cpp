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

// Who takes a key: the board's key preview, or the window itself (Ctrl+S and Ctrl+I, only listed here).
enum class Taken { ByPreview, ByWindow };
// When it works: while a fight is under way only, or always.
enum class During { Fight, Always };

struct Row {
    Id id;
    const char* name; // the action's object name
    QList<QKeySequence> keys;
    const QString& does;
    Taken taken = Taken::ByPreview;
    During during = During::Fight;
    QStringList label{}; // what the help window shows where no key sequence says it (a click)
};

QList<QKeySequence> keys(std::initializer_list<QKeyCombination> combinations)
{
    QList<QKeySequence> sequences;
    for (const QKeyCombination combination : combinations)
        sequences.append(QKeySequence(combination));
    return sequences;
}

// The board's keys, in the order the help window lists them.
QList<Row> table()
{
    namespace texts = storage::texts;
    using Qt::CTRL, Qt::SHIFT;
    // clang-format off
    return {
        {Id::Setup,          "actionSetup",          keys({CTRL | Qt::Key_S}),      texts::DoesSetup,          Taken::ByWindow, During::Always},
        {Id::ChangeBoard,    "actionChangeBoard",    keys({CTRL | Qt::Key_I}),      texts::DoesChangeBoard,    Taken::ByWindow, During::Always},
        {Id::Undo,           "actionUndo",           {QKeySequence(QKeySequence::Undo)}, texts::DoesUndo},
        // Both on every desktop, whichever of them its own redo key is.
        {Id::Redo,           "actionRedo",           keys({CTRL | Qt::Key_Y, CTRL | SHIFT | Qt::Key_Z}), texts::DoesRedo},
        {Id::Restore,        "actionRestore",        keys({CTRL | Qt::Key_R}),      texts::DoesRestore},
        {Id::NextTurn,       "actionNextTurn",       keys({CTRL | Qt::Key_N}),      texts::DoesNextTurn},
        {Id::PreviousTurn,   "actionPreviousTurn",   keys({CTRL | SHIFT | Qt::Key_N}), texts::DoesPreviousTurn},
        {Id::Wait,           "actionWait",           keys({CTRL | Qt::Key_D}),      texts::DoesWait},
        {Id::Conditions,     "actionConditions",     keys({CTRL | Qt::Key_E}),      texts::DoesConditions},
        {Id::Select,         "actionSelect",         keys({CTRL | Qt::Key_Space}),  texts::DoesSelect},
        {Id::SelectByClick,  "actionSelectByClick",  {},                            texts::DoesSelectByClick, Taken::ByWindow, During::Fight, {texts::KeyControl, texts::KeyClick}},
        {Id::ClearSelection, "actionClearSelection", keys({Qt::Key_Escape}),        texts::DoesClearSelection},
        {Id::Damage,         "actionDamage",         keys({CTRL | Qt::Key_H}),      texts::DoesDamage},
        {Id::FillSeveral,    "actionFillSeveral",    keys({SHIFT | Qt::Key_Return}), texts::DoesFillSeveral},
        {Id::Overview,       "actionOverview",       keys({CTRL | Qt::Key_O}),      texts::DoesOverview},
        {Id::Help,           "actionHelp",           keys({Qt::Key_F1}),            texts::DoesHelp},
    };
    // clang-format on
}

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
        action->setEnabled(row.during == During::Always);
        m_entries.append(
            Entry{action, row.does, row.taken == Taken::ByPreview, row.during == During::Fight, row.label});
        m_listed.append(action);
    }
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
    for (const Entry& entry : m_entries)
        if (entry.dispatched && entry.action->shortcuts().contains(pressed))
            return entry.action;
    return nullptr;
}

QString BoardActions::keysText(const QAction* action) const
{
    // Each modifier and each named key in the interface language ("Strg+Leertaste"); a letter reads as its cap.
    QStringList sequences;
    for (const Entry& entry : m_entries) {
        if (entry.action != action)
            continue;
        QList<QStringList> spelled;
        for (const QKeySequence& keys : action->shortcuts())
            spelled.append(keys.toString(QKeySequence::PortableText).split(u'+'));
        if (!entry.label.isEmpty())
            spelled.append(entry.label);
        for (QStringList& parts : spelled) {
            for (QString& part : parts)
                part = translated(part);
            sequences.append(parts.join(u'+'));
        }
    }
    return sequences.join(QStringLiteral(", "));
}

void BoardActions::translate()
{
    for (const Entry& entry : m_entries) {
        entry.action->setText(translated(entry.does));
        entry.action->setToolTip(keysText(entry.action));
    }
}

void BoardActions::setFightKeysEnabled(bool enabled)
{
    for (const Entry& entry : m_entries)
        if (entry.fightKey)
            entry.action->setEnabled(enabled);
}

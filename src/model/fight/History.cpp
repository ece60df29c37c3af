// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/History.h"

#include <QUndoCommand>

namespace fight {

// Keeps the board's changes as pairs of whole snapshots on a QUndoStack and hands one of them to
// the show callback on undo or redo. Pushing a step makes the stack call its redo() at once, so
// m_shown lets that first call pass without showing anything. Steps refer back to their History,
// whose stack owns them.
class History::Step : public QUndoCommand {
public:
    Step(const History& history, Snapshot before, Snapshot after)
        : m_history(history), m_before(std::move(before)), m_after(std::move(after))
    {
    }

    void undo() override { m_history.m_show(m_before); }
    void redo() override
    {
        // Pushed after the window already shows the change.
        if (m_shown) {
            m_shown = false;
            return;
        }
        m_history.m_show(m_after);
    }

private:
    const History& m_history;
    Snapshot m_before;
    Snapshot m_after;
    bool m_shown = true;
};

History::History(Show show) : m_show(std::move(show))
{
    // Without limit while the board is open.
    m_steps.setUndoLimit(0);
}

void History::record(const Snapshot& before, const Snapshot& after)
{
    if (before == after)
        return;
    // Pushing also deletes the steps undone before, so they can't be redone any more.
    m_steps.push(new Step(*this, before, after));
}

bool History::undo()
{
    if (!m_steps.canUndo())
        return false;
    m_steps.undo();
    return true;
}

bool History::redo()
{
    if (!m_steps.canRedo())
        return false;
    m_steps.redo();
    return true;
}

void History::clear()
{
    m_steps.clear();
}

} // namespace fight

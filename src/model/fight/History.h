// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fight/Snapshot.h"

#include <QUndoStack>

#include <functional>

// The changes made on a board while it is open, to be undone and redone without limit. Each step is the board
// before and after it; undoing or redoing one puts that whole board back on the window.
namespace fight {

class History {
public:
    // Shows a snapshot on the board.
    using Show = std::function<void(const Snapshot&)>;

    explicit History(Show show);

    // The board changed from before to after, which the window shows already; no step when nothing changed.
    void record(const Snapshot& before, const Snapshot& after);
    // Shows the board before the last step (after the next one); false when there is none.
    bool undo();
    bool redo();
    void clear();

    bool canUndo() const { return m_steps.canUndo(); }
    bool canRedo() const { return m_steps.canRedo(); }
    int size() const { return m_steps.count(); }

private:
    class Step;

    Show m_show;
    QUndoStack m_steps;
};

} // namespace fight

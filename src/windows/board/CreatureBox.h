// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

#include <optional>

class CreatureNames;
class QInputMethodEvent;
class QKeyEvent;
class QStringListModel;
class QWheelEvent;

// An editable creature box that changes its entry only when the user picks one: from the open list, or by
// Enter on a typed name. A creature's values and the hit points being tracked go with the entry, so a stray
// wheel turn or arrow key must not replace them. Entering the box by mouse selects its whole text, as entering
// it by Tab does, so a name typed right after the click replaces the entry and completes.
//
// Typing completes the name inline with the first entry from the top that begins with it, case ignored, as a
// QCompleter over the whole list does, and Ctrl+Up/Down step through the other entries that begin with it. The
// box's QCompleter never sees the whole list, which it would search row by row at every keystroke and pick: it
// sees only the entry the names' index found (and the next one while stepping), so Qt's own line edit and combo
// box code still decide what is shown, selected and picked.
class CreatureBox : public QComboBox {
    Q_OBJECT
public:
    explicit CreatureBox(QWidget* parent = nullptr);

    // Offers names, which other boxes may share; use this instead of setModel().
    void setNames(CreatureNames* names);

    // The entry Enter would pick now: the one picked, or the one the typed text completes to; -1 for none.
    int entryForEnter();
    // The entry a text completes to as if it had been typed; -1 when it names none.
    int entryCompleting(QStringView typed) const;

    // The open list is at least this wide, and wider than the box.
    static constexpr int PopupMinimumWidth = 250;

    // Opens the list, set up on its first opening: most boxes of a board are never opened, and their lists are
    // not built before.
    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Completer;

    // The completer was given a new text to complete.
    void completionPrefixSet(const QString& prefix);
    void findCompletion(const QString& prefix);
    void updateCompletion();
    void showCompletion(int row, int nextRow = -1);
    void sizeByDesign() const;
    // When the edit line holds typed text rather than the entry picked last: the entry that text completes to,
    // or -1 when it names none.
    std::optional<int> typedEntry();
    // Before Ctrl+Up/Down: offers the entry to step to, when the line edit is going to step; that entry or -1.
    int prepareStep(bool forward);
    // Runs Qt's handling of a key or input method event, during which a new completion is looked up at once.
    template <typename Handler> void handleInput(Handler handler);

    CreatureNames* m_names = nullptr;
    // What the completer searches: the entry that completes its text, and while stepping the next one.
    QStringListModel* m_completion = nullptr;
    Completer* m_completer = nullptr;
    int m_completionRow = -1;
    // The completer's text changed outside a key, or the names did; looked up before the next key needs it.
    bool m_completionStale = false;
    int m_inputDepth = 0;
    bool m_popupBuilt = false;
    mutable bool m_sizedByDesign = false;

    // The focus came with a mouse press whose release has not been seen yet.
    enum class MouseEntry { None, Focused, Pressed };
    MouseEntry m_mouseEntry = MouseEntry::None;
};

#pragma once

#include <QComboBox>

class QKeyEvent;
class QWheelEvent;

// An editable creature box that changes its entry only when the user picks one: from the open list, or by
// Enter on a typed name. A creature's values and the hit points being tracked go with the entry, so a stray
// wheel turn or arrow key must not replace them. Entering the box by mouse selects its whole text, as entering
// it by Tab does, so a name typed right after the click replaces the entry and completes.
class CreatureBox : public QComboBox {
    Q_OBJECT
public:
    explicit CreatureBox(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The focus came with a mouse press whose release has not been seen yet.
    enum class MouseEntry { None, Focused, Pressed };
    MouseEntry m_mouseEntry = MouseEntry::None;
};

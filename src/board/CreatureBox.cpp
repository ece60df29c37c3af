#include "board/CreatureBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

CreatureBox::CreatureBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The wheel only passes over a creature box: it neither takes the focus from the field being typed in nor
    // changes the entry.
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->installEventFilter(this);
}

bool CreatureBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The edit line places the caret at the press and drops the selection made on entering.
            m_mouseEntry = m_mouseEntry == MouseEntry::Focused ? MouseEntry::Pressed : MouseEntry::None;
            break;
        case QEvent::MouseButtonRelease:
            // A click that brought the focus selects everything again; a drag over part of the text keeps its
            // selection, and later clicks place the caret as usual.
            if (m_mouseEntry == MouseEntry::Pressed && !lineEdit()->hasSelectedText())
                lineEdit()->selectAll();
            m_mouseEntry = MouseEntry::None;
            break;
        default:
            break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CreatureBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    m_mouseEntry = event->reason() == Qt::MouseFocusReason ? MouseEntry::Focused : MouseEntry::None;
}

void CreatureBox::focusOutEvent(QFocusEvent* event)
{
    m_mouseEntry = MouseEntry::None;
    QComboBox::focusOutEvent(event);
}

void CreatureBox::keyPressEvent(QKeyEvent* event)
{
    m_mouseEntry = MouseEntry::None;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // In a closed box these would step to the neighbouring creature at once; here they open the list, where
        // the user looks before picking. With Ctrl they stay with the edit line (it steps through completions
        // of the typed text without picking).
        if (!event->modifiers().testFlag(Qt::ControlModifier)) {
            showPopup();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

void CreatureBox::wheelEvent(QWheelEvent* event)
{
    // Left to the parents, as if the box were not there.
    event->ignore();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/CreatureBox.h"

#include "model/bestiary/CreatureNames.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QFrame>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

// A completer that tells its box each text it is given to complete, before it searches its small model: Qt's
// QCompleter::setCompletionPrefix passes every new text through splitPath, whoever calls it (the line edit
// after a keystroke, the combo box after a pick).
class CreatureBox::Completer : public QCompleter {
public:
    Completer(QAbstractItemModel* model, CreatureBox* box) : QCompleter(model, box), m_box(box) {}

    QStringList splitPath(const QString& path) const override
    {
        m_box->completionPrefixSet(path);
        return QCompleter::splitPath(path);
    }

private:
    CreatureBox* m_box;
};

CreatureBox::CreatureBox(QWidget* parent) : QComboBox(parent)
{
    // Typing completes the name with the first entry from the top that begins with it, case ignored. Being
    // case-insensitive, the completer also makes Enter and leaving the box find a typed name in any case.
    m_completion = new QStringListModel(this);
    m_completer = new Completer(m_completion, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::InlineCompletion);
    m_completer->setFilterMode(Qt::MatchStartsWith);
    m_completer->setModelSorting(QCompleter::UnsortedModel);

    // QComboBox::setEditable would build the list's popup at once, for a style whose closed boxes open a popup
    // menu; the edit line alone makes the box editable, and showPopup() builds the list. Coming with its
    // completer, the edit line gets no default completer of QComboBox's.
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    edit->setCompleter(m_completer);
    setLineEdit(edit);
    setCompleter(m_completer);
    setInsertPolicy(QComboBox::NoInsert);
    // The wheel only passes over a creature box: it neither takes the focus from the field being typed in nor
    // changes the entry.
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->installEventFilter(this);
}

void CreatureBox::setNames(CreatureNames* names)
{
    if (names == m_names)
        return;
    if (m_names)
        disconnect(m_names, nullptr, this, nullptr);
    m_names = names;
    setModel(names);
    // QComboBox passes its new model on to the completer.
    m_completer->setModel(m_completion);
    // A completer over the whole list would search its text again after any change of the list.
    const auto changed = [this] { m_completionStale = true; };
    connect(names, &QAbstractItemModel::modelReset, this, changed);
    connect(names, &QAbstractItemModel::layoutChanged, this, changed);
    connect(names, &QAbstractItemModel::rowsInserted, this, changed);
    connect(names, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(names, &QAbstractItemModel::rowsMoved, this, changed);
    connect(names, &QAbstractItemModel::dataChanged, this, changed);
    m_completionStale = true;
}

void CreatureBox::sizeByDesign() const
{
    // Sizes come from the design, never from measuring every creature's name. Setting that builds the list, so
    // it is set when a size or the list is first asked for.
    if (m_sizedByDesign)
        return;
    m_sizedByDesign = true;
    const_cast<CreatureBox*>(this)->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

QSize CreatureBox::sizeHint() const
{
    sizeByDesign();
    return QComboBox::sizeHint();
}

QSize CreatureBox::minimumSizeHint() const
{
    sizeByDesign();
    return QComboBox::minimumSizeHint();
}

void CreatureBox::showPopup()
{
    sizeByDesign();
    if (!m_popupBuilt) {
        m_popupBuilt = true;
        QAbstractItemView* list = view();
        // Built before the box was editable, as QComboBox::setEditable does, the list of a style that opens a
        // popup menu for a closed box follows the mouse.
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.editable = false;
        if (style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this))
            list->setMouseTracking(true);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // A list of thousands of entries is not measured row by row.
        if (auto* listView = qobject_cast<QListView*>(list))
            listView->setUniformItemSizes(true);
        list->installEventFilter(this);
    }
    view()->setMinimumWidth(std::max(PopupMinimumWidth, width() + 1));
    const std::optional<int> typed = typedEntry();
    QComboBox::showPopup();
    // Qt opens the list on the entry picked last; for a name being typed that would be the wrong one to take
    // with Enter, which must pick what was typed, or nothing when the text names no entry.
    if (typed) {
        QAbstractItemView* list = view();
        if (*typed >= 0) {
            const QModelIndex entry = model()->index(*typed, modelColumn(), rootModelIndex());
            list->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
            list->scrollTo(entry, QAbstractItemView::PositionAtCenter);
        } else {
            list->selectionModel()->clear();
        }
    }
}

std::optional<int> CreatureBox::typedEntry()
{
    const QLineEdit* edit = lineEdit();
    if (!edit || !m_names)
        return std::nullopt;
    const QString text = edit->text();
    if (currentIndex() >= 0 && text == itemText(currentIndex()))
        return std::nullopt;
    // Inline completion selects what it added to the typed letters.
    const bool completed = edit->hasSelectedText() && edit->selectionEnd() == text.size();
    const QString typed = completed ? text.left(edit->selectionStart()) : text;
    return m_names->completionOf(typed);
}

int CreatureBox::entryForEnter()
{
    if (const std::optional<int> typed = typedEntry())
        return *typed;
    return currentIndex() > 0 && lineEdit() && lineEdit()->text() == itemText(currentIndex()) ? currentIndex() : -1;
}

int CreatureBox::entryCompleting(QStringView typed) const
{
    return m_names ? m_names->completionOf(typed) : -1;
}

void CreatureBox::changeEvent(QEvent* event)
{
    // QComboBox would build the list to hand it the new font; a list built later takes the box's font then. The
    // list's frame is the box's only child frame.
    if (event->type() == QEvent::FontChange && !findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) {
        // What QComboBox does on a new font besides: the edit line is placed again.
        QResizeEvent resize(size(), size());
        QComboBox::resizeEvent(&resize);
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

void CreatureBox::completionPrefixSet(const QString& prefix)
{
    // Only keys use the completion, and each key brings it up to date first; a pick, or a board setting every box
    // to its blank entry, leaves the looking up to the next key.
    if (m_inputDepth > 0)
        findCompletion(prefix);
    else
        m_completionStale = true;
}

void CreatureBox::findCompletion(const QString& prefix)
{
    m_completionStale = false;
    showCompletion(m_names ? m_names->completionOf(prefix) : -1);
}

void CreatureBox::updateCompletion()
{
    if (m_completionStale)
        findCompletion(m_completer->completionPrefix());
}

void CreatureBox::showCompletion(int row, int nextRow)
{
    m_completionRow = row;
    QStringList entries;
    if (row >= 0) {
        entries.append(itemText(row));
        if (nextRow >= 0)
            entries.append(itemText(nextRow));
    }
    // A new list makes the completer search its text again.
    if (entries != m_completion->stringList())
        m_completion->setStringList(entries);
}

int CreatureBox::prepareStep(bool forward)
{
    // Qt's line edit steps to the next completion when the text is the current completion, with nothing after a
    // selection, and what precedes the selection is the text being completed; otherwise it starts again from the
    // first entry, which the completer already has.
    const QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const bool selected = edit->hasSelectedText();
    if (m_completionRow < 0 || !m_names || (selected && edit->selectionEnd() < text.size()))
        return -1;
    const QString prefix = m_completer->completionPrefix();
    const QString before = selected ? text.left(edit->selectionStart()) : text;
    if (text.compare(m_completer->currentCompletion(), Qt::CaseInsensitive) != 0 ||
        before.compare(prefix, Qt::CaseInsensitive) != 0)
        return -1;
    const int next = forward ? m_names->nextStartingWith(prefix, m_completionRow)
                             : m_names->previousStartingWith(prefix, m_completionRow);
    // Offered as the completer's second entry, the one Qt steps to in either direction.
    if (next >= 0)
        showCompletion(m_completionRow, next);
    return next;
}

template <typename Handler> void CreatureBox::handleInput(Handler handler)
{
    updateCompletion();
    const QScopedValueRollback<int> input(m_inputDepth, m_inputDepth + 1);
    handler();
}

bool CreatureBox::eventFilter(QObject* watched, QEvent* event)
{
    // A list opened on a typed name that names no creature has no entry for Enter to take, and Qt would leave it
    // open: the next click elsewhere would only close it, and the keys typed next would still come here. Enter
    // closes it, picking nothing.
    if (m_popupBuilt && event->type() == QEvent::KeyPress && watched == view() && !view()->currentIndex().isValid()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            hidePopup();
            return true;
        }
    }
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
        // the user looks before picking. Ctrl+Up and Ctrl+Down stay with the edit line (they step through
        // completions of the typed text without picking); Ctrl+PageUp and Ctrl+PageDown would pick, so they open
        // the list too.
        if (!event->modifiers().testFlag(Qt::ControlModifier) || event->key() == Qt::Key_PageUp ||
            event->key() == Qt::Key_PageDown) {
            showPopup();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    handleInput([this, event] {
        const bool step = (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
                          event->modifiers().testFlag(Qt::ControlModifier);
        const int stepRow = step ? prepareStep(event->key() == Qt::Key_Down) : -1;
        QComboBox::keyPressEvent(event);
        if (stepRow >= 0)
            showCompletion(m_completer->currentRow() == 1 ? stepRow : m_completionRow);
    });
}

void CreatureBox::inputMethodEvent(QInputMethodEvent* event)
{
    handleInput([this, event] { QComboBox::inputMethodEvent(event); });
}

void CreatureBox::wheelEvent(QWheelEvent* event)
{
    // Left to the parents, as if the box were not there.
    event->ignore();
}

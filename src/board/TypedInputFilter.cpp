#include "board/TypedInputFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

TypedInputFilter::TypedInputFilter(QLineEdit* edit, int maxLength, bool digitsOnly)
    : QObject(edit), m_edit(edit), m_maxLength(maxLength), m_digitsOnly(digitsOnly), m_length(edit->text().size())
{
    if (m_digitsOnly)
        edit->installEventFilter(this);
    if (m_maxLength > 0) {
        // Typing, pasting and dropping all end in textEdited, which the program's own setText never raises.
        connect(edit, &QLineEdit::textEdited, this, &TypedInputFilter::cutBackToLimit);
        connect(edit, &QLineEdit::textChanged, this, [this] { m_length = m_edit->text().size(); });
    }
}

void TypedInputFilter::limitLength(QLineEdit* edit, int maxLength)
{
    new TypedInputFilter(edit, maxLength, false);
}

void TypedInputFilter::digitsOnly(QLineEdit* edit)
{
    new TypedInputFilter(edit, 0, true);
}

void TypedInputFilter::cutBackToLimit()
{
    // What went beyond the limit is what was just put in before the cursor; a longer text that the program
    // loaded may be edited as long as it does not grow.
    const QString text = m_edit->text();
    const qsizetype excess = text.size() - std::max<qsizetype>(m_maxLength, m_length);
    if (excess <= 0)
        return;
    const qsizetype cursor = std::max<qsizetype>(m_edit->cursorPosition(), excess);
    m_edit->setText(QString(text).remove(cursor - excess, excess));
    m_edit->setCursorPosition(static_cast<int>(cursor - excess));
}

bool TypedInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return false;
    // Editing and navigation keys and shortcuts carry no printable text and pass.
    for (QChar ch : static_cast<const QKeyEvent*>(event)->text())
        if (ch.isPrint() && (ch < u'0' || ch > u'9'))
            return true;
    return false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TypedInputFilter.h"

#include "storage/Text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

// The line edit runs every change through its validator (typing, paste, drop, input methods, setText), so this
// is the one place where a line break can be caught before it becomes part of the text.
class LineBreakValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        if (!storage::holdsLineBreak(input))
            return Acceptable;
        // Only a CR LF pair shrinks (to one blank): the caret moves back by the pairs before it.
        const QString before = storage::withoutLineBreaks(QStringView(input).left(position));
        input = storage::withoutLineBreaks(input);
        position = static_cast<int>(before.size());
        return Acceptable;
    }

    void fixup(QString& input) const override { input = storage::withoutLineBreaks(input); }
};

} // namespace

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

void TypedInputFilter::singleLine(QLineEdit* edit)
{
    edit->setValidator(new LineBreakValidator(edit));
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

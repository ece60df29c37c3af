#include "board/TypedInputFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool isPrintable(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar ch : text)
        if (!ch.isPrint())
            return false;
    return true;
}

} // namespace

TypedInputFilter::TypedInputFilter(QLineEdit* edit, int maxLength, bool digitsOnly)
    : QObject(edit), m_edit(edit), m_maxLength(maxLength), m_digitsOnly(digitsOnly)
{
    edit->installEventFilter(this);
}

void TypedInputFilter::limitLength(QLineEdit* edit, int maxLength)
{
    new TypedInputFilter(edit, maxLength, false);
}

void TypedInputFilter::digitsOnly(QLineEdit* edit)
{
    new TypedInputFilter(edit, 0, true);
}

int TypedInputFilter::lengthAfterInsert(int inserted) const
{
    return static_cast<int>(m_edit->text().size() - m_edit->selectedText().size()) + inserted;
}

bool TypedInputFilter::refusesTyping(const QKeyEvent& event) const
{
    const QString typed = event.text();
    if (!isPrintable(typed))
        return false; // editing and navigation keys, shortcuts
    if (m_digitsOnly)
        for (QChar ch : typed)
            if (ch < u'0' || ch > u'9')
                return true;
    if (m_maxLength > 0) {
        const int after = lengthAfterInsert(static_cast<int>(typed.size()));
        // A longer text that the program loaded may be edited as long as it does not grow.
        if (after > m_maxLength && after > m_edit->text().size())
            return true;
    }
    return false;
}

bool TypedInputFilter::pasteWithinLimit()
{
    QString clip = QGuiApplication::clipboard()->text();
    // A one-line field takes the first line of what was copied.
    for (qsizetype i = 0; i < clip.size(); ++i) {
        if (clip.at(i) == u'\r' || clip.at(i) == u'\n') {
            clip.truncate(i);
            break;
        }
    }
    const int room = m_maxLength - lengthAfterInsert(0);
    if (room > 0)
        m_edit->insert(clip.left(room));
    return true;
}

bool TypedInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return false;
    const auto& key = *static_cast<const QKeyEvent*>(event);
    if (m_maxLength > 0 && key.matches(QKeySequence::Paste) && !m_edit->isReadOnly())
        return pasteWithinLimit();
    return refusesTyping(key);
}

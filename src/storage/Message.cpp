// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Message.h"

#include <cstring>

namespace storage {

// Holds a source text with its arguments and puts them together only when toString is called. The
// arg overloads append in call order, so the first call fills "%1", and return the message itself
// for chaining. Nested messages go through the same translate function, recursively.
Message::Message(QString source) : m_source(std::move(source)) {}

Message& Message::arg(const QString& data)
{
    m_arguments.append(Argument{data, nullptr});
    return *this;
}

Message& Message::arg(qint64 number)
{
    return arg(QString::number(number));
}

Message& Message::arg(const Message& message)
{
    // A copy is stored, so later changes to the caller's message don't show here, and a message
    // added to itself makes no cycle.
    m_arguments.append(Argument{QString(), std::make_shared<const Message>(message)});
    return *this;
}

Message Message::reworded(QString source) const
{
    Message message = *this;
    message.m_source = std::move(source);
    return message;
}

QString Message::toString() const
{
    return toString([](const QString& source) { return source; });
}

QString Message::toString(const Translate& translate) const
{
    const QString pattern = translate(m_source);
    QString text;
    text.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Exactly one digit is read: "%12" is the first argument followed by "2". With two
        // arguments, "%3" and "%0" stay as written, as does a "%" at the end.
        if (c == u'%' && i + 1 < pattern.size()) {
            const int place = pattern.at(i + 1).digitValue();
            if (place >= 1 && place <= m_arguments.size()) {
                const Argument& argument = m_arguments.at(place - 1);
                text += argument.message ? argument.message->toString(translate) : argument.data;
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

bool operator==(const Message& a, const Message& b)
{
    if (a.m_source != b.m_source || a.m_arguments.size() != b.m_arguments.size())
        return false;
    for (qsizetype i = 0; i < a.m_arguments.size(); ++i) {
        const Message::Argument& x = a.m_arguments.at(i);
        const Message::Argument& y = b.m_arguments.at(i);
        // Nested messages are compared by content, since equal messages may hold separate copies.
        if (x.data != y.data || bool(x.message) != bool(y.message) || (x.message && !(*x.message == *y.message)))
            return false;
    }
    return true;
}

Message systemReason(int error)
{
    // The English description whatever the locale, so that the translations can look it up.
    const char* description = ::strerrordesc_np(error);
    // The number stays an argument, so one translation of "Error %1" serves every unknown code.
    if (!description)
        return Message(QStringLiteral("Error %1")).arg(error);
    return Message(QString::fromUtf8(description));
}

} // namespace storage

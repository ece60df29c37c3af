// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace storage {

// A text the program shows a user, kept as its English source with its arguments until it is shown: the window
// that shows it puts it into the interface language then, so a message made by code without widgets (an error
// of a file, a failed download) speaks the language of the moment. Arguments are either data shown as they are
// (a path, a number) or messages of their own (the reason of an error), translated with the rest.
//
// The source's "%1" to "%9" are replaced in one pass, so an argument that holds a "%" is never read as a place.
class Message {
public:
    // The translation of an English source text, or the text itself.
    using Translate = std::function<QString(const QString& source)>;

    Message() = default;
    explicit Message(QString source);

    // Fills the next place with text shown as it is.
    Message& arg(const QString& data);
    Message& arg(qint64 number);
    // Fills the next place with a message translated like this one.
    Message& arg(const Message& message);

    // The message in English, as its sources read.
    QString toString() const;
    // The message with every source (this one's and those of its message arguments) translated.
    QString toString(const Translate& translate) const;

    // The same arguments under another source text with the same places.
    Message reworded(QString source) const;

    const QString& source() const { return m_source; }
    bool isEmpty() const { return m_source.isEmpty(); }

    friend bool operator==(const Message& a, const Message& b);

private:
    struct Argument {
        QString data;
        std::shared_ptr<const Message> message;
    };
    QString m_source;
    QList<Argument> m_arguments;
};

// Why a system call failed, as the C library says it in English: translated like any message.
Message systemReason(int error);

} // namespace storage

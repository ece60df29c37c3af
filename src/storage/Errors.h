// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/Message.h"

#include <QString>

#include <stdexcept>

namespace storage {

// An error that ends the running handler; the windows report it in the standard error box (ui::guarded), in the
// interface language of that moment.
class Error : public std::runtime_error {
public:
    explicit Error(const Message& message);
    // A text that is shown as it is, in no particular language.
    explicit Error(const QString& text);

    // The message in English, as what() gives it.
    QString message() const;
    // The message to be put into the interface language where it is shown.
    const Message& text() const { return m_message; }

private:
    Message m_message;
};

// A file or folder that cannot be read, created, written or deleted.
class IoError : public Error {
public:
    using Error::Error;
};

} // namespace storage

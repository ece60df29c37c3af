// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Errors.h"

namespace storage {

Error::Error(const Message& message) : std::runtime_error(message.toString().toStdString()), m_message(message) {}

// An untranslated text is a message whose source no translation holds.
Error::Error(const QString& text) : Error(Message(QStringLiteral("%1")).arg(text)) {}

QString Error::message() const
{
    return QString::fromUtf8(what());
}

} // namespace storage

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Errors.h"

#include "storage/Errors.h"
#include "storage/MessageTexts.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Translator.h"

namespace ui {

QString errorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const storage::Error*>(&error))
        return Translator::text(own->text());
    return QString::fromUtf8(error.what());
}

void reportError(QWidget* parent, const std::exception& error)
{
    // A handler that failed midway may have left the hourglass up; the error box needs the arrow.
    setNormalCursor();
    Dialogs::current().error(parent, errorText(error));
}

} // namespace ui

namespace ui {

void reportUnknownError(QWidget* parent)
{
    reportError(parent, storage::Error(storage::Message(storage::texts::UnknownError)));
}

} // namespace ui

#include "ui/Errors.h"

#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace ui {

void reportError(QWidget* parent, const std::exception& error)
{
    // A handler that failed midway may have left the hourglass up; the error box needs the arrow.
    setNormalCursor();
    Dialogs::current().error(parent, QString::fromUtf8(error.what()));
}

} // namespace ui

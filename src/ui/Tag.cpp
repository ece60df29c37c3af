// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Tag.h"

#include <QVariant>

namespace ui {

namespace {
constexpr const char* kTagProperty = "Tag";
}

// A null control and one that was never given a tag both read as 0, since an unset property
// converts to 0.
int tagOf(const QObject* control)
{
    return control ? control->property(kTagProperty).toInt() : 0;
}

void setTag(QObject* control, int tag)
{
    control->setProperty(kTagProperty, tag);
}

} // namespace ui

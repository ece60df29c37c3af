// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/setup/DownloadProgressDialog.h"

#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "ui/Translator.h"

#include <QLocale>
#include <QProgressDialog>

#include <limits>

namespace appearance {

// Shows a transfer in a dialog that lives from start() to finish(), with update() setting text and
// bar in between. The dialog is held by a QPointer, which turns null if the parent deletes it
// first; update() and finish() then do nothing.
DownloadProgressDialog::DownloadProgressDialog(QWidget* parent) : m_parent(parent) {}

DownloadProgressDialog::~DownloadProgressDialog()
{
    finish();
}

void DownloadProgressDialog::start(std::function<void()> cancel)
{
    finish();
    auto* dialog = new QProgressDialog(m_parent);
    dialog->setObjectName(QStringLiteral("DownloadProgress"));
    dialog->setWindowTitle(ui::Translator::text(storage::Message(storage::texts::DownloadTitle)));
    dialog->setWindowModality(Qt::ApplicationModal);
    // With auto reset and auto close left on, reaching the maximum would hide the dialog before
    // finish().
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->setRange(0, 0);
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [cancel = std::move(cancel)] { cancel(); });
    m_dialog = dialog;
    update(0, -1);
    dialog->show();
}

void DownloadProgressDialog::update(qint64 received, qint64 total)
{
    if (!m_dialog)
        return;
    m_dialog->setLabelText(
        ui::Translator::text(storage::Message(storage::texts::BytesReceived).arg(QLocale().toString(received))));
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    // The bar counts in int: a total of 3000000000 bytes exceeds 2147483647 and gets the busy bar,
    // as does the -1 from start().
    if (total > 0 && total <= intMax && received <= total) {
        m_dialog->setMaximum(static_cast<int>(total));
        // In a modal dialog setValue() processes events, so a click on Cancel can run its callback
        // inside this call.
        m_dialog->setValue(static_cast<int>(received));
    } else {
        // Size unknown: a busy bar.
        m_dialog->setRange(0, 0);
    }
}

void DownloadProgressDialog::finish()
{
    if (!m_dialog)
        return;
    // No cancel may reach the finished transfer.
    QObject::disconnect(m_dialog, &QProgressDialog::canceled, nullptr, nullptr);
    delete m_dialog.data();
    m_dialog = nullptr;
}

} // namespace appearance

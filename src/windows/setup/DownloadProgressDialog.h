// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/download/BestiaryDownload.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

namespace appearance {

// The progress indicator of a download: a modal dialog with the bytes received so far and a Cancel button.
// The dialog is created only when start() is called.
class DownloadProgressDialog final : public DownloadProgress {
public:
    explicit DownloadProgressDialog(QWidget* parent);
    ~DownloadProgressDialog() override;
    DownloadProgressDialog(const DownloadProgressDialog&) = delete;
    DownloadProgressDialog& operator=(const DownloadProgressDialog&) = delete;

    void start(std::function<void()> cancel) override;
    void update(qint64 received, qint64 total) override;
    void finish() override;

private:
    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace appearance

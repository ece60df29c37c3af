// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/setup/DownloadFlow.h"

#include "model/bestiary/BestiarySettings.h"
#include "model/download/DownloadModule.h"
#include "storage/Errors.h"
#include "storage/IniFile.h"
#include "storage/Keys.h"
#include "storage/MessageTexts.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Translator.h"
#include "windows/setup/DownloadProgressDialog.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <exception>

namespace appearance {

namespace {

// While a download runs, the windows that were open before it take no input (a second click on the download
// button, closing the setup window, keys), so the program behaves as if the request were synchronous. They still
// repaint, and windows opened meanwhile, such as the progress dialog, work as usual.
// The filters sit on the windows' QWindow objects, where all input from the window system arrives first, and not
// on the application: a filter installed on the application while one of its filters is running (the board's
// key preview opens the setup window from there) would make Qt hand the running event to that filter again.
class InputBlocker final : public QObject {
public:
    InputBlocker()
    {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (QWindow* handle = window->windowHandle()) {
                handle->installEventFilter(this);
                m_windows.append(handle);
            }
        }
    }
    ~InputBlocker() override
    {
        for (const QPointer<QWindow>& window : std::as_const(m_windows))
            if (window)
                window->removeEventFilter(this);
    }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return isUserInput(event->type()); }

private:
    static bool isUserInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

    QList<QPointer<QWindow>> m_windows;
};

QString textOf(const std::function<QString()>& text)
{
    return text ? text() : QString();
}

} // namespace

DownloadOutcome runBestiaryDownload(const DownloadFlowContext& context)
{
    // Restored only on leaving, after every message has been answered.
    const ui::WaitCursor waitCursor;

    try {
        if (!context.boardFile)
            throw storage::Error(storage::Message(storage::texts::NoBoardOpen));
        namespace keys = storage::keys;

        // The download's own code and libcurl are opened only now, when a download starts. Without them there
        // is nothing to try: the user is told which file is missing.
        QString moduleError;
        if (!downloadModule::fetchFunction(&moduleError)) {
            qWarning("The download module cannot be opened: %s", qPrintable(moduleError));
            ui::Dialogs::current().message(
                context.parent,
                ui::Translator::text(storage::Message(storage::texts::NoDownloadModule).arg(downloadModule::path())));
            return DownloadOutcome::NoModule;
        }
        // Setting up TLS ahead of the request. Its success is not checked here: without it an https request fails
        // below and is reported like any other failure.
        if (context.boardFile->readBool(keys::CsvSection, keys::UseHttps, false))
            downloadModule::prepare();

        const std::optional<QUrl> url = downloadUrl(context.address);
        if (!url)
            throw storage::Error(QStringLiteral("Not an http or https address: %1").arg(context.address));

        FetchResult fetched;
        {
            std::unique_ptr<DownloadProgress> progress = context.makeProgress
                                                             ? context.makeProgress(context.parent)
                                                             : std::make_unique<DownloadProgressDialog>(context.parent);
            const InputBlocker blocker;
            fetched = BestiaryDownload(context.options).fetch(*url, progress.get());
        }

        switch (fetched.outcome) {
        case FetchResult::Outcome::Cancelled:
            return DownloadOutcome::Cancelled;
        case FetchResult::Outcome::Failed:
        case FetchResult::Outcome::ModuleMissing:
            throw storage::Error(fetched.error);
        case FetchResult::Outcome::Received:
            break;
        }

        const QByteArray text = withCrLfLineEnds(fetched.body);
        fetched.body.clear();
        if (isBlank(text)) {
            ui::Dialogs::current().message(context.parent, textOf(context.emptyListMessage));
            return DownloadOutcome::EmptyList;
        }
        // A login page or a captive portal answers with status 200 too: it must never take the bestiary's place.
        if (const std::optional<QString> reason =
                whyNoBestiary(fetched.contentType, text, board::BestiarySettings::fromBoardFile(*context.boardFile)))
            throw storage::Error(*reason);

        const QString fileName =
            context.boardFile->readString(keys::CsvSection, keys::CsvFilename, keys::DefaultCsvFilename);
        const std::optional<QString> target = bestiaryTargetPath(fileName);
        if (!target)
            throw storage::Error(QStringLiteral("Not a file name inside the bestiary folder: %1").arg(fileName));
        makeBestiaryFolders(*target);
        storeBestiary(*target, text);

        if (!ui::Dialogs::current().confirm(context.parent, textOf(context.activateQuestion)))
            return DownloadOutcome::Stored;
        if (context.reload)
            context.reload();
        return DownloadOutcome::Activated;
    } catch (...) {
        // One message for every failure: the user can do nothing more with the details.
        ui::Dialogs::current().message(context.parent, textOf(context.failureMessage));
        return DownloadOutcome::Failed;
    }
}

} // namespace appearance

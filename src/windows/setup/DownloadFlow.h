// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/download/BestiaryDownload.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace storage {
class IniFile;
}

namespace appearance {

// Everything one click on the download button needs. The three texts are read when they are shown, so they
// follow the interface language of that moment.
struct DownloadFlowContext {
    QWidget* parent = nullptr;                   // parent of the messages and the progress indicator
    QString address;                             // the download address the setup window kept
    const storage::IniFile* boardFile = nullptr; // read only: "Use https" and "CSV Filename"
    std::function<QString()> activateQuestion;   // asked after the new list has been stored
    std::function<QString()> emptyListMessage;   // shown when the response holds no list
    std::function<QString()> failureMessage;     // shown for every other failure
    std::function<void()> reload;                // reads the bestiary anew into the board
    DownloadOptions options;
    // Makes the progress indicator; unset: a modal progress dialog.
    std::function<std::unique_ptr<DownloadProgress>(QWidget* parent)> makeProgress;
};

enum class DownloadOutcome {
    Activated, // stored and read into the board
    Stored,    // stored, the board keeps its list until it reads the bestiary again
    EmptyList, // the response held no list; nothing touched
    Failed,    // the failure message was shown
    Cancelled, // the user stopped the transfer; nothing touched, nothing shown
    NoModule,  // the download module could not be opened: said so, nothing sent, nothing touched
};

// Fetches the bestiary from the address, stores it over the board's bestiary file and offers to read it into
// the board at once. Shows the wait cursor throughout (until every message has been answered) and one message
// for any failure; never throws. The board file is only read.
DownloadOutcome runBestiaryDownload(const DownloadFlowContext& context);

} // namespace appearance

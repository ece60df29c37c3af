// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/setup/DownloadFlow.h"
#include "windows/setup/TForm2.h"

// The bestiary download: fetches the list from the board's download address, stores it over the board's
// bestiary file and offers to read it into the board at once.

void TForm2::Button7Click()
{
    downloadBestiary();
}

void TForm2::downloadBestiary()
{
    appearance::DownloadFlowContext context;
    context.parent = this;
    context.address = downloadAddress;
    context.boardFile = m_context.boardFile ? m_context.boardFile() : nullptr;
    context.activateQuestion = m_context.activateQuestion;
    context.emptyListMessage = m_context.emptyListMessage;
    context.failureMessage = m_context.failureMessage;
    context.reload = m_context.reloadBestiary;
    appearance::runBestiaryDownload(context);
}

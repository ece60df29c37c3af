#include "appearance/DownloadFlow.h"
#include "appearance/TForm2.h"
#include "board/TForm1.h"
#include "start/TForm4.h"

#include <QLabel>

// The bestiary download: fetches the list from the board's download address, stores it over the board's
// bestiary file and offers to read it into the board at once.

namespace {
// A message text of the start window, read when it is shown so that it follows the current language.
QString captionOf(const QLabel* label)
{
    return label ? label->text() : QString();
}
} // namespace

void TForm2::Button7Click()
{
    appearance::DownloadFlowContext context;
    context.parent = this;
    context.address = downloadAddress;
    context.boardFile = Form1 ? Form1->openBoardFile() : nullptr;
    context.activateQuestion = [this] { return captionOf(Form4 ? Form4->Label12 : nullptr); };
    context.emptyListMessage = [this] { return captionOf(Form4 ? Form4->Label13 : nullptr); };
    context.failureMessage = [this] { return captionOf(Form4 ? Form4->Label14 : nullptr); };
    context.reload = [this] {
        if (Form1)
            Form1->activateDownloadedBestiary();
    };
    appearance::runBestiaryDownload(context);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Times the bestiary download from a loopback server: fetching a 65,536-line bestiary; fetching and storing it;
// and the whole click on the setup window's download button answered Yes, which reads the new list into the
// board window. Prints medians; asserts nothing.

#include "BenchFolder.h"

#include "app/VitrackApp.h"
#include "model/download/BestiaryDownload.h"
#include "storage/IniFile.h"
#include "storage/Paths.h"
#include "support/TestHttpServer.h"
#include "ui/Dialogs.h"
#include "windows/board/TForm1.h"
#include "windows/setup/DownloadFlow.h"
#include "windows/setup/TForm2.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Counts the header line too, so bestiary() writes 65,535 creature rows below it.
constexpr int Lines = 65'536;
// Odd, so median() has a true middle value: index 5 of the 11 sorted times.
constexpr int Runs = 11;

// Answers every question with a fixed answer and shows nothing.
class SilentDialogs final : public ui::Dialogs {
public:
    // Set by main before the runs that may ask: false lets a download end as stored, true lets the
    // button's click go on to activate the list.
    bool answer = false;
    // Counts plain messages and errors alike; a click run succeeds only if this is still 0
    // afterwards.
    int messages = 0;
    void message(QWidget*, const QString&) override { ++messages; }
    bool question(QWidget*, const QString&, const QString&) override { return answer; }
    bool confirm(QWidget*, const QString&) override { return answer; }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QColor> chooseColor(QWidget*, const QColor&, const QList<QColor>&) override { return std::nullopt; }
    void error(QWidget*, const QString&) override { ++messages; }
};

// Every third row is an "M", the value the board file checks monsters by. Row 7, for example,
// becomes "N;Kreatur 00007;17;12;10;8;7;0;-1"; the padded number keeps names unique and equally
// long.
QByteArray bestiary()
{
    QByteArray text = "Art;Name;LE;AT;S1;S2;INI;Zauber;ZielZauber\n";
    for (int i = 0; i < Lines - 1; ++i) {
        text += (i % 3 == 0 ? "M;" : "N;");
        text += "Kreatur " + QByteArray::number(i).rightJustified(5, '0');
        text += ';' + QByteArray::number(10 + i % 50) + ";12;10;8;" + QByteArray::number(i % 20) + ";0;-1\n";
    }
    return text;
}

// Sorts its own copy; the list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The callback returns whether its work succeeded. The first failure ends the series with -1,
// which is printed in place of a median, and the later measurements still run. There is no warm-up
// run: the first one counts like the rest.
double timeRuns(const std::function<bool()>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run()) {
            std::fprintf(stderr, "run failed\n");
            return -1;
        }
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, which picks the platform then; a platform set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // Declared ahead of the board file and the windows, so that paths resolve into it from here on
    // and it is removed after they are gone.
    const bench::BenchFolder folder;
    const QString boardPath = storage::boardFilePath(QStringLiteral("Bench.ini"));
    {
        // The inner scope closes the file, and so flushes it, before IniFile is given the same
        // path.
        QFile board(boardPath);
        if (!board.open(QIODevice::WriteOnly))
            return 1;
        board.write("[CSV Reading Defaults]\r\nCSV Filename=Vitrack.csv\r\nCheck Monster=M\r\n");
    }
    storage::IniFile boardFile(boardPath);

    // The loopback server is reached directly, and through the module this build made.
    clearProxyEnvironment();
    useBuiltDownloadModule();
    const QByteArray list = bestiary();
    TestHttpServer server;
    if (!server.listen())
        return 1;
    server.setResponse("/Vitrack.csv", TestHttpServer::ok(list));
    const QString address = server.url(QStringLiteral("/Vitrack.csv"));

    SilentDialogs dialogs;
    // Only a pointer to a local object is handed over, hence the install(nullptr) before main
    // ends.
    ui::Dialogs::install(&dialogs);

    // Comparing sizes makes a shortened body count as a failed run.
    const double fetchMs = timeRuns([&] {
        const auto result = appearance::BestiaryDownload().fetch(*appearance::downloadUrl(address));
        return result.outcome == appearance::FetchResult::Outcome::Received && result.body.size() == list.size();
    });

    // Any outcome other than Stored fails the run.
    const double storeMs = timeRuns([&] {
        appearance::DownloadFlowContext context;
        context.address = address;
        context.boardFile = &boardFile;
        dialogs.answer = false;
        return appearance::runBestiaryDownload(context) == appearance::DownloadOutcome::Stored;
    });

    // The whole click, through the real windows: the board is open, the answer is Yes.
    VitrackApp windows;
    // Needed before show(), which opens the board file by this name.
    windows.form1().boardFileName = QStringLiteral("Bench.ini");
    windows.form1().show();
    windows.form2().downloadAddress = address;
    const auto* npcBox = windows.form1().findControl<QComboBox>(u"ComboBox_1_1");
    // Runs after the store series, because it reads the list that series left in the folder.
    const double reloadMs = timeRuns([&] {
        windows.form1().LOAD_PRESETS();
        // One entry alone is not enough: the box must offer something besides its blank entry.
        return npcBox && npcBox->count() > 1;
    });
    const double activateMs = timeRuns([&] {
        dialogs.answer = true;
        dialogs.messages = 0;
        windows.form2().Button7Click();
        return dialogs.messages == 0 && npcBox && npcBox->count() > 1;
    });
    windows.form1().hide();

    ui::Dialogs::install(nullptr);
    std::printf("bestiary download, %d lines, %lld bytes, median of %d runs\n", Lines,
                static_cast<long long>(list.size()), Runs);
    std::printf("  fetch from loopback:                  %8.1f ms\n", fetchMs);
    std::printf("  fetch and store (answer No):          %8.1f ms\n", storeMs);
    std::printf("  LOAD_PRESETS of the stored list:      %8.1f ms\n", reloadMs);
    std::printf("  Button7 click, answer Yes (activate): %8.1f ms\n", activateMs);
    return 0;
}

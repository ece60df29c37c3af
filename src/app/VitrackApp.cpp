// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VitrackApp.h"

#include "model/bestiary/LineCollation.h"
#include "model/board/BoardName.h"
#include "storage/Paths.h"
#include "ui/Translator.h"
#include "windows/board/TForm1.h"
#include "windows/overview/OverviewWindow.h"
#include "windows/setup/TForm2.h"
#include "windows/start/TForm4.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QThreadPool>
#include <QTimer>

VitrackApp::VitrackApp()
{
    // A new set of windows starts with its design texts, whatever language earlier windows had.
    ui::Translator::forgetLanguageInEffect();
    Form4 = std::make_unique<TForm4>();
    Form4->setContext(startWindowContext());
    Form4->installEventFilter(this);
}

VitrackApp::~VitrackApp()
{
    // The start window, built first, goes last.
    Form2.reset();
    m_boardBuilding.reset();
    Form1.reset();
    Form4.reset();
}

TForm1& VitrackApp::form1()
{
    if (!Form1) {
        if (!m_boardBuilding)
            m_boardBuilding = std::make_unique<TForm1>(nullptr, TForm1::Building::InSteps);
        while (!m_boardBuilding->buildStep()) {
        }
        boardWindowBuilt();
    }
    return *Form1;
}

void VitrackApp::buildBoardWindowStep()
{
    if (Form1)
        return;
    if (!m_boardBuilding)
        m_boardBuilding = std::make_unique<TForm1>(nullptr, TForm1::Building::InSteps);
    else if (m_boardBuilding->buildStep())
        return boardWindowBuilt();
    // The next step comes after whatever the user did meanwhile.
    QTimer::singleShot(0, this, [this] { buildBoardWindowStep(); });
}

void VitrackApp::boardWindowBuilt()
{
    Form1 = std::move(m_boardBuilding);
    Form1->setContext(boardWindowContext());
    if (m_boardPosition)
        Form1->move(*m_boardPosition);
    ui::Translator::applyLanguageInEffect(Form1.get());
}

TForm2& VitrackApp::form2()
{
    if (!Form2) {
        Form2 = std::make_unique<TForm2>();
        Form2->setContext(setupWindowContext());
        ui::Translator::applyLanguageInEffect(Form2.get());
    }
    return *Form2;
}

QList<QWidget*> VitrackApp::windows()
{
    return {&form4(), &form1(), &form2()};
}

QList<QWidget*> VitrackApp::builtWindows() const
{
    QList<QWidget*> built{Form4.get()};
    if (Form1)
        built.append(Form1.get());
    if (Form2)
        built.append(Form2.get());
    return built;
}

void VitrackApp::start()
{
    Form4->show();
}

StartWindowContext VitrackApp::startWindowContext()
{
    StartWindowContext context;
    context.openBoard = [this](const QString& boardFileName) {
        form1().boardFileName = boardFileName;
        form1().show();
        return form1().boardLoaded();
    };
    // A board window not built yet is hidden, holds no board file and takes its place when it is built.
    context.hideBoard = [this] {
        if (Form1)
            Form1->hide();
    };
    context.placeBoard = [this](QPoint position) {
        if (Form1)
            Form1->move(position);
        else
            m_boardPosition = position;
    };
    context.releaseBoardFile = [this] {
        if (Form1)
            Form1->releaseBoardFile();
    };
    context.windows = [this] { return builtWindows(); };
    context.boardSelected = [this](const QString& boardFileName) {
        m_selectedBoard = boardFileName;
        if (m_startWindowPainted)
            readAheadSelectedBoard();
    };
    return context;
}

BoardWindowContext VitrackApp::boardWindowContext()
{
    BoardWindowContext context;
    context.runSetup = [this] { form2().exec(); };
    context.showStartWindow = [this] { form4().show(); };
    context.closeStartWindow = [this] { form4().close(); };
    // The start window keeps the question, so it follows the interface language.
    context.closeWithoutSavingQuestion = [this] { return form4().Label15->text(); };
    context.preloadedBestiary = [this](const board::BestiarySettings& settings) { return m_preload.take(settings); };
    context.preloadedBoardFile = [this](const QString& path) { return m_preload.takeBoardFile(path); };
    context.toggleOverview = [this] { overview().toggle(); };
    return context;
}

OverviewWindow& VitrackApp::overview()
{
    // Built when first asked for, beside the board it shows; it goes with the board window.
    if (!m_overview) {
        m_overview = new OverviewWindow(form1().fightController(), &form1());
        OverviewWindowContext context;
        context.focusPanel = [this](int panel) { form1().focusPanel(panel); };
        context.boardName = [this] { return board::boardNameOfFile(form1().boardFileName); };
        m_overview->setContext(std::move(context));
    }
    return *m_overview;
}

SetupWindowContext VitrackApp::setupWindowContext()
{
    SetupWindowContext context;
    context.boardFile = [this] { return form1().openBoardFile(); };
    context.reloadBestiary = [this] { form1().activateDownloadedBestiary(); };
    // The start window keeps the download's messages, so they follow its language.
    context.activateQuestion = [this] { return form4().Label12->text(); };
    context.emptyListMessage = [this] { return form4().Label13->text(); };
    context.failureMessage = [this] { return form4().Label14->text(); };
    return context;
}

bool VitrackApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Form4.get() && event->type() == QEvent::Paint) {
        Form4->removeEventFilter(this);
        m_startWindowPainted = true;
        // The hidden windows and the collation that sorts bestiaries take some milliseconds to set up: they are
        // made once the start window is on the screen, while the user chooses a board, not before it shows and
        // not when the board opens. The read ahead starts first, on its worker; the collation is made on a worker
        // too, and the board window in steps.
        QTimer::singleShot(0, this, [this] { readAheadSelectedBoard(); });
        QThreadPool::globalInstance()->start(
            [locale = QLocale::system().collation()] { board::LineCollation::forLocale(locale); });
        QTimer::singleShot(0, this, [this] { buildBoardWindowStep(); });
        QTimer::singleShot(0, this, [this] { form2(); });
    }
    return false;
}

void VitrackApp::readAheadSelectedBoard()
{
    if (m_selectedBoard.isEmpty())
        return;
    try {
        m_preload.start(storage::boardFilePath(m_selectedBoard));
    } catch (const std::exception&) {
        // Without a worker thread the board reads its bestiary when it opens, as it would anyway.
    }
}

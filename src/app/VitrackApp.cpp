#include "app/VitrackApp.h"

#include "appearance/TForm2.h"
#include "board/LineCollation.h"
#include "board/TForm1.h"
#include "start/TForm4.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QTimer>

VitrackApp::VitrackApp()
{
    Form4 = std::make_unique<TForm4>();
    Form1 = std::make_unique<TForm1>();
    Form2 = std::make_unique<TForm2>();
    Form4->setContext(startWindowContext());
    Form1->setContext(boardWindowContext());
    Form2->setContext(setupWindowContext());
    Form4->installEventFilter(this);
}

VitrackApp::~VitrackApp()
{
    // Destroyed in the reverse order of creation.
    Form2.reset();
    Form1.reset();
    Form4.reset();
}

QList<QWidget*> VitrackApp::windows()
{
    return {&form4(), &form1(), &form2()};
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
    context.hideBoard = [this] { form1().hide(); };
    context.placeBoard = [this](QPoint position) { form1().move(position); };
    context.releaseBoardFile = [this] { form1().releaseBoardFile(); };
    context.windows = [this] { return windows(); };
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
    return context;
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
        // The collation that sorts bestiaries takes some milliseconds to set up: it is made once the start
        // window is on the screen, while the user chooses a board, not when the board opens.
        QTimer::singleShot(0, this, [] { board::LineCollation::forLocale(QLocale::system().collation()); });
    }
    return false;
}

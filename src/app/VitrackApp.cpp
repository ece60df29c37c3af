#include "app/VitrackApp.h"

#include "appearance/TForm2.h"
#include "board/LineCollation.h"
#include "board/TForm1.h"
#include "start/TForm4.h"

#include <QEvent>
#include <QLocale>
#include <QTimer>

VitrackApp::VitrackApp()
{
    Form4 = std::make_unique<TForm4>();
    Form1 = std::make_unique<TForm1>();
    Form2 = std::make_unique<TForm2>();
    Form4->setForms(Form1.get(), Form2.get());
    Form1->setForms(Form4.get(), Form2.get());
    Form2->setForms(Form4.get(), Form1.get());
    Form4->installEventFilter(this);
}

VitrackApp::~VitrackApp()
{
    // Destroyed in the reverse order of creation.
    Form2.reset();
    Form1.reset();
    Form4.reset();
}

void VitrackApp::start()
{
    Form4->show();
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

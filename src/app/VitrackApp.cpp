#include "app/VitrackApp.h"

#include "appearance/TForm2.h"
#include "board/TForm1.h"
#include "start/TForm4.h"

VitrackApp::VitrackApp()
{
    Form4 = std::make_unique<TForm4>();
    Form1 = std::make_unique<TForm1>();
    Form2 = std::make_unique<TForm2>();
    Form4->setForms(Form1.get(), Form2.get());
    Form1->setForms(Form4.get(), Form2.get());
    Form2->setForms(Form4.get(), Form1.get());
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

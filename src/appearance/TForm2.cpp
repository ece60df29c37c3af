/*
 * Builds the setup dialog, keeps the pointers to the other two windows and closes with an accepted
 * result.
 */
#include "appearance/TForm2.h"

#include "ui/Errors.h"

#include <QShowEvent>

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Setup"));
    m_controls.rebuild(this);
}

TForm2::~TForm2() = default;

void TForm2::setForms(TForm4* form4, TForm1* form1)
{
    Form4 = form4;
    Form1 = form1;
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; FormShow must not run again for those.
    if (!event->spontaneous())
        ui::guarded(this, [this] { FormShow(); });
}

void TForm2::FormShow() {}

void TForm2::SpeedButton1Click()
{
    accept();
}

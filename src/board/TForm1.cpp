#include "board/TForm1.h"

#include "start/TForm4.h"
#include "storage/Paths.h"
#include "ui/Errors.h"

#include <QCloseEvent>

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(878, 687);
    m_controls.rebuild(this);
    // Created invisible: the start window shows the board when the user opens one.
    hide();
}

TForm1::~TForm1() = default;

void TForm1::setForms(TForm4* form4, TForm2* form2)
{
    Form4 = form4;
    Form2 = form2;
}

storage::IniFile* TForm1::openBoardFile()
{
    return m_boardFile ? &*m_boardFile : nullptr;
}

void TForm1::releaseBoardFile()
{
    m_boardFile.reset();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_boardLoaded = ui::guarded(this, [this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A board that could not be saved keeps its window open, so nothing typed into it is lost.
    if (ui::guarded(this, [this] { FormClose(); }))
        event->accept();
    else
        event->ignore();
}

void TForm1::FormShow()
{
    m_boardFile.emplace(storage::boardFilePath(boardFileName));
    LOAD_PRESETS();
    LOAD_COLORS();
    LOAD_PANELS();
}

void TForm1::FormClose()
{
    SAVE_PANELS();
    if (m_boardFile) {
        m_boardFile->flush();
        releaseBoardFile();
    }
    if (Form4)
        Form4->close();
}

void TForm1::LOAD_PRESETS() {}
void TForm1::LOAD_COLORS() {}
void TForm1::LOAD_PANELS() {}
void TForm1::SAVE_PANELS() {}

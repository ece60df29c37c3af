// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/HelpWindow.h"

#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "ui/Translator.h"
#include "windows/board/BoardActions.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString translated(const QString& source)
{
    return ui::Translator::text(storage::Message(source));
}

} // namespace

// Makes one pair of labels for each listed action, once. putTexts() later pairs labels and actions
// by position, so the list must keep its length and order for as long as this window lives.
HelpWindow::HelpWindow(QWidget* board, BoardActions& actions) : QDialog(board), m_actions(actions)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    for (qsizetype row = 0; row < m_actions.listed().size(); ++row) {
        auto* key = new QLabel(this);
        // Object names count from 1 while grid rows count from 0: the first row holds HelpKey_1
        // and HelpDoes_1.
        key->setObjectName(QStringLiteral("HelpKey_%1").arg(row + 1));
        QFont bold = key->font();
        bold.setBold(true);
        key->setFont(bold);
        auto* does = new QLabel(this);
        does->setObjectName(QStringLiteral("HelpDoes_%1").arg(row + 1));
        grid->addWidget(key, int(row), 0);
        grid->addWidget(does, int(row), 1);
        m_keyLabels.append(key);
        m_doesLabels.append(does);
    }
    layout->addLayout(grid);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("HelpClose"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // The alignment keeps the button at its own width; without it the layout would stretch it
    // across the window.
    layout->addWidget(m_close, 0, Qt::AlignRight);
    putTexts();
}

void HelpWindow::putTexts()
{
    setWindowTitle(translated(storage::texts::HelpTitle));
    // The actions take the current language first, because their texts are read from them just
    // below.
    m_actions.translate();
    const QList<QAction*>& listed = m_actions.listed();
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QString keys = BoardActions::keysText(listed.at(i));
        const QString does = listed.at(i)->text();
        m_keyLabels.at(i)->setText(keys);
        m_doesLabels.at(i)->setText(does);
        // A screen reader hears each row whole, whichever half it lands on.
        const QString row = keys + QStringLiteral(": ") + does;
        m_keyLabels.at(i)->setAccessibleName(row);
        m_doesLabels.at(i)->setAccessibleName(row);
    }
    m_close->setText(translated(storage::texts::HelpClose));
    m_close->setAccessibleName(m_close->text());
    // Texts differ in length between languages, so the window is fitted again after each filling.
    adjustSize();
}

// The same window is used each time. If it is already open, show() changes nothing, and raise()
// and activateWindow() bring it forward.
void HelpWindow::showKeys()
{
    putTexts();
    show();
    raise();
    activateWindow();
}

void HelpWindow::changeEvent(QEvent* event)
{
    // An open window changes language at once; the event still goes on to the base class.
    if (event->type() == QEvent::LanguageChange)
        putTexts();
    QDialog::changeEvent(event);
}

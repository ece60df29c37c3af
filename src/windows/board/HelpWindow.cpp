// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/HelpWindow.h"

#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "ui/Translator.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The board's keys in the order the window lists them: the key and what it does, as the translations look them up.
const std::pair<const QString&, const QString&> ListedKeys[] = {
    {storage::texts::KeySetup, storage::texts::DoesSetup},
    {storage::texts::KeyChangeBoard, storage::texts::DoesChangeBoard},
    {storage::texts::KeyUndo, storage::texts::DoesUndo},
    {storage::texts::KeyRedo, storage::texts::DoesRedo},
    {storage::texts::KeyRestore, storage::texts::DoesRestore},
    {storage::texts::KeyNextTurn, storage::texts::DoesNextTurn},
    {storage::texts::KeyPreviousTurn, storage::texts::DoesPreviousTurn},
    {storage::texts::KeyHelp, storage::texts::DoesHelp},
};

QString translated(const QString& source)
{
    return ui::Translator::text(storage::Message(source));
}

} // namespace

HelpWindow::HelpWindow(QWidget* board) : QDialog(board)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const auto& listed : ListedKeys) {
        Q_UNUSED(listed);
        auto* key = new QLabel(this);
        key->setObjectName(QStringLiteral("HelpKey_%1").arg(row + 1));
        QFont bold = key->font();
        bold.setBold(true);
        key->setFont(bold);
        auto* does = new QLabel(this);
        does->setObjectName(QStringLiteral("HelpDoes_%1").arg(row + 1));
        grid->addWidget(key, row, 0);
        grid->addWidget(does, row, 1);
        m_keyLabels.append(key);
        m_doesLabels.append(does);
        ++row;
    }
    layout->addLayout(grid);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("HelpClose"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    putTexts();
}

QList<HelpWindow::Key> HelpWindow::keys()
{
    QList<Key> listed;
    for (const auto& [key, does] : ListedKeys)
        listed.append(Key{translated(key), translated(does)});
    return listed;
}

void HelpWindow::putTexts()
{
    setWindowTitle(translated(storage::texts::HelpTitle));
    const QList<Key> listed = keys();
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const Key& key = listed.at(i);
        m_keyLabels.at(i)->setText(key.key);
        m_doesLabels.at(i)->setText(key.does);
        // A screen reader hears each row whole, whichever half it lands on.
        const QString row = key.key + QStringLiteral(": ") + key.does;
        m_keyLabels.at(i)->setAccessibleName(row);
        m_doesLabels.at(i)->setAccessibleName(row);
    }
    m_close->setText(translated(storage::texts::HelpClose));
    m_close->setAccessibleName(m_close->text());
    adjustSize();
}

void HelpWindow::showKeys()
{
    putTexts();
    show();
    raise();
    activateWindow();
}

void HelpWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        putTexts();
    QDialog::changeEvent(event);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Dialogs.h"

#include "ui/TypedInputFilter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {
// Null selects the Qt dialogs. The pointer is borrowed, so its object must stay alive while it is
// installed.
Dialogs* g_replacement = nullptr;

QString programTitle()
{
    // Qt itself falls back to the application name here, so the literal serves only when that is
    // empty too.
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Vitrack") : name;
}
} // namespace

Dialogs& Dialogs::current()
{
    static QtDialogs qtDialogs;
    return g_replacement ? *g_replacement : qtDialogs;
}

void Dialogs::install(Dialogs* replacement)
{
    g_replacement = replacement;
}

// Goes through the virtual error(), so an implementation that overrides only the pure methods
// still gets to see the text.
bool Dialogs::errorQuestion(QWidget* parent, const QString& text)
{
    error(parent, text);
    return false;
}

void QtDialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, programTitle(), text, QMessageBox::Ok, parent);
    // Blocks in a nested event loop until the box is closed, as do the other boxes here.
    box.exec();
}

bool QtDialogs::question(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Escape or closing the window counts as No, because No is the only button Qt can take as the
    // way out.
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::confirm(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, programTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputText(QWidget* parent, const QString& title, const QString& prompt)
{
    // Built by hand rather than with QInputDialog::getText(), so that the line edit can be given
    // its filter before the dialog opens.
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    // Like every other field of the program, one line only.
    if (auto* edit = dialog.findChild<QLineEdit*>())
        TypedInputFilter::singleLine(edit);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting an empty field gives an empty string, which callers must tell apart from the
    // nullopt of a cancelled dialog.
    return dialog.textValue();
}

std::optional<QColor> QtDialogs::chooseColor(QWidget* parent, const QColor& initial, const QList<QColor>& customColors)
{
    // Qt's chooser keeps its custom colours process-wide; it has room for QColorDialog::customCount() of them.
    const int slots = QColorDialog::customCount();
    // Stops at the shorter of the two: three colours fill slots 0 to 2 and the other slots keep
    // what they held, while colours beyond the last slot are dropped. The slots stay changed even
    // when the dialog is cancelled.
    for (int i = 0; i < slots && i < customColors.size(); ++i)
        QColorDialog::setCustomColor(i, customColors.at(i));
    QColorDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // selectedColor() is the colour confirmed with OK; it is set only once the dialog has been
    // accepted.
    return dialog.selectedColor();
}

void QtDialogs::error(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, programTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::errorQuestion(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, programTitle(), text, QMessageBox::Yes | QMessageBox::No, parent);
    // Enter alone never takes the way out that loses data.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Not pure, so an implementation without a file chooser need not override it; its callers see a
// cancelled dialog.
std::optional<QString> Dialogs::saveFileName(QWidget*, const QString&, const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                               const QString& filter)
{
    // With the default options the chooser itself asks before an existing file is picked, so a
    // returned path may name a file the user agreed to overwrite. Cancelling yields an empty
    // string, turned into nullopt below.
    const QString chosen = QFileDialog::getSaveFileName(parent, title, suggested, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace ui

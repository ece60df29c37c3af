// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace ui {

// Every modal message, question, input and colour chooser of the program goes through this interface, so a
// test can answer them without a dialog ever opening. The program uses the Qt implementation (QtDialogs).
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with an OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A question with title, text, the question icon and the buttons Yes and No; true for Yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
    // A confirmation without a title of its own (the program's name), Yes and No; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // A one-line input with title and prompt, starting empty; nullopt when cancelled.
    virtual std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& prompt) = 0;
    // The colour chooser opened on initial, offering the custom colours; nullopt when cancelled.
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial,
                                              const QList<QColor>& customColors) = 0;
    // The standard error box for an error that a handler did not catch.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // The standard error box with the buttons Yes and No instead of OK, No the default; true for Yes. For an
    // error that leaves the user a way out (text ends in the question). Dialogs that cannot ask show the error
    // and answer No.
    virtual bool errorQuestion(QWidget* parent, const QString& text);
    // Where to save a file: the chooser opened on suggested (a path) with filter ("Markdown (*.md)"); nullopt when
    // cancelled. Dialogs that cannot ask answer nullopt.
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                                const QString& filter);

    // The dialogs in use; the Qt implementation unless a test has installed its own.
    static Dialogs& current();
    // Installs replacement (not owned); nullptr restores the Qt implementation.
    static void install(Dialogs* replacement);
};

// Opens the real Qt dialogs.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text) override;
    bool confirm(QWidget* parent, const QString& text) override;
    std::optional<QString> inputText(QWidget* parent, const QString& title, const QString& prompt) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial,
                                      const QList<QColor>& customColors) override;
    void error(QWidget* parent, const QString& text) override;
    bool errorQuestion(QWidget* parent, const QString& text) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                                        const QString& filter) override;
};

} // namespace ui

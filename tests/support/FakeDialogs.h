// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QColor>
#include <QList>
#include <QQueue>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// Stands in for every modal dialog while it is installed: records what the program asked and answers from the
// queues a test fills in advance. An unanswered question is answered No, an input or colour chooser Cancel. An error
// box that asks Yes or No counts as an error box (kind "error") and takes its answer from the questions' queue.
class FakeDialogs final : public ui::Dialogs {
public:
    struct Shown {
        QString kind;  // "message", "question", "confirm", "input", "color", "error", "save"
        QString title; // empty where the dialog has none of its own
        QString text;
        QColor initialColor;          // colour chooser only
        QList<QColor> customColors;   // colour chooser only
        bool waitCursorShown = false; // whether the hourglass was up while it was shown
        bool withYesNo = false;       // an error box that asked (errorQuestion) rather than only reported
    };

    FakeDialogs();
    ~FakeDialogs() override;

    QList<Shown> shown;
    QQueue<bool> answers;                     // questions and confirmations
    QQueue<std::optional<QString>> inputs;    // nullopt = cancelled
    QQueue<std::optional<QColor>> colors;     // nullopt = cancelled
    QQueue<std::optional<QString>> saveNames; // nullopt = cancelled

    // Called while a dialog is up, before it answers (for example to check what the program shows then).
    std::function<void(const Shown&)> onShow;

    QStringList texts(const QString& kind) const;
    QStringList errors() const { return texts(QStringLiteral("error")); }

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

private:
    void record(Shown entry);
};

// Monitors as a test wants them.
class FakeScreens final : public ui::Screens {
public:
    FakeScreens(int count, QSize size);
    ~FakeScreens() override;
    int monitorCount() const override { return m_count; }
    QSize primaryScreenSize() const override { return m_size; }

private:
    int m_count;
    QSize m_size;
};

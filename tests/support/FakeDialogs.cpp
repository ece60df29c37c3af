// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeDialogs.h"

// Takes the place of the program's dialogs from construction to destruction. The dialog methods
// hand what they were asked to record, which stores it in shown and calls onShow; those that
// return something then take the next entry of their queue, or a default when it is empty. Tests
// fill the queues first and read shown or texts afterwards. The fake screens are installed and
// removed in the same way.
FakeDialogs::FakeDialogs()
{
    ui::Dialogs::install(this);
}

FakeDialogs::~FakeDialogs()
{
    ui::Dialogs::install(nullptr);
}

QStringList FakeDialogs::texts(const QString& kind) const
{
    QStringList result;
    for (const Shown& s : shown)
        if (s.kind == kind)
            result.append(s.text);
    return result;
}

// No answer has been taken yet when onShow runs, so the callback can still queue one. It gets a
// reference into shown, which holds only until that list changes.
void FakeDialogs::record(Shown entry)
{
    entry.waitCursorShown = ui::isWaitCursorShown();
    shown.append(entry);
    if (onShow)
        onShow(shown.constLast());
}

void FakeDialogs::message(QWidget*, const QString& text)
{
    record({QStringLiteral("message"), {}, text, {}, {}});
}

bool FakeDialogs::question(QWidget*, const QString& title, const QString& text)
{
    record({QStringLiteral("question"), title, text, {}, {}});
    return answers.isEmpty() ? false : answers.dequeue();
}

bool FakeDialogs::confirm(QWidget*, const QString& text)
{
    record({QStringLiteral("confirm"), {}, text, {}, {}});
    return answers.isEmpty() ? false : answers.dequeue();
}

std::optional<QString> FakeDialogs::inputText(QWidget*, const QString& title, const QString& prompt)
{
    record({QStringLiteral("input"), title, prompt, {}, {}});
    return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

std::optional<QString> FakeDialogs::saveFileName(QWidget*, const QString& title, const QString& suggested,
                                                 const QString&)
{
    record({QStringLiteral("save"), title, suggested, {}, {}});
    return saveNames.isEmpty() ? std::nullopt : saveNames.dequeue();
}

std::optional<QColor> FakeDialogs::chooseColor(QWidget*, const QColor& initial, const QList<QColor>& customColors)
{
    record({QStringLiteral("color"), {}, {}, initial, customColors});
    return colors.isEmpty() ? std::nullopt : colors.dequeue();
}

void FakeDialogs::error(QWidget*, const QString& text)
{
    record({QStringLiteral("error"), {}, text, {}, {}});
}

bool FakeDialogs::errorQuestion(QWidget*, const QString& text)
{
    // Set before record, so that onShow already sees that this error box asks.
    Shown entry{QStringLiteral("error"), {}, text, {}, {}};
    entry.withYesNo = true;
    record(entry);
    return answers.isEmpty() ? false : answers.dequeue();
}

FakeScreens::FakeScreens(int count, QSize size) : m_count(count), m_size(size)
{
    ui::Screens::install(this);
}

FakeScreens::~FakeScreens()
{
    ui::Screens::install(nullptr);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/VitrackApp.h"
#include "support/FakeDialogs.h"
#include "support/TestFolder.h"
#include "windows/board/TForm1.h"
#include "windows/setup/TForm2.h"
#include "windows/start/TForm4.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include <memory>

// One run of the program in a temporary program folder: the three windows wired as the program wires them, every
// dialog answered by FakeDialogs, boards opened from the start window as a user opens them.
class BoardSession {
public:
    BoardSession() { folder.makeWorkingFolders(); }

    TestFolder folder;
    FakeDialogs dialogs;

    static QString boardPath(const QString& name) { return QStringLiteral("ini/") + name + QStringLiteral(".ini"); }
    static QString settingsPath() { return QStringLiteral("setup/Vitrack Settings.set"); }

    void addBoard(const QString& name, const QByteArray& bytes = QByteArray()) { folder.write(boardPath(name), bytes); }
    void addBoardFixture(const QString& fixture, const QString& name)
    {
        folder.copyFixture(QStringLiteral("board/") + fixture, boardPath(name));
    }
    QByteArray boardBytes(const QString& name) const { return folder.read(boardPath(name)); }

    // Starts the program: the start window shows and lists the boards.
    VitrackApp& start()
    {
        m_app = std::make_unique<VitrackApp>();
        m_app->start();
        return *m_app;
    }
    // Ends this run of the program without closing any window, as a restart test needs it.
    void stop() { m_app.reset(); }

    // Selects the board in the start window's list and presses Enter; true when the board window shows it.
    bool open(const QString& name)
    {
        if (!m_app)
            start();
        QListWidget* list = startWindow().ListBox1;
        const auto items = list->findItems(name, Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        list->setCurrentItem(items.first());
        QTest::keyClick(list, Qt::Key_Return);
        return board().isVisible() && board().boardLoaded();
    }

    TForm1& board() { return m_app->form1(); }
    TForm4& startWindow() { return m_app->form4(); }
    TForm2& setupWindow() { return m_app->form2(); }

    QLineEdit* edit(const QString& name) { return board().findControl<QLineEdit>(name); }
    QWidget* control(const QString& name) { return board().findControl(name); }

    // Makes the board the active window, as the user's board is when they type.
    bool activate()
    {
        board().activateWindow();
        return QTest::qWaitForWindowActive(&board());
    }

    // Gives field the keyboard focus and types text at its end.
    void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->end(false);
        QTest::keyClicks(field, text);
    }

    // Replaces the text of field by typing: select all, then type.
    void retype(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // Presses a key on the board window: it goes to the control with the focus, as a real key press does.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &board(), key, modifiers);
    }

private:
    std::unique_ptr<VitrackApp> m_app;
};

// The entries a creature box offers, blank entry first.
inline QStringList items(const QComboBox* box)
{
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result.append(box->itemText(i));
    return result;
}

// Opens the box's list and clicks an entry, as the user picks a creature.
inline bool pick(QComboBox* box, int item)
{
    box->showPopup();
    QAbstractItemView* view = box->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }))
        return false;
    const QModelIndex index = box->model()->index(item, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return QTest::qWaitFor([view] { return !view->isVisible(); }) && box->currentIndex() == item;
}

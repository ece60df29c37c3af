// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/ControlIndex.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPainter;
class QPushButton;

namespace ui {
class PictureBox;
}

// What the start window needs of the other windows; the application fills it in.
struct StartWindowContext {
    // Shows the board of a board file name ("Goblins.ini"); true when the board window opened and loaded it.
    std::function<bool(const QString& boardFileName)> openBoard;
    std::function<void()> hideBoard;
    std::function<void(QPoint position)> placeBoard; // where the board window shows next
    std::function<void()> releaseBoardFile;          // the board window lets go of its board file
    std::function<QList<QWidget*>()> windows;        // every window a language applies to
    // The user selected a board in the list ("Goblins.ini"): it is likely to be opened next.
    std::function<void(const QString& boardFileName)> boardSelected;
};

// The start window: the list of boards, new and deleted boards, the interface language. The program's main
// window: closing it ends the program.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // What the start window needs of the other windows, set once by the program.
    void setContext(StartWindowContext context);

    QWidget* findControl(QStringView name) const { return m_controls.find(name); }
    template <typename T> T* findControl(QStringView name) const { return m_controls.find<T>(name); }

    // Controls, by their design names.
    ui::PictureBox* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QComboBox* ComboBoxEx1 = nullptr;
    ui::PictureBox* Image2 = nullptr;
    ui::PictureBox* Image3 = nullptr;
    QLabel* Label4 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    // The language pictures of ComboBoxEx1.
    QList<QIcon> ImageList1;

    // Index of the first visible entry of ListBox1 when the list was last drawn.
    int lastTopIndex = 0;

    void FormShow();
    void Button1Click();
    void ListBox1Click();
    void ListBox1DblClick();
    void ListBox1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void Image2Click();
    void Image3Click();
    // Asks for a name and adds a board file made from the template.
    void addBoard();
    // Asks, then deletes the selected board's file (never the first entry's).
    void deleteSelectedBoard();
    void ComboBoxEx1Select(int index);
    void ComboBoxEx1Change();

    // Applies the interface language of code to all open windows.
    void applyLanguage(const QString& code);

    // The index of ListBox1's first visible entry.
    int listTopIndex() const;

Q_SIGNALS:
    // The start window was closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // The look of the language list ComboBoxEx1: flags, colours, entries shown.
    void setUpLanguageList();
    // The keyboard's way through the window: Tab from the list to "+", "-", the language and the close button,
    // Insert and Delete in the list; a screen reader is told the keys in the interface language.
    void setUpKeyboard();
    void describeKeys();
    void openSelectedBoard();
    // Restores the list after a board could not be opened.
    void restoreAfterFailedOpen();
    // Reads the language and the board window's place from the settings file; defaults when it cannot be read.
    void readSettings();
    // Puts the stored language on the windows without a word about what cannot be read (defaults then), for a show
    // that ends in an error.
    void applyStoredLanguage();
    // True for a mouse event on the list's empty part, below the last entry.
    bool isOutsideEntries(const QEvent* event) const;

    StartWindowContext m_context;
    ui::ControlIndex m_controls;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/board/CombatantKind.h"
#include "ui/ControlIndex.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace appearance {
class ColorSwatch;
}
namespace storage {
class IniFile;
}

// What the setup window needs of the other windows; the application fills it in.
struct SetupWindowContext {
    std::function<storage::IniFile*()> boardFile; // the board window's open board file; nullptr when none
    std::function<void()> reloadBestiary;         // reads a downloaded bestiary into the board (throws on failure)
    // The download's messages, read when they are shown so that they follow the interface language.
    std::function<QString()> activateQuestion;
    std::function<QString()> emptyListMessage;
    std::function<QString()> failureMessage;
};

// The setup window: the board's colour scheme and the bestiary download. Shown modally by the board window.
// It has no Cancel: every accepted colour and every change of a bold box goes to the board file at once.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // What the setup window needs of the other windows, set once by the program.
    void setContext(SetupWindowContext context);

    QWidget* findControl(QStringView name) const { return m_controls.find(name); }
    template <typename T> T* findControl(QStringView name) const { return m_controls.find<T>(name); }

    // The download address that FormShow read from the board file, stripped.
    QString downloadAddress;

    // Controls, by their design names.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    appearance::ColorSwatch* Shape1 = nullptr;
    appearance::ColorSwatch* Shape2 = nullptr;
    appearance::ColorSwatch* Shape3 = nullptr;
    appearance::ColorSwatch* Shape4 = nullptr;
    appearance::ColorSwatch* Shape5 = nullptr;
    appearance::ColorSwatch* Shape6 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* SpeedButton1 = nullptr;

    void FormShow();
    // The click handler of all six "Edit" buttons; the button's Tag (1..6) picks swatch and key.
    void Button1Click(QAbstractButton* button);
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void SpeedButton1Click();
    void Button7Click();

    // Lets the user choose the colour of Edit button tag (1..6) and stores it.
    void editColour(int tag);
    // Fetches the bestiary from the download address and offers to read it into the board.
    void downloadBestiary();

    // Nothing can be cancelled here, so every way of closing the window (Esc included) is an OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    // The board window's open board file; an error when no board is open.
    storage::IniFile& boardFile() const;
    // Stores the state of the bold box of kind.
    void writeBoldFlag(board::CombatantKind kind);
    void centreOnScreen();

    // The controls of each kind's row, in the order of board::Kinds.
    struct KindRow {
        board::CombatantKind kind;
        appearance::ColorSwatch* background;
        appearance::ColorSwatch* font;
        QCheckBox* bold;
    };
    std::array<KindRow, board::KindCount> m_rows{};

    SetupWindowContext m_context;
    ui::ControlIndex m_controls;
};

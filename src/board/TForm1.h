#pragma once

#include "storage/IniFile.h"
#include "ui/ControlIndex.h"

#include <QString>
#include <QWidget>

#include <optional>

class TForm2;
class TForm4;

// The board window: the 24 combatant panels of one board.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The other two windows, set once by the program after all three exist.
    void setForms(TForm4* form4, TForm2* form2);

    // The board file name ("Goblins.ini", no folder) that the start window sets before showing the board.
    QString boardFileName;

    // The open board file: opened when the window is shown, released by FormClose or the start window.
    storage::IniFile* openBoardFile();
    void releaseBoardFile();

    // Finds a control of this window by name, ignoring the case of a-z.
    QWidget* findControl(QStringView name) const { return m_controls.find(name); }
    template <typename T> T* findControl(QStringView name) const { return m_controls.find<T>(name); }

    void LOAD_PRESETS();
    void LOAD_COLORS();
    void LOAD_PANELS();
    void SAVE_PANELS();

    void FormShow();
    void FormClose();

    // True when the last showing opened and loaded the board without an error.
    bool boardLoaded() const { return m_boardLoaded; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TForm4* Form4 = nullptr;
    TForm2* Form2 = nullptr;

    std::optional<storage::IniFile> m_boardFile;
    bool m_boardLoaded = false;
    ui::ControlIndex m_controls;
};

#pragma once

#include "ui/ControlIndex.h"

#include <QDialog>
#include <QString>

class TForm1;
class TForm4;

// The setup window: the board's colour scheme and the bestiary download. Shown modally by the board window.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // The other two windows, set once by the program after all three exist.
    void setForms(TForm4* form4, TForm1* form1);

    QWidget* findControl(QStringView name) const { return m_controls.find(name); }
    template <typename T> T* findControl(QStringView name) const { return m_controls.find<T>(name); }

    // The download address that FormShow read from the board file, stripped.
    QString downloadAddress;

    void FormShow();
    void SpeedButton1Click();
    void Button7Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TForm4* Form4 = nullptr;
    TForm1* Form1 = nullptr;
    ui::ControlIndex m_controls;
};

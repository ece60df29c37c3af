#pragma once

#include <QList>
#include <QObject>

#include <memory>

class QWidget;
class TForm1;
class TForm2;
class TForm4;
struct BoardWindowContext;
struct SetupWindowContext;
struct StartWindowContext;

// The program's three windows, created in the program's order: the start window (the main window), the
// board window (which hides itself) and the setup window. The windows do not know each other: this is the one
// place where they meet, each getting what it needs of the others as a context of callbacks.
class VitrackApp : public QObject {
public:
    VitrackApp();
    ~VitrackApp() override;

    TForm4& form4() { return *Form4; }
    TForm1& form1() { return *Form1; }
    TForm2& form2() { return *Form2; }

    // The windows an interface language applies to.
    QList<QWidget*> windows();

    // Shows the main window, which runs its show handler.
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartWindowContext startWindowContext();
    BoardWindowContext boardWindowContext();
    SetupWindowContext setupWindowContext();

    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// Creature box benchmark: a board whose monster boxes offer 65,536 entries (the blank entry and 65,535 generated
// monsters). Prints the median time of a pick, of a keystroke that completes, of a keystroke that finds nothing
// and of Enter on a typed name, each for an entry at the top, in the middle and at the end of the list, repaint
// included. Asserts nothing.
#include "BenchFolder.h"

#include "storage/Paths.h"
#include "ui/Application.h"
#include "windows/board/TForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Monsters = 65535;
constexpr int Runs = 41;

QByteArray generateBestiary()
{
    static const char* const syllables[] = {"gor", "ul",  "mar", "thal", "bri", "kor", "ess", "vin", "ald", "rho",
                                            "sig", "fen", "hal", "dra",  "ot",  "yr",  "zan", "qua", "ix",  "bel"};
    QRandomGenerator random(20240611);
    QByteArray csv = "Typ;Name;Lebenskraft;Abwehr;Schlagen;Schiessen;Initiative;Zauber;Zielzauber\n";
    for (int i = 0; i < Monsters; ++i) {
        QByteArray name;
        for (int s = 0; s < 3; ++s)
            name += syllables[random.bounded(20)];
        name[0] = char(name.at(0) - 'a' + 'A');
        name += ' ' + QByteArray::number(i);
        csv += "Monster;" + name + ";12;8;9;;8;;\n";
    }
    return csv;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times action(i) (repaint included) for i = 0 to Runs after prepare(i), returning the median in milliseconds.
// Each run takes another entry near the one measured, so no run is answered from what an earlier one looked up.
double timeIt(const std::function<void(int)>& prepare, const std::function<void(int)>& action)
{
    std::vector<double> times;
    for (int i = 0; i < Runs + 1; ++i) {
        prepare(i);
        ui::processPendingEvents();
        QElapsedTimer timer;
        timer.start();
        action(i);
        ui::processPendingEvents();
        if (i > 0) // the first run warms up
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void type(QWidget* widget, QChar character)
{
    const int key = character.isLetter()
                        ? Qt::Key_A + (character.toUpper().unicode() - 'A')
                        : (character.isDigit() ? Qt::Key_0 + (character.unicode() - '0') : Qt::Key_Space);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &release);
}

void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::BenchFolder folder;
    QFile csv(storage::filePath(storage::Folder::Csv, QStringLiteral("bench.csv")));
    if (!csv.open(QIODevice::WriteOnly))
        return 1;
    csv.write(generateBestiary());
    csv.close();
    QFile boardFile(storage::boardFilePath(QStringLiteral("bench.ini")));
    if (!boardFile.open(QIODevice::WriteOnly))
        return 1;
    boardFile.write("[CSV Reading Defaults]\nCSV Filename=bench.csv\nCheck Monster=Monster\nCheck Monster COL=0\n"
                    "[Panel 1]\nName=Alrik\nHP=30\n");
    boardFile.close();

    TForm1 form;
    form.boardFileName = QStringLiteral("bench.ini");
    form.show();
    ui::processPendingEvents();
    auto* box = form.findControl<QComboBox>(QStringLiteral("ComboBox_2_3"));
    if (!box || box->count() != Monsters + 1)
        return 1;
    box->setFocus();
    form.activateWindow();
    ui::processPendingEvents();
    QLineEdit* edit = box->lineEdit();
    const int rows = box->count();
    std::printf("Creature box with %d entries: medians of %d runs, repaint included\n", rows, Runs);
    std::printf("%-8s %12s %14s %18s %14s %12s\n", "entry", "pick", "first key", "completing key", "no-match key",
                "Enter");
    for (const auto& [label, row] : {std::pair{"top", 1}, std::pair{"middle", rows / 2}, std::pair{"end", rows - 1}}) {
        // Run i of measurement k takes an entry of its own near row.
        const auto near = [row, rows](int i, int k = 0) { return row < rows / 4 ? row + 8 * i + k : row - 8 * i - k; };
        const auto name = [&](int i, int k = 0) { return box->itemText(near(i, k)); };
        // A completer that searches the whole list keeps what it found for each text; a user's first keystroke
        // in a box finds nothing kept.
        const auto forget = [box] {
            if (box->completer()->model() == box->model()) {
                box->completer()->setModel(nullptr);
                box->completer()->setModel(box->model());
            }
        };
        const double pick = timeIt(
            [&](int i) {
                box->setCurrentIndex(near(i, 1));
                forget();
            },
            [&](int i) {
                // What a click in the open list does after closing it.
                box->setCurrentIndex(near(i));
                Q_EMIT box->activated(near(i));
            });
        bool completed = true;
        const double first = timeIt(
            [&](int) {
                edit->clear();
                forget();
            },
            [&](int i) { type(box, name(i).at(0)); });
        const double completing = timeIt(
            [&](int i) {
                edit->setText(name(i, 2).left(name(i, 2).size() - 1));
                forget();
            },
            [&](int i) {
                type(box, name(i, 2).back());
                completed = completed && edit->text() == name(i, 2);
            });
        const double nothing = timeIt(
            [&](int i) {
                edit->setText(name(i, 3));
                forget();
            },
            [&](int) { type(box, QLatin1Char('9')); });
        bool entered = true;
        const double enter = timeIt(
            [&](int i) {
                box->setCurrentIndex(0);
                edit->setText(name(i, 4).toLower());
            },
            [&](int i) {
                pressKey(box, Qt::Key_Return);
                entered = entered && box->currentIndex() == near(i, 4);
            });
        if (!completed || !entered)
            std::printf("(%s did not pick the entry typed)\n", completed ? "Enter" : "a completing keystroke");
        std::printf("%-8s %9.3f ms %11.3f ms %15.3f ms %11.3f ms %9.3f ms   row %d\n", label, pick, first, completing,
                    nothing, enter, row);
    }
    return 0;
}

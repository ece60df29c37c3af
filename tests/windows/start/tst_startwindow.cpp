// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VitrackApp.h"
#include "ui/Application.h"
#include "windows/board/TForm1.h"
#include "windows/setup/TForm2.h"
#include "windows/start/TForm4.h"

#include "support/FakeDialogs.h"
#include "support/TestFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

namespace {

// How many board and setup windows exist now, found among the top-level widgets without asking the program.
int hiddenWindowsBuilt()
{
    int built = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (qobject_cast<TForm1*>(window) || qobject_cast<TForm2*>(window))
            ++built;
    return built;
}

// Records how many hidden windows existed when the watched window was painted first.
class FirstPaintWatch : public QObject {
public:
    int builtAtFirstPaint = -1;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && builtAtFirstPaint < 0)
            builtAtFirstPaint = hiddenWindowsBuilt();
        return false;
    }
};

QStringList listEntries(const QListWidget& list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries.append(list.item(i)->text());
    return entries;
}

} // namespace

class TestStartWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCreatesFoldersAndEnds();
    void listsBoardFilesSorted();
    void startWindowIsCentredAndFrameless_data();
    void startWindowIsCentredAndFrameless();
    void placesBoardWindowFromSettings_data();
    void placesBoardWindowFromSettings();
    void opensSelectedBoard_data();
    void opensSelectedBoard();
    void otherKeysOpenNothing();
    void nothingOpensWithoutSelection();
    void returningListsBoardsAnew();
    void closeButtonEndsProgram();
    void handlerErrorReachesErrorBox();
    void hiddenWindowsAreBuiltAfterTheFirstPaint();
    void leftoversOfKilledSavesGoAtStart_data();
    void leftoversOfKilledSavesGoAtStart();
};

// The first start in an empty program folder creates the four folders, says there is no board and ends.
void TestStartWindow::firstStartCreatesFoldersAndEnds()
{
    TestFolder folder;
    FakeDialogs dialogs;
    VitrackApp app;
    QSignalSpy closed(&app.form4(), &TForm4::closed);
    app.start();

    for (const char* name : {"languages", "ini", "csv", "setup"})
        QVERIFY2(QFileInfo(folder.filePath(QString::fromLatin1(name))).isDir(), name);
    QCOMPARE(dialogs.texts("message"), QStringList{"No INI File availible!\rApplication will be closed!"});
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(!app.form4().isVisible());
    QVERIFY(!ui::isWaitCursorShown());
    // Reading the settings never creates the settings file.
    QVERIFY(!folder.exists("setup/Vitrack Settings.set"));
}

// Only "*.ini" files directly in the ini folder are boards; they are listed sorted and the first is selected.
void TestStartWindow::listsBoardFilesSorted()
{
    TestFolder folder;
    folder.write("ini/b.ini", "");
    folder.write("ini/A.ini", "");
    folder.write("ini/c.txt", "");
    folder.write("ini/sub/d.ini", "");
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();

    const auto* list = app.form4().findControl<QListWidget>(u"ListBox1");
    QVERIFY(list);
    QCOMPARE(listEntries(*list), (QStringList{"A", "b"}));
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(app.form4().isVisible());
    QVERIFY(!app.form1().isVisible());
    QVERIFY(dialogs.shown.isEmpty());
}

// The start window is a frameless 579 x 326 window in the middle of the screen, also when Ctrl+I brings it back
// from a board; while the board is open it gives back its window and its pixels.
void TestStartWindow::startWindowIsCentredAndFrameless_data()
{
    QTest::addColumn<bool>("backFromBoard");
    QTest::newRow("at start") << false;
    QTest::newRow("back from a board") << true;
}

void TestStartWindow::startWindowIsCentredAndFrameless()
{
    QFETCH(bool, backFromBoard);
    TestFolder folder;
    folder.write("ini/A.ini", "");
    FakeDialogs dialogs;
    FakeScreens screens(1, QSize(1920, 1080));
    VitrackApp app;
    app.start();
    if (backFromBoard) {
        QVERIFY(QTest::qWaitForWindowExposed(&app.form4()));
        auto* background = app.form4().findControl(u"Image1");
        const QImage before = background->grab().toImage();
        QTest::keyClick(app.form4().findControl(u"ListBox1"), Qt::Key_Return);
        QVERIFY(app.form1().openBoardFile());
        QVERIFY(!app.form4().windowHandle());
        QTest::keyClick(&app.form1(), Qt::Key_I, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowExposed(&app.form4()));
        QCOMPARE(background->grab().toImage(), before);
    }
    QVERIFY(app.form4().isVisible());
    QCOMPARE(app.form4().size(), QSize(579, 326));
    QCOMPARE(app.form4().pos(), QPoint((1920 - 579) / 2, (1080 - 326) / 2));
    QVERIFY(app.form4().windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(app.form4().windowTitle(), QStringLiteral("Vitrack"));
    QVERIFY(!app.form1().isVisible());
    QVERIFY(!app.form1().openBoardFile());
    QVERIFY(dialogs.errors().isEmpty());
}

// The board window takes its place from the settings file, 0,0 without a "Screen" section.
void TestStartWindow::placesBoardWindowFromSettings_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("language");
    QTest::newRow("no settings file") << QByteArray() << QPoint(0, 0) << 0;
    QTest::newRow("no Screen section") << QByteArray("[Settings]\nlanguage=1\n") << QPoint(0, 0) << 1;
    QTest::newRow("stored place") << QByteArray("[Screen]\nX-POS=120\nY-POS=45\n") << QPoint(120, 45) << 0;
    QTest::newRow("non-numeric place") << QByteArray("[Screen]\nX-POS=left\nY-POS=7\n") << QPoint(0, 7) << 0;
}

void TestStartWindow::placesBoardWindowFromSettings()
{
    QFETCH(QByteArray, settings);
    QFETCH(QPoint, position);
    QFETCH(int, language);

    TestFolder folder;
    folder.write("ini/A.ini", "");
    if (!settings.isNull())
        folder.write("setup/Vitrack Settings.set", settings);
    FakeDialogs dialogs;
    VitrackApp app;
    app.form1().move(300, 300);
    app.start();

    QCOMPARE(app.form1().pos(), position);
    QCOMPARE(app.form4().findControl<QComboBox>(u"ComboBoxEx1")->currentIndex(), language);
    QCOMPARE(folder.read("setup/Vitrack Settings.set"), settings);
}

// Enter (with or without Shift, Ctrl, Alt) and a double click hand the selected board to the board window.
void TestStartWindow::opensSelectedBoard_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << "key" << int(Qt::NoModifier);
    QTest::newRow("Shift+Enter") << "key" << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Enter") << "key" << int(Qt::ControlModifier);
    QTest::newRow("Alt+Enter") << "key" << int(Qt::AltModifier);
    QTest::newRow("keypad Enter") << "keypad" << int(Qt::NoModifier);
    QTest::newRow("double click") << "mouse" << int(Qt::NoModifier);
}

void TestStartWindow::opensSelectedBoard()
{
    QFETCH(QString, how);
    QFETCH(int, modifiers);

    TestFolder folder;
    folder.write("ini/b.ini", "");
    folder.write("ini/A.ini", "");
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    auto* list = app.form4().findControl<QListWidget>(u"ListBox1");

    if (how == "mouse") {
        const QRect rect = list->visualItemRect(list->item(0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    } else {
        QTest::keyClick(list, how == "keypad" ? Qt::Key_Enter : Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
    }

    QCOMPARE(app.form1().boardFileName, QStringLiteral("A.ini"));
    QVERIFY(app.form1().isVisible());
    QVERIFY(!app.form4().isVisible());
    QVERIFY(app.form1().openBoardFile());
    QVERIFY(!ui::isWaitCursorShown());
    // What the start window showed while loading stays until it is shown again.
    QVERIFY(!app.form4().findControl(u"ListBox1")->isEnabled());
    QVERIFY(app.form4().findControl<QLabel>(u"Label4")->isVisibleTo(&app.form4()));
    QVERIFY(dialogs.errors().isEmpty());
}

// A key other than Enter only moves the selection.
void TestStartWindow::otherKeysOpenNothing()
{
    TestFolder folder;
    folder.write("ini/A.ini", "");
    folder.write("ini/B.ini", "");
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    auto* list = app.form4().findControl<QListWidget>(u"ListBox1");

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_I, Qt::Key_Escape, Qt::Key_Down})
        QTest::keyClick(list, key);
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(!app.form1().isVisible());
    QVERIFY(app.form4().isVisible());
    QVERIFY(app.form1().boardFileName.isEmpty());
}

// Without a selected entry neither Enter nor a double click opens anything.
void TestStartWindow::nothingOpensWithoutSelection()
{
    TestFolder folder;
    folder.write("ini/A.ini", "");
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    auto* list = app.form4().findControl<QListWidget>(u"ListBox1");
    list->clearSelection();
    list->setCurrentRow(-1);

    QTest::keyClick(list, Qt::Key_Return);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 200));
    QVERIFY(!app.form1().isVisible());
    QVERIFY(app.form1().boardFileName.isEmpty());
    QVERIFY(app.form4().isVisible());
}

// Showing the start window again lists the board files anew, undoes the loading look and releases the board.
void TestStartWindow::returningListsBoardsAnew()
{
    TestFolder folder;
    folder.write("ini/A.ini", "");
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    auto* list = app.form4().findControl<QListWidget>(u"ListBox1");
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(app.form1().openBoardFile());

    folder.write("ini/Copied.ini", "");
    app.form4().show();

    QCOMPARE(listEntries(*list), (QStringList{"A", "Copied"}));
    QVERIFY(list->isEnabled());
    QVERIFY(!app.form4().findControl(u"Label4")->isVisibleTo(&app.form4()));
    QVERIFY(app.form4().findControl(u"Image2")->isVisibleTo(&app.form4()));
    QVERIFY(app.form4().findControl(u"Image3")->isVisibleTo(&app.form4()));
    QVERIFY(!app.form1().isVisible());
    QVERIFY(!app.form1().openBoardFile());
}

// The "X" button closes the start window, which ends the program.
void TestStartWindow::closeButtonEndsProgram()
{
    TestFolder folder;
    folder.write("ini/A.ini", "");
    FakeDialogs dialogs;
    VitrackApp app;
    QSignalSpy closed(&app.form4(), &TForm4::closed);
    app.start();
    auto* button = app.form4().findControl<QWidget>(u"button1");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!app.form4().isVisible());
    QVERIFY(!folder.exists("setup/Vitrack Settings.set"));
}

// An error a handler does not catch ends the handler, reaches the error box, and the program goes on.
void TestStartWindow::handlerErrorReachesErrorBox()
{
    TestFolder folder;
    // A file where the csv folder should be: creating the folder fails.
    folder.write("csv", "in the way");
    folder.write("ini/A.ini", "");
    FakeDialogs dialogs;
    VitrackApp app;
    QSignalSpy closed(&app.form4(), &TForm4::closed);
    app.start();

    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY2(dialogs.errors().first().contains(folder.filePath("csv")), qPrintable(dialogs.errors().first()));
    // The rest of the showing was skipped, but the window lives on and works once the obstacle is gone.
    QVERIFY(!folder.exists("setup"));
    QVERIFY(app.form4().isVisible());
    QCOMPARE(closed.count(), 0);

    QVERIFY(QFile::remove(folder.filePath("csv")));
    app.form4().hide();
    app.form4().show();
    QVERIFY(QFileInfo(folder.filePath("csv")).isDir());
    QCOMPARE(app.form4().findControl<QListWidget>(u"ListBox1")->count(), 1);
    QCOMPARE(dialogs.errors().size(), 1);
}

// The board and setup windows are not built before the start window is first painted, and are built right after
// it, without being shown.
void TestStartWindow::hiddenWindowsAreBuiltAfterTheFirstPaint()
{
    TestFolder folder;
    folder.write("ini/A.ini", "");
    FakeDialogs dialogs;
    VitrackApp app;
    FirstPaintWatch watch;
    app.form4().installEventFilter(&watch);
    app.start();

    QTRY_VERIFY(watch.builtAtFirstPaint >= 0);
    QCOMPARE(watch.builtAtFirstPaint, 0);
    QTRY_COMPARE(hiddenWindowsBuilt(), 2);
    QVERIFY(!app.form1().isVisible());
    QVERIFY(!app.form2().isVisible());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestStartWindow::leftoversOfKilledSavesGoAtStart_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("leftover"); // the name of the temporary file, as the system's bytes
    const QByteArray settings = ".Vitrack Settings.set.aB3dE9.vitrack-tmp";
    QTest::newRow("ini") << "ini" << settings;
    QTest::newRow("csv") << "csv" << settings;
    QTest::newRow("setup") << "setup" << settings;
    QTest::newRow("ini, of a board whose name is no UTF-8")
        << "ini" << QByteArray(".K\xE4mpfer.ini.aB3dE9.vitrack-tmp");
}

// The temporary file a killed save left in ini, csv or setup is gone as soon as the start window shows, before
// anything is written there, whatever bytes its name holds; a file of the user's that only looks alike stays.
void TestStartWindow::leftoversOfKilledSavesGoAtStart()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, leftover);
    TestFolder program;
    program.makeWorkingFolders();
    program.write(QStringLiteral("ini/Goblins.ini"), "[Panel 1]\nName=Alrik\n");
    const QByteArray lookalike = "Vitrack Settings.set.aB3dE9.vitrack-tmp";
    const qint64 yesterday = QDateTime::currentSecsSinceEpoch() - 24 * 60 * 60;
    for (const QByteArray& name : {leftover, lookalike}) {
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        program.writeNamed(path, "[Screen]\nX-POS=1");
        program.setModifiedNamed(path, yesterday);
    }
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    QVERIFY(app.form4().isVisible());
    QVERIFY(!program.namesIn(folder).contains(leftover));
    QVERIFY(program.namesIn(folder).contains(lookalike));
}

QTEST_MAIN(TestStartWindow)
#include "tst_startwindow.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VitrackApp.h"
#include "model/board/BoardLayout.h"
#include "model/colors/ColorScheme.h"
#include "ui/Tag.h"
#include "windows/board/TForm1.h"
#include "windows/setup/ColorSwatch.h"
#include "windows/setup/TForm2.h"

#include "support/FakeDialogs.h"
#include "support/TestFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using appearance::ColorSwatch;

namespace {

const QString kBoard = QStringLiteral("ini/Test.ini");

// The three windows over a temporary program folder, with dialogs answered by the test.
class Session {
public:
    TestFolder folder;
    FakeDialogs dialogs;
    FakeScreens screens{1, QSize(1920, 1080)};
    VitrackApp app;
    TForm2& form2 = app.form2();

    // Puts bytes into the board file and shows the board, which opens it as its open board file.
    bool openBoard(const QByteArray& bytes, const QString& name = QStringLiteral("Test"))
    {
        folder.makeWorkingFolders();
        folder.write(QStringLiteral("ini/") + name + QStringLiteral(".ini"), bytes);
        app.form1().boardFileName = name + QStringLiteral(".ini");
        app.form1().hide();
        app.form1().show();
        return app.form1().openBoardFile() != nullptr;
    }
    bool openFixture(const QString& fixture)
    {
        QFile file(TestFolder::fixturePath(fixture));
        return file.open(QIODevice::ReadOnly) && openBoard(file.readAll());
    }
    QByteArray board() const { return folder.read(kBoard); }

    ColorSwatch* shape(int n) const
    {
        return form2.findControl<ColorSwatch>(QStringLiteral("Shape") + QString::number(n));
    }
    QPushButton* button(int n) const
    {
        return form2.findControl<QPushButton>(QStringLiteral("Button") + QString::number(n));
    }
    QCheckBox* checkBox(int n) const
    {
        return form2.findControl<QCheckBox>(QStringLiteral("CheckBox") + QString::number(n));
    }
    QList<QColor> swatchColors() const
    {
        QList<QColor> colors;
        for (int n = 1; n <= 6; ++n)
            colors.append(shape(n)->fillColor());
        return colors;
    }
};

QList<QColor> defaultSwatches()
{
    return {QColor(191, 222, 118), Qt::black, QColor(117, 186, 255), Qt::black, QColor(255, 184, 149), Qt::black};
}

} // namespace

class TestSetupWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void designLayout_data();
    void designLayout();
    void windowFrameAndLabels();
    void defaultsWithoutColors();
    void showsStoredScheme();
    void heightFollowsAddress_data();
    void heightFollowsAddress();
    void downloadCaption_data();
    void downloadCaption();
    void centredOnScreen();
    void choiceWrittenBeforeWindowCloses();
    void everyButtonWritesItsKey_data();
    void everyButtonWritesItsKey();
    void cancelWritesNothing();
    void sameColourStillWritten();
    void chooserOpensOnSwatchWithPresets();
    void boldBoxWritesEveryChange();
    void showingWritesBackChangedBoxesOnly();
    void refilledForAnotherBoard();
    void failedWriteKeepsWhatFileHolds();
    void escapeAndEnterClose();
    void withoutOpenBoardReportsError();
};

// Every control sits where the design puts it, with its caption and Tag.
void TestSetupWindow::designLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tag");

    const QString edit = QStringLiteral("Edit");
    const QString bold = QStringLiteral("Bold");
    QTest::newRow("Shape1") << "Shape1" << QRect(9, 42, 65, 17) << QString() << 0;
    QTest::newRow("Button1") << "Button1" << QRect(80, 42, 78, 17) << edit << 1;
    QTest::newRow("Shape2") << "Shape2" << QRect(176, 42, 65, 17) << QString() << 0;
    QTest::newRow("Button2") << "Button2" << QRect(248, 42, 78, 17) << edit << 2;
    QTest::newRow("CheckBox1") << "CheckBox1" << QRect(336, 41, 44, 19) << bold << 0;
    QTest::newRow("Shape3") << "Shape3" << QRect(9, 91, 65, 17) << QString() << 0;
    QTest::newRow("Button3") << "Button3" << QRect(80, 91, 78, 17) << edit << 3;
    QTest::newRow("Shape4") << "Shape4" << QRect(176, 91, 65, 17) << QString() << 0;
    QTest::newRow("Button4") << "Button4" << QRect(248, 91, 78, 17) << edit << 4;
    QTest::newRow("CheckBox2") << "CheckBox2" << QRect(336, 91, 44, 19) << bold << 0;
    QTest::newRow("Shape5") << "Shape5" << QRect(9, 139, 65, 17) << QString() << 0;
    QTest::newRow("Button5") << "Button5" << QRect(80, 139, 78, 17) << edit << 5;
    QTest::newRow("Shape6") << "Shape6" << QRect(176, 139, 65, 17) << QString() << 0;
    QTest::newRow("Button6") << "Button6" << QRect(248, 139, 78, 17) << edit << 6;
    QTest::newRow("CheckBox3") << "CheckBox3" << QRect(336, 137, 44, 19) << bold << 0;
    QTest::newRow("Button7") << "Button7" << QRect(9, 168, 372, 25) << "Download new Derarader.csv" << 0;
    QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(332, 3, 56, 22) << "OK" << 0;
}

void TestSetupWindow::designLayout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, tag);

    Session session;
    QWidget* control = session.form2.findControl(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(ui::tagOf(control), tag);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), text);
    else
        QVERIFY(qobject_cast<ColorSwatch*>(control));
}

// A fixed white window titled "Setup" without close box, 392 wide, its labels dark blue; the download caption
// is kept from the translator.
void TestSetupWindow::windowFrameAndLabels()
{
    Session session;
    TForm2& form2 = session.form2;
    QCOMPARE(form2.windowTitle(), QStringLiteral("Setup"));
    QVERIFY(!(form2.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(form2.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(form2.minimumWidth(), 392);
    QCOMPARE(form2.maximumWidth(), 392);
    QCOMPARE(form2.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form2.findControl(QStringLiteral("Button7"))->property("notranslate").toBool(), true);
    auto* ok = form2.findControl<QPushButton>(QStringLiteral("SpeedButton1"));
    QVERIFY(ok->isFlat());
    QVERIFY(!ok->icon().isNull());

    const QList<std::pair<QString, QPoint>> labels = {
        {QStringLiteral("Background Color Player"), {8, 24}},   {QStringLiteral("Font Color Player"), {176, 24}},
        {QStringLiteral("Background Color Monster"), {8, 121}}, {QStringLiteral("Font Color Monster"), {176, 121}},
        {QStringLiteral("Background Color NPC"), {8, 73}},      {QStringLiteral("Font Color NPC"), {176, 73}},
    };
    for (int n = 1; n <= 6; ++n) {
        auto* label = form2.findControl<QLabel>(QStringLiteral("Label") + QString::number(n));
        QVERIFY(label);
        QCOMPARE(label->text(), labels.at(n - 1).first);
        QCOMPARE(label->pos(), labels.at(n - 1).second);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 64, 128));
    }
}

// A board without "Colors" shows light green, black, light blue, black, light red, black and no bold box; since
// no box changes state, nothing is written.
void TestSetupWindow::defaultsWithoutColors()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Plain.ini")));
    const QByteArray before = session.board();
    session.form2.show();
    QCOMPARE(session.swatchColors(), defaultSwatches());
    for (int n = 1; n <= 3; ++n)
        QVERIFY(!session.checkBox(n)->isChecked());
    QCOMPARE(session.board(), before);
    QVERIFY(session.dialogs.errors().isEmpty());
}

// Stored colours fill the swatches and the bold flags tick the boxes ("10" counts as bold).
void TestSetupWindow::showsStoredScheme()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Painted.ini")));
    session.form2.show();
    const QList<QColor> expected = {QColor(255, 0, 0),  QColor(255, 255, 255), QColor(0, 255, 0),
                                    QColor(0, 64, 128), QColor(0, 0, 255),     QColor(255, 255, 0)};
    QCOMPARE(session.swatchColors(), expected);
    QVERIFY(session.checkBox(1)->isChecked());
    QVERIFY(!session.checkBox(2)->isChecked());
    QVERIFY(session.checkBox(3)->isChecked());
}

// The window is 167 high without a download address (blanks only count as none) and 202 with one; the download
// button shows only in the tall window.
void TestSetupWindow::heightFollowsAddress_data()
{
    QTest::addColumn<QByteArray>("board");
    QTest::addColumn<int>("height");

    QTest::newRow("no key") << QByteArray("[CSV Reading Defaults]\nTrenner=;\n") << 167;
    QTest::newRow("no section") << QByteArray("[Panel 1]\nName=Mira\n") << 167;
    QTest::newRow("empty") << QByteArray("[CSV Reading Defaults]\nHTTP URL NEW CSV LIST=\n") << 167;
    QTest::newRow("blanks only") << QByteArray("[CSV Reading Defaults]\nHTTP URL NEW CSV LIST=   \t \n") << 167;
    QTest::newRow("control characters only")
        << QByteArray("[CSV Reading Defaults]\nHTTP URL NEW CSV LIST=\x01\x1f\n") << 167;
    QTest::newRow("address") << QByteArray("[CSV Reading Defaults]\nHTTP URL NEW CSV LIST=http://x/y.csv\n") << 202;
}

void TestSetupWindow::heightFollowsAddress()
{
    QFETCH(QByteArray, board);
    QFETCH(int, height);

    Session session;
    QVERIFY(session.openBoard(board));
    session.form2.show();
    QCOMPARE(session.form2.height(), height);
    QCOMPARE(session.form2.width(), 392);
    QWidget* button7 = session.form2.findControl(QStringLiteral("Button7"));
    QCOMPARE(button7->isVisible(), height == 202);
    if (height == 202)
        QVERIFY(session.form2.rect().contains(button7->geometry()));
}

// The caption names what follows the last "/", "\" or ":" of the address stripped of blanks and control
// characters; the stripped address is kept for the download.
void TestSetupWindow::downloadCaption_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("caption");

    QTest::newRow("blanks around") << QByteArray("  http://x/y/Derarader.csv  ") << "http://x/y/Derarader.csv"
                                   << "Download \"Derarader.csv\"";
    QTest::newRow("control characters around") << QByteArray("\x01\thttps://h/a/b.csv\x1f") << "https://h/a/b.csv"
                                               << "Download \"b.csv\"";
    QTest::newRow("backslash") << QByteArray("C:\\lists\\beasts.csv") << "C:\\lists\\beasts.csv"
                               << "Download \"beasts.csv\"";
    QTest::newRow("colon last") << QByteArray("http://host:8080") << "http://host:8080"
                                << "Download \"8080\"";
    QTest::newRow("no separator") << QByteArray("list.csv") << "list.csv"
                                  << "Download \"list.csv\"";
    QTest::newRow("slash at end") << QByteArray("http://host/dir/") << "http://host/dir/"
                                  << "Download \"\"";
    QTest::newRow("inner blank kept") << QByteArray("http://h/my list.csv") << "http://h/my list.csv"
                                      << "Download \"my list.csv\"";
}

void TestSetupWindow::downloadCaption()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, address);
    QFETCH(QString, caption);

    Session session;
    QVERIFY(session.openBoard("[CSV Reading Defaults]\nHTTP URL NEW CSV LIST=" + value + "\n"));
    session.form2.show();
    QCOMPARE(session.form2.downloadAddress, address);
    QCOMPARE(session.button(7)->text(), caption);
}

// Each showing puts the window in the middle of the screen, after its height has been set.
void TestSetupWindow::centredOnScreen()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Painted.ini")));
    session.form2.move(0, 0);
    session.form2.show();
    const QRect frame = session.form2.frameGeometry();
    QCOMPARE(session.form2.height(), 202);
    QCOMPARE(frame.left(), (1920 - frame.width()) / 2);
    QCOMPARE(frame.top(), (1080 - frame.height()) / 2);
}

// A colour chosen in the modal window is in the board file while the window is still open; OK closes it.
void TestSetupWindow::choiceWrittenBeforeWindowCloses()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Plain.ini")));
    session.dialogs.colors.enqueue(QColor(255, 0, 0));
    QByteArray whileOpen;
    QColor swatchWhileOpen;
    QTimer::singleShot(0, &session.form2, [&] {
        QTest::mouseClick(session.button(3), Qt::LeftButton);
        whileOpen = session.board();
        swatchWhileOpen = session.shape(3)->fillColor();
        QTest::mouseClick(session.form2.findControl<QPushButton>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
    });
    const int result = session.form2.exec();
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!session.form2.isVisible());
    QVERIFY2(whileOpen.contains("[Colors]\nBackground NPC=255\n"), whileOpen.constData());
    QCOMPARE(swatchWhileOpen, QColor(255, 0, 0));
    QCOMPARE(session.board(), whileOpen);
}

// Edit buttons 1 to 6 store background and font colour of players, NPCs and monsters, and fill their own swatch.
void TestSetupWindow::everyButtonWritesItsKey_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("1") << 1 << QByteArray("Background Player=1193046\n");
    QTest::newRow("2") << 2 << QByteArray("Font Player=1193046\n");
    QTest::newRow("3") << 3 << QByteArray("Background NPC=1193046\n");
    QTest::newRow("4") << 4 << QByteArray("Font NPC=1193046\n");
    QTest::newRow("5") << 5 << QByteArray("Background Monster=1193046\n");
    QTest::newRow("6") << 6 << QByteArray("Font Monster=1193046\n");
}

void TestSetupWindow::everyButtonWritesItsKey()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, line);

    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Plain.ini")));
    const QByteArray before = session.board();
    session.form2.show();
    // 1193046 = 0x123456: red 0x56, green 0x34, blue 0x12.
    session.dialogs.colors.enqueue(QColor(0x56, 0x34, 0x12));
    QTest::mouseClick(session.button(tag), Qt::LeftButton);

    QCOMPARE(session.board(), before + "\n[Colors]\n" + line);
    QList<QColor> expected = defaultSwatches();
    expected[tag - 1] = QColor(0x56, 0x34, 0x12);
    QCOMPARE(session.swatchColors(), expected);
}

// Cancelling the chooser leaves file and swatch as they were.
void TestSetupWindow::cancelWritesNothing()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Painted.ini")));
    session.form2.show();
    const QByteArray before = session.board();
    session.dialogs.colors.enqueue(std::nullopt);
    QTest::mouseClick(session.button(5), Qt::LeftButton);
    QCOMPARE(session.dialogs.texts(QStringLiteral("color")).size(), 1);
    QCOMPARE(session.board(), before);
    QCOMPARE(session.shape(5)->fillColor(), QColor(0, 0, 255));
}

// Accepting the colour the swatch already shows still writes the key.
void TestSetupWindow::sameColourStillWritten()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Plain.ini")));
    session.form2.show();
    session.dialogs.colors.enqueue(QColor(191, 222, 118));
    QTest::mouseClick(session.button(1), Qt::LeftButton);
    QVERIFY(session.board().endsWith("\n\n[Colors]\nBackground Player=7790271\n"));
}

// The chooser opens on the colour the swatch shows and offers the twenty preset colours.
void TestSetupWindow::chooserOpensOnSwatchWithPresets()
{
    Session session;
    QVERIFY(session.openBoard("[Colors]\nFont Monster=12345\n"));
    session.form2.show();
    QTest::mouseClick(session.button(6), Qt::LeftButton);
    QTest::mouseClick(session.button(3), Qt::LeftButton);
    QCOMPARE(session.dialogs.shown.size(), 2);
    const FakeDialogs::Shown& first = session.dialogs.shown.at(0);
    QCOMPARE(first.kind, QStringLiteral("color"));
    QCOMPARE(first.initialColor, board::colorFromValue(12345));
    QCOMPARE(first.customColors, appearance::presetCustomColors());
    QCOMPARE(first.customColors.at(9), QColor(255, 0, 0));
    QCOMPARE(session.dialogs.shown.at(1).initialColor, QColor(117, 186, 255));
}

// Every click on a bold box writes its state at once: "1" when ticked, "0" when cleared.
void TestSetupWindow::boldBoxWritesEveryChange()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Plain.ini")));
    session.form2.show();
    QTest::mouseClick(session.checkBox(2), Qt::LeftButton);
    QVERIFY(session.checkBox(2)->isChecked());
    QVERIFY(session.board().endsWith("[Colors]\nFont NPC Bold=1\n"));
    QTest::mouseClick(session.checkBox(2), Qt::LeftButton);
    QVERIFY(session.board().endsWith("[Colors]\nFont NPC Bold=0\n"));
    QTest::mouseClick(session.checkBox(3), Qt::LeftButton);
    QVERIFY(session.board().endsWith("[Colors]\nFont NPC Bold=0\nFont Monster Bold=1\n"));
}

// Showing writes a flag back only when it changes a box: "10" ticks box 1 and is stored as "1"; "true" and a
// missing flag leave their unticked boxes alone, so their lines stay as they are.
void TestSetupWindow::showingWritesBackChangedBoxesOnly()
{
    Session session;
    QVERIFY(session.openBoard("[Colors]\nFont Player Bold=10\nFont NPC Bold=true\n"));
    session.form2.show();
    QVERIFY(session.checkBox(1)->isChecked());
    QVERIFY(!session.checkBox(2)->isChecked());
    QCOMPARE(session.board(), QByteArray("[Colors]\nFont Player Bold=1\nFont NPC Bold=true\n"));
}

// Shown again for another board, the window shows that board and writes only into it; a box that must change
// state to show a missing flag stores it as "0".
void TestSetupWindow::refilledForAnotherBoard()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Painted.ini")));
    session.form2.show();
    session.form2.accept();
    const QByteArray first = session.board();

    QVERIFY(session.openBoard("[Panel 1]\nName=Ugo\n", QStringLiteral("Other")));
    session.form2.show();
    QCOMPARE(session.swatchColors(), defaultSwatches());
    QCOMPARE(session.board(), first);
    QCOMPARE(session.folder.read(QStringLiteral("ini/Other.ini")),
             QByteArray("[Panel 1]\nName=Ugo\n\n[Colors]\nFont Player Bold=0\nFont Monster Bold=0\n"));
    QCOMPARE(session.form2.height(), 167);
}

// When the board file cannot be written, the error is shown and swatch and box keep showing what the file holds.
void TestSetupWindow::failedWriteKeepsWhatFileHolds()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Plain.ini")));
    session.form2.show();
    // A folder where the board file should be makes every write fail.
    QVERIFY(QFile::remove(session.folder.filePath(kBoard)));
    QVERIFY(QDir().mkpath(session.folder.filePath(kBoard)));

    session.dialogs.colors.enqueue(QColor(1, 2, 3));
    QTest::mouseClick(session.button(2), Qt::LeftButton);
    QCOMPARE(session.shape(2)->fillColor(), QColor(Qt::black));
    QTest::mouseClick(session.checkBox(1), Qt::LeftButton);
    QVERIFY(!session.checkBox(1)->isChecked());

    const QStringList errors = session.dialogs.errors();
    QCOMPARE(errors.size(), 2);
    QVERIFY(errors.at(0).contains(QStringLiteral("Test.ini")));
    QVERIFY(session.form2.isVisible());
}

// Esc closes the window like OK (there is nothing to cancel); Enter on a bold box closes it too and opens no
// chooser.
void TestSetupWindow::escapeAndEnterClose()
{
    Session session;
    QVERIFY(session.openFixture(QStringLiteral("appearance/Plain.ini")));
    session.form2.show();
    QTest::keyClick(&session.form2, Qt::Key_Escape);
    QVERIFY(!session.form2.isVisible());
    QCOMPARE(session.form2.result(), int(QDialog::Accepted));

    session.form2.show();
    session.checkBox(2)->setFocus();
    QTest::keyClick(session.checkBox(2), Qt::Key_Return);
    QVERIFY(!session.form2.isVisible());
    QVERIFY(session.dialogs.shown.isEmpty());
}

// Without an open board the window says so instead of crashing, and the Edit buttons write nowhere.
void TestSetupWindow::withoutOpenBoardReportsError()
{
    Session session;
    session.form2.show();
    QCOMPARE(session.dialogs.errors().size(), 1);
    session.dialogs.colors.enqueue(QColor(1, 2, 3));
    QTest::mouseClick(session.button(1), Qt::LeftButton);
    QCOMPARE(session.dialogs.errors().size(), 2);
    QCOMPARE(session.dialogs.colors.size(), 1);
}

QTEST_MAIN(TestSetupWindow)
#include "tst_setupwindow.moc"

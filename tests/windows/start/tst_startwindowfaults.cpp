// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VitrackApp.h"
#include "ui/PictureBox.h"
#include "ui/Translator.h"
#include "windows/board/TForm1.h"
#include "windows/start/TForm4.h"

#include "support/FakeDialogs.h"
#include "support/TestFolder.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

namespace {

const QString SettingsFile = QStringLiteral("setup/Vitrack Settings.set");

// A point of the list's viewport below its last entry.
QPoint belowLastEntry(const QListWidget& list)
{
    const QRect last = list.visualItemRect(list.item(list.count() - 1));
    const QPoint point(last.center().x(), last.bottom() + 40);
    return point;
}

} // namespace

// The start window's answers to clicks in the wrong place and to a settings file it cannot read.
class TestStartWindowFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void clickBelowTheEntriesKeepsTheSelection_data();
    void clickBelowTheEntriesKeepsTheSelection();
    void unreadableSettingsReadAsDefaults();
};

void TestStartWindowFaults::initTestCase()
{
    // The catalogues are named after the program, not after this test.
    ui::Translator::setProgramName(QStringLiteral("vitrack"));
}

void TestStartWindowFaults::clickBelowTheEntriesKeepsTheSelection_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("double click below the entries") << "double click";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("delete button") << "delete";
}

// A click in the empty part of the list, below the last entry, keeps the selected board: a double click there,
// Enter and the delete button then act on it.
void TestStartWindowFaults::clickBelowTheEntriesKeepsTheSelection()
{
    QFETCH(QString, then);

    TestFolder folder;
    for (const char* name : {"ini/A.ini", "ini/B.ini", "ini/C.ini"})
        folder.write(QString::fromLatin1(name), "");
    FakeDialogs dialogs;
    dialogs.answers.enqueue(true);
    VitrackApp app;
    app.start();
    QListWidget* list = app.form4().ListBox1;
    QCOMPARE(list->count(), 3);
    const QPoint empty = belowLastEntry(*list);
    QVERIFY(empty.y() < list->viewport()->height());

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(list->currentItem()->text(), QStringLiteral("B"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);

    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(), QStringLiteral("B"));
    QVERIFY(list->currentItem()->isSelected());
    QCOMPARE(list->selectedItems().size(), 1);

    if (then == "double click") {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
        QCOMPARE(app.form1().boardFileName, QStringLiteral("B.ini"));
        QVERIFY(app.form1().isVisible());
        QVERIFY(!app.form4().isVisible());
    } else if (then == "Enter") {
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(app.form1().boardFileName, QStringLiteral("B.ini"));
        QVERIFY(app.form1().isVisible());
    } else {
        QTest::mouseClick(app.form4().Image3, Qt::LeftButton);
        QCOMPARE(dialogs.texts(QStringLiteral("question")).size(), 1);
        QVERIFY(dialogs.texts(QStringLiteral("question")).first().contains(QStringLiteral("\"B\"")));
        QVERIFY(!folder.exists(QStringLiteral("ini/B.ini")));
        QVERIFY(folder.exists(QStringLiteral("ini/A.ini")));
    }
    QVERIFY(dialogs.errors().isEmpty());
}

// A settings file that cannot be read (a folder in its place) is reported once and reads as the defaults; the
// rest of the showing goes on: the boards are listed and the language is applied.
void TestStartWindowFaults::unreadableSettingsReadAsDefaults()
{
    TestFolder folder;
    folder.write(QStringLiteral("ini/A.ini"), "");
    folder.write(QStringLiteral("ini/B.ini"), "");
    folder.copyFixture(QStringLiteral("languages/vitrack.de.po"), QStringLiteral("languages/vitrack.de.po"));
    QVERIFY(QDir().mkpath(folder.filePath(SettingsFile)));
    FakeDialogs dialogs;
    VitrackApp app;
    app.form1().move(300, 200);
    app.start();

    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY2(dialogs.errors().first().contains(folder.filePath(SettingsFile)), qPrintable(dialogs.errors().first()));
    QVERIFY(app.form4().isVisible());
    QCOMPARE(app.form4().ListBox1->count(), 2);
    QCOMPARE(app.form4().ListBox1->currentItem()->text(), QStringLiteral("A"));
    QCOMPARE(app.form4().ComboBoxEx1->currentText(), QStringLiteral("de"));
    QCOMPARE(app.form4().Label4->text(), QStringLiteral("Lade Dateien..."));
    QCOMPARE(app.form1().pos(), QPoint(0, 0));
    QVERIFY(QFileInfo(folder.filePath(SettingsFile)).isDir());

    // The list works as usual.
    QTest::keyClick(app.form4().ListBox1, Qt::Key_Return);
    QVERIFY(app.form1().isVisible());
    QVERIFY(app.form1().boardLoaded());
}

QTEST_MAIN(TestStartWindowFaults)
#include "tst_startwindowfaults.moc"

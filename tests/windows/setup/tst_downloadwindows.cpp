// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/download/DownloadModule.h"
#include "support/BoardSession.h"
#include "support/TestHttpServer.h"
#include "ui/Application.h"
#include "ui/Translator.h"
#include "windows/board/TForm1.h"
#include "windows/setup/TForm2.h"
#include "windows/start/TForm4.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray OldList = "# the list the board starts with\r\n"
                           "N;Alter Zwerg;20;10;9;8;11;0;0\r\n"
                           "M;Alter Ork;30;12;10;8;9;0;0\r\n";
const QByteArray NewList = "N;Neue Elfe;25;11;9;12;14;5;3\n"
                           "M;Neuer Troll;60;8;14;0;7;0;0\n"
                           "M;Neuer Goblin;12;9;8;10;12;0;0\n";
const QByteArray NewListStored = "N;Neue Elfe;25;11;9;12;14;5;3\r\n"
                                 "M;Neuer Troll;60;8;14;0;7;0;0\r\n"
                                 "M;Neuer Goblin;12;9;8;10;12;0;0\r\n";
const QString Board = u"Board"_s;

} // namespace

class TestDownloadWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buttonShowsTheFileOfTheAddress();
    void activation_data();
    void activation();
    void messagesComeFromStartWindowLabels_data();
    void messagesComeFromStartWindowLabels();
    void failedActivationShowsFailureMessage();
    void missingModuleIsNamedInTheInterfaceLanguage();

private:
    // Opens a board whose download address is address from the start window, as a user does.
    void openBoard(const QByteArray& address);
    // Shows the setup window with Ctrl+S on the board window, runs action in it and closes it with OK.
    void inSetupWindow(const std::function<void(TForm2&)>& action);
    void clickDownload();
    QComboBox* box(const QString& name) const { return m_session->board().findControl<QComboBox>(name); }
    QString field(const QString& name) const { return m_session->edit(name)->text(); }

    TestHttpServer m_server;
    std::unique_ptr<BoardSession> m_session;
    QByteArray m_boardBeforeClick;
    QByteArray m_boardAfterClick;
};

void TestDownloadWindows::initTestCase()
{
    clearProxyEnvironment();
    useBuiltDownloadModule();
    // The catalogues are named after the program, not after this test.
    ui::Translator::setProgramName(u"vitrack"_s);
    QVERIFY(m_server.listen());
    m_server.setResponse("/lists/Neu.csv", TestHttpServer::ok(NewList));
    m_server.setResponse("/lists/Leer.csv", TestHttpServer::ok("\r\n \r\n"));
    m_server.setResponse("/lists/Fehlt.csv", TestHttpServer::status(404));
    // A captive portal's login page, answered with status 200 for any address.
    TestHttpServer::Response portal = TestHttpServer::ok("<!DOCTYPE html>\n<html><body><script>var a=1;b=2;c=3;d=4;"
                                                         "e=5;f=6;g=7;h=8;i=9;</script>Anmelden</body></html>\n");
    portal.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html")));
    m_server.setResponse("/lists/Portal.csv", portal);
    // 300 lines of 24 bytes, sent chunked; after 2,400 bytes (100 lines) comes a chunk size that is no number.
    QByteArray lines;
    for (int i = 0; i < 300; ++i)
        lines += "M;Kreatur " + QByteArray::number(i).rightJustified(3, '0') + ";5;1;1;1;1\n";
    m_server.setResponse("/lists/Abgerissen.csv", TestHttpServer::chunked(lines, 240, 2400));
}

void TestDownloadWindows::init()
{
    m_session = std::make_unique<BoardSession>();
    m_session->folder.write(u"csv/Vitrack.csv"_s, OldList);
}

void TestDownloadWindows::cleanup()
{
    m_session.reset();
}

void TestDownloadWindows::openBoard(const QByteArray& address)
{
    m_session->addBoard(Board, "[CSV Reading Defaults]\r\n"
                               "HTTP URL NEW CSV LIST= " +
                                   address +
                                   " \r\n"
                                   "Check Monster=M\r\n");
    QVERIFY(m_session->open(Board));
    QVERIFY(m_session->activate());
}

void TestDownloadWindows::inSetupWindow(const std::function<void(TForm2&)>& action)
{
    TForm2& setup = m_session->setupWindow();
    // Runs the action the first time the setup window is up, and closes the window with OK each time it is up;
    // so a setup window that came back after a download would be counted, not wait for ever.
    int shown = 0;
    QTimer driver;
    driver.setInterval(0);
    connect(&driver, &QTimer::timeout, &setup, [&] {
        if (QApplication::activeModalWidget() != &setup)
            return;
        if (++shown == 1)
            action(setup);
        QTest::mouseClick(setup.findControl<QPushButton>(u"SpeedButton1"_s), Qt::LeftButton);
        if (setup.isVisible())
            setup.reject();
    });
    driver.start();
    m_session->pressKey(Qt::Key_S, Qt::ControlModifier);
    driver.stop();
    QCOMPARE(shown, 1);
    QVERIFY(!setup.isVisible());
}

void TestDownloadWindows::clickDownload()
{
    auto* button = m_session->setupWindow().findControl<QPushButton>(u"Button7");
    QVERIFY(button);
    QVERIFY(button->isVisible());
    m_boardBeforeClick = m_session->boardBytes(Board);
    QTest::mouseClick(button, Qt::LeftButton);
    m_boardAfterClick = m_session->boardBytes(Board);
}

// The setup window offers the download under the name of the file the address ends in.
void TestDownloadWindows::buttonShowsTheFileOfTheAddress()
{
    openBoard(m_server.url(u"/lists/Neu.csv"_s).toLatin1());
    QString caption;
    inSetupWindow([&](TForm2& setup) { caption = setup.findControl<QPushButton>(u"Button7")->text(); });
    QCOMPARE(caption, u"Download \"Neu.csv\""_s);
}

// No keeps the board's boxes and picks on the old list while the file holds the new one; Yes shows the new list
// at once and blanks every NPC and monster panel. The board file never changes.
void TestDownloadWindows::activation_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestDownloadWindows::activation()
{
    QFETCH(bool, answer);
    openBoard(m_server.url(u"/lists/Neu.csv"_s).toLatin1());
    QCOMPARE(items(box(u"ComboBox_1_1"_s)), (QStringList{u" "_s, u"Alter Zwerg"_s}));
    QCOMPARE(items(box(u"ComboBox_3_6"_s)), (QStringList{u" "_s, u"Alter Ork"_s}));
    QVERIFY(pick(box(u"ComboBox_1_1"_s), 1));
    QVERIFY(pick(box(u"ComboBox_2_3"_s), 1));
    QCOMPARE(field(u"Edit_HP_2_1"_s), u"20"_s);
    QCOMPARE(field(u"Edit_HP_3_3"_s), u"30"_s);

    m_session->dialogs.answers.enqueue(answer);
    inSetupWindow([&](TForm2&) { clickDownload(); });

    QCOMPARE(m_session->dialogs.texts(u"confirm"_s),
             QStringList{u"The new list has been downloaded successfully.\nDo you want to activate the new list?"_s});
    QVERIFY(m_session->dialogs.shown.constFirst().waitCursorShown);
    QVERIFY(m_session->dialogs.texts(u"message"_s).isEmpty());
    QVERIFY(m_session->dialogs.errors().isEmpty());
    QVERIFY(!ui::isWaitCursorShown());
    QCOMPARE(m_session->folder.read(u"csv/Vitrack.csv"_s), NewListStored);
    QCOMPARE(m_boardAfterClick, m_boardBeforeClick);

    if (answer) {
        for (int c = 1; c <= 6; ++c) {
            QCOMPARE(items(box(u"ComboBox_1_%1"_s.arg(c))), (QStringList{u" "_s, u"Neue Elfe"_s}));
            for (int k = 2; k <= 3; ++k) {
                const QString name = u"ComboBox_%1_%2"_s.arg(k).arg(c);
                QCOMPARE(items(box(name)), (QStringList{u" "_s, u"Neuer Goblin"_s, u"Neuer Troll"_s}));
            }
        }
        QCOMPARE(field(u"Edit_HP_2_1"_s), QString());
        QCOMPARE(field(u"Edit_HP_3_3"_s), QString());
        QCOMPARE(box(u"ComboBox_2_3"_s)->currentIndex(), 0);
    } else {
        QCOMPARE(items(box(u"ComboBox_1_1"_s)), (QStringList{u" "_s, u"Alter Zwerg"_s}));
        QCOMPARE(items(box(u"ComboBox_3_6"_s)), (QStringList{u" "_s, u"Alter Ork"_s}));
        QCOMPARE(field(u"Edit_HP_2_1"_s), u"20"_s);
        QCOMPARE(field(u"Edit_HP_3_3"_s), u"30"_s);
    }
}

// The messages are the captions of the start window's hidden labels at the moment they are shown.
void TestDownloadWindows::messagesComeFromStartWindowLabels_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::newRow("blank list, Label13 changed")
        << QByteArray("/lists/Leer.csv") << u"Label13"_s << u"Keine Liste erhalten!"_s;
    QTest::newRow("404, Label14 as built") << QByteArray("/lists/Fehlt.csv") << u"Label14"_s << QString();
    QTest::newRow("chunked list cut after 100 of 300 lines, Label14 as built")
        << QByteArray("/lists/Abgerissen.csv") << u"Label14"_s << QString();
    QTest::newRow("HTML page with status 200, Label14 as built")
        << QByteArray("/lists/Portal.csv") << u"Label14"_s << QString();
    QTest::newRow("404, Label14 changed")
        << QByteArray("/lists/Fehlt.csv") << u"Label14"_s << u"Vielleicht fehlt OpenSSL!"_s;
}

void TestDownloadWindows::messagesComeFromStartWindowLabels()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    openBoard(m_server.url(QString::fromLatin1(path)).toLatin1());
    auto* hidden = m_session->startWindow().findControl<QLabel>(label);
    QVERIFY(hidden);
    if (!caption.isEmpty())
        hidden->setText(caption);
    const QString expected = hidden->text();

    inSetupWindow([&](TForm2&) { clickDownload(); });

    QCOMPARE(m_session->dialogs.texts(u"message"_s), QStringList{expected});
    QVERIFY(m_session->dialogs.shown.constFirst().waitCursorShown);
    QVERIFY(m_session->dialogs.texts(u"confirm"_s).isEmpty());
    QVERIFY(!ui::isWaitCursorShown());
    QCOMPARE(m_session->folder.read(u"csv/Vitrack.csv"_s), OldList);
    QCOMPARE(m_boardAfterClick, m_boardBeforeClick);
    QCOMPARE(items(box(u"ComboBox_1_1"_s)), (QStringList{u" "_s, u"Alter Zwerg"_s}));
}

// A new list that cannot be read when it is activated gets the download's one failure message, not a message of
// the bestiary's own; the boxes keep the creatures they had.
void TestDownloadWindows::failedActivationShowsFailureMessage()
{
    openBoard(m_server.url(u"/lists/Neu.csv"_s).toLatin1());
    m_session->dialogs.answers.enqueue(true);
    // While the question is up, something takes the new file's place: a folder of the same name.
    m_session->dialogs.onShow = [this](const FakeDialogs::Shown& shown) {
        if (shown.kind != u"confirm"_s)
            return;
        QVERIFY(QFile::remove(m_session->folder.filePath(u"csv/Vitrack.csv"_s)));
        QVERIFY(QDir().mkpath(m_session->folder.filePath(u"csv/Vitrack.csv/in-the-way"_s)));
    };

    inSetupWindow([&](TForm2&) { clickDownload(); });

    QCOMPARE(m_session->dialogs.texts(u"message"_s), QStringList{u"Maybe OPEN-SSL is missing!"_s});
    QVERIFY(m_session->dialogs.errors().isEmpty());
    QVERIFY(!ui::isWaitCursorShown());
    QCOMPARE(m_boardAfterClick, m_boardBeforeClick);
    QCOMPARE(items(box(u"ComboBox_1_1"_s)), (QStringList{u" "_s, u"Alter Zwerg"_s}));
}

// Without the download module, a click on the download button names the missing file in the interface language
// (German here, from the shipped catalogue); nothing is fetched, and the board, its boxes and both files stay as
// they were.
void TestDownloadWindows::missingModuleIsNamedInTheInterfaceLanguage()
{
    for (const char* code : {"de", "en"}) {
        const QString shipped = u"vitrack."_s + QLatin1StringView(code) + u".po"_s;
        QFile file(QStringLiteral(SHIPPED_LANGUAGES_DIR "/") + shipped);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_session->folder.write(u"languages/"_s + shipped, file.readAll());
    }
    m_session->folder.write(u"setup/Vitrack Settings.set"_s, "[Settings]\nlanguage=0\n");
    const QString missing = m_session->folder.filePath(u"vitrack-download.so"_s);
    appearance::downloadModule::setPath(missing);
    const auto restore = qScopeGuard([] { useBuiltDownloadModule(); });
    openBoard(m_server.url(u"/lists/Neu.csv"_s).toLatin1());
    QVERIFY(pick(box(u"ComboBox_1_1"_s), 1));
    m_server.requests.clear();

    inSetupWindow([&](TForm2&) { clickDownload(); });

    QCOMPARE(
        m_session->dialogs.texts(u"message"_s),
        QStringList{u"Der Download kann nicht beginnen: Die Programmdatei \u201E%1\u201C, die er braucht, fehlt "
                    "oder lässt sich nicht laden. Eine erneute Installation von Vitrack stellt sie wieder her."_s.arg(
                        missing)});
    QVERIFY(m_session->dialogs.errors().isEmpty());
    QVERIFY(m_server.requests.isEmpty());
    QVERIFY(!ui::isWaitCursorShown());
    QCOMPARE(m_session->folder.read(u"csv/Vitrack.csv"_s), OldList);
    QCOMPARE(m_boardAfterClick, m_boardBeforeClick);
    QCOMPARE(items(box(u"ComboBox_1_1"_s)), (QStringList{u" "_s, u"Alter Zwerg"_s}));
    QCOMPARE(field(u"Edit_HP_2_1"_s), u"20"_s);
}

QTEST_MAIN(TestDownloadWindows)
#include "tst_downloadwindows.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VitrackApp.h"
#include "storage/TranslationCatalogue.h"
#include "ui/Translator.h"
#include "windows/board/TForm1.h"
#include "windows/setup/TForm2.h"
#include "windows/start/LanguageBox.h"
#include "windows/start/TForm4.h"

#include "support/BoardSession.h"
#include "support/FakeDialogs.h"
#include "support/TestFolder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {

const QString SettingsFile = QStringLiteral("setup/Vitrack Settings.set");

// The design texts of the start window that the test catalogues translate.
const QString DeleteQuestion = QStringLiteral("Soll der ausgewählte Eintrag gelöscht werden?");
const QString DeleteTitle = QStringLiteral("Abfrage");
const QString Loading = QStringLiteral("loading Files...");
const QString DownloadQuestion =
    QStringLiteral("The new list has been downloaded successfully.\nDo you want to activate the new list?");

// A program folder with one board, so the start window stays open, and the given translation fixtures.
void prepare(const TestFolder& folder, const QStringList& catalogues)
{
    folder.write(QStringLiteral("ini/A.ini"), QByteArray());
    for (const QString& name : catalogues)
        folder.copyFixture(QStringLiteral("languages/") + name, QStringLiteral("languages/") + name);
}

QComboBox* languageList(VitrackApp& app)
{
    return app.form4().findControl<QComboBox>(u"ComboBoxEx1");
}

QString caption(VitrackApp& app, QStringView label)
{
    return app.form4().findControl<QLabel>(label)->text();
}

// Opens the language list and picks an entry with the keyboard, as a user does.
void pickLanguage(VitrackApp& app, int index)
{
    QComboBox* combo = languageList(app);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    while (view->currentIndex().row() < index)
        QTest::keyClick(view, Qt::Key_Down);
    while (view->currentIndex().row() > index)
        QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
}

// Qt's own caption of the Yes button of a question, as the program's questions show it.
QString yesButtonText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstStartAppliesGerman();
    void pickingEnglishStoresItAndSwitchesEveryWindow();
    void storedChoiceIsAppliedAfterRestart();
    void deleteQuestionTextsFollowTheLanguage();
    void pickingALanguageWithoutTranslationOnlyStoresIt();
    void switchingBackRestoresTheTexts();
    void pickingTheSameEntryStoresItAgain();
    void catalogueIsReadOncePerLanguage();
    void failedStoreKeepsTheLanguage();
    void storedChoiceWithoutEntryMeansGerman_data();
    void storedChoiceWithoutEntryMeansGerman();
    void programCaptionsStayAsBuilt();
    void shippedCataloguesCoverEveryText_data();
    void shippedCataloguesCoverEveryText();
    void windowBuiltLateShowsTheLanguageInEffect_data();
    void windowBuiltLateShowsTheLanguageInEffect();
    void languageBoxLooksAsItsStyleSheetDraws_data();
    void languageBoxLooksAsItsStyleSheetDraws();
    void ownMessagesSpeakTheInterfaceLanguage_data();
    void ownMessagesSpeakTheInterfaceLanguage();
    void enterOpensTheBoardRightAfterALanguagePick_data();
    void enterOpensTheBoardRightAfterALanguagePick();
};

void TestLanguage::initTestCase()
{
    // The catalogues are named after the program, not after this test.
    ui::Translator::setProgramName(QStringLiteral("vitrack"));
}

// A first start without settings file selects "de", applies the German catalogue and Qt's German buttons,
// and writes nothing.
void TestLanguage::firstStartAppliesGerman()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();

    QComboBox* combo = languageList(app);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->currentText(), QStringLiteral("de"));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("en"));
    QVERIFY(!combo->isEditable());
    QVERIFY(!combo->itemIcon(0).pixmap(25, 15).isNull());
    QVERIFY(!combo->itemIcon(1).pixmap(25, 15).isNull());

    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade Dateien..."));
    QCOMPARE(caption(app, u"Label12"), QStringLiteral("Die neue Liste wurde erfolgreich heruntergeladen.\n"
                                                      "Soll die neue Liste aktiviert werden?"));
    QCOMPARE(app.form4().findControl(u"Button1")->toolTip(), QStringLiteral("Programm beenden"));
    QCOMPARE(app.form2().windowTitle(), QStringLiteral("Einstellungen"));
    QCOMPARE(caption(app, u"Label9"), DeleteQuestion);
    QCOMPARE(yesButtonText(), QStringLiteral("&Ja"));
    QVERIFY(!folder.exists(SettingsFile));
    QVERIFY(dialogs.shown.isEmpty());
}

// Picking "en" stores index 1 and puts English on every open window at once, hidden labels included; a
// control's own entry wins over the entry without context, fuzzy entries and language codes stay untranslated.
void TestLanguage::pickingEnglishStoresItAndSwitchesEveryWindow()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();

    pickLanguage(app, 1);

    QCOMPARE(folder.read(SettingsFile), QByteArray("[Settings]\nlanguage=1\n"));
    QCOMPARE(languageList(app)->currentText(), QStringLiteral("en"));
    QCOMPARE(caption(app, u"Label9"), QStringLiteral("Delete the selected entry?"));
    QCOMPARE(caption(app, u"Label10"), QStringLiteral("Query"));
    QCOMPARE(caption(app, u"Label1"), QStringLiteral("VITRACK"));
    QCOMPARE(app.form4().windowTitle(), QStringLiteral("Vitrack (English)"));
    QCOMPARE(app.form4().findControl(u"Image2")->toolTip(), QStringLiteral("Add entry"));
    QCOMPARE(app.form2().windowTitle(), QStringLiteral("Settings"));
    // Without an English entry the design text comes back, also over the German translation.
    QCOMPARE(caption(app, u"Label4"), Loading);
    QCOMPARE(caption(app, u"Label12"), DownloadQuestion);
    QCOMPARE(app.form4().findControl(u"Button1")->toolTip(), QStringLiteral("Close Application"));
    QCOMPARE(caption(app, u"Label8"), QStringLiteral("Datei existiert bereits!"));
    QCOMPARE(languageList(app)->itemText(0), QStringLiteral("de"));
    QCOMPARE(languageList(app)->itemText(1), QStringLiteral("en"));
    QCOMPARE(yesButtonText(), QStringLiteral("&Yes"));
    QVERIFY(dialogs.shown.isEmpty());
}

// After a restart on the same program folder "en" is selected and applied.
void TestLanguage::storedChoiceIsAppliedAfterRestart()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    FakeDialogs dialogs;
    {
        VitrackApp first;
        first.start();
        pickLanguage(first, 1);
    }
    VitrackApp app;
    app.start();

    QCOMPARE(languageList(app)->currentIndex(), 1);
    QCOMPARE(caption(app, u"Label9"), QStringLiteral("Delete the selected entry?"));
    QCOMPARE(app.form2().windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(yesButtonText(), QStringLiteral("&Yes"));
    QCOMPARE(folder.read(SettingsFile), QByteArray("[Settings]\nlanguage=1\n"));
}

// The delete question reads its title and text from Label10 and Label9 when it is asked, so it follows the
// language picked last.
void TestLanguage::deleteQuestionTextsFollowTheLanguage()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    folder.write(SettingsFile, "[Settings]\nlanguage=1\n");
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    QCOMPARE(caption(app, u"Label10"), QStringLiteral("Query"));
    QCOMPARE(caption(app, u"Label9"), QStringLiteral("Delete the selected entry?"));

    pickLanguage(app, 0);
    QCOMPARE(caption(app, u"Label10"), DeleteTitle);
    QCOMPARE(caption(app, u"Label9"), DeleteQuestion);
}

// Picking "en" with no English catalogue stores index 1 and leaves every text, Qt's included, as it was.
void TestLanguage::pickingALanguageWithoutTranslationOnlyStoresIt()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po")});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade Dateien..."));

    pickLanguage(app, 1);

    QCOMPARE(folder.read(SettingsFile), QByteArray("[Settings]\nlanguage=1\n"));
    QCOMPARE(languageList(app)->currentText(), QStringLiteral("en"));
    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade Dateien..."));
    QCOMPARE(caption(app, u"Label9"), DeleteQuestion);
    QCOMPARE(app.form2().windowTitle(), QStringLiteral("Einstellungen"));
    QCOMPARE(yesButtonText(), QStringLiteral("&Ja"));
    QVERIFY(dialogs.shown.isEmpty());
}

// German, English and German again: each language starts from the design texts, so nothing of the previous
// language is left over and nothing is translated twice.
void TestLanguage::switchingBackRestoresTheTexts()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    pickLanguage(app, 1);
    pickLanguage(app, 0);

    QCOMPARE(folder.read(SettingsFile), QByteArray("[Settings]\nlanguage=0\n"));
    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade Dateien..."));
    QCOMPARE(caption(app, u"Label9"), DeleteQuestion);
    QCOMPARE(caption(app, u"Label1"), QStringLiteral("Vitrack"));
    QCOMPARE(app.form4().windowTitle(), QStringLiteral("Vitrack"));
    QCOMPARE(app.form4().findControl(u"Image2")->toolTip(), QStringLiteral("Eintrag zufügen"));
    QCOMPARE(app.form2().windowTitle(), QStringLiteral("Einstellungen"));
    QCOMPARE(yesButtonText(), QStringLiteral("&Ja"));
}

// Picking the entry that is already selected stores the choice again.
void TestLanguage::pickingTheSameEntryStoresItAgain()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    QVERIFY(!folder.exists(SettingsFile));

    pickLanguage(app, 0);
    QCOMPARE(folder.read(SettingsFile), QByteArray("[Settings]\nlanguage=0\n"));
    QVERIFY(QFile::remove(folder.filePath(SettingsFile)));
    pickLanguage(app, 0);
    QCOMPARE(folder.read(SettingsFile), QByteArray("[Settings]\nlanguage=0\n"));
}

// The catalogue of a language is read when the language changes, not again each time the same one is applied
// (libgettextpo keeps a little memory of every read): a changed file shows after switching away and back.
void TestLanguage::catalogueIsReadOncePerLanguage()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade Dateien..."));

    const QString catalogue = QStringLiteral("languages/vitrack.de.po");
    folder.write(catalogue, folder.read(catalogue).replace("Lade Dateien...", "Lade alles..."));
    pickLanguage(app, 0);
    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade Dateien..."));

    pickLanguage(app, 1);
    pickLanguage(app, 0);
    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade alles..."));
}

// When the settings file cannot be written the error box shows, the language is not applied and the list
// shows the language that stays in effect.
void TestLanguage::failedStoreKeepsTheLanguage()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    QVERIFY(QDir().mkpath(folder.filePath(SettingsFile)));

    pickLanguage(app, 1);

    QCOMPARE(dialogs.errors().size(), 1);
    QVERIFY2(dialogs.errors().constFirst().contains(QStringLiteral("Vitrack Settings.set")),
             qPrintable(dialogs.errors().constFirst()));
    QCOMPARE(languageList(app)->currentIndex(), 0);
    QCOMPARE(caption(app, u"Label9"), DeleteQuestion);
    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade Dateien..."));
    QCOMPARE(yesButtonText(), QStringLiteral("&Ja"));
    QVERIFY(QFileInfo(folder.filePath(SettingsFile)).isDir());
}

void TestLanguage::storedChoiceWithoutEntryMeansGerman_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("2") << QByteArray("[Settings]\nlanguage=2\n");
    QTest::newRow("7") << QByteArray("[Settings]\nlanguage=7\n");
    QTest::newRow("-1") << QByteArray("[Settings]\nlanguage=-1\n");
    QTest::newRow("not a number") << QByteArray("[Settings]\nlanguage=en\n");
}

// A stored index that names no entry shows and applies "de", the first entry, and the file stays as it was.
void TestLanguage::storedChoiceWithoutEntryMeansGerman()
{
    QFETCH(QByteArray, settings);
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    folder.write(SettingsFile, settings);
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();

    QCOMPARE(languageList(app)->currentIndex(), 0);
    QCOMPARE(languageList(app)->currentText(), QStringLiteral("de"));
    QCOMPARE(caption(app, u"Label4"), QStringLiteral("Lade Dateien..."));
    QCOMPARE(yesButtonText(), QStringLiteral("&Ja"));
    QCOMPARE(folder.read(SettingsFile), settings);
    QVERIFY(dialogs.shown.isEmpty());
}

// The board window's caption and the download button's caption are built by the program and keep what the
// program put there.
void TestLanguage::programCaptionsStayAsBuilt()
{
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po")});
    folder.write(QStringLiteral("languages/vitrack.en.po"),
                 "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                 "msgctxt \"TForm1.Caption\"\nmsgid \"Goblins\"\nmsgstr \"Kobolde\"\n\n"
                 "msgid \"Goblins\"\nmsgstr \"Kobolde\"\n\n"
                 "msgctxt \"TForm2.Button7.Caption\"\nmsgid \"Download new Derarader.csv\"\nmsgstr \"Neu laden\"\n\n"
                 "msgid \"Download new Derarader.csv\"\nmsgstr \"Neu laden\"\n");
    FakeDialogs dialogs;
    VitrackApp app;
    auto* download = app.form2().findControl<QPushButton>(u"Button7");
    QVERIFY(download);
    const QString designedDownload = download->text();
    app.form1().setWindowTitle(QStringLiteral("Goblins"));
    app.start();
    pickLanguage(app, 1);
    QCOMPARE(app.form1().windowTitle(), QStringLiteral("Goblins"));
    QCOMPARE(download->text(), designedDownload);
    download->setText(QStringLiteral("Download \"Goblins.csv\""));
    pickLanguage(app, 0);
    QCOMPARE(app.form1().windowTitle(), QStringLiteral("Goblins"));
    QCOMPARE(download->text(), QStringLiteral("Download \"Goblins.csv\""));
}

void TestLanguage::shippedCataloguesCoverEveryText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("deleteQuestion");
    QTest::newRow("de") << QStringLiteral("de") << 0 << DeleteQuestion;
    QTest::newRow("en") << QStringLiteral("en") << 1 << QStringLiteral("Do you want to delete the selected entry?");
}

// The catalogues that ship with the program translate every design text of every window, and the program
// finds and applies them.
void TestLanguage::shippedCataloguesCoverEveryText()
{
    QFETCH(QString, code);
    QFETCH(int, entry);
    QFETCH(QString, deleteQuestion);
    TestFolder folder;
    prepare(folder, {});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();

    QString error;
    const std::optional<ui::TranslationCatalogue> catalogue = ui::TranslationCatalogue::readPo(
        QStringLiteral(SHIPPED_LANGUAGES_DIR "/vitrack.") + code + QStringLiteral(".po"), &error);
    QVERIFY2(catalogue, qPrintable(error));
    const QList<QWidget*> windows = app.windows();
    QCOMPARE(windows.size(), 3);
    QStringList missing;
    QStringList checked;
    for (QWidget* window : windows) {
        const QList<ui::Translator::Text> texts = ui::Translator::texts(window);
        for (const ui::Translator::Text& text : texts)
            checked.append(text.context);
        for (const ui::Translator::Text& text : texts)
            if (!catalogue->lookup(text.context, text.designText))
                missing.append(text.context + QStringLiteral(": ") + text.designText);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    // Hidden labels, hints and window titles are among the texts checked.
    for (const char* context : {"TForm4.Label9.Caption", "TForm4.Image2.Hint", "TForm2.Caption"})
        QVERIFY2(checked.contains(QString::fromLatin1(context)), context);

    const QString shipped = QStringLiteral("vitrack.") + code + QStringLiteral(".po");
    folder.write(QStringLiteral("languages/") + shipped, [&] {
        QFile file(QStringLiteral(SHIPPED_LANGUAGES_DIR "/") + shipped);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    pickLanguage(app, entry);
    QCOMPARE(caption(app, u"Label9"), deleteQuestion);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestLanguage::windowBuiltLateShowsTheLanguageInEffect_data()
{
    QTest::addColumn<QStringList>("catalogues");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("pickEnglish");
    QTest::addColumn<QString>("setupTitle");
    const QStringList both{QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")};
    const QStringList german{QStringLiteral("vitrack.de.po")};
    QTest::newRow("German applied") << both << QByteArray() << false << QStringLiteral("Einstellungen");
    QTest::newRow("English stored") << both << QByteArray("[Settings]\nlanguage=1\n") << false
                                    << QStringLiteral("Settings");
    QTest::newRow("English picked") << both << QByteArray() << true << QStringLiteral("Settings");
    QTest::newRow("English picked without file") << german << QByteArray() << true << QStringLiteral("Einstellungen");
    QTest::newRow("no file at all") << QStringList() << QByteArray() << false << QStringLiteral("Setup");
}

// A setup window built after the start window applied its language shows that language; after a pick of a
// language without a translation file it shows the language that stayed in effect, and without any catalogue
// its design texts.
void TestLanguage::windowBuiltLateShowsTheLanguageInEffect()
{
    QFETCH(QStringList, catalogues);
    QFETCH(QByteArray, settings);
    QFETCH(bool, pickEnglish);
    QFETCH(QString, setupTitle);
    TestFolder folder;
    prepare(folder, catalogues);
    if (!settings.isNull())
        folder.write(SettingsFile, settings);
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    // Down in the closed list picks the next entry at once; no event is processed, so nothing is painted yet.
    if (pickEnglish) {
        QTest::keyClick(languageList(app), Qt::Key_Down);
        QCOMPARE(folder.read(SettingsFile), QByteArray("[Settings]\nlanguage=1\n"));
    }

    const QWidgetList before = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(before.begin(), before.end(), [](QWidget* window) { return qobject_cast<TForm2*>(window); }));
    QCOMPARE(app.form2().windowTitle(), setupTitle);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestLanguage::languageBoxLooksAsItsStyleSheetDraws_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("focused");
    QTest::newRow("de") << 0 << false;
    QTest::newRow("en") << 1 << false;
    QTest::newRow("de, focused") << 0 << true;
    QTest::newRow("en, focused") << 1 << true;
}

// The language list paints its closed look itself until its style sheet is set after the first paint; before
// and after, every pixel is what the style sheet draws, and the list opens with the style sheet in effect.
void TestLanguage::languageBoxLooksAsItsStyleSheetDraws()
{
    QFETCH(int, entry);
    QFETCH(bool, focused);
    QWidget window;
    window.resize(120, 60);
    const auto setUp = [&](QComboBox* box) {
        box->setGeometry(8 + (box->inherits("start::LanguageBox") ? 0 : 60), 8, 52, 21);
        box->addItem(QStringLiteral("de"));
        box->addItem(QStringLiteral("en"));
        box->setIconSize(QSize(25, 15));
        box->setItemIcon(0, QIcon(QStringLiteral(":/pictures/flag-de.svg")));
        box->setItemIcon(1, QIcon(QStringLiteral(":/pictures/flag-en.svg")));
        box->setCurrentIndex(entry);
    };
    auto* own = new start::LanguageBox(&window);
    setUp(own);
    auto* reference = new QComboBox(&window);
    setUp(reference);
    reference->setStyleSheet(start::LanguageBox::lookStyleSheet());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (focused) {
        own->setFocus();
        QTRY_VERIFY(own->hasFocus());
    }
    const QImage unstyled = own->grab().toImage();
    if (focused) {
        reference->setFocus();
        QTRY_VERIFY(reference->hasFocus());
    }
    const QImage expected = reference->grab().toImage();
    QVERIFY(!own->isStyleSheetSet());
    QCOMPARE(unstyled, expected);

    QTRY_VERIFY(own->isStyleSheetSet());
    if (focused) {
        own->setFocus();
        QTRY_VERIFY(own->hasFocus());
    }
    QCOMPARE(own->grab().toImage(), expected);
}

void TestLanguage::ownMessagesSpeakTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("expected");
    const QString board = QStringLiteral("ini/A.ini");
    const QString settings = SettingsFile;
    QTest::newRow("de, board") << 0 << board
                               << QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: Ist ein Ordner");
    QTest::newRow("en, board") << 1 << board << QStringLiteral("Cannot write file \"%1\": Is a directory");
    // The board window's place is written when the board is left: the error says so, not that a read failed.
    QTest::newRow("de, position") << 0 << settings
                                  << QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: sie ist ein Ordner");
    QTest::newRow("en, position") << 1 << settings << QStringLiteral("Cannot write file \"%1\": it is a folder");
}

// The program's own messages speak the interface language, with the file's path as it is inside the text: a board
// that cannot be saved on Ctrl+I, and a window position that cannot be written.
void TestLanguage::ownMessagesSpeakTheInterfaceLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, blocked);
    QFETCH(QString, expected);
    BoardSession session;
    session.addBoard(QStringLiteral("A"));
    for (const char* code : {"de", "en"}) {
        const QString shipped = QStringLiteral("vitrack.") + QLatin1String(code) + QStringLiteral(".po");
        QFile file(QStringLiteral(SHIPPED_LANGUAGES_DIR "/") + shipped);
        QVERIFY(file.open(QIODevice::ReadOnly));
        session.folder.write(QStringLiteral("languages/") + shipped, file.readAll());
    }
    session.folder.write(SettingsFile, "[Settings]\nlanguage=" + QByteArray::number(language) + "\n");
    QVERIFY(session.open(QStringLiteral("A")));

    // A folder where the file should be: no write can replace it.
    QFile::remove(session.folder.filePath(blocked));
    QVERIFY(QDir().mkpath(session.folder.filePath(blocked)));
    session.pressKey(Qt::Key_I, Qt::ControlModifier);

    // (Back in the start window, a settings file that is a folder is then reported again, as the read it is.)
    QVERIFY(!session.dialogs.errors().isEmpty());
    QCOMPARE(session.dialogs.errors().constFirst(), expected.arg(session.folder.filePath(blocked)));
}

void TestLanguage::enterOpensTheBoardRightAfterALanguagePick_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<bool>("storable");
    QTest::newRow("keyboard") << false << true;
    QTest::newRow("mouse") << true << true;
    QTest::newRow("mouse, choice not stored") << true << false;
}

// After a language is picked from the flag list, by keyboard or mouse, the keyboard focus is back in the list of
// boards, so the next Enter opens the selected board.
void TestLanguage::enterOpensTheBoardRightAfterALanguagePick()
{
    QFETCH(bool, byMouse);
    QFETCH(bool, storable);
    TestFolder folder;
    prepare(folder, {QStringLiteral("vitrack.de.po"), QStringLiteral("vitrack.en.po")});
    FakeDialogs dialogs;
    VitrackApp app;
    app.start();
    app.form4().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app.form4()));
    if (!storable)
        QVERIFY(QDir().mkpath(folder.filePath(SettingsFile)));

    QComboBox* combo = languageList(app);
    if (byMouse) {
        QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
        QAbstractItemView* view = combo->view();
        QTRY_VERIFY(view->isVisible());
        // As a user's hand takes a moment, and the list takes no click that comes as quick as a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QModelIndex english = combo->model()->index(1, 0);
        // (An entry's rectangle reaches past the narrow list's right edge: the click goes to its visible part.)
        const QPoint onEnglish(view->viewport()->width() / 2, view->visualRect(english).center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onEnglish);
        QTRY_VERIFY(!view->isVisible());
    } else {
        combo->setFocus(Qt::TabFocusReason);
        pickLanguage(app, 1);
    }
    QCOMPARE(dialogs.errors().size(), storable ? 0 : 1);

    QTRY_COMPARE(QApplication::focusWidget(), app.form4().ListBox1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(app.form1().isVisible());
    QVERIFY(app.form1().boardLoaded());
    QCOMPARE(app.form1().boardFileName, QStringLiteral("A.ini"));
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"

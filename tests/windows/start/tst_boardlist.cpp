// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/VitrackApp.h"
#include "model/board/BoardName.h"
#include "support/BoardFixtures.h"
#include "support/BoardSession.h"
#include "support/FakeDialogs.h"
#include "support/TestFolder.h"
#include "ui/PictureBox.h"
#include "windows/start/TForm4.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QStringList ThreeBoards = {QStringLiteral("Zwerge"), QStringLiteral("Amazonen"), QStringLiteral("Goblins")};

QString iniFile(const QString& name)
{
    return QStringLiteral("ini/") + name + QStringLiteral(".ini");
}

QStringList numberedBoards(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')));
    return names;
}

// A background with different colours at every place: red runs across, green runs down, and blue repeats a
// fine pattern in both directions so that a shift by one pixel shows.
QImage gradientBackground()
{
    QImage image(579, 326, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 578, y * 255 / 325, (x % 8) * 32 | (y % 8) * 4));
    return image;
}

// The program folder with its boards, the program's windows over it and the start window on the screen.
class StartWindow {
public:
    explicit StartWindow(const QStringList& boards, bool gradient = false)
    {
        folder.makeWorkingFolders();
        for (const QString& name : boards) {
            if (name == u"Goblins")
                folder.copyFixture(QStringLiteral("start/Goblins.ini"), iniFile(name));
            else
                folder.write(iniFile(name), "[Panel 1]\nName=" + name.toUtf8() + "\n");
        }
        app = std::make_unique<VitrackApp>();
        if (gradient) {
            const QString picture = folder.filePath(QStringLiteral("background.png"));
            gradientBackground().save(picture);
            form().Image1->loadPicture(picture);
        }
        app->start();
        form().activateWindow();
    }

    TForm4& form() { return app->form4(); }
    QListWidget& list() { return *form().ListBox1; }

    bool ready() { return QTest::qWaitForWindowExposed(&form()) && QTest::qWaitForWindowActive(&form()); }

    QStringList entries()
    {
        QStringList texts;
        for (int row = 0; row < list().count(); ++row)
            texts.append(list().item(row)->text());
        return texts;
    }

    QString selectedEntry()
    {
        const QList<QListWidgetItem*> items = list().selectedItems();
        return items.size() == 1 ? items.first()->text() : QString();
    }

    // Everything in the board folder, with each file's bytes.
    QMap<QString, QByteArray> boardFolder()
    {
        QMap<QString, QByteArray> contents;
        const QDir dir(folder.filePath(QStringLiteral("ini")));
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            contents.insert(name, folder.read(QStringLiteral("ini/") + name));
        return contents;
    }

    // The user clicks an entry.
    void clickEntry(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = list().visualItemRect(list().item(row));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // The focus is somewhere else before an action that must return it to the list.
    void focusElsewhere() { form().ComboBoxEx1->setFocus(); }

    // The user types name into the new-board question, or cancels it.
    void addBoard(const std::optional<QString>& name)
    {
        dialogs.inputs.enqueue(name);
        QTest::mouseClick(form().Image2, Qt::LeftButton);
    }

    void deleteBoard(bool answer)
    {
        dialogs.answers.enqueue(answer);
        QTest::mouseClick(form().Image3, Qt::LeftButton);
    }

    TestFolder folder;
    FakeDialogs dialogs;
    std::unique_ptr<VitrackApp> app;
};

// Pixels of one picture at device-independent positions.
class Pixels {
public:
    explicit Pixels(const QPixmap& pixmap) : m_image(pixmap.toImage()), m_ratio(pixmap.devicePixelRatio()) {}

    QColor at(QPoint p) const { return m_image.pixelColor((QPointF(p) * m_ratio).toPoint()); }
    bool contains(QPoint p) const { return m_image.rect().contains((QPointF(p) * m_ratio).toPoint()); }
    // The pixels of a device-independent rectangle, at device resolution.
    QImage piece(const QRect& rect) const
    {
        return m_image.copy(QRectF(QPointF(rect.topLeft()) * m_ratio, QSizeF(rect.size()) * m_ratio).toRect());
    }
    qreal ratio() const { return m_ratio; }

private:
    QImage m_image;
    qreal m_ratio;
};

bool isRed(const QColor& c)
{
    return c.red() == 255 && c.green() == 0 && c.blue() == 0;
}

bool isWhite(const QColor& c)
{
    return c.red() >= 240 && c.green() >= 240 && c.blue() >= 240;
}

// Places inside (the shown part of) an entry where neither its text nor its frame lies.
QList<QPoint> plainPlaces(const QRect& rect)
{
    QList<QPoint> places;
    for (const QPoint& p : {QPoint(rect.right() - 10, rect.top() + 11), QPoint(rect.right() - 47, rect.top() + 2),
                            QPoint(rect.left() + 70, rect.bottom() - 1)})
        if (rect.contains(p))
            places.append(p);
    return places;
}

// Whether the list has been drawn since its last scroll (pending paints are let through first).
bool listSettled(StartWindow& window)
{
    QApplication::processEvents();
    return window.form().lastTopIndex == window.form().listTopIndex();
}

} // namespace

class TestBoardList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newBoardName_data();
    void newBoardName();
    void boardNameOfFile_data();
    void boardNameOfFile();
    void newBoard_data();
    void newBoard();
    void newBoardQuestionTexts();
    void existingBoard_data();
    void existingBoard();
    void cancelledName();
    void refusedName_data();
    void refusedName();
    void failedWriteAddsNoEntry();
    void listedEntryWithoutFile();
    void deleteNeedsEntryBelowFirst_data();
    void deleteNeedsEntryBelowFirst();
    void deleteAnsweredNo();
    void deleteAnsweredYes();
    void boardNamedInOtherBytes();
    void boardNamedInOtherBytesIsDeleted();
    void deleteQuestionFollowsLabels();
    void tabReachesEveryControl();
    void keysAddABoard_data();
    void keysAddABoard();
    void keysDeleteABoard_data();
    void keysDeleteABoard();
    void deleteUndeletableFile();
    void selectedEntryHasFrame();
    void entryText();
    void scrolledEntriesShowTheirBackground();
    void backgroundBelowLastEntry();
    void scrollBarIsThinAndReadable();
};

void TestBoardList::newBoardName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"Orks"_s << u"Orks"_s;
    QTest::newRow("ini") << u"Orks.ini"_s << u"Orks"_s;
    QTest::newRow("txt") << u"Orks.txt"_s << u"Orks"_s;
    QTest::newRow("two dots") << u"Ork.Lager.alt"_s << u"Ork.Lager"_s;
    QTest::newRow("trailing dot") << u"Orks."_s << u"Orks"_s;
    QTest::newRow("hidden") << u".hidden"_s << u".hidden"_s;
    QTest::newRow("hidden with extension") << u".hidden.ini"_s << u".hidden"_s;
    QTest::newRow("dot") << u"."_s << u"."_s;
    QTest::newRow("dot dot") << u".."_s << u"."_s;
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("dot in folder") << u"alt.v2/Orks"_s << u"alt.v2/Orks"_s;
    QTest::newRow("hidden after slash") << u"alt/.hidden"_s << u"alt/.hidden"_s;
    QTest::newRow("hidden after backslash") << u"alt\\.hidden"_s << u"alt\\.hidden"_s;
    QTest::newRow("extension after backslash") << u"alt.v2\\Orks.ini"_s << u"alt.v2\\Orks"_s;
}

// Only the last "." after the last path separator starts an extension, and not one that starts the name.
void TestBoardList::newBoardName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(board::newBoardName(typed), name);
}

void TestBoardList::boardNameOfFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("isBoard");
    QTest::addColumn<QString>("name");
    QTest::newRow("board") << u"Goblins.ini"_s << true << u"Goblins"_s;
    QTest::newRow("two extensions") << u"Orks.v2.ini"_s << true << u"Orks.v2"_s;
    QTest::newRow("hidden") << u".hidden.ini"_s << true << u".hidden"_s;
    QTest::newRow("only the extension: the empty name") << u".ini"_s << true << u""_s;
    QTest::newRow("extension twice") << u".ini.ini"_s << true << u".ini"_s;
    QTest::newRow("capital extension") << u"X.INI"_s << false << u"X.INI"_s;
    QTest::newRow("other extension") << u"c.txt"_s << false << u"c.txt"_s;
    QTest::newRow("no extension") << u"ini"_s << false << u"ini"_s;
}

// A board file is named board name + ".ini", and the board name of a board file is its name without that ".ini":
// the two lead back to each other. A name that is no board file's is its own board name.
void TestBoardList::boardNameOfFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, isBoard);
    QFETCH(QString, name);
    QCOMPARE(board::isBoardFileName(fileName), isBoard);
    QCOMPARE(board::boardNameOfFile(fileName), name);
    if (isBoard)
        QCOMPARE(board::boardFileName(name), fileName);
}

void TestBoardList::newBoard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("entries");
    // The longest name whose board file, fight file and the files their writes make beside them all fit.
    const QString longest(board::MaxBoardNameBytes, u'a');
    const QString longestInUtf8 =
        u"a"_s + QString((board::MaxBoardNameBytes - 1) / 2, u'ö') + QString((board::MaxBoardNameBytes - 1) % 2, u'a');
    QTest::newRow("Orks") << u"Orks"_s << u"Orks"_s << QStringList{u"Amazonen"_s, u"Goblins"_s, u"Orks"_s, u"Zwerge"_s};
    QTest::newRow("Orks.ini") << u"Orks.ini"_s << u"Orks"_s
                              << QStringList{u"Amazonen"_s, u"Goblins"_s, u"Orks"_s, u"Zwerge"_s};
    QTest::newRow("Orks.txt") << u"Orks.txt"_s << u"Orks"_s
                              << QStringList{u"Amazonen"_s, u"Goblins"_s, u"Orks"_s, u"Zwerge"_s};
    QTest::newRow("Ork.Lager") << u"Ork.Lager"_s << u"Ork"_s
                               << QStringList{u"Amazonen"_s, u"Goblins"_s, u"Ork"_s, u"Zwerge"_s};
    QTest::newRow(".hidden") << u".hidden"_s << u".hidden"_s
                             << QStringList{u".hidden"_s, u"Amazonen"_s, u"Goblins"_s, u"Zwerge"_s};
    QTest::newRow("lower case") << u"bären"_s << u"bären"_s
                                << QStringList{u"Amazonen"_s, u"bären"_s, u"Goblins"_s, u"Zwerge"_s};
    QTest::newRow("longest name") << longest << longest
                                  << QStringList{longest, u"Amazonen"_s, u"Goblins"_s, u"Zwerge"_s};
    QTest::newRow("longest name in UTF-8")
        << longestInUtf8 << longestInUtf8 << QStringList{u"Amazonen"_s, longestInUtf8, u"Goblins"_s, u"Zwerge"_s};
}

// A typed name gives a board file made from the template and an entry in its sorted place, not selected.
void TestBoardList::newBoard()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QStringList, entries);

    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    window.clickEntry(1);
    window.focusElsewhere();

    window.addBoard(typed);

    QCOMPARE(window.folder.read(iniFile(name)), NewBoardBytes);
    QCOMPARE(window.entries(), entries);
    QCOMPARE(window.selectedEntry(), QStringLiteral("Goblins"));
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.form().focusWidget(), window.form().ListBox1);
}

// The new-board question takes its title and prompt from the hidden labels as they read at that moment.
void TestBoardList::newBoardQuestionTexts()
{
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());

    window.addBoard(std::nullopt);
    window.form().Label7->setText(QStringLiteral("New entry"));
    window.form().Label6->setText(QStringLiteral("Enter a new name"));
    window.addBoard(std::nullopt);

    QCOMPARE(window.dialogs.shown.size(), 2);
    QCOMPARE(window.dialogs.shown[0].kind, QStringLiteral("input"));
    QCOMPARE(window.dialogs.shown[0].title, QStringLiteral("Neuer Eintrag"));
    QCOMPARE(window.dialogs.shown[0].text, QStringLiteral("Neuen Namen eingeben"));
    QCOMPARE(window.dialogs.shown[1].title, QStringLiteral("New entry"));
    QCOMPARE(window.dialogs.shown[1].text, QStringLiteral("Enter a new name"));
}

void TestBoardList::existingBoard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("same name") << u"Goblins"_s;
    QTest::newRow("with extension") << u"Goblins.txt"_s;
    QTest::newRow("folder of that name") << u"Ordner"_s;
    QTest::newRow("link leading nowhere") << u"Verweis"_s;
}

// The name of an existing board file (or of anything else standing there) is answered with the "exists"
// message, and nothing is written.
void TestBoardList::existingBoard()
{
    QFETCH(QString, typed);
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    QVERIFY(QDir().mkpath(window.folder.filePath(QStringLiteral("ini/Ordner.ini"))));
    QVERIFY(QFile::link(window.folder.filePath(QStringLiteral("elsewhere/board.ini")),
                        window.folder.filePath(QStringLiteral("ini/Verweis.ini"))));
    const auto before = window.boardFolder();
    const QStringList entries = window.entries();
    window.focusElsewhere();

    window.addBoard(typed);

    QCOMPARE(window.dialogs.texts(QStringLiteral("message")), QStringList{u"Datei existiert bereits!"_s});
    QCOMPARE(window.boardFolder(), before);
    QFile fixture(TestFolder::fixturePath(QStringLiteral("start/Goblins.ini")));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QCOMPARE(window.folder.read(iniFile(QStringLiteral("Goblins"))), fixture.readAll());
    QVERIFY(!window.folder.exists(QStringLiteral("elsewhere")));
    QCOMPARE(window.entries(), entries);
    QCOMPARE(window.form().focusWidget(), window.form().ListBox1);
}

// Cancelling the name question writes nothing, asks nothing more and returns to the list.
void TestBoardList::cancelledName()
{
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    const auto before = window.boardFolder();
    window.focusElsewhere();

    window.addBoard(std::nullopt);

    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.boardFolder(), before);
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Goblins"_s, u"Zwerge"_s}));
    QCOMPARE(window.form().focusWidget(), window.form().ListBox1);
}

void TestBoardList::refusedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << u""_s;
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("dot dot with extension") << u"...ini"_s;
    QTest::newRow("slash") << u"a/b"_s;
    QTest::newRow("up the tree") << u"../Orks"_s;
    QTest::newRow("backslash") << u"a\\b"_s;
    QTest::newRow("control character") << QStringLiteral("Or\x01ks");
    QTest::newRow("line break") << QStringLiteral("Or\nks");
    QTest::newRow("300 characters") << QString(300, u'x');
    QTest::newRow("one byte too long") << QString(board::MaxBoardNameBytes + 1, u'x');
    QTest::newRow("one byte too long in UTF-8")
        << QString(board::MaxBoardNameBytes / 2, u'ö') + QString(board::MaxBoardNameBytes % 2 + 1, u'x');
    // Its board file fitted, and the name was taken, but its fight file was 258 bytes long: the fight was never kept.
    QTest::newRow("board file fits, fight file does not") << QString(244, u'x');
    QTest::newRow("too long in UTF-8") << QString(125, u'ö');
    QTest::newRow("broken Unicode") << QString(QChar(0xD800)) + QStringLiteral("Orks");
}

// A name that cannot be a board file name in the board folder is refused with the "invalid name" message.
void TestBoardList::refusedName()
{
    QFETCH(QString, typed);
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    const auto before = window.boardFolder();
    const QStringList filesAbove = QDir(window.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    window.focusElsewhere();

    window.addBoard(typed);

    QCOMPARE(window.dialogs.texts(QStringLiteral("message")), QStringList{window.form().Label11->text()});
    QCOMPARE(window.form().Label11->text(), QStringLiteral("Ungültiger Name!"));
    QCOMPARE(window.dialogs.errors(), QStringList());
    QCOMPARE(window.boardFolder(), before);
    QCOMPARE(QDir(window.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesAbove);
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Goblins"_s, u"Zwerge"_s}));
    QCOMPARE(window.form().focusWidget(), window.form().ListBox1);
}

// A board file that cannot be written shows the error box, and the name does not reach the list.
void TestBoardList::failedWriteAddsNoEntry()
{
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    // A file where the board folder should be.
    QVERIFY(QDir(window.folder.filePath(QStringLiteral("ini"))).removeRecursively());
    window.folder.write(QStringLiteral("ini"), "not a folder");

    window.addBoard(QStringLiteral("Orks"));

    QCOMPARE(window.dialogs.errors().size(), 1);
    QCOMPARE(window.dialogs.texts(QStringLiteral("message")), QStringList());
    QCOMPARE(window.folder.read(QStringLiteral("ini")), QByteArray("not a folder"));
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Goblins"_s, u"Zwerge"_s}));
}

// A listed board whose file has gone meanwhile is made anew, and stays in the list once.
void TestBoardList::listedEntryWithoutFile()
{
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    QVERIFY(QFile::remove(window.folder.filePath(iniFile(QStringLiteral("Zwerge")))));

    window.addBoard(QStringLiteral("Zwerge"));

    QCOMPARE(window.folder.read(iniFile(QStringLiteral("Zwerge"))), NewBoardBytes);
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Goblins"_s, u"Zwerge"_s}));
}

void TestBoardList::deleteNeedsEntryBelowFirst_data()
{
    QTest::addColumn<bool>("deselect");
    QTest::newRow("first entry selected") << false;
    QTest::newRow("no entry selected") << true;
}

// With the first entry or no entry selected, the delete picture asks nothing and deletes nothing.
void TestBoardList::deleteNeedsEntryBelowFirst()
{
    QFETCH(bool, deselect);
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    window.clickEntry(0);
    if (deselect) {
        window.clickEntry(0, Qt::ControlModifier);
        QCOMPARE(window.selectedEntry(), QString());
    } else {
        QCOMPARE(window.selectedEntry(), QStringLiteral("Amazonen"));
    }
    const auto before = window.boardFolder();

    window.deleteBoard(true);

    QCOMPARE(window.dialogs.shown.size(), 0);
    QCOMPARE(window.boardFolder(), before);
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Goblins"_s, u"Zwerge"_s}));
}

// Answering No keeps file and entry; the question carries its title and the entry in quotes, untranslated.
void TestBoardList::deleteAnsweredNo()
{
    StartWindow window(QStringList{u"Amazonen"_s, u"Orks"_s, u"Zwerge"_s});
    QVERIFY(window.ready());
    window.clickEntry(1);
    window.focusElsewhere();
    const auto before = window.boardFolder();

    window.deleteBoard(false);

    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].kind, QStringLiteral("question"));
    QCOMPARE(window.dialogs.shown[0].title, QStringLiteral("Abfrage"));
    QCOMPARE(window.dialogs.shown[0].text, QStringLiteral("Soll der ausgewählte Eintrag gelöscht werden?\r\r\"Orks\""));
    QCOMPARE(window.boardFolder(), before);
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Orks"_s, u"Zwerge"_s}));
    QCOMPARE(window.form().focusWidget(), window.form().ListBox1);
}

// Answering Yes deletes the board file and its entry, and only those.
void TestBoardList::deleteAnsweredYes()
{
    StartWindow window(QStringList{u"Amazonen"_s, u"Orks"_s, u"Zwerge"_s});
    QVERIFY(window.ready());
    window.clickEntry(1);
    window.focusElsewhere();

    window.deleteBoard(true);

    QCOMPARE(window.boardFolder().keys(), (QStringList{u"Amazonen.ini"_s, u"Zwerge.ini"_s}));
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Zwerge"_s}));
    QCOMPARE(window.dialogs.errors(), QStringList());
    QCOMPARE(window.form().focusWidget(), window.form().ListBox1);
}

// A board whose file name is no UTF-8 (K\xE4mpfer.ini, named in Windows-1252 by an older system) is listed when it
// is the only board, shown as its bytes read in Windows-1252; it opens with its panels, and saving writes that
// very file, so that the board folder then holds that one file under its own bytes.
void TestBoardList::boardNamedInOtherBytes()
{
    BoardSession session;
    session.folder.writeNamed("ini/K\xE4mpfer.ini", "[Panel 1]\nName=Alrik\nHP=12\n");
    session.start();
    QCOMPARE(session.startWindow().ListBox1->count(), 1);
    QCOMPARE(session.startWindow().ListBox1->item(0)->text(), u"K\u00E4mpfer"_s);
    QVERIFY(session.open(u"K\u00E4mpfer"_s));
    QVERIFY(session.dialogs.shown.isEmpty());
    QVERIFY(session.board().windowTitle().contains(u"K\u00E4mpfer"_s));
    QCOMPARE(session.edit(u"Edit_Name_1"_s)->text(), u"Alrik"_s);
    QVERIFY(session.activate());
    session.retype(session.edit(u"Edit_HP_1_1"_s), u"7"_s);
    QVERIFY(session.board().close());

    QCOMPARE(session.folder.namesIn(u"ini"_s), QList<QByteArray>{"K\xE4mpfer.ini"});
    const QByteArray saved = session.folder.readNamed("ini/K\xE4mpfer.ini");
    QVERIFY2(saved.startsWith("[Panel 1]\nName=Alrik\nHP=7\n"), saved.constData());
}

// Deleting such a board removes its own file.
void TestBoardList::boardNamedInOtherBytesIsDeleted()
{
    BoardSession session;
    session.addBoard(u"Amazonen"_s, "[Panel 1]\n");
    session.folder.writeNamed("ini/K\xE4mpfer.ini", "[Panel 1]\n");
    session.start();
    QListWidget* list = session.startWindow().ListBox1;
    QCOMPARE(list->count(), 2);
    list->setCurrentRow(1);
    QCOMPARE(list->currentItem()->text(), u"K\u00E4mpfer"_s);
    session.dialogs.answers.enqueue(true);
    QTest::mouseClick(session.startWindow().Image3, Qt::LeftButton);
    QCOMPARE(session.folder.namesIn(u"ini"_s), QList<QByteArray>{"Amazonen.ini"});
    QCOMPARE(list->count(), 1);
}

// The delete question takes its title and text from the hidden labels as they read at that moment.
void TestBoardList::deleteQuestionFollowsLabels()
{
    StartWindow window(QStringList{u"Amazonen"_s, u"Orks"_s});
    QVERIFY(window.ready());
    window.clickEntry(1);
    window.form().Label10->setText(QStringLiteral("Question"));
    window.form().Label9->setText(QStringLiteral("Delete the selected entry?"));

    window.deleteBoard(false);

    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].title, QStringLiteral("Question"));
    QCOMPARE(window.dialogs.shown[0].text, QStringLiteral("Delete the selected entry?\r\r\"Orks\""));
}

// A board file that cannot be deleted leaves the list all the same, without a message.
void TestBoardList::deleteUndeletableFile()
{
    StartWindow window(QStringList{u"Amazonen"_s, u"X"_s, u"Zwerge"_s});
    QVERIFY(window.ready());
    // A folder with something in it takes the place of the listed board file X.ini.
    QVERIFY(QFile::remove(window.folder.filePath(iniFile(QStringLiteral("X")))));
    window.folder.write(QStringLiteral("ini/X.ini/inside.txt"), "kept");
    window.clickEntry(1);

    window.deleteBoard(true);

    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Zwerge"_s}));
    QCOMPARE(window.folder.read(QStringLiteral("ini/X.ini/inside.txt")), QByteArray("kept"));
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.form().focusWidget(), window.form().ListBox1);
}

// The selected entry, and no other, carries a red frame with rounded corners over its own background.
void TestBoardList::selectedEntryHasFrame()
{
    StartWindow window(numberedBoards(4), true);
    QVERIFY(window.ready());
    window.clickEntry(2);
    QTRY_VERIFY(listSettled(window));

    const Pixels list(window.list().viewport()->grab());
    const Pixels background(window.form().Image1->renderedPicture());
    const QPoint offset = window.list().viewport()->mapTo(&window.form(), QPoint(0, 0));
    for (int row = 0; row < window.list().count(); ++row) {
        const QRect rect = window.list().visualItemRect(window.list().item(row));
        const QList<QPoint> edges{QPoint(rect.center().x(), rect.top()), QPoint(rect.center().x(), rect.bottom()),
                                  QPoint(rect.left(), rect.center().y()), QPoint(rect.right(), rect.center().y())};
        for (const QPoint& p : edges) {
            if (row == 2)
                QVERIFY2(isRed(list.at(p)), qPrintable(list.at(p).name()));
            else
                QCOMPARE(list.at(p), background.at(p + offset));
        }
        // Rounded corners, and nothing filled inside.
        for (const QPoint& p : QList<QPoint>{rect.topLeft(), rect.bottomRight()} + plainPlaces(rect))
            QCOMPARE(list.at(p), background.at(p + offset));
    }
}

// Each entry shows its text in white, 3 pixels in from the left and 4 pixels down from the top of the entry.
void TestBoardList::entryText()
{
    StartWindow window(numberedBoards(3), true);
    QVERIFY(window.ready());
    QTRY_VERIFY(listSettled(window));

    const Pixels list(window.list().viewport()->grab());
    for (int row = 0; row < window.list().count(); ++row) {
        const QRect rect = window.list().visualItemRect(window.list().item(row));
        int white = 0;
        int whiteOutside = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x < rect.left() + 60; ++x) {
                if (!isWhite(list.at(QPoint(x, y))))
                    continue;
                if (x < rect.left() + 3 || y < rect.top() + 4)
                    ++whiteOutside;
                else
                    ++white;
            }
        QVERIFY2(white > 20, qPrintable(QString::number(white)));
        QCOMPARE(whiteOutside, 0);
    }
}

// After scrolling by one entry, every visible entry is drawn over the background of its new place, both in
// the list's own drawing and on the screen, and the frame has moved with its entry.
void TestBoardList::scrolledEntriesShowTheirBackground()
{
    StartWindow window(numberedBoards(15), true);
    QVERIFY(window.ready());
    window.clickEntry(5);
    QTRY_VERIFY(listSettled(window));
    QCOMPARE(window.form().listTopIndex(), 0);

    window.list().verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.form().listTopIndex(), 1);
    QTRY_VERIFY(listSettled(window));

    QWidget* viewport = window.list().viewport();
    const QPoint offset = viewport->mapTo(&window.form(), QPoint(0, 0));
    const Pixels background(window.form().Image1->renderedPicture());
    // The part of an entry that shows (the scroll bar and the list's bottom edge cover the rest).
    const auto visibleRect = [&](int row) {
        return window.list().visualItemRect(window.list().item(row)) & viewport->rect();
    };
    const auto visibleRows = [&] {
        QList<int> rows;
        for (int row = 0; row < window.list().count(); ++row) {
            const QRect rect = window.list().visualItemRect(window.list().item(row));
            if (rect.bottom() >= 0 && rect.top() < viewport->height())
                rows.append(row);
        }
        return rows;
    };
    QCOMPARE(visibleRows().first(), 1);
    QVERIFY(visibleRows().size() >= 11);

    // What reaches the screen: the window's pixels as last painted. (On a scaled screen the headless platform
    // hands back only the top left part of the window; the places within it are checked.)
    const auto screenShowsBackground = [&] {
        const QPixmap shot = window.form().screen()->grabWindow(window.form().winId());
        const Pixels screen(shot);
        for (int row : visibleRows()) {
            const QRect rect = visibleRect(row);
            for (const QPoint& p : plainPlaces(rect))
                if (screen.contains(p + offset) && screen.at(p + offset) != background.at(p + offset))
                    return false;
            const QPoint topEdge(rect.center().x(), rect.top());
            if (screen.contains(topEdge + offset) && isRed(screen.at(topEdge + offset)) != (row == 5))
                return false;
        }
        return true;
    };
    QTRY_VERIFY(screenShowsBackground());

    const Pixels list(viewport->grab());
    for (int row : visibleRows()) {
        const QRect rect = visibleRect(row);
        for (const QPoint& p : plainPlaces(rect)) {
            QCOMPARE(list.at(p), background.at(p + offset));
        }
        const QPoint topEdge(rect.center().x(), rect.top());
        QCOMPARE(isRed(list.at(topEdge)), row == 5);
    }
}

// Below the last entry the list shows the background, squeezed from a piece 15 pixels taller than the space.
void TestBoardList::backgroundBelowLastEntry()
{
    StartWindow window(numberedBoards(4), true);
    QVERIFY(window.ready());
    QTRY_VERIFY(listSettled(window));

    QWidget* viewport = window.list().viewport();
    const QPoint offset = viewport->mapTo(&window.form(), QPoint(0, 0));
    const QRect last = window.list().visualItemRect(window.list().item(3));
    const QRect strip(last.left(), last.bottom() + 1, last.width(), viewport->height() - last.bottom() - 1);
    QVERIFY(strip.height() > 100);

    const Pixels background(window.form().Image1->renderedPicture());
    const Pixels list(viewport->grab());
    const qreal ratio = list.ratio();
    const QImage expected =
        background.piece(strip.translated(offset).adjusted(0, 0, 0, 15))
            .scaled((QSizeF(strip.size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto close = [](int a, int b) { return qAbs(a - b) <= 4; };
    for (int y = strip.top(); y <= strip.bottom(); y += 7) {
        for (int x = strip.left() + 2; x < strip.right(); x += 23) {
            const QColor shown = list.at(QPoint(x, y));
            const QColor wanted = expected.pixelColor((QPointF(x - strip.left(), y - strip.top()) * ratio).toPoint());
            QVERIFY2(
                close(shown.red(), wanted.red()) && close(shown.green(), wanted.green()),
                qPrintable(QStringLiteral("%1,%2: %3 instead of %4").arg(x).arg(y).arg(shown.name(), wanted.name())));
        }
    }
    // At its bottom the space shows what lies about 15 pixels further down, not what lies behind it.
    const QPoint bottom(strip.left() + 60, strip.bottom());
    QVERIFY(qAbs(list.at(bottom).green() - background.at(bottom + offset + QPoint(0, 15)).green()) <= 4);
    QVERIFY(qAbs(list.at(bottom).green() - background.at(bottom + offset).green()) > 6);
}

// With more boards than fit, the list's scroll bar is thin, its track lets the dark picture show through, and its
// handle stands out from the picture, brighter still while it is dragged.
void TestBoardList::scrollBarIsThinAndReadable()
{
    StartWindow window(numberedBoards(30));
    QVERIFY(window.ready());
    QTRY_VERIFY(listSettled(window));
    QScrollBar* bar = window.list().verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    QVERIFY2(bar->width() <= 8, qPrintable(QString::number(bar->width())));
    QCOMPARE(bar->value(), 0);

    // At the top of the bar lies the handle (30 boards, about 11 in view), at its bottom the empty track.
    const QPoint onHandle(bar->width() / 2, 12);
    const QPoint onTrack(bar->width() / 2, bar->height() - 12);
    const QPoint offset = bar->mapTo(&window.form(), QPoint(0, 0));
    const Pixels background(window.form().Image1->renderedPicture());
    const auto lightness = [](const QColor& c) { return c.lightness(); };
    for (const QPoint& p : {onHandle, onTrack})
        QVERIFY2(lightness(background.at(p + offset)) < 100, "the picture is dark behind the bar");

    const auto shown = [&](const QPoint& p) { return Pixels(window.form().grab()).at(p + offset); };
    const QColor track = shown(onTrack);
    const QColor behindTrack = background.at(onTrack + offset);
    for (const auto& [a, b] : {std::pair{track.red(), behindTrack.red()}, std::pair{track.green(), behindTrack.green()},
                               std::pair{track.blue(), behindTrack.blue()}})
        QVERIFY2(qAbs(a - b) <= 40, qPrintable(track.name() + u" over "_s + behindTrack.name()));
    const int idle = lightness(shown(onHandle));
    QVERIFY2(idle - lightness(background.at(onHandle + offset)) >= 60, qPrintable(QString::number(idle)));

    QTest::mousePress(bar, Qt::LeftButton, {}, onHandle);
    const int dragged = lightness(shown(onHandle));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, onHandle);
    QVERIFY2(dragged > idle, qPrintable(QStringLiteral("%1 dragged, %2 idle").arg(dragged).arg(idle)));
}

// Tab walks the start window from the list to "+", "-", the language list and the close button, and back to the
// list; each picture button shows that it holds the focus and tells a screen reader its key.
void TestBoardList::tabReachesEveryControl()
{
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    TForm4& form = window.form();
    QCOMPARE(QApplication::focusWidget(), form.ListBox1);

    const QList<QWidget*> expected{form.Image2, form.Image3, form.ComboBoxEx1, form.Button1, form.ListBox1};
    QList<QWidget*> reached;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
        if (reached.last() == form.Image2) {
            // A dotted frame round the focused picture.
            const QImage focused = form.Image2->grab().toImage();
            form.Image2->clearFocus();
            const QImage unfocused = form.Image2->grab().toImage();
            form.Image2->setFocus(Qt::TabFocusReason);
            QVERIFY(focused != unfocused);
        }
    }
    QCOMPARE(reached, expected);
    // No translation in this program folder: the hints as designed, then the program's own texts.
    QCOMPARE(form.Image2->accessibleDescription(), u"Eintrag zufügen. Insert in the list of boards"_s);
    QCOMPARE(form.Image3->accessibleDescription(), u"Eintrag löschen. Delete in the list of boards"_s);

    // A click on a picture button still leaves the focus where it was.
    form.ComboBoxEx1->setFocus(Qt::TabFocusReason);
    window.dialogs.inputs.enqueue(std::nullopt);
    QTest::mousePress(form.Image2, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form.ComboBoxEx1);
    QTest::mouseRelease(form.Image2, Qt::LeftButton);
}

void TestBoardList::keysAddABoard_data()
{
    QTest::addColumn<int>("tabs"); // from the list to the control that gets the key
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Insert in the list") << 0 << Qt::Key_Insert;
    QTest::newRow("Space on +") << 1 << Qt::Key_Space;
    QTest::newRow("Enter on +") << 1 << Qt::Key_Return;
}

// The keyboard adds a board as "+" does: the name is asked, the board file is made from the template and listed.
void TestBoardList::keysAddABoard()
{
    QFETCH(int, tabs);
    QFETCH(Qt::Key, key);
    StartWindow window(ThreeBoards);
    QVERIFY(window.ready());
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    window.dialogs.inputs.enqueue(u"Orks"_s);

    QTest::keyClick(QApplication::focusWidget(), key);

    QCOMPARE(window.dialogs.texts(u"input"_s).size(), 1);
    QCOMPARE(window.folder.read(iniFile(u"Orks"_s)), NewBoardBytes);
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Goblins"_s, u"Orks"_s, u"Zwerge"_s}));
}

void TestBoardList::keysDeleteABoard_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Delete in the list") << 0 << Qt::Key_Delete;
    QTest::newRow("Space on -") << 2 << Qt::Key_Space;
    QTest::newRow("Enter on -") << 2 << Qt::Key_Enter;
}

// The keyboard deletes the selected board as "-" does, after the same question.
void TestBoardList::keysDeleteABoard()
{
    QFETCH(int, tabs);
    QFETCH(Qt::Key, key);
    StartWindow window(QStringList{u"Amazonen"_s, u"Orks"_s, u"Zwerge"_s});
    QVERIFY(window.ready());
    QTest::keyClick(window.form().ListBox1, Qt::Key_Down);
    QCOMPARE(window.selectedEntry(), u"Orks"_s);
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    window.dialogs.answers.enqueue(true);

    QTest::keyClick(QApplication::focusWidget(), key);

    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].text, QStringLiteral("Soll der ausgewählte Eintrag gelöscht werden?\r\r\"Orks\""));
    QVERIFY(!window.boardFolder().contains(u"Orks.ini"_s));
    QCOMPARE(window.entries(), (QStringList{u"Amazonen"_s, u"Zwerge"_s}));
}

QTEST_MAIN(TestBoardList)
#include "tst_boardlist.moc"

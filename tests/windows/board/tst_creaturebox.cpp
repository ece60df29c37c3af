// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bestiary/CreatureNames.h"
#include "windows/board/CreatureBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QRandomGenerator>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int kRows = 65536;

// 65,536 entries: the blank entry, generated names, and names that begin alike placed at the top, in the middle
// and at the end, in several cases and with umlauts.
QStringList largeList()
{
    static const char* const syllables[] = {"gor", "ul", "mar", "thal", "bri", "kor", "ess", "vin", "ald", "rho"};
    QRandomGenerator random(1234);
    QStringList names;
    names.reserve(kRows);
    names.append(QStringLiteral(" "));
    while (names.size() < kRows) {
        QString name;
        for (int s = 0; s < 3; ++s)
            name += QString::fromLatin1(syllables[random.bounded(10)]);
        name[0] = name.at(0).toUpper();
        names.append(name + u' ' + QString::number(names.size()));
    }
    const std::pair<int, const char*> placed[] = {
        {3, "Ork"},    {4, "Abz"},         {40000, "ork"}, {40001, "Abä"},   {40002, "Ölgötze"},    {40003, "straße"},
        {65530, "ÖL"}, {65531, "STRASSE"}, {65532, "abä"}, {65533, "Orkan"}, {65534, "Zz zuletzt"}, {65535, "ORK"},
    };
    for (const auto& [row, name] : placed)
        names[row] = QString::fromUtf8(name);
    return names;
}

// Presses key with modifiers, the text a keyboard would give with it.
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

// Opens the box's list and clicks an entry, as the user picks one.
bool pick(QComboBox* box, int row)
{
    box->showPopup();
    QAbstractItemView* view = box->view();
    if (!QTest::qWaitFor([view] { return view->isVisible(); }))
        return false;
    const QModelIndex index = box->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    return QTest::qWaitFor([view] { return !view->isVisible(); });
}

// Runs steps on box and describes the box after each: text, selected text, cursor, entry, activations.
QStringList run(QComboBox* box, QLineEdit* elsewhere, const QStringList& steps)
{
    int activations = 0;
    const auto connection = QObject::connect(box, &QComboBox::activated, box, [&activations] { ++activations; });
    box->setFocus(Qt::TabFocusReason);
    QStringList trace;
    for (const QString& step : steps) {
        const QString argument = step.section(u':', 1);
        if (step.startsWith(u"type:")) {
            for (const QChar c : argument)
                press(box, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        } else if (step.startsWith(u"im:")) {
            QInputMethodEvent event;
            event.setCommitString(argument);
            QApplication::sendEvent(box, &event);
        } else if (step.startsWith(u"key:")) {
            const QKeySequence sequence(argument);
            const QKeyCombination combination = sequence[0];
            press(box, combination.key(), combination.keyboardModifiers());
        } else if (step.startsWith(u"pick:")) {
            if (!pick(box, argument.toInt()))
                trace.append(QStringLiteral("pick failed"));
        } else if (step == u"leave") {
            elsewhere->setFocus(Qt::TabFocusReason);
        } else if (step == u"enter") {
            box->setFocus(Qt::TabFocusReason);
        }
        const QLineEdit* edit = box->lineEdit();
        trace.append(QStringLiteral("%1: \"%2\" selected \"%3\" cursor %4 entry %5 activated %6")
                         .arg(step, edit->text(), edit->selectedText())
                         .arg(edit->cursorPosition())
                         .arg(box->currentIndex())
                         .arg(activations));
    }
    QObject::disconnect(connection);
    elsewhere->setFocus(Qt::TabFocusReason);
    return trace;
}

} // namespace

class TestCreatureBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void behavesAsACompletingComboBox_data();
    void behavesAsACompletingComboBox();
    void listIsBuiltWhenFirstOpened();
    void typingRightAfterTheListWasSetCompletes_data();
    void typingRightAfterTheListWasSetCompletes();
};

// Typing, input method text, Ctrl+Up/Down, Backspace, Enter, leaving the box and picks in a creature box of
// 65,536 entries complete, select and pick exactly as a combo box whose case-insensitive inline completer
// searches the whole list from the top, for entries at the top, in the middle and at the end.
void TestCreatureBox::behavesAsACompletingComboBox_data()
{
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("completes at the top, Enter") << QStringList{"type:or", "type:K", "key:Return"};
    QTest::newRow("last entry by its whole name") << QStringList{"type:zz zulet", "type:zt", "key:Return"};
    QTest::newRow("last entry in other case, leaving") << QStringList{"type:Zz ZULETZT", "leave"};
    QTest::newRow("umlaut in the middle") << QStringList{"type:ÖLG", "key:Enter"};
    QTest::newRow("umlaut, case differs") << QStringList{"type:ABÄ", "key:Return"};
    QTest::newRow("ß is no ss") << QStringList{"type:STRAS", "key:Return", "type:straß", "key:Return"};
    QTest::newRow("nothing matches") << QStringList{"type:Orkx", "key:Return", "leave"};
    QTest::newRow("stepping down and up")
        << QStringList{"type:ork",    "key:Ctrl+Down", "key:Ctrl+Down", "key:Ctrl+Down",
                       "key:Ctrl+Up", "key:Ctrl+Up",   "key:Ctrl+Up",   "key:Return"};
    QTest::newRow("stepping after Backspace") << QStringList{
        "type:Or", "key:Backspace", "key:Ctrl+Down", "key:Ctrl+Down", "key:Backspace", "key:Ctrl+Up", "key:Return"};
    QTest::newRow("stepping with a single match") << QStringList{"type:Orka", "key:Ctrl+Down", "key:Ctrl+Up"};
    QTest::newRow("stepping with the caret inside") << QStringList{
        "type:ab", "key:Right", "key:Left", "key:Ctrl+Down", "key:Shift+End", "key:Ctrl+Down", "key:Return"};
    QTest::newRow("input method text") << QStringList{"im:ör", "im:K",  "key:Return", "leave",
                                                      "enter", "im:aB", "key:Return"};
    // Entering the box by Tab selects its text, which Enter then replaces with the completion of the entry.
    QTest::newRow("pick at the end, then Enter on it")
        << QStringList{"pick:65535", "leave", "enter", "key:Return", "key:Ctrl+Down", "key:Return"};
    QTest::newRow("pick in the middle, then type") << QStringList{"pick:40000", "leave", "enter", "type:OR", "leave"};
    QTest::newRow("pick at the top, then step")
        << QStringList{"pick:3", "leave", "enter", "key:Ctrl+Up", "key:Ctrl+Up", "key:Return"};
    QTest::newRow("generated name") << QStringList{"type:Mar", "type:thalgor", "key:Ctrl+Down", "key:Return"};
}

void TestCreatureBox::behavesAsACompletingComboBox()
{
    QFETCH(QStringList, steps);
    const QStringList names = largeList();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* elsewhere = new QLineEdit(&window);
    layout->addWidget(elsewhere);

    // The combo box as the creature boxes were set up before they had an index.
    auto* reference = new QComboBox(&window);
    reference->setEditable(true);
    reference->setInsertPolicy(QComboBox::NoInsert);
    auto* plainNames = new QStringListModel(names, reference);
    reference->setModel(plainNames);
    auto* completer = new QCompleter(plainNames, reference);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setFilterMode(Qt::MatchStartsWith);
    completer->setModelSorting(QCompleter::UnsortedModel);
    reference->setCompleter(completer);
    layout->addWidget(reference);

    auto* box = new CreatureBox(&window);
    auto* indexedNames = new CreatureNames(box);
    indexedNames->setStringList(names);
    box->setNames(indexedNames);
    layout->addWidget(box);
    // As on the board: a list of thousands of rows is not measured row by row.
    for (QComboBox* each : {reference, static_cast<QComboBox*>(box)}) {
        each->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (auto* list = qobject_cast<QListView*>(each->view()))
            list->setUniformItemSizes(true);
    }

    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QStringList expected = run(reference, elsewhere, steps);
    const QStringList actual = run(box, elsewhere, steps);
    QCOMPARE(actual, expected);
}

// A creature box holds no completer besides its own and builds no list until it is first opened; the list it
// then opens follows the mouse, scrolls, frames and draws its entries as the list of an editable combo box built
// the usual way, at least 250 pixels wide, before and after a new font.
void TestCreatureBox::listIsBuiltWhenFirstOpened()
{
    QStringList names = largeList().mid(0, 40);

    // Placed as on the board, where no layout asks the boxes for their sizes.
    QWidget window;
    window.resize(400, 300);
    auto* reference = new QComboBox(&window);
    reference->setEditable(true);
    reference->setModel(new QStringListModel(names, reference));
    reference->setGeometry(10, 10, 150, 28);
    auto* box = new CreatureBox(&window);
    auto* indexedNames = new CreatureNames(box);
    indexedNames->setStringList(names);
    box->setNames(indexedNames);
    box->setGeometry(10, 50, 150, 28);
    // As on the board, the boxes are given a font of their own.
    QFont font = box->font();
    font.setPointSize(15);
    font.setItalic(true);
    for (QComboBox* each : {reference, static_cast<QComboBox*>(box)})
        each->setFont(font);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(box->findChildren<QAbstractItemView*>().isEmpty());
    // Nor does it hold a completer besides its own.
    QCOMPARE(box->findChildren<QCompleter*>(), QList<QCompleter*>{box->completer()});

    if (auto* list = qobject_cast<QListView*>(reference->view()))
        list->setUniformItemSizes(true);
    reference->view()->setMinimumWidth(std::max(CreatureBox::PopupMinimumWidth, reference->width() + 1));
    QList<QImage> images;
    for (QComboBox* each : {reference, static_cast<QComboBox*>(box)}) {
        each->showPopup();
        QAbstractItemView* view = each->view();
        QTRY_VERIFY(view->isVisible());
        QVERIFY(view->width() >= CreatureBox::PopupMinimumWidth);
        images.append(view->window()->grab().toImage());
    }
    QAbstractItemView* expected = reference->view();
    QAbstractItemView* actual = box->view();
    QCOMPARE(actual->hasMouseTracking(), expected->hasMouseTracking());
    QCOMPARE(actual->verticalScrollBarPolicy(), expected->verticalScrollBarPolicy());
    QCOMPARE(qobject_cast<QListView*>(actual)->uniformItemSizes(), true);
    const auto* expectedFrame = qobject_cast<QFrame*>(expected->window());
    const auto* actualFrame = qobject_cast<QFrame*>(actual->window());
    QVERIFY(expectedFrame && actualFrame);
    QCOMPARE(actualFrame->frameStyle(), expectedFrame->frameStyle());
    QCOMPARE(actualFrame->lineWidth(), expectedFrame->lineWidth());
    QCOMPARE(actualFrame->size(), expectedFrame->size());
    QCOMPARE(actual->font(), expected->font());
    QCOMPARE(QByteArray(actual->itemDelegate()->metaObject()->className()),
             QByteArray(expected->itemDelegate()->metaObject()->className()));
    QCOMPARE(images.at(1), images.at(0));

    // A font given once the lists are built reaches both lists alike.
    font.setPointSize(9);
    font.setItalic(false);
    images.clear();
    for (QComboBox* each : {reference, static_cast<QComboBox*>(box)}) {
        each->hidePopup();
        QTRY_VERIFY(!each->view()->isVisible());
        each->setFont(font);
        each->showPopup();
        QTRY_VERIFY(each->view()->isVisible());
        images.append(each->view()->window()->grab().toImage());
    }
    QCOMPARE(actual->font(), expected->font());
    QCOMPARE(actualFrame->size(), expectedFrame->size());
    QCOMPARE(images.at(1), images.at(0));
}

// A name typed right after a large list was set, while the list's index may still be being built, completes
// with the first entry from the top that begins with it, case ignored, and Enter picks that entry.
void TestCreatureBox::typingRightAfterTheListWasSetCompletes_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("at the top") << QStringLiteral("or");
    QTest::newRow("umlaut in the middle, other case") << QStringLiteral("öLG");
    QTest::newRow("ß, other case") << QStringLiteral("STRAß");
    QTest::newRow("umlaut after a letter") << QStringLiteral("ABÄ");
    QTest::newRow("at the end") << QStringLiteral("zz z");
    QTest::newRow("generated name") << QStringLiteral("Marthalg");
    QTest::newRow("nothing matches") << QStringLiteral("orkx");
}

void TestCreatureBox::typingRightAfterTheListWasSetCompletes()
{
    QFETCH(QString, typed);
    const QStringList names = largeList();
    int row = -1;
    for (int i = 0; i < names.size() && row < 0; ++i)
        if (names.at(i).startsWith(typed, Qt::CaseInsensitive))
            row = i;

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* elsewhere = new QLineEdit(&window);
    layout->addWidget(elsewhere);
    auto* box = new CreatureBox(&window);
    auto* indexedNames = new CreatureNames(box);
    box->setNames(indexedNames);
    layout->addWidget(box);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    elsewhere->setFocus(Qt::TabFocusReason);
    indexedNames->setStringList(names);
    box->setFocus(Qt::TabFocusReason);
    for (const QChar c : typed)
        press(box, c.toUpper().unicode(), Qt::NoModifier, QString(c));

    const QLineEdit* edit = box->lineEdit();
    if (row < 0) {
        QCOMPARE(edit->text(), typed);
        return;
    }
    // The typed letters stay as typed; the rest of the entry follows, selected.
    QCOMPARE(edit->text(), typed + names.at(row).mid(typed.size()));
    QCOMPARE(edit->selectedText(), names.at(row).mid(typed.size()));
    press(box, Qt::Key_Return);
    QCOMPARE(box->currentIndex(), row);
}

QTEST_MAIN(TestCreatureBox)
#include "tst_creaturebox.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardLayout.h"
#include "model/fight/FightFile.h"
#include "model/fight/FightKeeper.h"
#include "support/BoardSession.h"
#include "support/GruftBoard.h"
#include "windows/board/TurnMarks.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using gruft::box;
using gruft::pickMonsters;
using gruft::press;

bool openGruft(BoardSession& session, const QByteArray& colors = QByteArray())
{
    return gruft::open(session, colors);
}

TurnMark* mark(BoardSession& session, const char* name)
{
    return session.board().findChild<TurnMark*>(QString::fromLatin1(name));
}

// Where the marks are: "acting Panel_r_c, next Panel_r_c", "-" for a mark not shown.
QString marks(BoardSession& session)
{
    const auto where = [&](const char* name) {
        TurnMark* found = mark(session, name);
        return found && found->isVisible() ? found->parentWidget()->objectName() : u"-"_s;
    };
    return u"acting %1, next %2"_s.arg(where("TurnMark"), where("NextMark"));
}

// What a screen reader is told of a panel's name field or creature box, beside its name.
QString description(BoardSession& session, int row, int column)
{
    QWidget* control =
        row == 1 ? session.control(u"Edit_Name_%1"_s.arg(column)) : static_cast<QWidget*>(box(session, row, column));
    return control->accessibleDescription();
}

fight::KeptFight keptFight(BoardSession& session)
{
    if (!QTest::qWaitFor([&session] { return !session.board().fightController().keeper().isBusy(); }, 10000))
        QTest::qFail("the fight keeper still writes after 10 s", __FILE__, __LINE__);
    return fight::readFightFile(fight::fightFilePath(gruft::Board + u".ini"_s)).fight;
}

double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double x = luminance(a) + 0.05;
    const double y = luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

} // namespace

class TestTurns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysMoveTheTurnAndCountRounds();
    void turnIsKeptAndRestoredAfterAKill();
    void emptiedActingPanelPassesTheTurn();
    void marksStandOutAndCoverNoNameOrValue_data();
    void marksStandOutAndCoverNoNameOrValue();
    void hitPointArithmetic_data();
    void hitPointArithmetic();
    void arithmeticCountsBeforeAnArrow_data();
    void arithmeticCountsBeforeAnArrow();
};

// Ctrl+N starts round 1 with the first combatant and moves the turn along the order, into the next round past the
// last; Ctrl+Shift+N moves it back, and back past the first of round 1 ends the marking. The acting panel carries
// the frame and the next one the quieter mark; a screen reader hears whose turn it is; each step is one step to
// undo. A board opens without a turn.
void TestTurns::keysMoveTheTurnAndCountRounds()
{
    BoardSession session;
    QVERIFY(openGruft(session));
    QVERIFY(pickMonsters(session));
    QCOMPARE(marks(session), u"acting -, next -"_s);

    const QStringList expected = {
        u"acting Panel_1_1, next Panel_3_1"_s, u"acting Panel_3_1, next Panel_1_2"_s,
        u"acting Panel_1_2, next Panel_4_6"_s, u"acting Panel_4_6, next Panel_1_1"_s,
        u"acting Panel_1_1, next Panel_3_1"_s,
    };
    for (const QString& step : expected) {
        press(session);
        QCOMPARE(marks(session), step);
    }
    QCOMPARE(mark(session, "TurnMark")->accessibleName(), u"Current turn, round 2"_s);
    QCOMPARE(description(session, 1, 1), u"Current turn, round 2"_s);
    QCOMPARE(description(session, 4, 6), u"Monster 12, Kreatur. Kreatur wählen: tippen oder Liste öffnen"_s);
    QCOMPARE(keptFight(session).snapshot.turn, (fight::Turn{2, 0}));

    press(session, true);
    QCOMPARE(marks(session), u"acting Panel_4_6, next Panel_1_1"_s);
    QCOMPARE(description(session, 4, 6),
             u"Monster 12, Kreatur. Kreatur wählen: tippen oder Liste öffnen. Current turn, round 1"_s);
    // Back in round 1, Alrik has acted in it.
    QCOMPARE(description(session, 1, 1), u"Has acted this round"_s);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(marks(session), u"acting Panel_1_1, next Panel_3_1"_s);
    session.pressKey(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(marks(session), u"acting Panel_4_6, next Panel_1_1"_s);
    press(session, true);
    press(session, true);
    QCOMPARE(marks(session), u"acting Panel_3_1, next Panel_1_2"_s);
    press(session, true);
    QCOMPARE(marks(session), u"acting Panel_1_1, next Panel_3_1"_s);
    press(session, true);
    QCOMPARE(marks(session), u"acting -, next -"_s);
    QCOMPARE(keptFight(session).snapshot.turn, fight::Turn{});

    press(session);
    session.pressKey(Qt::Key_I, Qt::ControlModifier);
    QVERIFY(openGruft(session));
    QCOMPARE(marks(session), u"acting -, next -"_s);
}

// The turn and the round are part of the kept fight: after the program ended without closing the board, restoring
// the fight brings them back.
void TestTurns::turnIsKeptAndRestoredAfterAKill()
{
    BoardSession session;
    QVERIFY(openGruft(session));
    QVERIFY(pickMonsters(session));
    for (int i = 0; i < 6; ++i)
        press(session);
    QCOMPARE(marks(session), u"acting Panel_3_1, next Panel_1_2"_s);
    QCOMPARE(keptFight(session).snapshot.turn.round, 2);
    session.stop();

    session.dialogs.answers.enqueue(true);
    QVERIFY(openGruft(session));
    QCOMPARE(marks(session), u"acting Panel_3_1, next Panel_1_2"_s);
    QCOMPARE(description(session, 3, 1),
             u"Monster 1, Kreatur. Kreatur wählen: tippen oder Liste öffnen. Current turn, round 2"_s);
    press(session);
    QCOMPARE(marks(session), u"acting Panel_1_2, next Panel_4_6"_s);
}

// A panel emptied while it holds the turn passes it to the next combatant in the same step: undoing the blank pick
// brings back the creature and its turn together.
void TestTurns::emptiedActingPanelPassesTheTurn()
{
    BoardSession session;
    QVERIFY(openGruft(session));
    QVERIFY(pickMonsters(session));
    press(session);
    press(session);
    QCOMPARE(marks(session), u"acting Panel_3_1, next Panel_1_2"_s);
    QVERIFY(pick(box(session, 3, 1), 0));
    QCOMPARE(marks(session), u"acting Panel_1_2, next Panel_4_6"_s);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(marks(session), u"acting Panel_3_1, next Panel_1_2"_s);
    QCOMPARE(box(session, 3, 1)->currentText(), u"Goblin"_s);
}

void TestTurns::marksStandOutAndCoverNoNameOrValue_data()
{
    QTest::addColumn<QByteArray>("colors");
    QTest::newRow("default colours") << QByteArray();
    QTest::newRow("black panels") << QByteArray("[Colors]\nBackground Player=0\nBackground Monster=0\n");
    QTest::newRow("white panels") << QByteArray("[Colors]\nBackground Player=16777215\nBackground Monster=16777215\n");
    QTest::newRow("mid grey and dark red")
        << QByteArray("[Colors]\nBackground Player=8421504\nBackground Monster=128\n");
}

// The frame of the acting panel is at least 3 pixels wide in a colour that stands out against the panel's own,
// whatever colour the user chose, and so does the mark of the next panel; the round shows on the acting panel.
// Neither mark covers a name or a value of its panel.
void TestTurns::marksStandOutAndCoverNoNameOrValue()
{
    QFETCH(QByteArray, colors);
    BoardSession session;
    QVERIFY(openGruft(session, colors));
    QVERIFY(pickMonsters(session));
    press(session);
    press(session);
    QCOMPARE(marks(session), u"acting Panel_3_1, next Panel_1_2"_s);

    for (const auto& [panelName, acting] : {std::pair{u"Panel_3_1"_s, true}, std::pair{u"Panel_1_2"_s, false}}) {
        QWidget* panel = session.control(panelName);
        const QColor background = panel->palette().color(QPalette::Window);
        const QImage pixels = panel->grab().toImage();
        const qreal ratio = pixels.devicePixelRatio();
        const auto at = [&](int x, int y) { return pixels.pixelColor(QPointF(QPointF(x, y) * ratio).toPoint()); };
        // Down the left edge, away from the corners: the frame's pixels, then the panel's own.
        const int width = acting ? 3 : 2;
        for (int x = 0; x < width; ++x)
            QVERIFY2(
                contrast(at(x, 100), background) >= 4.5,
                qPrintable(u"%1 at x %2: %3 on %4"_s.arg(panelName).arg(x).arg(at(x, 100).name(), background.name())));
        QCOMPARE(at(6, 100), background);

        // The names and values of the panel lie clear of the mark.
        TurnMark* shown = mark(session, acting ? "TurnMark" : "NextMark");
        for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool nameOrValue =
                control->objectName().startsWith(u"Edit_"_s) || control->objectName().startsWith(u"ComboBox_"_s);
            if (nameOrValue)
                QVERIFY2(!shown->mask().intersects(control->geometry()), qPrintable(control->objectName()));
        }
    }
    // The round, on the acting panel only.
    QWidget* acting = session.control(u"Panel_3_1"_s);
    const QImage round = acting->grab(TurnMark::RoundBox).toImage();
    const QColor badge = round.pixelColor(2 * round.devicePixelRatio(), round.height() / 2);
    QVERIFY2(contrast(badge, acting->palette().color(QPalette::Window)) >= 4.5, qPrintable(badge.name()));
    QVERIFY(mark(session, "TurnMark")->mask().contains(TurnMark::RoundBox.center()));
    QVERIFY(!mark(session, "NextMark")->mask().contains(TurnMark::RoundBox.center()));
}

void TestTurns::hitPointArithmetic_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("minus") << u"32-7"_s << u"25"_s;
    QTest::newRow("plus and minus") << u"18+4-2"_s << u"20"_s;
    QTest::newRow("blanks") << u" 25 - 7 "_s << u"18"_s;
    QTest::newRow("signed first number") << u"-7+3"_s << u"-4"_s;
    QTest::newRow("down to the limit") << u"3-40"_s << u"-15"_s;
    QTest::newRow("up to the limit") << u"990+25"_s << u"999"_s;
    QTest::newRow("huge numbers") << u"99999999999999999999-1"_s << u"999"_s;
    QTest::newRow("a plain negative stays") << u"-7"_s << u"-7"_s;
    QTest::newRow("a plain number stays") << u"1200"_s << u"1200"_s;
    QTest::newRow("an operator without a number stays") << u"32-"_s << u"32-"_s;
    QTest::newRow("two operators in a row stay") << u"5--3"_s << u"5--3"_s;
    QTest::newRow("other operators stay") << u"6*2"_s << u"6*2"_s;
    QTest::newRow("a decimal comma stays") << u"3,5+1"_s << u"3,5+1"_s;
    QTest::newRow("letters stay") << u"abc"_s << u"abc"_s;
}

// Whole numbers joined by "+" and "-" in a hit-point field become their result, within -15 and 999, when Enter is
// pressed or the field is left; anything else keeps its meaning. Each result is one step to undo.
void TestTurns::hitPointArithmetic()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    for (const bool withEnter : {true, false}) {
        BoardSession session;
        QVERIFY(openGruft(session));
        QVERIFY(pick(box(session, 3, 1), 1));
        QLineEdit* hp = session.edit(u"Edit_HP_3_1"_s);
        session.retype(hp, typed);
        session.pressKey(withEnter ? Qt::Key_Return : Qt::Key_Tab);
        QCOMPARE(hp->text(), shown);
        QCOMPARE(session.board().fight().at(3, 1).value(board::Value::HP), shown);
        session.pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(hp->text(), u"12"_s);
    }
}

void TestTurns::arithmeticCountsBeforeAnArrow_data()
{
    QTest::addColumn<board::Direction>("direction");
    QTest::addColumn<QString>("stepped");

    QTest::newRow("down") << board::Direction::Down << u"24"_s;
    QTest::newRow("up") << board::Direction::Up << u"26"_s;
}

// An arrow clicked while its field still holds arithmetic typed without Enter works the typing out first, as
// Enter would: "32-7" is 25, and the arrow steps from there. Undo takes the arrow's step back to 25, then the
// arithmetic back to what the field held before the typing.
void TestTurns::arithmeticCountsBeforeAnArrow()
{
    QFETCH(board::Direction, direction);
    QFETCH(QString, stepped);
    BoardSession session;
    QVERIFY(openGruft(session));
    QVERIFY(pick(box(session, 3, 1), 1));
    QLineEdit* hp = session.edit(u"Edit_HP_3_1"_s);
    session.retype(hp, u"32-7"_s);
    QCOMPARE(QApplication::focusWidget(), hp);

    QTest::mouseClick(session.control(board::arrowName(direction, 3, 1)), Qt::LeftButton);
    QCOMPARE(hp->text(), stepped);
    QCOMPARE(session.board().fight().at(3, 1).value(board::Value::HP), stepped);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(hp->text(), u"25"_s);
    session.pressKey(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(hp->text(), u"12"_s);
}

QTEST_MAIN(TestTurns)
#include "tst_turns.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/board/BoardLayout.h"
#include "model/colors/ColorScheme.h"
#include "storage/IniFile.h"

#include "support/TestFolder.h"

#include <QtTest>

using namespace appearance;
using namespace board;

// Checks that colours survive the way between a board file and the screen: a stored integer turned
// into a QColor and back, and the background, font and bold flag read for each kind of combatant.
// Qt Test runs the slots in the order they are declared; one ending in _data fills a table first,
// and the slot it is named after then runs once per row. The later tests cover what that reading
// rests on, the row-to-kind mapping and the spelling of the keys, and last the preset colours. The
// tests that need a file write it into a TestFolder of their own, so no state passes between them.
class TestColorScheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valueToColor_data();
    void valueToColor();
    void colorToValue_data();
    void colorToValue();
    void defaultsWithoutColorsSection();
    void readsEachKind_data();
    void readsEachKind();
    void rowsMapToKinds();
    void keysOfEachKind_data();
    void keysOfEachKind();
    void presetCustomColors();
};

// A stored value holds red in its low byte, then green, then blue; values outside 24 bits keep their low 24 bits.
void TestColorScheme::valueToColor_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("black") << 0 << QColor(0, 0, 0);
    QTest::newRow("red is the low byte") << 255 << QColor(255, 0, 0);
    QTest::newRow("green") << 65280 << QColor(0, 255, 0);
    QTest::newRow("blue is the third byte") << 16711680 << QColor(0, 0, 255);
    // The row must hold exactly the column's type, so defaultBackground() has to return an int.
    // Its value here is 191 + 222 * 256 + 118 * 65536 = 7790271.
    QTest::newRow("player default") << defaultBackground(CombatantKind::Player) << QColor(191, 222, 118);
    QTest::newRow("NPC default") << defaultBackground(CombatantKind::Npc) << QColor(117, 186, 255);
    QTest::newRow("monster default") << defaultBackground(CombatantKind::Monster) << QColor(255, 184, 149);
    // 8404992 is 128 * 65536 + 64 * 256 with nothing left for red, hence (0, 64, 128).
    QTest::newRow("label colour") << 8404992 << QColor(0, 64, 128);
    QTest::newRow("white") << 16777215 << QColor(255, 255, 255);
    // The parentheses are needed because | binds more loosely than <<. Without its top byte,
    // 0x010000FF leaves 0x0000FF, which is red.
    QTest::newRow("top byte ignored") << (0x01000000 | 0x0000FF) << QColor(255, 0, 0);
    // All bits of -1 are set, so its low 24 bits are FFFFFF.
    QTest::newRow("minus one is white") << -1 << QColor(255, 255, 255);
    // Only the sign bit is set here, which lies above the low 24 bits, so all three channels are
    // 0.
    QTest::newRow("most negative is black") << std::numeric_limits<int>::min() << QColor(0, 0, 0);
}

void TestColorScheme::valueToColor()
{
    QFETCH(int, value);
    QFETCH(QColor, expected);
    // QColor's comparison includes alpha and colour model, so the result has to be an opaque RGB
    // colour, not merely one that looks the same.
    QCOMPARE(colorFromValue(value), expected);
}

// A chosen colour is stored as red + 256 * green + 65536 * blue, whatever its alpha or colour model.
void TestColorScheme::colorToValue_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("expected");

    QTest::newRow("black") << QColor(Qt::black) << 0;
    QTest::newRow("red") << QColor(255, 0, 0) << 255;
    QTest::newRow("blue") << QColor(0, 0, 255) << 16711680;
    // The reverse of the "player default" row in valueToColor_data(): together they pin the round
    // trip.
    QTest::newRow("player default") << QColor(191, 222, 118) << 7790271;
    // Gives 197121, the number readsEachKind() stores as the monster's font. The sum needs no
    // parentheses, as + binds tighter than <<.
    QTest::newRow("alpha dropped") << QColor(1, 2, 3, 10) << 1 + 2 * 256 + 3 * 65536;
    // Hue 0 at full saturation and value is pure red, but the colour is held as HSV, so its
    // channels must be converted before they are packed.
    QTest::newRow("hsv colour") << QColor::fromHsv(0, 255, 255) << 255;
}

void TestColorScheme::colorToValue()
{
    QFETCH(QColor, color);
    QFETCH(int, expected);
    QCOMPARE(valueOfColor(color), expected);
}

// A board file without section "Colors" gives light green, light blue and light red backgrounds, black plain text.
void TestColorScheme::defaultsWithoutColorsSection()
{
    TestFolder folder;
    folder.write(QStringLiteral("ini/Plain.ini"), "[CSV Reading Defaults]\nTrenner=;\n");
    const storage::IniFile file(folder.filePath(QStringLiteral("ini/Plain.ini")));

    const KindScheme player = readKindScheme(file, CombatantKind::Player);
    const KindScheme npc = readKindScheme(file, CombatantKind::Npc);
    const KindScheme monster = readKindScheme(file, CombatantKind::Monster);
    QCOMPARE(player.background, QColor(191, 222, 118));
    QCOMPARE(npc.background, QColor(117, 186, 255));
    QCOMPARE(monster.background, QColor(255, 184, 149));
    for (const KindScheme& scheme : {player, npc, monster}) {
        QCOMPARE(scheme.font, QColor(Qt::black));
        QCOMPARE(scheme.bold, false);
    }
}

// Each kind reads its own three keys; unreadable colours take the default and only a leading "1" means bold.
void TestColorScheme::readsEachKind_data()
{
    // The kind goes through the table as a plain int and is cast back to CombatantKind in the
    // test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("font");
    QTest::addColumn<bool>("bold");

    // The file spells this section and background key in lower case, so red also shows that case
    // is ignored; a missed key would give the default (191, 222, 118).
    QTest::newRow("player: values as stored, bold 1")
        << int(CombatantKind::Player) << QColor(255, 0, 0) << QColor(0, 0, 255) << true;
    // "light blue" and the empty value fall back to the NPC background and to black, and "true"
    // does not begin with 1.
    QTest::newRow("NPC: non-numeric and empty colours, bold true")
        << int(CombatantKind::Npc) << QColor(117, 186, 255) << QColor(0, 0, 0) << false;
    // The blanks around 65280 are not part of the number, and "10" counts as bold by its first
    // character.
    QTest::newRow("monster: blanks around, bold 10")
        << int(CombatantKind::Monster) << QColor(0, 255, 0) << QColor(1, 2, 3) << true;
}

void TestColorScheme::readsEachKind()
{
    QFETCH(int, kind);
    QFETCH(QColor, background);
    QFETCH(QColor, font);
    QFETCH(bool, bold);

    TestFolder folder;
    // All three kinds share one file, so a key read for the wrong kind shows up as another kind's
    // value.
    folder.write(QStringLiteral("ini/Board.ini"), "[colors]\n"
                                                  "background player=255\n"
                                                  "Font Player=16711680\n"
                                                  "Font Player Bold=1\n"
                                                  "Background NPC=light blue\n"
                                                  "Font NPC=\n"
                                                  "Font NPC Bold=true\n"
                                                  "Background Monster =  65280 \n"
                                                  "Font Monster=197121\n"
                                                  "Font Monster Bold=10\n");
    const storage::IniFile file(folder.filePath(QStringLiteral("ini/Board.ini")));
    const KindScheme scheme = readKindScheme(file, CombatantKind(kind));
    QCOMPARE(scheme.background, background);
    QCOMPARE(scheme.font, font);
    QCOMPARE(scheme.bold, bold);
}

// Row 1 is the players', row 2 the NPCs', rows 3 and 4 are both the monsters'.
void TestColorScheme::rowsMapToKinds()
{
    QCOMPARE(kindOfRow(1), CombatantKind::Player);
    QCOMPARE(kindOfRow(2), CombatantKind::Npc);
    QCOMPARE(kindOfRow(3), CombatantKind::Monster);
    QCOMPARE(kindOfRow(4), CombatantKind::Monster);
}

void TestColorScheme::keysOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("bold");

    // Qt Test stores a plain literal streamed into a row as a QString, which matches the columns.
    QTest::newRow("player") << int(CombatantKind::Player) << "Background Player"
                            << "Font Player"
                            << "Font Player Bold";
    QTest::newRow("NPC") << int(CombatantKind::Npc) << "Background NPC"
                         << "Font NPC"
                         << "Font NPC Bold";
    QTest::newRow("monster") << int(CombatantKind::Monster) << "Background Monster"
                             << "Font Monster"
                             << "Font Monster Bold";
}

// Each kind's three keys in section "Colors" are spelt as the board files hold them.
void TestColorScheme::keysOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, background);
    QFETCH(QString, font);
    QFETCH(QString, bold);
    QCOMPARE(backgroundKey(CombatantKind(kind)), background);
    QCOMPARE(fontKey(CombatantKind(kind)), font);
    QCOMPARE(boldKey(CombatantKind(kind)), bold);
}

// The chooser's twenty custom colours are stored blue-first, so 0000FF is red and FF0000 is blue.
void TestColorScheme::presetCustomColors()
{
    // The namespace is required: inside this class the bare name finds the test slot itself, which
    // returns nothing.
    const QList<QColor> colors = appearance::presetCustomColors();
    // A failed comparison leaves the test here, so the at() calls below never reach past the end
    // of a shorter list.
    QCOMPARE(colors.size(), 20);
    QCOMPARE(colors.at(0), QColor(0, 0, 0));        // A
    QCOMPARE(colors.at(1), QColor(128, 0, 0));      // B 000080
    QCOMPARE(colors.at(4), QColor(0, 0, 128));      // E 800000
    QCOMPARE(colors.at(9), QColor(255, 0, 0));      // J 0000FF
    QCOMPARE(colors.at(11), QColor(255, 255, 0));   // L 00FFFF
    QCOMPARE(colors.at(12), QColor(0, 0, 255));     // M FF0000
    QCOMPARE(colors.at(15), QColor(255, 255, 255)); // P
    // Read in pairs, F0CAA6 is blue 240, green 202, red 166. A list read red-first would swap 166
    // and 240, which the greys and greens could not reveal.
    QCOMPARE(colors.at(17), QColor(166, 202, 240)); // R F0CAA6
    QCOMPARE(colors.at(19), QColor(160, 160, 164)); // T A4A0A0
}

// Colours are plain values, so a main without a GUI is enough. The moc include has to follow
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_GUILESS_MAIN(TestColorScheme)
#include "tst_colorscheme.moc"

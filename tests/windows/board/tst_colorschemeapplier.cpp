// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/IniFile.h"
#include "ui/ControlIndex.h"
#include "windows/board/ColorSchemeApplier.h"

#include "support/TestFolder.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Each prefix plus a cell name gives one field's object name, so "Edit_PA_" with row 2, column 3
// is "Edit_PA_2_3". Both the grid and the checks loop over this list, so a prefix added here is
// created and tested together.
const QStringList kFramelessPrefixes = {
    QStringLiteral("Edit_PA_"),  QStringLiteral("Edit_S1_"),     QStringLiteral("Edit_S2_"),
    QStringLiteral("Edit_INI_"), QStringLiteral("Edit_Zauber_"), QStringLiteral("Edit_ZielZauber_"),
};

// Row comes first, then column, both counted from 1 by the callers: cell(4, 6) gives "4_6".
QString cell(int row, int column)
{
    return QString::number(row) + u'_' + QString::number(column);
}

// A stand-in for the board window's controls: 24 panels, each with its six frameless fields and an HP field.
struct Grid {
    // Owns the panels, and through them the fields, by Qt parentage. Destroying the grid frees
    // them all, so the bare new calls below need no matching delete.
    QWidget root;
    ui::ControlIndex index;

    Grid()
    {
        for (int row = 1; row <= 4; ++row)
            for (int column = 1; column <= 6; ++column) {
                auto* panel = new QWidget(&root);
                panel->setObjectName(QStringLiteral("Panel_") + cell(row, column));
                for (const QString& prefix : kFramelessPrefixes) {
                    auto* field = new QLineEdit(panel);
                    field->setObjectName(prefix + cell(row, column));
                    field->setFrame(false);
                    // Gives every field a look that the scheme has to overwrite: italic,
                    // underline, strike-out and red text. Bold is preset on rows 2 and 4 only, so
                    // a bold flag that is off must actively clear it there.
                    QFont font = field->font();
                    font.setItalic(true);
                    font.setUnderline(true);
                    font.setStrikeOut(true);
                    font.setBold(row % 2 == 0);
                    field->setFont(font);
                    QPalette palette = field->palette();
                    palette.setColor(QPalette::Text, Qt::red);
                    field->setPalette(palette);
                }
                // The HP field gets none of the preset styling and keeps its default frame, font
                // and palette.
                auto* hp = new QLineEdit(panel);
                hp->setObjectName(QStringLiteral("Edit_HP_") + cell(row, column));
            }
        // Must come after the loops, since the index is built from the widgets that exist under
        // root at this point.
        index.rebuild(&root);
    }

    QWidget* find(const QString& name) const { return index.find(name); }
    // The returned function holds a pointer to this grid, so it must not be used after the grid is
    // gone.
    appearance::ControlFinder finder() const
    {
        return [this](QStringView name) { return index.find(name); };
    }
};

} // namespace

// Each test builds its own folder and grid, so no state passes between them and their order does
// not matter.
class TestColorSchemeApplier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsTakeTheirKindsLook();
    void styleIsReplacedWhole();
    void applyingTwiceLooksLikeOnce();
    void otherControlsUntouched();
    void missingControlsAreSkipped();
};

// Each row takes its kind's background for panel and fields, its font colour and its bold flag; row 4 as row 3.
void TestColorSchemeApplier::rowsTakeTheirKindsLook()
{
    TestFolder folder;
    // Colours are decimal numbers with red in the lowest byte: 255 is pure red, 65280 (0x00FF00)
    // green, 16711680 (0xFF0000) blue, and 8404992 (0x804000) is red 0, green 64, blue 128. The
    // NPC colours are left out on purpose of the expected values below, which are then the
    // defaults.
    folder.write(QStringLiteral("ini/B.ini"), "[Colors]\n"
                                              "Background Player=255\n"
                                              "Font Player=65280\n"
                                              "Font NPC Bold=1\n"
                                              "Background Monster=16711680\n"
                                              "Font Monster=8404992\n"
                                              "Font Monster Bold=true\n");
    const storage::IniFile file(folder.filePath(QStringLiteral("ini/B.ini")));
    Grid grid;
    appearance::applyColorScheme(grid.finder(), file);

    // Indexed by row - 1: player, NPC, monster, monster.
    const QColor backgrounds[] = {QColor(255, 0, 0), QColor(117, 186, 255), QColor(0, 0, 255), QColor(0, 0, 255)};
    const QColor fonts[] = {QColor(0, 255, 0), QColor(0, 0, 0), QColor(0, 64, 128), QColor(0, 64, 128)};
    // Only NPC is bold. The player has no bold key, and the monster's value "true" does not count
    // as set, where "1" does. Row 4 was preset bold, so it also shows the flag being cleared.
    const bool bold[] = {false, true, false, false};
    for (int row = 1; row <= 4; ++row)
        for (int column = 1; column <= 6; ++column) {
            QWidget* panel = grid.find(QStringLiteral("Panel_") + cell(row, column));
            QCOMPARE(panel->palette().color(QPalette::Window), backgrounds[row - 1]);
            // A plain child widget paints its Window colour only with this flag on; without it the
            // palette change would not show.
            QVERIFY(panel->autoFillBackground());
            for (const QString& prefix : kFramelessPrefixes) {
                QWidget* field = grid.find(prefix + cell(row, column));
                QCOMPARE(field->palette().color(QPalette::Base), backgrounds[row - 1]);
                QCOMPARE(field->palette().color(QPalette::Text), fonts[row - 1]);
                QCOMPARE(field->font().bold(), bold[row - 1]);
            }
        }
}

// No italic, underline or strike-out survives, whatever the field had before.
void TestColorSchemeApplier::styleIsReplacedWhole()
{
    TestFolder folder;
    // No file is written in this test, so the expected look comes from the defaults: plain black
    // text.
    const storage::IniFile file(folder.filePath(QStringLiteral("ini/none.ini")));
    Grid grid;
    appearance::applyColorScheme(grid.finder(), file);
    for (int row = 1; row <= 4; ++row)
        for (const QString& prefix : kFramelessPrefixes) {
            // Column 3 stands for its whole row here; rows 2 and 4 start out bold, so they prove
            // that bold is removed.
            const QFont font = grid.find(prefix + cell(row, 3))->font();
            QVERIFY(!font.bold());
            QVERIFY(!font.italic());
            QVERIFY(!font.underline());
            QVERIFY(!font.strikeOut());
            QCOMPARE(grid.find(prefix + cell(row, 3))->palette().color(QPalette::Text), QColor(Qt::black));
        }
}

// The look depends on the board file alone: a second application changes nothing.
void TestColorSchemeApplier::applyingTwiceLooksLikeOnce()
{
    TestFolder folder;
    folder.write(QStringLiteral("ini/B.ini"), "[Colors]\nFont Player Bold=1\nFont NPC=255\n");
    const storage::IniFile file(folder.filePath(QStringLiteral("ini/B.ini")));
    Grid grid;
    appearance::applyColorScheme(grid.finder(), file);
    // A row 1 field, so it takes the player look, bold by the file above.
    QWidget* field = grid.find(QStringLiteral("Edit_S1_1_2"));
    // Font and palette are copied as values, so the second application cannot alter these
    // snapshots.
    const QFont onceFont = field->font();
    const QPalette oncePalette = field->palette();
    appearance::applyColorScheme(grid.finder(), file);
    QCOMPARE(field->font(), onceFont);
    QCOMPARE(field->palette(), oncePalette);
}

// The HP field keeps its own font and its own text and field colours.
void TestColorSchemeApplier::otherControlsUntouched()
{
    TestFolder folder;
    folder.write(QStringLiteral("ini/B.ini"), "[Colors]\nFont Monster Bold=1\nFont Monster=255\n");
    const storage::IniFile file(folder.filePath(QStringLiteral("ini/B.ini")));
    Grid grid;
    // Row 3 is a monster row, so the bold flag and red font in the file do apply to the frameless
    // fields beside this one.
    QWidget* hp = grid.find(QStringLiteral("Edit_HP_3_4"));
    const QFont font = hp->font();
    const QColor base = hp->palette().color(QPalette::Base);
    const QColor text = hp->palette().color(QPalette::Text);
    appearance::applyColorScheme(grid.finder(), file);
    QCOMPARE(hp->font(), font);
    // Colours are compared role by role because a child widget inherits palette changes from its
    // parent, so the panel's new Window colour may reach this field's palette.
    QCOMPARE(hp->palette().color(QPalette::Base), base);
    QCOMPARE(hp->palette().color(QPalette::Text), text);
}

// A control that is not there is passed over; the others still get their look.
void TestColorSchemeApplier::missingControlsAreSkipped()
{
    TestFolder folder;
    const storage::IniFile file(folder.filePath(QStringLiteral("ini/none.ini")));
    Grid grid;
    delete grid.find(QStringLiteral("Edit_S2_2_2"));
    // Deleting a panel also deletes its child fields, so the whole cell 4_6 disappears, while cell
    // 2_2 loses a single field.
    delete grid.find(QStringLiteral("Panel_4_6"));
    // The index was built before the deletions, so it is rebuilt from the remaining widgets before
    // any further lookup.
    grid.index.rebuild(&grid.root);
    appearance::applyColorScheme(grid.finder(), file);
    // A sibling of the deleted field and the panel next to the deleted one still get the default
    // NPC and monster backgrounds.
    QCOMPARE(grid.find(QStringLiteral("Edit_INI_2_2"))->palette().color(QPalette::Base), QColor(117, 186, 255));
    QCOMPARE(grid.find(QStringLiteral("Panel_4_5"))->palette().color(QPalette::Window), QColor(255, 184, 149));
}

// Creates the application object that widgets need before any test builds a grid, then runs the
// private slots.
QTEST_MAIN(TestColorSchemeApplier)
#include "tst_colorschemeapplier.moc"

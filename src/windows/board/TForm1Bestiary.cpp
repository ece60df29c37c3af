// SPDX-License-Identifier: GPL-3.0-or-later
// The bestiary half of the board window: reading the board's bestiary into NPC_LIST and MONSTER_LIST, offering
// the creatures in the 18 creature boxes and filling a panel with the creature chosen.
#include "windows/board/TForm1.h"

#include "model/bestiary/BestiaryLoad.h"
#include "model/bestiary/BestiarySettings.h"
#include "model/bestiary/CreatureNames.h"
#include "model/board/BoardLayout.h"
#include "model/board/FieldText.h"
#include "storage/Errors.h"
#include "storage/MessageTexts.h"
#include "storage/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Tag.h"
#include "ui/Translator.h"
#include "windows/board/CreatureBox.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <array>
#include <utility>

using board::Value;

namespace {

// Item 0 of every creature box: choosing it empties the panel.
const QString BlankEntry = QStringLiteral(" ");

board::NameTable choiceItems(const board::CreatureList& creatures)
{
    // The reader drops rows without a name, so item i + 1 is always creature i. The items read the names where
    // the list keeps them.
    // A box shows its entry on one line, a line break as a blank; the entry says the same, so that a pick or a
    // typed name finds it.
    QHash<qsizetype, QString> shown;
    for (qsizetype i = 0; i < creatures.size(); ++i) {
        const QStringView name = creatures.nameAt(i);
        if (storage::holdsLineBreak(name))
            shown.insert(i + 1, storage::withoutLineBreaks(name));
    }
    return board::NameTable(BlankEntry, creatures, std::move(shown));
}

QString valueText(int value)
{
    return value == NO_VALUE ? QString() : QString::number(value);
}

} // namespace

void TForm1::LOAD_PRESETS()
{
    // 1. Every panel takes the value-field positions and the icons of the reference panel.
    alignPanelsToReference();
    // 2.-7. The bestiary named by the board, when there is one, replaces both creature lists.
    readBestiary();
    // 8. Player names are typed on white.
    whitenNameFields();
    // 9. The creature boxes start empty, white, in the font of ComboBox_1_1.
    resetCreatureBoxes();
    // 10. They offer the blank entry and the creatures of their row.
    fillCreatureBoxes();
    // 11. The NPC and monster panels start blank.
    selectBlankCreatures();
}

void TForm1::readBestiary()
{
    using board::BestiaryLoad;
    const board::BestiarySettings settings = board::BestiarySettings::fromBoardFile(boardFile());
    // A bestiary read ahead while the user chose the board is taken when it is still true to its file; a
    // downloaded one is always read anew.
    std::optional<BestiaryLoad> preloaded;
    if (!m_throwBestiaryProblems && m_context.preloadedBestiary)
        preloaded = m_context.preloadedBestiary(settings);
    BestiaryLoad load = preloaded ? std::move(*preloaded) : BestiaryLoad::load(settings);
    switch (load.status) {
    case BestiaryLoad::Loaded:
        NPC_LIST = std::move(load.bestiary.npcs);
        MONSTER_LIST = std::move(load.bestiary.monsters);
        break;
    case BestiaryLoad::Missing:
        // Without a file the creatures of the bestiary read last stay on offer, and nothing is said.
        break;
    case BestiaryLoad::Refused:
        reportBestiaryProblem(storage::Message(storage::texts::BestiaryRefused).arg(load.path));
        break;
    case BestiaryLoad::Unreadable:
        reportBestiaryProblem(storage::Message(storage::texts::CannotReadBestiary)
                                  .arg(QDir::toNativeSeparators(load.path))
                                  .arg(load.reason));
        break;
    }
}

void TForm1::activateDownloadedBestiary()
{
    const QScopedValueRollback throwProblems(m_throwBestiaryProblems, true);
    LOAD_PRESETS();
    // The new bestiary leaves the NPC and monster panels blank: a change of the fight like any other.
    m_controller->changePanels(readPanels().panels);
}

void TForm1::reportBestiaryProblem(const storage::Message& text)
{
    if (m_throwBestiaryProblems)
        throw storage::Error(text);
    // The board goes on loading with the creatures it had; the box needs the arrow, the loading the hourglass.
    const bool waiting = ui::isWaitCursorShown();
    ui::setNormalCursor();
    ui::Dialogs::current().error(this, ui::Translator::text(text));
    if (waiting)
        ui::setWaitCursor();
}

void TForm1::resetCreatureBoxes()
{
    if (!m_npcNames) {
        m_npcNames = new CreatureNames(this);
        m_monsterNames = new CreatureNames(this);
    }
    const auto* reference = findControl<QComboBox>(board::creatureBoxName(board::NpcRow, 1));
    for (int column = 1; column <= board::ColumnCount; ++column) {
        for (int row = board::NpcRow; row <= board::RowCount; ++row) {
            auto* box = findControl<CreatureBox>(board::creatureBoxName(row, column));
            if (!box)
                continue;
            // The boxes of a row kind share one list instead of holding thousands of copies each.
            CreatureNames* names = board::kindOfRow(row) == board::CombatantKind::Npc ? m_npcNames : m_monsterNames;
            // Each box sets up its list itself, when it is first opened.
            if (box->model() != names)
                box->setNames(names);
            box->setEditText(QString());
            // A new palette or font goes through the box's edit line and places it again: only when it changes.
            QPalette palette = box->palette();
            palette.setColor(QPalette::Base, Qt::white);
            if (palette != box->palette())
                box->setPalette(palette);
            if (reference && box != reference && box->font() != reference->font())
                box->setFont(reference->font());
        }
    }
}

void TForm1::fillCreatureBoxes()
{
    // Replacing a shared list empties and refills all the boxes of its rows at once.
    m_npcNames->setNames(choiceItems(NPC_LIST));
    m_monsterNames->setNames(choiceItems(MONSTER_LIST));
}

void TForm1::selectBlankCreatures()
{
    for (int column = 1; column <= board::ColumnCount; ++column) {
        for (int row = board::NpcRow; row <= board::RowCount; ++row) {
            if (auto* box = findControl<QComboBox>(board::creatureBoxName(row, column))) {
                // Choosing by program raises no selection event, so the handler is run here.
                box->setCurrentIndex(0);
                box->setEditText(box->itemText(0));
                ComboBox_3_1Change(box);
            }
        }
    }
}

void TForm1::ComboBox_3_1Change(QComboBox* sender)
{
    // 1. The column is the box's Tag, the row the Tag of its panel.
    const int column = ui::tagOf(sender);
    const int row = ui::tagOf(sender->parentWidget());
    const auto setField = [this, row, column](Value value, const QString& text) {
        if (QLineEdit* field = valueField(value, row, column))
            field->setText(text);
    };

    // 2. The blank entry empties the panel's seven values.
    const QString text = sender->currentText();
    if (board::trimmedText(text).isEmpty()) {
        for (Value value : board::AllValues)
            setField(value, QString());
        return;
    }

    // 3.-4. Item 0 is the blank entry, so item i + 1 shows entry i of the row's list.
    const bool npc = board::kindOfRow(row) == board::CombatantKind::Npc;
    const board::CreatureList& creatures = npc ? NPC_LIST : MONSTER_LIST;
    const int item = sender->currentIndex();
    const qsizetype entry = qsizetype(item) - 1;
    // Typed text that names no entry, or an item without a creature, leaves the values as they are.
    if (entry < 0 || entry >= creatures.size() || text != sender->itemText(item))
        return;

    // 5. The creature's values replace the panel's, full hit points included.
    const TCharacter creature = creatures.at(entry);
    for (const board::ValueFacts& value : board::Values)
        setField(value.value, valueText(creature.*value.field));
    // A long name shows its beginning, where a reader looks first.
    if (QLineEdit* edit = sender->lineEdit())
        edit->setCursorPosition(0);
}

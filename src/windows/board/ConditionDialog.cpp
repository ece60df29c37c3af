// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/board/ConditionDialog.h"

#include "model/fight/FightController.h"
#include "storage/Message.h"
#include "storage/MessageTexts.h"
#include "ui/Errors.h"
#include "ui/Translator.h"
#include "ui/TypedInputFilter.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A non-modal window that lists one combatant's conditions and passes what the user adds, changes
// or removes to the fight controller. The controller's fight is the only source of what is shown:
// `openFor` picks the panel, `putTexts` sets the translated texts and the offered condition names,
// and `refresh` rebuilds the list and the clock choices from the current snapshot. Selecting a
// list entry copies it into the fields, and `given` reads the fields back when a button acts. The
// controller's `changed` signal leads to `refresh` while the window is visible, so a rebuild has
// to leave the selection and half-typed input alone.
QString translated(const QString& source)
{
    return ui::Translator::text(storage::Message(source));
}

// Each list entry carries its condition's id under this role. Row numbers shift whenever the list
// is rebuilt, so the id is what identifies the selection.
constexpr int IdRole = Qt::UserRole;

} // namespace

// The header only names this type, so it can declare `given()` without including the definition of
// `fight::Condition`.
struct ConditionDialog::Given {
    fight::Condition condition;
};

ConditionDialog::ConditionDialog(QWidget* board, fight::FightController& controller)
    : QDialog(board), m_controller(controller)
{
    setObjectName(QStringLiteral("ConditionDialog"));
    setModal(false);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ConditionList"));
    m_list->setMinimumHeight(90);
    m_textLabel = new QLabel(this);
    m_text = new QComboBox(this);
    m_text->setObjectName(QStringLiteral("ConditionText"));
    m_text->setEditable(true);
    // `putTexts` alone fills the list; Enter on a typed text must not add an entry to it.
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_text->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    m_text->completer()->setCompletionMode(QCompleter::PopupCompletion);
    TypedInputFilter::singleLine(m_text->lineEdit());
    m_textLabel->setBuddy(m_text);
    m_untilRemoved = new QRadioButton(this);
    m_untilRemoved->setObjectName(QStringLiteral("ConditionUntilRemoved"));
    m_forTurns = new QRadioButton(this);
    m_forTurns->setObjectName(QStringLiteral("ConditionForTurns"));
    m_turns = new QSpinBox(this);
    m_turns->setObjectName(QStringLiteral("ConditionTurns"));
    // The minimum of 1 keeps a counted condition apart from one that lasts until removed, which
    // `fillFieldsFromSelection` recognises by turns not above 0.
    m_turns->setRange(1, 99);
    m_turnsOf = new QLabel(this);
    m_clock = new QComboBox(this);
    m_clock->setObjectName(QStringLiteral("ConditionClock"));
    m_ending = new QComboBox(this);
    m_ending->setObjectName(QStringLiteral("ConditionEnding"));
    // The order matters: `putTexts` and `fillFieldsFromSelection` address Start as index 0 and End
    // as index 1. The texts stay empty until `putTexts` sets them.
    m_ending->addItem(QString(), int(fight::Condition::Ending::Start));
    m_ending->addItem(QString(), int(fight::Condition::Ending::End));
    m_ending->setCurrentIndex(1);
    m_untilRemoved->setChecked(true);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("ConditionAdd"));
    // Enter presses Add unless another button has the focus, so a condition can be typed and given
    // from the keyboard.
    m_add->setDefault(true);
    m_change = new QPushButton(this);
    m_change->setObjectName(QStringLiteral("ConditionChange"));
    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("ConditionRemove"));
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("ConditionClose"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* text = new QHBoxLayout;
    text->addWidget(m_textLabel);
    text->addWidget(m_text, 1);
    layout->addLayout(text);
    layout->addWidget(m_untilRemoved);
    auto* turns = new QHBoxLayout;
    turns->addWidget(m_forTurns);
    turns->addWidget(m_turns);
    turns->addWidget(m_turnsOf);
    turns->addWidget(m_clock, 1);
    layout->addLayout(turns);
    layout->addWidget(m_ending);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_change);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    const auto turnsChosen = [this] {
        const bool counted = m_forTurns->isChecked();
        m_turns->setEnabled(counted);
        m_clock->setEnabled(counted);
        m_ending->setEnabled(counted);
    };
    connect(m_forTurns, &QRadioButton::toggled, this, turnsChosen);
    // Choosing a number of turns says the condition lasts that long.
    connect(m_turns, &QSpinBox::valueChanged, this, [this] { m_forTurns->setChecked(true); });
    // No toggle has been signalled yet, so the initial disabled state of the three turn fields is
    // set by hand.
    turnsChosen();
    ui::connectGuarded(m_add, &QPushButton::clicked, this, [this] { add(); });
    ui::connectGuarded(m_change, &QPushButton::clicked, this, [this] { change(); });
    ui::connectGuarded(m_remove, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { fillFieldsFromSelection(); });
    // A hidden window skips the update, because `openFor` refreshes before showing it again.
    connect(&m_controller, &fight::FightController::changed, this, [this] {
        if (isVisible())
            refresh();
    });
    putTexts();
}

void ConditionDialog::openFor(int panel)
{
    m_panel = panel;
    m_text->setEditText(QString());
    m_untilRemoved->setChecked(true);
    m_turns->setValue(1);
    // Resetting the number can itself choose the other radio button: going from 5 to 1 emits
    // `valueChanged`, whose handler checks `m_forTurns`. The choice is therefore made again after
    // it.
    m_untilRemoved->setChecked(true);
    putTexts();
    refresh();
    // `refresh` keeps the clock chosen earlier, possibly for another combatant, so the combatant's
    // own panel is selected only after the clock list has been rebuilt.
    m_clock->setCurrentIndex(std::max(m_clock->findData(panel), 0));
    show();
    raise();
    activateWindow();
    m_text->setFocus();
}

void ConditionDialog::putTexts()
{
    namespace texts = storage::texts;
    const QString name = fight::combatantName(m_controller.fight(), m_panel);
    setWindowTitle(ui::Translator::text(storage::Message(texts::ConditionsTitle).arg(name)));
    m_list->setAccessibleName(translated(texts::ConditionsGiven));
    m_textLabel->setText(translated(texts::Condition));
    m_text->setAccessibleName(translated(texts::Condition));
    m_untilRemoved->setText(translated(texts::UntilRemoved));
    m_forTurns->setText(translated(texts::ForTurns));
    m_turns->setAccessibleName(translated(texts::TurnsCount));
    m_turnsOf->setText(translated(texts::TurnsOf));
    m_clock->setAccessibleName(translated(texts::TurnsOf));
    m_ending->setItemText(0, translated(texts::EndsAtStart));
    m_ending->setItemText(1, translated(texts::EndsAtEnd));
    m_ending->setAccessibleName(m_ending->currentText());
    for (auto [button, source] : {std::pair{m_add, texts::AddCondition}, std::pair{m_change, texts::ChangeCondition},
                                  std::pair{m_remove, texts::RemoveCondition}, std::pair{m_close, texts::HelpClose}}) {
        button->setText(translated(source));
        button->setAccessibleName(button->text());
    }
    // Those used on this board first, then the short list of the language; each once.
    const QString typed = m_text->currentText();
    QStringList offered = m_controller.usedConditions();
    // With "Prone" already used on the board, a default "prone" is skipped, since the comparison
    // ignores case; empty parts between separators are dropped.
    for (const QString& text : translated(texts::DefaultConditions).split(u'|', Qt::SkipEmptyParts))
        if (!offered.contains(text, Qt::CaseInsensitive))
            offered.append(text);
    // Clearing and refilling an editable combo box replaces its edit text, so the text saved in
    // `typed` is put back last.
    m_text->clear();
    m_text->addItems(offered);
    m_text->setEditText(typed);
}

void ConditionDialog::refresh()
{
    const fight::Snapshot& fight = m_controller.fight();
    // The negative panel is tested first because the last test uses it as an index.
    if (m_panel < 0 || !m_controller.isBegun() || !fight.panels[std::size_t(m_panel)].hasName()) {
        close();
        return;
    }
    // Read before the list is cleared, which would lose the selection.
    const std::optional<int> selected = selectedId();
    {
        // Unblocked, clearing the list and restoring the selection would run
        // `fillFieldsFromSelection` and overwrite what the user is typing. The price is that the
        // Change and Remove buttons have to be updated by hand below.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const fight::Condition& condition : fight.panels[std::size_t(m_panel)].runningConditions()) {
            auto* item =
                new QListWidgetItem(ui::Translator::text(fight::describeCondition(condition, m_panel, fight)), m_list);
            item->setData(IdRole, condition.id);
            if (selected == condition.id)
                m_list->setCurrentItem(item);
        }
    }
    // The panels whose turns a condition can count: every combatant.
    const int clock = m_clock->currentData().isValid() ? m_clock->currentData().toInt() : m_panel;
    {
        const QSignalBlocker blocker(m_clock);
        m_clock->clear();
        for (int index = 0; index < fight::PanelCount; ++index)
            if (fight.panels[std::size_t(index)].hasName())
                m_clock->addItem(fight::combatantName(fight, index), index);
        // Items hold panel indexes, which differ from item positions: with only panels 0, 2 and 5
        // named, panel 5 is item 2. If the earlier clock panel has left, `findData` gives -1 and
        // the first item is taken.
        m_clock->setCurrentIndex(std::max(m_clock->findData(clock), 0));
    }
    const bool chosen = selectedId().has_value();
    m_change->setEnabled(chosen);
    m_remove->setEnabled(chosen);
    setWindowTitle(ui::Translator::text(
        storage::Message(storage::texts::ConditionsTitle).arg(fight::combatantName(fight, m_panel))));
}

std::optional<int> ConditionDialog::selectedId() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item ? std::optional(item->data(IdRole).toInt()) : std::nullopt;
}

void ConditionDialog::fillFieldsFromSelection()
{
    const std::optional<int> id = selectedId();
    m_change->setEnabled(id.has_value());
    m_remove->setEnabled(id.has_value());
    // Losing the selection leaves the fields as they are.
    if (!id)
        return;
    for (const fight::Condition& condition : m_controller.fight().panels[std::size_t(m_panel)].conditions) {
        if (condition.id != *id)
            continue;
        m_text->setEditText(condition.text);
        if (condition.turns > 0) {
            // The field receives the turns left, not the original length: a condition of 5 turns
            // with 2 left shows 2, and Change then submits 2 as its number of turns.
            m_turns->setValue(condition.turnsLeft());
            m_forTurns->setChecked(true);
            m_clock->setCurrentIndex(std::max(m_clock->findData(condition.clock), 0));
            m_ending->setCurrentIndex(condition.ending == fight::Condition::Ending::Start ? 0 : 1);
        } else {
            m_untilRemoved->setChecked(true);
        }
    }
}

// Builds a condition from the fields without touching the fight. For "until removed", the turns,
// clock and ending keep the defaults of `fight::Condition`; the id is not set here, so `change`
// passes it separately.
ConditionDialog::Given ConditionDialog::given() const
{
    Given given;
    given.condition.text = m_text->currentText().trimmed();
    if (m_forTurns->isChecked()) {
        given.condition.turns = m_turns->value();
        given.condition.clock = m_clock->currentData().isValid() ? m_clock->currentData().toInt() : m_panel;
        given.condition.ending = fight::Condition::Ending(m_ending->currentData().toInt());
    }
    return given;
}

void ConditionDialog::add()
{
    const Given condition = given();
    // The text is already trimmed, so one made only of spaces also ends here.
    if (condition.condition.text.isEmpty())
        return;
    // A result of 0 keeps the typed text in place. Otherwise the text is emptied before
    // `putTexts`, which carries over whatever the field holds while it reads the used conditions
    // again.
    if (m_controller.addCondition(m_panel, condition.condition) != 0) {
        m_text->setEditText(QString());
        putTexts();
        refresh();
    }
    m_text->setFocus();
}

void ConditionDialog::change()
{
    // Id and fields are both read before the controller is called, as its `changed` signal
    // rebuilds the list.
    const std::optional<int> id = selectedId();
    const Given condition = given();
    if (id && !condition.condition.text.isEmpty())
        m_controller.changeCondition(m_panel, *id, condition.condition);
    refresh();
}

void ConditionDialog::remove()
{
    if (const std::optional<int> id = selectedId())
        m_controller.removeCondition(m_panel, *id);
    // The removed id no longer matches an entry, so nothing is selected and Change and Remove are
    // disabled; the fields keep their contents.
    refresh();
}

void ConditionDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        putTexts();
        // The list entries are translated descriptions too, so they have to be rebuilt in the new
        // language.
        if (isVisible())
            refresh();
    }
    QDialog::changeEvent(event);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The fight half of the board window: it shows the fight that the fight controller (model/fight) holds, the turn's
// marks and the board's keys, and hands the controller what the user does. The rules of the fight live there.
#include "windows/board/TForm1.h"

#include "model/fight/TurnOrder.h"
#include "storage/MessageTexts.h"
#include "storage/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Errors.h"
#include "ui/Tag.h"
#include "ui/Translator.h"
#include "windows/board/BoardActions.h"
#include "windows/board/ConditionDialog.h"
#include "windows/board/CreatureBox.h"
#include "windows/board/HelpWindow.h"
#include "windows/board/PanelBadge.h"
#include "windows/board/TurnMarks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>

using board::Value;
using Id = BoardActions::Id;

// Builds the controller first, then the actions whose handlers call it, so this must run before
// fight(), fightController() or actions() is used. What the user does goes to the controller by
// direct calls; what changed comes back through the four signals connected here, and the handlers
// do not redraw the panels themselves.
void TForm1::createActions()
{
    m_controller = new fight::FightController(this);
    // showPanels() writes the fields with setText(), which raises no textEdited, so showing a
    // snapshot does not come back to the controller as typing.
    connect(m_controller, &fight::FightController::panelsReplaced, this,
            [this](const fight::Snapshot& snapshot) { showPanels(snapshot); });
    connect(m_controller, &fight::FightController::changed, this, [this] { showTurn(); });
    connect(m_controller, &fight::FightController::turnPassed, this,
            [this](const fight::FightController::TurnNotice& notice) { showTurnNotice(notice); });
    connect(m_controller, &fight::FightController::keepFailed, this,
            [this](const storage::Message& problem) { reportFightProblem(problem); });

    m_actions = new BoardActions(this);
    const auto on = [this](Id id, auto handler) {
        ui::connectGuarded(m_actions->action(id), &QAction::triggered, this, handler);
    };
    // Undo and redo do not finish the typing first, as the turn's keys do: while typing is
    // unfinished, fieldKeepsKey() claims the key for the field.
    on(Id::Undo, [this] { m_controller->undo(); });
    on(Id::Redo, [this] { m_controller->redo(); });
    // The typing is finished before the restore replaces the panels, so that it reaches the
    // controller while the field still shows it.
    on(Id::Restore, [this] {
        commitTyping();
        m_controller->restoreLastFight();
    });
    // A value just typed counts from the turn's step on: it is finished first, as a step of its own.
    on(Id::NextTurn, [this] {
        commitTyping();
        m_controller->stepTurn(true);
    });
    on(Id::PreviousTurn, [this] {
        commitTyping();
        m_controller->stepTurn(false);
    });
    on(Id::Wait, [this] {
        commitTyping();
        // focusedPanel() is -1 when the focus is outside the panels; the controller is handed that
        // value as it is.
        m_controller->waitOrActNow(focusedPanel());
    });
    on(Id::Conditions, [this] {
        commitTyping();
        showConditions();
    });
    on(Id::Overview, [this] {
        // The context may leave this function empty, and calling an empty std::function throws.
        if (m_context.toggleOverview)
            m_context.toggleOverview();
    });
    on(Id::Help, [this] { showKeysHelp(); });
}

// Climbs from the focused widget through its parents until one bears the name of a panel. A value
// field is found through the panel around it; a widget that reaches the window or runs out of
// parents gives -1.
int TForm1::focusedPanel() const
{
    // The focus may be in a creature box's list, a window of its own that belongs to the box.
    QWidget* focus = QApplication::focusWidget();
    // An open popup counts before the focus widget, and the climb starts at the popup's parent. A
    // popup without a parent leaves the focus widget as the start.
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->parentWidget())
        focus = popup->parentWidget();
    for (QWidget* widget = focus; widget && widget != this; widget = widget->parentWidget())
        for (int index = 0; index < fight::PanelCount; ++index)
            if (widget->objectName() ==
                board::panelName(fight::Snapshot::rowOf(index), fight::Snapshot::columnOf(index)))
                return index;
    return -1;
}

void TForm1::focusPanel(int panel)
{
    // Out of range means no panel, so the -1 of focusedPanel() may be passed on and does nothing,
    // not even raising the window.
    if (panel < 0 || panel >= fight::PanelCount)
        return;
    const int row = fight::Snapshot::rowOf(panel);
    const int column = fight::Snapshot::columnOf(panel);
    QWidget* target = row == board::PlayerRow ? findControl(board::nameFieldName(column))
                                              : findControl(board::creatureBoxName(row, column));
    // The window is brought forward even when the control is not found. Activation is asked for
    // before the focus, because a widget has the keyboard only while its window is active.
    raise();
    activateWindow();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void TForm1::showConditions()
{
    // The combatant with the focus, or the one whose turn it is.
    int panel = focusedPanel();
    // A focused panel without a name holds no combatant, so it gives way to the acting one just as
    // a missing focus does. With no turn marked either, nothing opens.
    if (panel < 0 || !fight().panels[std::size_t(panel)].hasName())
        panel = fight().turn.isMarked() ? fight().turn.panel : -1;
    if (panel < 0)
        return;
    // The pointer is a QPointer and turns null when the dialog is destroyed, so a dialog that
    // still exists is used again and a destroyed one is made anew.
    if (!m_conditions)
        m_conditions = new ConditionDialog(this, *m_controller);
    m_conditions->openFor(panel);
}

// True means that the focused field handles the key and the action must not run. Actions other
// than undo and redo are not kept back.
bool TForm1::fieldKeepsKey(const QAction* action) const
{
    // Typing not yet finished is the field's own to undo and redo first, as a line edit does.
    if (action == m_actions->action(Id::Undo))
        return holdsUnfinishedTyping();
    if (action == m_actions->action(Id::Redo)) {
        if (holdsUnfinishedTyping())
            return true;
        // Typing undone back to the finished text no longer counts as unfinished, yet the field
        // can still redo it. With "20" in the fight, typing "205" and undoing it shows "20" again:
        // the texts match, but the redo belongs to the field.
        const auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field && field->isRedoAvailable();
    }
    return false;
}

// Registers a field with its place. commitField(), commitTyping() and holdsUnfinishedTyping()
// recognise a field by its entry in m_fieldPlaces, so a field not passed through here is ignored
// by them.
void TForm1::watchField(QLineEdit* field, FieldPlace place)
{
    m_fieldPlaces.insert(field, place);
    // Leaving a field or pressing Enter in it finishes its typing: one step.
    connect(field, &QLineEdit::editingFinished, this,
            [this, field] { ui::guarded(this, [&] { commitField(field); }); });
    // Typing is kept in the fight file as it goes, before it is finished.
    connect(field, &QLineEdit::textEdited, this, [this, place](const QString& text) {
        // textEdited comes from the user's edits and not from setText(), so filling a field by
        // program is not taken for typing.
        m_controller->typing(fight::Snapshot::indexOf(place.row, place.column), place.value, text);
    });
}

// Reads one panel from its controls, which must exist by now: they are used without a null check.
// The values are taken as the fields show them, unfinished typing included.
fight::Panel TForm1::readPanel(int row, int column) const
{
    fight::Panel panel;
    if (row == board::PlayerRow) {
        panel.name = findControl<QLineEdit>(board::nameFieldName(column))->text();
    } else {
        const auto* box = findControl<QComboBox>(board::creatureBoxName(row, column));
        // A box without a selection has index -1, which is read as the blank entry 0.
        panel.entry = std::max(box->currentIndex(), 0);
        // The name comes from the selected item and not from the edit line, so text typed without
        // picking anything is left out. The blank entry is a single space; trimmed it is empty and
        // becomes an empty name, which means no creature.
        const QString shown = box->itemText(panel.entry);
        panel.name = storage::trimmedText(shown).isEmpty() ? QString() : shown;
    }
    for (const Value value : board::AllValues)
        panel.value(value) = valueField(value, row, column)->text();
    return panel;
}

// Fills in the panels and nothing else: the turn and the progress stay as a new snapshot has them,
// so the result is no copy of the running fight.
fight::Snapshot TForm1::readPanels() const
{
    fight::Snapshot snapshot;
    for (int row = 1; row <= board::RowCount; ++row)
        for (int column = 1; column <= board::ColumnCount; ++column)
            snapshot.at(row, column) = readPanel(row, column);
    return snapshot;
}

void TForm1::showCreature(QComboBox* box, const fight::Panel& panel)
{
    // The entry picked, as long as the list still holds it there; else the first entry of that name; else the name
    // alone, typed as it were (the bestiary has changed since).
    int entry = panel.name.isEmpty() ? 0 : panel.entry;
    // Say the panel holds entry 5, "Goblin", and a new bestiary lists that name at 7: item 5 now
    // reads differently, so the search by name gives 7. If the name is gone, the search gives -1.
    // An empty name goes to the blank entry 0 without comparing names.
    if (entry < 0 || entry >= box->count() || (entry > 0 && box->itemText(entry) != panel.name))
        entry = box->findText(panel.name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0) {
        // Choosing by program does not run ComboBox_3_1Change(), so the creature's full values do
        // not replace the panel's own; showPanels() writes those afterwards.
        box->setCurrentIndex(entry);
        box->setEditText(box->itemText(entry));
    } else {
        // The blank entry is chosen first because choosing an item puts its text into the edit
        // line; the other way round it would overwrite the name.
        box->setCurrentIndex(0);
        box->setEditText(panel.name);
    }
    if (QLineEdit* edit = box->lineEdit())
        edit->setCursorPosition(0);
}

// Makes the controls match a snapshot and touches those that differ. It is the counterpart of
// readPanels() and shows the panels alone; the turn's marks are showTurn()'s work.
void TForm1::showPanels(const fight::Snapshot& snapshot)
{
    const auto show = [](QLineEdit* field, const QString& text) {
        // setText() moves the cursor to the end and clears the field's own undo history even when
        // the text is the same, so an unchanged field is left alone.
        if (field->text() != text)
            field->setText(text);
    };
    for (int row = 1; row <= board::RowCount; ++row) {
        for (int column = 1; column <= board::ColumnCount; ++column) {
            const fight::Panel& panel = snapshot.at(row, column);
            if (row == board::PlayerRow) {
                show(findControl<QLineEdit>(board::nameFieldName(column)), panel.name);
            } else {
                auto* box = findControl<QComboBox>(board::creatureBoxName(row, column));
                const fight::Panel shown = readPanel(row, column);
                const QString text = panel.name.isEmpty() ? box->itemText(0) : panel.name;
                // readPanel() does not see text typed without a pick, hence the third comparison.
                // With "Goblin" selected and "Gob" typed, name and entry still match the snapshot,
                // but the shown text does not, and the box is put right.
                if (shown.name != panel.name || shown.entry != panel.entry || box->currentText() != text)
                    showCreature(box, panel);
            }
            for (const Value value : board::AllValues)
                show(valueField(value, row, column), panel.value(value));
        }
    }
}

// Takes the panel from its controls, so a picked creature's values must already be in the fields;
// otherwise the step would pair the new name with the old values.
void TForm1::recordPanel(int row, int column)
{
    m_controller->changePanel(fight::Snapshot::indexOf(row, column), readPanel(row, column));
}

// Hands the finished text to the controller, which answers with the text the field should show.
void TForm1::commitField(QLineEdit* field)
{
    const auto place = m_fieldPlaces.constFind(field);
    // Before the fight begins there is nothing to take a step in, so leaving a field then has no
    // effect here.
    if (place == m_fieldPlaces.cend() || !m_controller->isBegun())
        return;
    const QString shown =
        m_controller->finishText(fight::Snapshot::indexOf(place->row, place->column), place->value, field->text());
    // Hit points typed as arithmetic show their result.
    if (field->text() != shown)
        field->setText(shown);
}

// Needed before actions run by a key, since a key press does not take the focus from the field and
// editingFinished has not come yet. A creature box is no watched field, so a name half typed there
// stays as it is.
void TForm1::commitTyping()
{
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && m_fieldPlaces.contains(field))
        commitField(field);
}

// Compares what the focused control shows with the fight, which holds finished text alone; any
// difference is typing still in progress.
bool TForm1::holdsUnfinishedTyping() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return false;
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        if (const auto place = m_fieldPlaces.constFind(field); place != m_fieldPlaces.cend()) {
            const fight::Panel& panel = fight().at(place->row, place->column);
            // With "18" in the fight and "181" in the field the typing is unfinished; deleting the
            // last digit makes it count as finished again.
            return field->text() != (place->value ? panel.value(*place->value) : panel.name);
        }
    }
    // A name typed into a creature box that picked nothing yet.
    QWidget* boxPart = focus;
    // The focus may be on the box itself or on a part inside it, so the search climbs until it
    // meets the box or runs out of parents.
    while (boxPart && !qobject_cast<CreatureBox*>(boxPart))
        boxPart = boxPart->parentWidget();
    if (auto* box = qobject_cast<CreatureBox*>(boxPart)) {
        const int row = ui::tagOf(box->parentWidget());
        const fight::Panel& panel = fight().at(row, ui::tagOf(box));
        // A panel without a name shows the blank entry's text, a space, so it is compared with
        // that and not with an empty string. Otherwise an untouched blank box would count as
        // unfinished typing.
        const QString shown = panel.name.isEmpty() ? box->itemText(0) : panel.name;
        return box->lineEdit() && box->lineEdit()->text() != shown;
    }
    return false;
}

// The panels must already show the loaded board, because the fight starts from what readPanels()
// finds in them. A problem with the fight file is reported first, and then no crashed fight is
// offered.
void TForm1::beginFight()
{
    const fight::FightController::Opening opening = m_controller->begin(boardFileName, readPanels());
    m_actions->setFightKeysEnabled(true);
    // A fight file that cannot be read is read as no fight; the next change replaces it.
    if (opening.problem)
        reportFightProblem(*opening.problem);
    else if (opening.crashed)
        offerCrashedFight(*opening.crashed);
}

// Shows when the fight was written in local time and in the interface's locale. Answering no
// changes nothing: the fight goes on as beginFight() started it.
void TForm1::offerCrashedFight(const fight::KeptFight& crashed)
{
    const QLocale locale = ui::Translator::localeInEffect();
    const QDateTime written = crashed.written.toLocalTime();
    const QString when = locale.toString(written.date(), QLocale::LongFormat) + QStringLiteral(", ") +
                         locale.toString(written.time(), QLocale::ShortFormat);
    const QString title = ui::Translator::text(storage::Message(storage::texts::RestoreTitle));
    const QString question = ui::Translator::text(storage::Message(storage::texts::RestoreQuestion).arg(when));
    // Asked while the board is still being opened, under the hourglass; the question needs the arrow.
    const bool waiting = ui::isWaitCursorShown();
    ui::setNormalCursor();
    const bool restore = ui::Dialogs::current().question(this, title, question);
    if (waiting)
        ui::setWaitCursor();
    if (restore)
        m_controller->restore(crashed.snapshot);
}

void TForm1::endFight()
{
    if (!m_controller->isBegun())
        return;
    // The last value typed must reach the controller before the fight ends, because commitField()
    // does nothing when no fight is begun.
    commitTyping();
    m_actions->setFightKeysEnabled(false);
    try {
        m_controller->end();
    } catch (const std::exception& error) {
        // The board itself is saved; the fight that could not be kept is only reported.
        ui::reportError(this, error);
    }
}

// Puts the hourglass back only if it was showing before. Unlike reportBestiaryProblem() it has no
// mode that throws, so the caller goes on once the message is closed.
void TForm1::reportFightProblem(const storage::Message& text)
{
    const bool waiting = ui::isWaitCursorShown();
    ui::setNormalCursor();
    ui::Dialogs::current().error(this, ui::Translator::text(text));
    if (waiting)
        ui::setWaitCursor();
}

// Redraws the whole state of the turn at every change the controller announces. Marks and badges
// are made on the first run, so the panels must exist by then.
void TForm1::showTurn()
{
    if (!m_actingMark) {
        m_actingMark = new TurnMark(TurnMark::Kind::Acting, this);
        m_nextMark = new TurnMark(TurnMark::Kind::Next, this);
    }
    const fight::Turn& turn = fight().turn;
    const auto panelAt = [this](int index) {
        return findControl(board::panelName(fight::Snapshot::rowOf(index), fight::Snapshot::columnOf(index)));
    };
    const int next = fight::nextCombatant(fight());
    m_actingMark->place(turn.isMarked() ? panelAt(turn.panel) : nullptr,
                        ui::Translator::text(storage::Message(storage::texts::RoundMark).arg(turn.round)));
    // When the next combatant is also the acting one, or there is none, this mark gets no panel
    // and the acting mark stands alone.
    m_nextMark->place(next >= 0 && next != turn.panel ? panelAt(next) : nullptr);
    m_actingMark->setAccessibleName(
        turn.isMarked() ? ui::Translator::text(storage::Message(storage::texts::CurrentTurn).arg(turn.round))
                        : QString());
    m_nextMark->setAccessibleName(ui::Translator::text(storage::Message(storage::texts::NextTurn)));

    // The conditions, who waits and who has acted, and what every panel says of it.
    const fight::Snapshot& now = fight();
    for (int panel = 0; panel < fight::PanelCount; ++panel) {
        QWidget* frame = panelAt(panel);
        auto& conditionBadge = m_conditionBadges[std::size_t(panel)];
        auto& waitingBadge = m_waitingBadges[std::size_t(panel)];
        // Both badges of a panel are made together, so testing one of them is enough.
        if (!conditionBadge) {
            conditionBadge = new PanelBadge(PanelBadge::Kind::Conditions, frame);
            waitingBadge = new PanelBadge(PanelBadge::Kind::Waiting, frame);
        }
        const QString description = fightDescription(panel);
        const QList<fight::Condition> running = now.panels[std::size_t(panel)].runningConditions();
        QStringList conditions;
        for (const fight::Condition& condition : running)
            conditions.append(ui::Translator::text(fight::describeCondition(condition, panel, now)));
        conditionBadge->showNumber(
            int(running.size()), conditions.join(u'\n'),
            ui::Translator::text(
                storage::Message(storage::texts::ConditionsOf).arg(conditions.join(QStringLiteral(", ")))));
        // The place in the waiting line counted from 1, with 0 for a panel that is not in it. If
        // panels 7 and 3 wait in that order, 7 gets 1, 3 gets 2 and the others get 0, from an
        // index of -1.
        const int line = int(now.progress.waiting.indexOf(panel)) + 1;
        waitingBadge->showNumber(line, description, description);
        frame->setToolTip(description.isEmpty() ? QString() : description);
        // The property keeps the description last announced, so a name control is renamed only
        // when its text has changed. The panel that held the turn at the previous run is renamed
        // in any case.
        if (description != frame->property("vitrackDescribed").toString() || panel == m_describedTurn) {
            frame->setProperty("vitrackDescribed", description);
            describeNameControl(fight::Snapshot::rowOf(panel), fight::Snapshot::columnOf(panel));
        }
    }
    // Set after the loop, which still needs the previous holder of the turn.
    m_describedTurn = turn.isMarked() ? turn.panel : -1;
    showActed();
}

// Joins what applies to the panel: its turn, its place in the waiting line or that it has acted,
// then its conditions. The result is empty when nothing applies, and showTurn() then clears the
// tooltip.
QString TForm1::fightDescription(int panel) const
{
    namespace texts = storage::texts;
    const fight::Snapshot& now = fight();
    QStringList parts;
    if (now.turn.isMarked() && now.turn.panel == panel)
        parts.append(ui::Translator::text(storage::Message(texts::CurrentTurn).arg(now.turn.round)));
    // Waiting goes before having acted, so a panel to which both apply is described as waiting.
    if (const qsizetype line = now.progress.waiting.indexOf(panel); line >= 0)
        parts.append(ui::Translator::text(storage::Message(texts::Waits).arg(line + 1)));
    else if (now.turn.isMarked() && now.progress.hasActed(panel))
        parts.append(ui::Translator::text(storage::Message(texts::HasActed)));
    QStringList conditions;
    for (const fight::Condition& condition : now.panels[std::size_t(panel)].runningConditions())
        conditions.append(ui::Translator::text(fight::describeCondition(condition, panel, now)));
    if (!conditions.isEmpty())
        parts.append(
            ui::Translator::text(storage::Message(texts::ConditionsOf).arg(conditions.join(QStringLiteral(", ")))));
    return parts.join(QStringLiteral(". "));
}

// Keeps one bit per panel and repaints the panels whose bit has changed. Panels 0 and 3 having
// acted give 1 + 8 = 9; the 24 panels fit into the 32 bits.
void TForm1::showActed()
{
    const fight::Snapshot& now = fight();
    quint32 acted = 0;
    // Without a marked turn no bit is set, so all quieter panels get their full colour back. The
    // acting panel keeps its full colour even if it counts as having acted.
    if (now.turn.isMarked())
        for (int panel = 0; panel < fight::PanelCount; ++panel)
            if (now.progress.hasActed(panel) && panel != now.turn.panel)
                acted |= 1U << panel;
    if (acted == m_shownActed)
        return;
    for (int panel = 0; panel < fight::PanelCount; ++panel) {
        const bool quieter = (acted >> panel) & 1U;
        if (quieter == bool((m_shownActed >> panel) & 1U))
            continue;
        // Starts from the stored scheme colour and not from the palette, which may already be
        // quieter and would fade further with each change.
        const QColor scheme = m_schemeColours[std::size_t(panel)];
        if (!scheme.isValid())
            continue;
        // The panel's own colour with little of its hue left: its names and values read as before.
        QColor colour = scheme;
        if (quieter) {
            const QColor hsl = scheme.toHsl();
            // Hue and lightness stay and a fifth of the saturation is left: 200 becomes 40, and
            // anything below 5 becomes plain grey.
            colour = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation() / 5, hsl.lightness());
        }
        const int row = fight::Snapshot::rowOf(panel);
        const int column = fight::Snapshot::columnOf(panel);
        QWidget* frame = findControl(board::panelName(row, column));
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, colour);
        frame->setPalette(palette);
        // The value fields paint their own background, so they are recoloured along with the panel
        // or they would stand out as patches. The name field or creature box is not touched.
        for (const board::IconSlot& slot : board::IconSlots) {
            QLineEdit* field = valueField(slot.value, row, column);
            QPalette fieldPalette = field->palette();
            fieldPalette.setColor(QPalette::Base, colour);
            fieldPalette.setColor(QPalette::Window, colour);
            field->setPalette(fieldPalette);
        }
    }
    m_shownActed = acted;
}

void TForm1::showTurnNotice(const fight::FightController::TurnNotice& notice)
{
    namespace texts = storage::texts;
    const fight::Snapshot& now = fight();
    // Without an acting combatant there is no panel to show the notice by.
    if (notice.acting < 0 || !isVisible())
        return;
    // The acting combatant's conditions, those that just ended, and who still waited as the round ended: shown by
    // the acting panel for a moment, gone at the next key or click.
    QStringList lines;
    lines.append(ui::Translator::text(storage::Message(texts::LogTurn).arg(fight::combatantName(now, notice.acting))));
    for (const fight::Condition& condition : now.panels[std::size_t(notice.acting)].runningConditions())
        lines.append(ui::Translator::text(fight::describeCondition(condition, notice.acting, now)));
    for (const auto& [panel, condition] : notice.ended)
        lines.append(ui::Translator::text(
            storage::Message(texts::NoticeEnded).arg(condition.text).arg(fight::combatantName(now, panel))));
    if (!notice.stillWaiting.isEmpty()) {
        QStringList names;
        for (const int panel : notice.stillWaiting)
            names.append(fight::combatantName(now, panel));
        lines.append(
            ui::Translator::text(storage::Message(texts::LogStillWaiting).arg(names.join(QStringLiteral(", ")))));
    }
    // The first line merely names the acting combatant, so a notice with nothing more to tell is
    // not shown.
    if (lines.size() == 1)
        return;
    QWidget* panel =
        findControl(board::panelName(fight::Snapshot::rowOf(notice.acting), fight::Snapshot::columnOf(notice.acting)));
    // The tooltip wants screen coordinates, hence the mapping of a point near the panel's lower
    // left corner. The empty rectangle ties the tip to no area, so moving the mouse out of one
    // does not hide it early.
    QToolTip::showText(panel->mapToGlobal(QPoint(8, board::PanelHeight - 30)), lines.join(u'\n'), panel, QRect(),
                       NoticeMilliseconds);
}

void TForm1::showKeysHelp()
{
    // Made at the first call and used again while it exists; the QPointer turns null if the window
    // is destroyed.
    if (!m_help)
        m_help = new HelpWindow(this, *m_actions);
    m_help->showKeys();
}

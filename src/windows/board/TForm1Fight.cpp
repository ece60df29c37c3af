// SPDX-License-Identifier: GPL-3.0-or-later
// The fight half of the board window: every change of a panel is one step to undo and redo, and is kept in the
// board's fight file (fight/FightFile.h), so that a crash never loses it and Ctrl+R brings back the last fight
// after the board was closed. What the fight is made of lives in fight/; here are its keys and its place on the
// window.
#include "windows/board/TForm1.h"

#include "model/board/FieldText.h"
#include "model/fight/FightKeeper.h"
#include "model/fight/History.h"
#include "model/fight/TurnOrder.h"
#include "storage/MessageTexts.h"
#include "storage/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Errors.h"
#include "ui/Tag.h"
#include "ui/Translator.h"
#include "windows/board/CreatureBox.h"
#include "windows/board/HelpWindow.h"
#include "windows/board/TurnMarks.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

using board::Value;

void TForm1::watchField(QLineEdit* field, FieldPlace place)
{
    m_fieldPlaces.insert(field, place);
    // Leaving a field or pressing Enter in it finishes its typing: one step.
    connect(field, &QLineEdit::editingFinished, this,
            [this, field] { ui::guarded(this, [&] { commitField(field); }); });
    // Typing is kept in the fight file as it goes, before it is finished.
    connect(field, &QLineEdit::textEdited, this, [this] {
        if (m_fightBegun) {
            m_fightChanged = true;
            m_keeper->changed();
        }
    });
}

QString& TForm1::fightText(fight::Panel& panel, const FieldPlace& place)
{
    return place.value ? panel.value(*place.value) : panel.name;
}

fight::Panel TForm1::readPanel(int row, int column) const
{
    fight::Panel panel;
    if (row == board::PlayerRow) {
        panel.name = findControl<QLineEdit>(board::nameFieldName(column))->text();
    } else {
        const auto* box = findControl<QComboBox>(board::creatureBoxName(row, column));
        panel.entry = std::max(box->currentIndex(), 0);
        const QString shown = box->itemText(panel.entry);
        panel.name = storage::trimmedText(shown).isEmpty() ? QString() : shown;
    }
    for (const Value value : board::AllValues)
        panel.value(value) = valueField(value, row, column)->text();
    return panel;
}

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
    if (entry < 0 || entry >= box->count() || (entry > 0 && box->itemText(entry) != panel.name))
        entry = box->findText(panel.name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0) {
        box->setCurrentIndex(entry);
        box->setEditText(box->itemText(entry));
    } else {
        box->setCurrentIndex(0);
        box->setEditText(panel.name);
    }
    if (QLineEdit* edit = box->lineEdit())
        edit->setCursorPosition(0);
}

void TForm1::showPanels(const fight::Snapshot& snapshot)
{
    const auto show = [](QLineEdit* field, const QString& text) {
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
                if (shown.name != panel.name || shown.entry != panel.entry || box->currentText() != text)
                    showCreature(box, panel);
            }
            for (const Value value : board::AllValues)
                show(valueField(value, row, column), panel.value(value));
        }
    }
    m_fight = snapshot;
    showTurn();
    if (m_fightBegun) {
        m_fightChanged = true;
        m_keeper->changed();
    }
}

void TForm1::recordChange(const fight::Snapshot& changed)
{
    if (!m_fightBegun)
        return;
    // A panel emptied while it holds the turn passes it on, in the same step.
    fight::Snapshot after = changed;
    after.turn = fight::turnAfterChange(m_fight, changed);
    if (after == m_fight)
        return;
    m_history->record(m_fight, after);
    m_fight = after;
    showTurn();
    m_fightChanged = true;
    m_keeper->changed();
}

void TForm1::recordPanel(int row, int column)
{
    fight::Snapshot after = m_fight;
    after.at(row, column) = readPanel(row, column);
    recordChange(after);
}

void TForm1::commitField(QLineEdit* field)
{
    const auto place = m_fieldPlaces.constFind(field);
    if (place == m_fieldPlaces.cend() || !m_fightBegun)
        return;
    // Hit points by arithmetic: "32-7" becomes 25 as the typing is finished, in the same step.
    if (place->value == Value::HP)
        if (const std::optional<int> result = board::hitPointArithmetic(field->text()))
            field->setText(QString::number(*result));
    fight::Snapshot after = m_fight;
    fightText(after.at(place->row, place->column), *place) = field->text();
    recordChange(after);
}

void TForm1::commitTyping()
{
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && m_fieldPlaces.contains(field))
        commitField(field);
}

bool TForm1::holdsUnfinishedTyping() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return false;
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        if (const auto place = m_fieldPlaces.constFind(field); place != m_fieldPlaces.cend()) {
            fight::Panel panel = m_fight.at(place->row, place->column);
            return field->text() != fightText(panel, *place);
        }
    }
    // A name typed into a creature box that picked nothing yet.
    QWidget* boxPart = focus;
    while (boxPart && !qobject_cast<CreatureBox*>(boxPart))
        boxPart = boxPart->parentWidget();
    if (auto* box = qobject_cast<CreatureBox*>(boxPart)) {
        const int row = ui::tagOf(box->parentWidget());
        const fight::Panel& panel = m_fight.at(row, ui::tagOf(box));
        const QString shown = panel.name.isEmpty() ? box->itemText(0) : panel.name;
        return box->lineEdit() && box->lineEdit()->text() != shown;
    }
    return false;
}

fight::KeptFight TForm1::keptFight() const
{
    fight::KeptFight kept;
    kept.snapshot = m_fight;
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        if (const auto place = m_fieldPlaces.constFind(field); place != m_fieldPlaces.cend())
            fightText(kept.snapshot.at(place->row, place->column), *place) = field->text();
    }
    return kept;
}

void TForm1::beginFight()
{
    m_history->clear();
    m_fight = readPanels();
    showTurn();
    m_fightChanged = false;
    m_lastFight.reset();
    m_keeper->start(boardFileName, [this] { return keptFight(); });
    m_fightBegun = true;

    const fight::FightFileRead read = fight::readFightFile(m_keeper->path());
    if (read.status == fight::FightFileRead::Unreadable) {
        // Read as no fight; the next change replaces the file.
        reportFightProblem(read.problem);
        return;
    }
    // A fight another running copy keeps on this board is neither cut short nor this copy's to end: the keeper
    // merges into it.
    if (read.status != fight::FightFileRead::Read || m_keeper->sharedWithAnotherCopy())
        return;
    m_lastFight = read.fight;
    if (!read.fight.ended)
        offerCrashedFight(read.fight);
}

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
        restoreFight(crashed.snapshot);
}

void TForm1::restoreFight(const fight::Snapshot& snapshot)
{
    const fight::Snapshot before = m_fight;
    showPanels(snapshot);
    m_fight = before;
    recordChange(snapshot);
}

bool TForm1::restoreLastFight()
{
    if (!m_fightBegun || !m_lastFight)
        return false;
    commitTyping();
    const fight::Snapshot before = m_fight;
    restoreFight(m_lastFight->snapshot);
    return m_fight != before;
}

bool TForm1::undoChange()
{
    return m_fightBegun && m_history->undo();
}

bool TForm1::redoChange()
{
    return m_fightBegun && m_history->redo();
}

void TForm1::endFight()
{
    if (!m_fightBegun)
        return;
    commitTyping();
    m_fightBegun = false;
    m_history->clear();
    try {
        if (m_fightChanged) {
            m_keeper->finish(fight::KeptFight{m_fight, QDateTime::currentDateTimeUtc(), true});
        } else if (m_lastFight && !m_lastFight->ended) {
            // Not restored and nothing changed: the fight that a crash cut short stays for Ctrl+R, as it was.
            fight::KeptFight kept = *m_lastFight;
            kept.ended = true;
            m_keeper->finish(kept);
        } else {
            m_keeper->stop();
        }
    } catch (const std::exception& error) {
        // The board itself is saved; the fight that could not be kept is only reported.
        ui::reportError(this, error);
    }
}

void TForm1::reportFightProblem(const storage::Message& text)
{
    const bool waiting = ui::isWaitCursorShown();
    ui::setNormalCursor();
    ui::Dialogs::current().error(this, ui::Translator::text(text));
    if (waiting)
        ui::setWaitCursor();
}

bool TForm1::fightKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!m_fightBegun || !isVisible())
        return false;
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    if (key == Qt::Key_F1 && !control) {
        showKeysHelp();
        return true;
    }
    if (!control || modifiers.testFlag(Qt::AltModifier))
        return false;
    if ((key == Qt::Key_Z && !shift) || key == Qt::Key_Y || (key == Qt::Key_Z && shift)) {
        // Typing not yet finished is the field's own to undo and redo first, as a line edit does.
        const bool undo = key == Qt::Key_Z && !shift;
        if (holdsUnfinishedTyping())
            return false;
        if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            field && !undo && field->isRedoAvailable())
            return false;
        if (undo)
            undoChange();
        else
            redoChange();
        return true;
    }
    if (key == Qt::Key_R && !shift) {
        restoreLastFight();
        return true;
    }
    if (key == Qt::Key_N) {
        stepTurn(!shift);
        return true;
    }
    return false;
}

void TForm1::stepTurn(bool forward)
{
    // A value just typed counts from this step on: it is finished first, as a step of its own.
    commitTyping();
    fight::Snapshot after = m_fight;
    after.turn = forward ? fight::nextTurn(m_fight) : fight::previousTurn(m_fight);
    recordChange(after);
}

void TForm1::showTurn()
{
    if (!m_actingMark) {
        m_actingMark = new TurnMark(TurnMark::Kind::Acting, this);
        m_nextMark = new TurnMark(TurnMark::Kind::Next, this);
    }
    const fight::Turn& turn = m_fight.turn;
    const auto panelAt = [this](int index) {
        return findControl(board::panelName(fight::Snapshot::rowOf(index), fight::Snapshot::columnOf(index)));
    };
    const int next = fight::nextCombatant(m_fight);
    m_actingMark->place(turn.isMarked() ? panelAt(turn.panel) : nullptr,
                        ui::Translator::text(storage::Message(storage::texts::RoundMark).arg(turn.round)));
    m_nextMark->place(next >= 0 && next != turn.panel ? panelAt(next) : nullptr);
    m_actingMark->setAccessibleName(
        turn.isMarked() ? ui::Translator::text(storage::Message(storage::texts::CurrentTurn).arg(turn.round))
                        : QString());
    m_nextMark->setAccessibleName(ui::Translator::text(storage::Message(storage::texts::NextTurn)));

    // Only the panel that held the turn and the one that holds it now are told again.
    const int acting = turn.isMarked() ? turn.panel : -1;
    for (const int panel : {m_describedTurn, acting})
        if (panel >= 0)
            describeNameControl(fight::Snapshot::rowOf(panel), fight::Snapshot::columnOf(panel));
    m_describedTurn = acting;
}

void TForm1::showKeysHelp()
{
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->showKeys();
}

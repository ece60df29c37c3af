// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightController.h"

#include "model/board/FieldText.h"
#include "model/fight/FightKeeper.h"
#include "model/fight/History.h"
#include "model/fight/TurnOrder.h"
#include "storage/FileNames.h"
#include "storage/MessageTexts.h"

#include <QDateTime>

namespace fight {

FightController::FightController(QObject* parent)
    : QObject(parent),
      m_history(std::make_unique<History>([this](const Snapshot& snapshot) { show(snapshot); })),
      m_keeper(std::make_unique<FightKeeper>())
{
    connect(m_keeper.get(), &FightKeeper::writeFailed, this, [this](const storage::Message& error) {
        Q_EMIT keepFailed(storage::Message(storage::texts::FightNotKept).arg(error));
    });
}

FightController::~FightController()
{
    // A change not yet in the fight file goes there as the keeper ends, as a fight whose board was not closed,
    // while what it writes can still be read.
    m_begun = false;
    m_keeper.reset();
}

FightController::Opening FightController::begin(const QString& boardFileName, const Snapshot& loaded)
{
    m_history->clear();
    m_fight = loaded;
    m_typing.reset();
    m_changed = false;
    m_lastFight.reset();
    m_keeper->start(boardFileName, [this] { return keptNow(); });
    m_begun = true;
    Q_EMIT changed();

    Opening opening;
    const FightFileRead read = readFightFile(m_keeper->path());
    if (read.status == FightFileRead::Unreadable) {
        opening.problem = read.problem;
        return opening;
    }
    if (read.status != FightFileRead::Read)
        return opening;
    m_lastFight = read.fight;
    if (!read.fight.ended)
        opening.crashed = read.fight;
    return opening;
}

void FightController::end()
{
    if (!m_begun)
        return;
    m_begun = false;
    m_history->clear();
    if (m_changed) {
        m_keeper->finish(KeptFight{keptNow().snapshot, QDateTime::currentDateTimeUtc(), true});
    } else if (m_lastFight && !m_lastFight->ended) {
        // Not restored and nothing changed: the fight that a crash cut short stays for Ctrl+R, as it was.
        KeptFight kept = *m_lastFight;
        kept.ended = true;
        m_keeper->finish(kept);
    } else {
        m_keeper->stop();
    }
    m_typing.reset();
}

KeptFight FightController::keptNow() const
{
    KeptFight kept;
    kept.snapshot = m_fight;
    if (m_typing) {
        Panel& panel = kept.snapshot.panels.at(std::size_t(m_typing->panel));
        (m_typing->value ? panel.value(*m_typing->value) : panel.name) = m_typing->text;
    }
    return kept;
}

void FightController::touched()
{
    if (!m_begun)
        return;
    m_changed = true;
    m_keeper->changed();
}

void FightController::record(const Snapshot& changedTo)
{
    if (!m_begun)
        return;
    // A panel emptied while it holds the turn passes it on, in the same step.
    Snapshot after = changedTo;
    after.turn = turnAfterChange(m_fight, changedTo);
    if (after == m_fight)
        return;
    m_history->record(m_fight, after);
    m_fight = after;
    touched();
    Q_EMIT changed();
}

void FightController::show(const Snapshot& snapshot)
{
    m_fight = snapshot;
    m_typing.reset();
    Q_EMIT panelsReplaced(m_fight);
    touched();
    Q_EMIT changed();
}

QString FightController::finishText(int panel, std::optional<board::Value> value, const QString& text)
{
    QString finished = text;
    // Hit points by arithmetic: "32-7" becomes 25 as the typing is finished, in the same step.
    if (value == board::Value::HP)
        if (const std::optional<int> result = board::hitPointArithmetic(text))
            finished = QString::number(*result);
    if (m_typing && m_typing->panel == panel && m_typing->value == value)
        m_typing.reset();
    Snapshot after = m_fight;
    Panel& changedPanel = after.panels.at(std::size_t(panel));
    (value ? changedPanel.value(*value) : changedPanel.name) = finished;
    record(after);
    return finished;
}

void FightController::changePanel(int panel, const Panel& after)
{
    Snapshot changedTo = m_fight;
    changedTo.panels.at(std::size_t(panel)) = after;
    record(changedTo);
}

void FightController::changePanels(const std::array<Panel, PanelCount>& panels)
{
    Snapshot changedTo = m_fight;
    changedTo.panels = panels;
    record(changedTo);
}

void FightController::typing(int panel, std::optional<board::Value> value, const QString& text)
{
    if (!m_begun)
        return;
    m_typing = Typing{panel, value, text};
    touched();
}

void FightController::stepTurn(bool forward)
{
    Snapshot after = m_fight;
    after.turn = forward ? nextTurn(m_fight) : previousTurn(m_fight);
    record(after);
}

bool FightController::undo()
{
    return m_begun && m_history->undo();
}

bool FightController::redo()
{
    return m_begun && m_history->redo();
}

void FightController::restore(const Snapshot& snapshot)
{
    if (!m_begun)
        return;
    const Snapshot before = m_fight;
    show(snapshot);
    m_fight = before;
    record(snapshot);
}

bool FightController::restoreLastFight()
{
    if (!m_begun || !m_lastFight)
        return false;
    const Snapshot before = m_fight;
    restore(m_lastFight->snapshot);
    return m_fight != before;
}

void FightController::forgetFight(const QString& boardFileName)
{
    storage::removeFile(fightFilePath(boardFileName));
}

} // namespace fight

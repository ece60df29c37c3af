// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightController.h"

#include "model/board/FieldText.h"
#include "model/fight/FightKeeper.h"
#include "model/fight/History.h"
#include "storage/FileNames.h"
#include "storage/MessageTexts.h"

#include <QDateTime>

#include <algorithm>

namespace fight {

namespace {

// How many condition texts a board remembers for completion.
constexpr qsizetype UsedConditionsKept = 50;

// Creature rows and the player row differ in what a new name means: in a creature row another
// combatant, in the player row the same one renamed.
bool isCreaturePanel(int panel)
{
    return Snapshot::rowOf(panel) != board::PlayerRow;
}

// Whether the combatant of a panel has left it: emptied, or another creature picked in its place. A player's name
// typed anew is the same combatant.
bool combatantLeft(const Panel& before, const Panel& after, int panel)
{
    if (!before.hasName())
        return false;
    return !after.hasName() || (isCreaturePanel(panel) && before.name != after.name);
}

// One above the highest id on any panel: with 3 and 7 present it gives 8, and with no conditions
// 1, so 0 stays free as the answer of addCondition() when nothing was added. Ids are unique among
// the conditions present, but that of a removed one may be given again.
int nextConditionId(const Snapshot& snapshot)
{
    int highest = 0;
    for (const Panel& panel : snapshot.panels)
        for (const Condition& condition : panel.conditions)
            highest = std::max(highest, condition.id);
    return highest + 1;
}

} // namespace

// The history is given show() as its way to put a snapshot back on the board, so undo and redo do
// not pass through record() and log nothing.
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

// Takes over the board as loaded and only then looks at the fight file kept for it. The answer
// holds a problem when that file cannot be read, the kept fight when it was not ended, and
// otherwise nothing. Restoring is left to the caller, through restoreLastFight().
FightController::Opening FightController::begin(const QString& boardFileName, const Snapshot& loaded)
{
    m_history->clear();
    m_fight = loaded;
    m_typing.reset();
    m_changed = false;
    m_lastFight.reset();
    m_usedConditions.clear();
    // The keeper gets a function, not a copy, so each write takes the fight as it stands at that
    // moment. The fields it reads are therefore reset before this call.
    m_keeper->start(boardFileName, [this] { return keptNow(); });
    m_begun = true;
    Q_EMIT begun();
    Q_EMIT changed();

    Opening opening;
    const FightFileRead read = readFightFile(m_keeper->path());
    if (read.status == FightFileRead::Unreadable) {
        opening.problem = read.problem;
        return opening;
    }
    if (read.status != FightFileRead::Read)
        return opening;
    // Taken before the test for another copy, so that completion knows these texts in either case.
    m_usedConditions = read.fight.usedConditions;
    // A fight another running copy keeps on this board is neither cut short nor this copy's to end: the keeper
    // merges into it.
    if (m_keeper->sharedWithAnotherCopy())
        return opening;
    // An ended fight is kept here too, so restoreLastFight() can bring it back; only one that was
    // not ended is reported as crashed.
    m_lastFight = read.fight;
    if (!read.fight.ended)
        opening.crashed = read.fight;
    return opening;
}

// Closes the fight in one of three ways: a changed fight is written as ended, an untouched one
// that had been cut short is written again as ended, and otherwise the keeper just stops.
void FightController::end()
{
    if (!m_begun)
        return;
    // Cleared first, so that whatever the signal below sets off can no longer record a change.
    m_begun = false;
    m_history->clear();
    Q_EMIT ended();
    if (m_changed) {
        KeptFight kept = keptNow();
        kept.written = QDateTime::currentDateTimeUtc();
        kept.ended = true;
        m_keeper->finish(kept);
    } else if (m_lastFight && !m_lastFight->ended) {
        // Not restored and nothing changed: the fight that a crash cut short stays for Ctrl+R, as it was.
        KeptFight kept = *m_lastFight;
        kept.ended = true;
        m_keeper->finish(kept);
    } else {
        m_keeper->stop();
    }
    // Only now, because keptNow() above still lays the unfinished text over the fight.
    m_typing.reset();
}

// The fight as it goes to the file, with the text still being typed put in its field. When HP
// stands at 32 and "3" has been typed, the file gets "3" while m_fight keeps 32 until
// finishText().
KeptFight FightController::keptNow() const
{
    KeptFight kept;
    kept.snapshot = m_fight;
    kept.usedConditions = m_usedConditions;
    if (m_typing) {
        Panel& panel = kept.snapshot.panels.at(std::size_t(m_typing->panel));
        (m_typing->value ? panel.value(*m_typing->value) : panel.name) = m_typing->text;
    }
    return kept;
}

// Every change of the fight or of the typed text ends here. m_changed makes end() write this fight
// and not the earlier one; the keeper learns that there is something new to write.
void FightController::touched()
{
    if (!m_begun)
        return;
    m_changed = true;
    m_keeper->changed();
}

QString FightController::nameOf(int panel) const
{
    return combatantName(m_fight, panel);
}

// Round and step come from m_fight, so a line made before record() bears the moment at which the
// change was made.
LogEntry FightController::entry(LogEntry::Kind kind, int panel) const
{
    LogEntry line;
    line.kind = kind;
    line.round = m_fight.turn.round;
    line.step = m_fight.progress.step;
    line.panel = panel;
    line.who = nameOf(panel);
    return line;
}

// Compares two snapshots and returns the log with a line for each difference. It also changes
// after: the conditions that end with a combatant are taken out of it, so the caller must go on
// with that snapshot.
Log FightController::logged(const Snapshot& before, Snapshot& after, Log log)
{
    const auto line = [&after](LogEntry::Kind kind, int panel, const QString& who) {
        LogEntry entry;
        entry.kind = kind;
        entry.round = after.turn.round;
        entry.step = after.progress.step;
        entry.panel = panel;
        entry.who = who;
        return entry;
    };
    for (int index = 0; index < PanelCount; ++index) {
        const Panel& was = before.panels[std::size_t(index)];
        Panel& now = after.panels[std::size_t(index)];
        // Two names that both count as no name make no line, even when their text differs.
        if (was.name != now.name && (was.hasName() || now.hasName())) {
            LogEntry entry = line(LogEntry::Kind::Picked, index, combatantName(after, index));
            entry.before = was.hasName() ? combatantName(before, index) : QString();
            entry.after = combatantName(after, index);
            // The kind starts as Picked. A panel without a name now is Emptied, and a player
            // renamed from one name to another is Named; the first name in an empty player panel
            // stays Picked.
            if (!now.hasName())
                entry.kind = LogEntry::Kind::Emptied;
            else if (!isCreaturePanel(index) && was.hasName())
                entry.kind = LogEntry::Kind::Named;
            log = log.appended(entry);
        }
        // A pick brings all values at once: the pick is the line.
        if (isCreaturePanel(index) && was.name != now.name)
            continue;
        for (const board::ValueFacts& value : board::Values) {
            if (was.value(value.value) == now.value(value.value))
                continue;
            // A panel that lost its name is logged under its earlier one, since the new snapshot
            // has none to give.
            LogEntry entry = line(value.value == board::Value::HP ? LogEntry::Kind::HitPoints : LogEntry::Kind::Value,
                                  index, now.hasName() ? combatantName(after, index) : combatantName(before, index));
            entry.value = int(value.value);
            entry.before = was.value(value.value);
            entry.after = now.value(value.value);
            log = log.appended(entry);
        }
    }
    // The conditions of a combatant that left end with it, and so do those that counted its turns.
    for (int index = 0; index < PanelCount; ++index) {
        if (!combatantLeft(before.panels[std::size_t(index)], after.panels[std::size_t(index)], index))
            continue;
        const QString left = combatantName(before, index);
        for (int holder = 0; holder < PanelCount; ++holder) {
            Panel& panel = after.panels[std::size_t(holder)];
            const QString who = holder == index ? left : combatantName(after, holder);
            // Everything on the panel that was left goes. On other panels only conditions with a
            // number of turns counted on that panel go; one without a number of turns stays.
            const auto ends = [&](const Condition& condition) {
                return holder == index || (condition.turns > 0 && condition.clock == index);
            };
            for (const Condition& condition : panel.conditions) {
                // A condition that had ended before gets no second line, though it is removed
                // below with the others.
                if (!ends(condition) || !condition.isRunning())
                    continue;
                LogEntry entry = line(LogEntry::Kind::ConditionEnded, holder, who);
                entry.text = condition.text;
                entry.before = left;
                log = log.appended(entry);
            }
            // Removed after the loop, which still needs the texts for its lines.
            panel.conditions.removeIf(ends);
        }
    }
    return log;
}

// The common way in for changes other than passing the turn: it completes the log, moves the turn
// on if its holder is gone, and makes one step of the history from the whole. The caller hands
// over a changed copy and leaves m_fight alone, because the comparison needs the old state. With
// logPanels false the panels are not compared, and the lines given must tell the change.
void FightController::record(const Snapshot& changedTo, const QList<LogEntry>& lines, bool logPanels)
{
    if (!m_begun)
        return;
    Snapshot after = changedTo;
    Log log = logPanels ? logged(m_fight, after, after.log) : after.log;
    for (const LogEntry& line : lines)
        log = log.appended(line);
    // Set before stepAfterChange(), whose result replaces the whole snapshot, log included.
    after.log = log;
    // A panel emptied while it holds the turn passes it on, in the same step.
    const TurnStep moved = stepAfterChange(m_fight, after);
    if (moved.moved) {
        after = moved.after;
        // When nobody is left to take the turn, there is no start of a turn to log.
        if (moved.after.turn.isMarked()) {
            LogEntry turn;
            turn.kind = LogEntry::Kind::TurnStarted;
            turn.round = after.turn.round;
            turn.step = after.progress.step;
            turn.panel = after.turn.panel;
            turn.who = combatantName(after, after.turn.panel);
            after.log = after.log.appended(turn);
        }
    }
    // Without a difference there is no history step, no write and no signal.
    if (after == m_fight)
        return;
    // Before m_fight is overwritten, as the history needs both sides.
    m_history->record(m_fight, after);
    m_fight = after;
    touched();
    Q_EMIT changed();
}

// Puts a whole snapshot on the board without making a history step. panelsReplaced tells listeners
// to take over all panels, which record() does not ask for.
void FightController::show(const Snapshot& snapshot)
{
    m_fight = snapshot;
    // Must go before touched(), or keptNow() would lay the old typed text over the snapshot just
    // shown.
    m_typing.reset();
    Q_EMIT panelsReplaced(m_fight);
    touched();
    Q_EMIT changed();
}

// Ends the typing in one field, the name when value is unset, and records the result. The text
// returned is the one recorded, which may differ from the one typed.
QString FightController::finishText(int panel, std::optional<board::Value> value, const QString& text)
{
    QString finished = text;
    // Hit points by arithmetic: "32-7" becomes 25 as the typing is finished, in the same step.
    if (value == board::Value::HP)
        if (const std::optional<int> result = board::hitPointArithmetic(text))
            finished = QString::number(*result);
    // Dropped before record(), since the keeper would otherwise write the raw "32-7" over the 25.
    // Typing in another field is left alone.
    if (m_typing && m_typing->panel == panel && m_typing->value == value)
        m_typing.reset();
    Snapshot after = m_fight;
    Panel& changedPanel = after.panels.at(std::size_t(panel));
    (value ? changedPanel.value(*value) : changedPanel.name) = finished;
    record(after);
    return finished;
}

// Sets hit points changed by arrow and keeps the log short. Each arrow still goes through
// record(), so only the lines are merged, not the steps.
void FightController::stepHitPoints(int panel, const QString& hitPoints)
{
    if (!m_begun)
        return;
    Snapshot after = m_fight;
    const QString before = after.panels.at(std::size_t(panel)).value(board::Value::HP);
    after.panels.at(std::size_t(panel)).value(board::Value::HP) = hitPoints;
    // Arrow after arrow the same way on one panel in one turn is one line, from the first value to the last.
    const LogEntry* last = m_fight.log.last();
    LogEntry line = entry(LogEntry::Kind::HitPoints, panel);
    line.before = before;
    line.after = hitPoints;
    line.stepped = true;
    // True for upward; anything else, equal numbers included, counts as the other direction.
    const auto direction = [](const QString& from, const QString& to) {
        return board::fieldNumber(to) > board::fieldNumber(from);
    };
    if (last && last->kind == LogEntry::Kind::HitPoints && last->stepped && last->panel == panel &&
        last->step == line.step && last->round == line.round &&
        direction(last->before, last->after) == direction(before, hitPoints)) {
        // From 30 to 29 and then to 28, the line "30 to 29" is taken away and "30 to 28" put in
        // its place. An arrow up afterwards starts a line of its own.
        line.before = last->before;
        after.log = m_fight.log.withoutLast();
    }
    // The panels are not compared here, because that would add a second line for the same hit
    // points.
    record(after, line.before != line.after ? QList<LogEntry>{line} : QList<LogEntry>{}, false);
}

void FightController::changePanel(int panel, const Panel& shown)
{
    Snapshot changedTo = m_fight;
    changedTo.panels.at(std::size_t(panel)).takeShown(shown);
    record(changedTo);
}

// All panels go into one record(), so the change is a single step, and conditions that end with
// several combatants are dealt with together.
void FightController::changePanels(const std::array<Panel, PanelCount>& shown)
{
    Snapshot changedTo = m_fight;
    for (std::size_t index = 0; index < shown.size(); ++index)
        changedTo.panels[index].takeShown(shown[index]);
    record(changedTo);
}

// Text not yet finished is only for the fight file: m_fight, the history and the log stay as they
// are until finishText(). One field is held at a time, and typing in another replaces it.
void FightController::typing(int panel, std::optional<board::Value> value, const QString& text)
{
    if (!m_begun)
        return;
    m_typing = Typing{panel, value, text};
    touched();
}

// Does for a turn step what record() does for other changes. Its lines follow the order of events:
// who waits or acts now, who is still waiting, which conditions ended, then the new round and the
// new turn.
void FightController::recordTurn(const TurnStep& step, LogEntry::Kind kind)
{
    if (!m_begun || !step.moved)
        return;
    Snapshot after = step.after;
    const auto line = [&after](LogEntry::Kind lineKind, int panel) {
        LogEntry entry;
        entry.kind = lineKind;
        entry.round = after.turn.round;
        entry.step = after.progress.step;
        entry.panel = panel;
        entry.who = combatantName(after, panel);
        return entry;
    };
    Log log = after.log;
    // Who held the turn before the step, read while m_fight is still the old state.
    const int left = m_fight.turn.isMarked() ? m_fight.turn.panel : -1;
    if (kind == LogEntry::Kind::Waits || kind == LogEntry::Kind::ActsNow) {
        LogEntry who = line(kind, kind == LogEntry::Kind::Waits ? left : after.turn.panel);
        // These lines belong to the round that was running: when a wait leads from round 2 into
        // round 3, it is logged in round 2.
        who.round = m_fight.turn.round;
        log = log.appended(who);
    }
    if (!step.stillWaiting.isEmpty()) {
        QStringList names;
        for (const int panel : step.stillWaiting)
            names.append(combatantName(after, panel));
        LogEntry waiting = line(LogEntry::Kind::StillWaiting, -1);
        waiting.round = m_fight.turn.round;
        waiting.text = names.join(QStringLiteral(", "));
        log = log.appended(waiting);
    }
    for (const EndedCondition& ended : step.ended) {
        const Panel& panel = after.panels[std::size_t(ended.panel)];
        // Looked up by id in the new snapshot, where the panel still holds the condition with its
        // text; an id not found there makes no line.
        for (const Condition& condition : panel.conditions) {
            if (condition.id != ended.id)
                continue;
            LogEntry line_ = line(LogEntry::Kind::ConditionEnded, ended.panel);
            line_.text = condition.text;
            log = log.appended(line_);
        }
    }
    if (kind == LogEntry::Kind::TurnBack) {
        log = log.appended(line(LogEntry::Kind::TurnBack, after.turn.isMarked() ? after.turn.panel : -1));
    } else if (after.turn.isMarked()) {
        if (step.roundStarted)
            log = log.appended(line(LogEntry::Kind::RoundStarted, -1));
        // The ActsNow line above has already named the one whose turn it is.
        if (kind != LogEntry::Kind::ActsNow)
            log = log.appended(line(LogEntry::Kind::TurnStarted, after.turn.panel));
    }
    after.log = log;
    if (after == m_fight)
        return;
    m_history->record(m_fight, after);
    const Snapshot before = m_fight;
    m_fight = after;
    touched();
    Q_EMIT changed();

    // A step back, or a step after which nobody has the turn, is not announced.
    if (kind == LogEntry::Kind::TurnBack || !after.turn.isMarked())
        return;
    TurnNotice notice;
    notice.acting = after.turn.panel;
    notice.roundStarted = step.roundStarted;
    notice.stillWaiting = step.stillWaiting;
    // The conditions are copied into the notice, so a receiver need not look them up by id.
    for (const EndedCondition& ended : step.ended)
        for (const Condition& condition : after.panels[std::size_t(ended.panel)].conditions)
            if (condition.id == ended.id)
                notice.ended.append({ended.panel, condition});
    // Sent last, so that receivers find the new fight in place and changed() already handled.
    Q_EMIT turnPassed(notice);
}

// Going back is a step of its own, with its line in the log and its place in the history; it is
// not an undo.
void FightController::stepTurn(bool forward)
{
    if (forward)
        recordTurn(passTurn(m_fight), LogEntry::Kind::TurnStarted);
    else
        recordTurn(stepBack(m_fight), LogEntry::Kind::TurnBack);
}

// A waiting panel takes its turn now. For any other panel, or a negative number, the argument does
// not matter and the holder of the turn waits.
bool FightController::waitOrActNow(int panel)
{
    const Snapshot before = m_fight;
    if (panel >= 0 && m_fight.progress.isWaiting(panel))
        recordTurn(actNow(m_fight, panel), LogEntry::Kind::ActsNow);
    else
        recordTurn(waitTurn(m_fight), LogEntry::Kind::Waits);
    // recordTurn() returns nothing, so a comparison shows whether the step was taken.
    return m_fight != before;
}

// Returns the id of the new condition, or 0 when the fight has not begun, the panel has no name or
// the text is blank.
int FightController::addCondition(int panel, Condition condition)
{
    if (!m_begun || !m_fight.panels.at(std::size_t(panel)).hasName() || condition.text.trimmed().isEmpty())
        return 0;
    // Id, step and counts are set here whatever the caller filled in, so a condition copied from
    // another starts fresh.
    condition.id = nextConditionId(m_fight);
    condition.given = m_fight.progress.step;
    condition.counted.clear();
    condition.ended = 0;
    // Without a number of turns there is nothing to count and no clock (-1). With one, a clock
    // that names no panel falls back to the holder: 3 turns and clock -1 on panel 4 count on panel
    // 4.
    if (condition.turns <= 0) {
        condition.turns = 0;
        condition.clock = -1;
    } else if (condition.clock < 0 || condition.clock >= PanelCount) {
        condition.clock = panel;
    }
    Snapshot after = m_fight;
    after.panels.at(std::size_t(panel)).conditions.append(condition);
    LogEntry line = entry(LogEntry::Kind::ConditionGiven, panel);
    line.text = condition.text;
    line.turns = condition.turns;
    line.clock = nameOf(condition.clock);
    line.atStart = condition.ending == Condition::Ending::Start;
    // Latest first and each text once: giving B to the list A, B makes it B, A. This comes before
    // record(), whose write takes the list along. The list is no part of the snapshot, so undo
    // does not shorten it.
    m_usedConditions.removeAll(condition.text);
    m_usedConditions.prepend(condition.text);
    while (m_usedConditions.size() > UsedConditionsKept)
        m_usedConditions.removeLast();
    record(after, {line});
    return condition.id;
}

// Changes a running condition in place under the same id. False when the text is blank, or no
// running condition on that panel has the id.
bool FightController::changeCondition(int panel, int id, const Condition& changed)
{
    if (!m_begun || changed.text.trimmed().isEmpty())
        return false;
    Snapshot after = m_fight;
    for (Condition& condition : after.panels.at(std::size_t(panel)).conditions) {
        if (condition.id != id || !condition.isRunning())
            continue;
        LogEntry line = entry(LogEntry::Kind::ConditionChanged, panel);
        line.before = condition.text;
        line.text = changed.text;
        // The turns count anew from the change.
        condition.text = changed.text;
        condition.turns = std::max(changed.turns, 0);
        // Same rule as for a new condition: turns 0 gives clock -1, and turns 3 without a clock
        // gives the holder's panel.
        condition.clock = condition.turns > 0 ? (changed.clock >= 0 ? changed.clock : panel) : -1;
        condition.ending = changed.ending;
        condition.hidden = changed.hidden;
        condition.given = m_fight.progress.step;
        condition.counted.clear();
        const Snapshot before = m_fight;
        record(after, {line});
        return m_fight != before;
    }
    return false;
}

// Takes the condition out of the list altogether, unlike one that ran out, which recordTurn()
// still finds on its panel. One that has already ended is not removed here.
bool FightController::removeCondition(int panel, int id)
{
    if (!m_begun)
        return false;
    Snapshot after = m_fight;
    QList<Condition>& conditions = after.panels.at(std::size_t(panel)).conditions;
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        if (conditions.at(i).id != id || !conditions.at(i).isRunning())
            continue;
        LogEntry line = entry(LogEntry::Kind::ConditionRemoved, panel);
        line.text = conditions.at(i).text;
        conditions.removeAt(i);
        record(after, {line});
        // Returns at once, because the removal has shifted the entries behind it.
        return true;
    }
    return false;
}

bool FightController::undo()
{
    return m_begun && m_history->undo();
}

bool FightController::redo()
{
    return m_begun && m_history->redo();
}

// Puts an earlier fight on the board as one step that can be undone.
void FightController::restore(const Snapshot& snapshot)
{
    if (!m_begun)
        return;
    const Snapshot before = m_fight;
    // Nothing to restore when the board stands as the fight did.
    if (snapshot.panels == m_fight.panels && snapshot.turn == m_fight.turn && snapshot.progress == m_fight.progress)
        return;
    Snapshot restored = snapshot;
    LogEntry line;
    line.kind = LogEntry::Kind::Restored;
    line.round = restored.turn.round;
    line.step = restored.progress.step;
    restored.log = restored.log.appended(line);
    show(restored);
    // show() has already put the restored fight in m_fight. The old one goes back for a moment, so
    // that the history records the step from it and not from the restored fight to itself.
    m_fight = before;
    // The restored fight is the step, with no lines of its own beyond the one that says so.
    m_history->record(m_fight, restored);
    m_fight = restored;
    touched();
    Q_EMIT changed();
}

// Uses the fight that begin() read from the file. It is not used up, so it can be restored again
// later while the board stays open.
bool FightController::restoreLastFight()
{
    if (!m_begun || !m_lastFight)
        return false;
    const Snapshot before = m_fight;
    restore(m_lastFight->snapshot);
    return m_fight != before;
}

// Works from the board's file name alone and leaves the fight in memory as it is.
void FightController::forgetFight(const QString& boardFileName)
{
    storage::removeFile(fightFilePath(boardFileName));
}

} // namespace fight

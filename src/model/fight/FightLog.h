// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/Message.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The fight's log: each change of the fight by round and turn, as the overview shows it and exports it. The log is
// part of the fight (Snapshot::log): a step to undo takes its lines with it, and the fight file keeps them through
// a crash. It only grows at its end, so every snapshot shares the lines it has in common with the one before.
namespace fight {

struct LogEntry {
    enum class Kind {
        HitPoints,        // before, after: the hit points
        Value,            // value: which; before, after
        Named,            // a player's name typed: before, after
        Picked,           // a creature picked into an empty panel or over another: before, after
        Emptied,          // before: the name that left
        ConditionGiven,   // text; turns, clock (whose turns), ending
        ConditionChanged, // before, text
        ConditionRemoved, // text
        ConditionEnded,   // text: ran out, or its panel was emptied (before: "emptied")
        TurnStarted,      // who acts
        RoundStarted,     // round
        TurnBack,         // back to who
        Waits,            // who waits
        ActsNow,          // who acts out of the order
        StillWaiting,     // text: the names of those still waiting as a round ends
        Restored,         // the fight restored
    };
    Kind kind = Kind::HitPoints;
    int round = 0;  // the round it happened in (0: before the first)
    int step = 0;   // the step of the turn it happened in (Progress::step)
    int panel = -1; // the panel it is about, when one
    QString who;    // that panel's combatant, as it was named then
    QString before;
    QString after;
    QString text;
    int value = 0;        // Value: a board::Value
    int turns = 0;        // ConditionGiven
    QString clock;        // ConditionGiven: the name of the panel whose turns count
    bool atStart = false; // ConditionGiven: ends at the start of a turn
    bool stepped = false; // HitPoints: by the arrows, so that the next arrow in the same turn joins the line

    friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

class Log {
public:
    qsizetype size() const { return m_last ? m_last->size : 0; }
    bool isEmpty() const { return !m_last; }
    // A log with entry after these.
    Log appended(LogEntry entry) const;
    // This log without its last entry.
    Log withoutLast() const;
    const LogEntry* last() const { return m_last ? &m_last->entry : nullptr; }
    // The entries, the first first.
    QList<LogEntry> entries() const;
    // How many entries, from the first, this log and other share (a log grown from the other shares all of it).
    qsizetype commonLength(const Log& other) const;
    // The entries from index on, the first first.
    QList<LogEntry> entriesFrom(qsizetype index) const;

    friend bool operator==(const Log& a, const Log& b);

private:
    struct Node {
        LogEntry entry;
        std::shared_ptr<const Node> previous;
        qsizetype size = 0;
    };
    std::shared_ptr<const Node> m_last;
};

// An entry as a line a reader understands, in English with its places; the window translates it.
storage::Message logLine(const LogEntry& entry);
// The round's heading ("Round 3", "Before the first round").
storage::Message roundHeading(int round);

// The names of the kinds as the fight file keeps them.
QString kindName(LogEntry::Kind kind);
std::optional<LogEntry::Kind> kindNamed(const QString& name);

// The whole log as Markdown: a heading per round, a line per entry, each translated by translate.
QString logAsMarkdown(const Log& log, const QString& title, const storage::Message::Translate& translate);

} // namespace fight

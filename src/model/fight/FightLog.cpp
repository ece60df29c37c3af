// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightLog.h"

#include "model/board/Combatant.h"
#include "storage/IniFile.h"
#include "storage/MessageTexts.h"
#include "storage/Text.h"

#include <algorithm>

namespace fight {

// Keeps the fight's log as a chain of shared, constant nodes linked from the newest entry back to
// the first, and turns its entries into lines for readers. Each node carries the length of the log
// that ends in it, so a log can grow or shrink without touching others that hold the same nodes.
// Reading and comparing walk back from the newest node, using these lengths to find positions.
// logLine chooses a text and its arguments by the entry's kind, and logAsMarkdown builds the
// export from those lines and the round headings.
Log Log::appended(LogEntry entry) const
{
    Log log;
    // size() is this log's, not the new one's: after three entries the new node gets size 4, its
    // position counted from one.
    log.m_last = std::make_shared<const Node>(Node{std::move(entry), m_last, size() + 1});
    return log;
}

Log Log::withoutLast() const
{
    Log log;
    // An empty log stays empty. The entry left out lives on while another log still holds its
    // node.
    if (m_last)
        log.m_last = m_last->previous;
    return log;
}

QList<LogEntry> Log::entriesFrom(qsizetype index) const
{
    QList<LogEntry> entries;
    // Index i is the node of size i + 1. From index 2 of five entries the walk takes sizes 5, 4
    // and 3 and stops at 2. An index at or past the size gives an empty list, a negative one the
    // whole log.
    for (const Node* node = m_last.get(); node && node->size > index; node = node->previous.get())
        entries.append(node->entry);
    std::reverse(entries.begin(), entries.end());
    return entries;
}

QList<LogEntry> Log::entries() const
{
    return entriesFrom(0);
}

qsizetype Log::commonLength(const Log& other) const
{
    const Node* mine = m_last.get();
    const Node* theirs = other.m_last.get();
    // Down to the same length, then back until the two share their node: logs that grew from one another share
    // their beginning, and a log read anew shares nothing.
    while (mine && theirs && mine->size > theirs->size)
        mine = mine->previous.get();
    while (mine && theirs && theirs->size > mine->size)
        theirs = theirs->previous.get();
    // Nodes are compared by address, not content. With five and three entries grown apart after a
    // common two, the longer log first drops to 3, then both step to the shared node of size 2,
    // and the result is 2.
    while (mine && theirs && mine != theirs) {
        mine = mine->previous.get();
        theirs = theirs->previous.get();
    }
    return mine && theirs ? mine->size : 0;
}

// The walk stops at the first node both logs share, since everything before it is the same too.
// Logs read separately share no node and are compared entry by entry.
bool operator==(const Log& a, const Log& b)
{
    const Log::Node* x = a.m_last.get();
    const Log::Node* y = b.m_last.get();
    while (x && y && x != y) {
        // Logs of different length fail here on the first pass. After that both sizes fall
        // together.
        if (x->size != y->size || !(x->entry == y->entry))
            return false;
        x = x->previous.get();
        y = y->previous.get();
    }
    // Equal when both walks met in one node or both ran out. An empty log against one with entries
    // ends with one pointer null and is unequal.
    return x == y;
}

namespace {

using storage::Message;
namespace texts = storage::texts;

std::optional<int> number(const QString& text)
{
    return storage::IniFile::parseInteger(storage::trimmedText(text));
}

QString orBlank(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("–") : text;
}

} // namespace

Message logLine(const LogEntry& entry)
{
    using Kind = LogEntry::Kind;
    switch (entry.kind) {
    case Kind::HitPoints: {
        const std::optional<int> before = number(entry.before);
        const std::optional<int> after = number(entry.after);
        // From "12" to "7" gives damage with 12, 7 and 5. Texts that aren't numbers, or that
        // differ only in how the same number is written, take the plain line below. The difference
        // is taken in 64 bits, as two ints far apart would overflow.
        if (before && after && *before != *after)
            return Message(*after < *before ? texts::LogDamage : texts::LogHealing)
                .arg(entry.who)
                .arg(*before)
                .arg(*after)
                .arg(std::abs(qint64(*after) - *before));
        return Message(texts::LogHitPoints).arg(entry.who).arg(orBlank(entry.before)).arg(orBlank(entry.after));
    }
    case Kind::Value:
        // The clamp keeps the index inside the table: -1 names the first value, a number too high
        // the last.
        return Message(texts::LogValue)
            .arg(entry.who)
            .arg(board::Values[std::size_t(std::clamp(entry.value, 0, int(board::ValueCount) - 1))].name.toString())
            .arg(orBlank(entry.before))
            .arg(orBlank(entry.after));
    case Kind::Named:
        return Message(texts::LogRenamed).arg(entry.before).arg(entry.after);
    case Kind::Picked:
        if (entry.before.isEmpty())
            return Message(texts::LogJoins).arg(entry.after);
        return Message(texts::LogTakesThePlace).arg(entry.after).arg(entry.before);
    case Kind::Emptied:
        return Message(texts::LogLeaves).arg(entry.before);
    case Kind::ConditionGiven:
        // The order of these checks matters: no count means until removed, and the texts for one
        // turn take no number, so their arguments differ from those for several turns.
        if (entry.turns <= 0)
            return Message(texts::LogGivenUntilRemoved).arg(entry.who).arg(entry.text);
        if (entry.turns == 1)
            return Message(entry.atStart ? texts::LogGivenOneTurnToStart : texts::LogGivenOneTurnToEnd)
                .arg(entry.who)
                .arg(entry.text)
                .arg(entry.clock);
        return Message(entry.atStart ? texts::LogGivenTurnsToStart : texts::LogGivenTurnsToEnd)
            .arg(entry.who)
            .arg(entry.text)
            .arg(entry.turns)
            .arg(entry.clock);
    case Kind::ConditionChanged:
        return Message(texts::LogConditionChanged).arg(entry.who).arg(entry.before).arg(entry.text);
    case Kind::ConditionRemoved:
        return Message(texts::LogConditionRemoved).arg(entry.who).arg(entry.text);
    case Kind::ConditionEnded:
        // A text in before tells that the condition went with its combatant rather than ran out.
        if (!entry.before.isEmpty())
            return Message(texts::LogConditionLeft).arg(entry.who).arg(entry.text).arg(entry.before);
        return Message(texts::LogConditionEnded).arg(entry.who).arg(entry.text);
    case Kind::TurnStarted:
        return Message(texts::LogTurn).arg(entry.who);
    case Kind::RoundStarted:
        return roundHeading(entry.round);
    case Kind::TurnBack:
        return Message(texts::LogTurnBack).arg(entry.who);
    case Kind::Waits:
        return Message(texts::LogWaits).arg(entry.who);
    case Kind::ActsNow:
        return Message(texts::LogActsNow).arg(entry.who);
    case Kind::StillWaiting:
        return Message(texts::LogStillWaiting).arg(entry.text);
    case Kind::Restored:
        return Message(texts::LogRestored);
    }
    // Reached only by a number outside the enumeration, as each kind returns above.
    return Message();
}

namespace {

using Kind = LogEntry::Kind;
// Read in both directions, by kindName and kindNamed. A new kind needs a row here, or its name
// comes out empty, and a changed name is no longer found under its old spelling.
const std::pair<Kind, const char*> KindNames[] = {
    {Kind::HitPoints, "hitPoints"},
    {Kind::Value, "value"},
    {Kind::Named, "named"},
    {Kind::Picked, "picked"},
    {Kind::Emptied, "emptied"},
    {Kind::ConditionGiven, "conditionGiven"},
    {Kind::ConditionChanged, "conditionChanged"},
    {Kind::ConditionRemoved, "conditionRemoved"},
    {Kind::ConditionEnded, "conditionEnded"},
    {Kind::TurnStarted, "turnStarted"},
    {Kind::RoundStarted, "roundStarted"},
    {Kind::TurnBack, "turnBack"},
    {Kind::Waits, "waits"},
    {Kind::ActsNow, "actsNow"},
    {Kind::StillWaiting, "stillWaiting"},
    {Kind::Restored, "restored"},
};

} // namespace

QString kindName(LogEntry::Kind kind)
{
    for (const auto& [known, name] : KindNames)
        if (known == kind)
            return QString::fromLatin1(name);
    return QString();
}

std::optional<LogEntry::Kind> kindNamed(const QString& name)
{
    for (const auto& [kind, known] : KindNames)
        if (name == QLatin1String(known))
            return kind;
    return std::nullopt;
}

Message roundHeading(int round)
{
    return round > 0 ? Message(texts::LogRound).arg(round) : Message(texts::LogBeforeTheFirstRound);
}

QString logAsMarkdown(const Log& log, const QString& title, const Message::Translate& translate)
{
    // A heading per round. Every line starts with the list's "- " or a heading's "#", so only what Markdown reads
    // within a line (emphasis, code, links, tags, tables) is escaped.
    const auto escaped = [](QString text) {
        // The backslash is in the set too, so one already in the text stays a plain character.
        static const QString special = QStringLiteral("\\`*_[]<>|");
        QString result;
        for (const QChar c : text) {
            if (special.contains(c))
                result.append(u'\\');
            // A line break inside a name would end the list item or heading, so it becomes a
            // space.
            result.append(c == u'\n' || c == u'\r' ? u' ' : c);
        }
        return result;
    };
    QString markdown = QStringLiteral("# ") + escaped(title) + u'\n';
    // No entry's round is expected to be -1, so entries of round 0 get their heading too.
    int round = -1;
    for (const LogEntry& entry : log.entries()) {
        if (entry.round != round || entry.kind == LogEntry::Kind::RoundStarted) {
            // A heading comes with each change of round, also backwards: lines of round 2 after
            // round 3 stand under a second heading for round 2. A RoundStarted entry has no line
            // of its own, since the heading already says it.
            if (entry.round != round)
                markdown += QStringLiteral("\n## ") + escaped(roundHeading(entry.round).toString(translate)) +
                            QStringLiteral("\n\n");
            round = entry.round;
            if (entry.kind == LogEntry::Kind::RoundStarted)
                continue;
        }
        markdown += QStringLiteral("- ") + escaped(logLine(entry).toString(translate)) + u'\n';
    }
    return markdown;
}

} // namespace fight

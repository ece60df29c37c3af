// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightFile.h"

#include "model/board/BoardName.h"
#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"
#include "storage/Processes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <mutex>
#include <set>

namespace fight {

namespace {

// Turns a fight into JSON bytes and back, works out where its file lies, and tells whether a
// stored fight belongs to the board at hand and is still being kept by a running process. On the
// way out, toJson assembles the root object from small writers for panels, conditions, progress
// and log. On the way in, readFightFile checks the path, reads the bytes within a size limit and
// hands them to fromJson, whose matching readers refuse the whole file at the first bad value.
// Writing the bytes to disk is left to the caller. The state shared between calls is the locked
// set of keeper ids, which setKeeping changes and isKeeping reads.
const QString Program = QStringLiteral("Vitrack");
const QString Content = QStringLiteral("fight");
// fromJson accepts this number and no other, so raising it turns away the files already on disk.
// Keys added without raising it have to be optional on reading, as progress, log and
// usedConditions are.
constexpr int Version = 1;

// Keys of the file; a panel's name and values use the board file's keys (board/Combatant.h).
const QString ProgramKey = QStringLiteral("program");
// The texts of these keys are the file format: toJson and fromJson share them, so a changed text
// makes the value in files already written count as missing, which for a required key means a
// damaged file.
const QString ContentKey = QStringLiteral("content");
const QString VersionKey = QStringLiteral("version");
const QString BoardKey = QStringLiteral("board");
const QString ProgramFolderKey = QStringLiteral("programFolder");
const QString WrittenKey = QStringLiteral("written");
const QString EndedKey = QStringLiteral("ended");
const QString RoundKey = QStringLiteral("round");
const QString TurnKey = QStringLiteral("turn");
const QString PanelsKey = QStringLiteral("panels");
const QString RowKey = QStringLiteral("row");
const QString ColumnKey = QStringLiteral("column");
const QString EntryKey = QStringLiteral("entry");
const QString BoardFilesKey = QStringLiteral("boardFiles");
const QString DeviceKey = QStringLiteral("device");
const QString InodeKey = QStringLiteral("inode");
const QString BornKey = QStringLiteral("born");
const QString KeepersKey = QStringLiteral("keepers");
// One keeper alone, as files of an earlier version name the copy that wrote them.
const QString WriterKey = QStringLiteral("writer");
const QString BootKey = QStringLiteral("boot");
const QString ProcessKey = QStringLiteral("process");
const QString StartedKey = QStringLiteral("started");
const QString KeeperKey = QStringLiteral("keeper");
const QString ConditionsKey = QStringLiteral("conditions");
const QString TextKey = QStringLiteral("text");
const QString TurnsKey = QStringLiteral("turns");
// Used with two types: in a condition it holds a panel index or -1, in a log entry it holds text.
// The readers check each accordingly.
const QString ClockKey = QStringLiteral("clock");
const QString EndingKey = QStringLiteral("ending");
const QString HiddenKey = QStringLiteral("hidden");
const QString IdKey = QStringLiteral("id");
const QString GivenKey = QStringLiteral("given");
const QString CountedKey = QStringLiteral("counted");
// Kept apart from EndedKey, which is the yes or no of the whole fight at the root; this one is a
// whole number inside a condition.
const QString EndedAtKey = QStringLiteral("endedAt");
const QString ProgressKey = QStringLiteral("progress");
const QString StepKey = QStringLiteral("step");
const QString ActedKey = QStringLiteral("acted");
const QString WaitingKey = QStringLiteral("waiting");
const QString AnchorKey = QStringLiteral("anchor");
const QString TrailKey = QStringLiteral("trail");
const QString PanelKey = QStringLiteral("panel");
const QString LogKey = QStringLiteral("log");
const QString KindKey = QStringLiteral("kind");
const QString WhoKey = QStringLiteral("who");
const QString BeforeKey = QStringLiteral("before");
const QString AfterKey = QStringLiteral("after");
const QString ValueKey = QStringLiteral("value");
const QString AtStartKey = QStringLiteral("atStart");
const QString SteppedKey = QStringLiteral("stepped");
const QString UsedConditionsKey = QStringLiteral("usedConditions");
// Start and End are the two values allowed under EndingKey, not keys themselves; conditionOf
// refuses any other text.
const QString Start = QStringLiteral("start");
const QString End = QStringLiteral("end");
// Steps and ids count far below this; a file that says more is damaged.
constexpr int MaxCount = 1 << 30;

// Numbers that do not fit a double's 53 bits (inodes, birth times in nanoseconds) are kept as decimal text.
QJsonValue bigNumber(qint64 number)
{
    return QString::number(number);
}

// Only text counts: a bare JSON number is refused even if whole, because it may already have lost
// digits as a double. Text that is no decimal number, or that overflows 64 bits, gives nothing as
// well.
std::optional<qint64> bigNumberOf(const QJsonValue& value)
{
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return value.isString() && ok ? std::optional<qint64>(number) : std::nullopt;
}

// Device and inode are unsigned but pass through a signed number. One above the signed range is
// written as negative text, such as 18446744073709551615 as "-1", and the cast back in identityOf
// restores the same bits.
QJsonObject identityJson(const storage::FileIdentity& identity)
{
    return QJsonObject{{DeviceKey, bigNumber(qint64(identity.device))},
                       {InodeKey, bigNumber(qint64(identity.inode))},
                       {BornKey, bigNumber(identity.born)}};
}

std::optional<storage::FileIdentity> identityOf(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    const std::optional<qint64> device = bigNumberOf(object.value(DeviceKey));
    const std::optional<qint64> inode = bigNumberOf(object.value(InodeKey));
    const std::optional<qint64> born = bigNumberOf(object.value(BornKey));
    // toObject gives an empty object for anything that is not one, so the lookups above can run
    // before the type is tested here. A missing part fails the identity as a whole, since half of
    // one could match the wrong file.
    if (!json.isObject() || !device || !inode || !born)
        return std::nullopt;
    return storage::FileIdentity{quint64(*device), quint64(*inode), *born};
}

// A process number can be given out again after a process ends or the machine restarts, so boot
// and start time go with it. The keeper's id tells apart several keepers within one process.
QJsonObject keeperJson(const Keeper& keeper)
{
    return QJsonObject{{BootKey, keeper.process.boot},
                       {ProcessKey, bigNumber(keeper.process.process)},
                       {StartedKey, bigNumber(keeper.process.started)},
                       {KeeperKey, bigNumber(qint64(keeper.id))}};
}

std::optional<Keeper> keeperOf(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    const std::optional<qint64> process = bigNumberOf(object.value(ProcessKey));
    const std::optional<qint64> started = bigNumberOf(object.value(StartedKey));
    const std::optional<qint64> id = bigNumberOf(object.value(KeeperKey));
    if (!json.isObject() || !object.value(BootKey).isString() || !process || !started || !id)
        return std::nullopt;
    return Keeper{storage::ProcessIdentity{object.value(BootKey).toString(), *process, *started}, quint64(*id)};
}

// The keepers of this process that keep a fight now.
struct Keeping {
    // Guards ids; take it before any look at the set, as setKeeping and isKeeping do.
    std::mutex mutex;
    std::set<quint64> ids;
};

Keeping& keeping()
{
    // Built on first use, which the language makes happen once even when several threads arrive
    // together, so it does not depend on the order in which globals are set up.
    static Keeping instance;
    return instance;
}

QJsonArray numbersJson(const QList<int>& numbers)
{
    QJsonArray array;
    for (const int number : numbers)
        array.append(number);
    return array;
}

// Writes the set bits as a list of panel indexes, so bits 0 and 2 (the number 5) become [0, 2].
// Bits from PanelCount up are dropped, which keeps the list within what panelBitsOf accepts.
QJsonArray panelsJson(quint32 bits)
{
    QJsonArray array;
    for (int panel = 0; panel < PanelCount; ++panel)
        if ((bits >> panel) & 1U)
            array.append(panel);
    return array;
}

QJsonObject conditionJson(const Condition& condition)
{
    return QJsonObject{
        {TextKey, condition.text},     {TurnsKey, condition.turns},
        {ClockKey, condition.clock},   {EndingKey, condition.ending == Condition::Ending::Start ? Start : End},
        {HiddenKey, condition.hidden}, {IdKey, condition.id},
        {GivenKey, condition.given},   {CountedKey, numbersJson(condition.counted)},
        {EndedAtKey, condition.ended}};
}

QJsonObject panelJson(const Panel& panel, int index)
{
    const int row = Snapshot::rowOf(index);
    QJsonObject object{{RowKey, row}, {ColumnKey, Snapshot::columnOf(index)}};
    object.insert(board::Name.key.toString(), panel.name);
    // The player row carries no entry, and readPanel asks for one only in the other rows; the two
    // tests must stay alike or files written here fail to load.
    if (row != board::PlayerRow)
        object.insert(EntryKey, panel.entry);
    for (const board::ValueFacts& value : board::Values)
        object.insert(value.name.toString(), panel.value(value.value));
    // The key is left out when there is nothing to list, and readPanel takes its absence as no
    // conditions.
    if (!panel.conditions.isEmpty()) {
        QJsonArray conditions;
        for (const Condition& condition : panel.conditions)
            conditions.append(conditionJson(condition));
        object.insert(ConditionsKey, conditions);
    }
    return object;
}

// Each frame of the trail names its own round and panel. The current state does not, as those
// stand at the root under round and turn; progressOf has to make up for the difference.
QJsonObject progressJson(const Progress& progress)
{
    QJsonArray trail;
    for (const Progress::Frame& frame : progress.trail)
        trail.append(QJsonObject{{RoundKey, frame.round},
                                 {PanelKey, frame.panel},
                                 {StepKey, frame.step},
                                 {ActedKey, panelsJson(frame.acted)},
                                 {WaitingKey, numbersJson(frame.waiting)},
                                 {AnchorKey, frame.anchor}});
    return QJsonObject{{StepKey, progress.step},
                       {ActedKey, panelsJson(progress.acted)},
                       {WaitingKey, numbersJson(progress.waiting)},
                       {AnchorKey, progress.anchor},
                       {TrailKey, trail}};
}

// Every field is written whatever the kind of entry, and logEntryOf demands them all, so a new
// field must be added in both places, and read as optional if older logs are to load.
QJsonObject logEntryJson(const LogEntry& entry)
{
    return QJsonObject{{KindKey, kindName(entry.kind)}, {RoundKey, entry.round}, {StepKey, entry.step},
                       {PanelKey, entry.panel},         {WhoKey, entry.who},     {BeforeKey, entry.before},
                       {AfterKey, entry.after},         {TextKey, entry.text},   {ValueKey, entry.value},
                       {TurnsKey, entry.turns},         {ClockKey, entry.clock}, {AtStartKey, entry.atStart},
                       {SteppedKey, entry.stepped}};
}

bool isWhole(const QJsonValue& value)
{
    // toInt falls back to 0 for a fraction or a number beyond int, and the comparison then fails:
    // 2.5 gives 0, which is not 2.5. A true 0 passes, since both sides are 0.
    return value.isDouble() && value.toDouble() == double(value.toInt());
}

bool isWholeIn(const QJsonValue& value, int lowest, int highest)
{
    return isWhole(value) && value.toInt() >= lowest && value.toInt() <= highest;
}

// A panel's index, or -1 where none may be.
bool isPanelOrNone(const QJsonValue& value)
{
    return isWholeIn(value, -1, PanelCount - 1);
}

// Both bounds are included. One bad element fails the whole list, while an empty array is a valid
// empty list and not a failure.
std::optional<QList<int>> numbersOf(const QJsonValue& value, int lowest, int highest)
{
    if (!value.isArray())
        return std::nullopt;
    QList<int> numbers;
    for (const QJsonValue& number : value.toArray()) {
        if (!isWholeIn(number, lowest, highest))
            return std::nullopt;
        numbers.append(number.toInt());
    }
    return numbers;
}

// The reverse of panelsJson: [0, 2] sets bits 0 and 2 and gives 5. An index listed twice sets the
// same bit again and does no harm. The range check in numbersOf comes first and keeps the shift
// within the panels.
std::optional<quint32> panelBitsOf(const QJsonValue& value)
{
    const std::optional<QList<int>> panels = numbersOf(value, 0, PanelCount - 1);
    if (!panels)
        return std::nullopt;
    quint32 bits = 0;
    for (const int panel : *panels)
        bits |= 1U << panel;
    return bits;
}

std::optional<Condition> conditionOf(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    const QJsonValue text = object.value(TextKey);
    const QJsonValue ending = object.value(EndingKey);
    const QJsonValue hidden = object.value(HiddenKey);
    // Elements start at 1 here, while the other counts of a condition may be 0.
    const std::optional<QList<int>> counted = numbersOf(object.value(CountedKey), 1, MaxCount);
    // Everything is checked before anything is taken over, so the plain toInt and toString calls
    // below cannot fall back to a default unnoticed. The text may be empty; it only has to be
    // text.
    if (!json.isObject() || !text.isString() || !isWholeIn(object.value(TurnsKey), 0, MaxCount) ||
        !isPanelOrNone(object.value(ClockKey)) || (ending != QJsonValue(Start) && ending != QJsonValue(End)) ||
        !hidden.isBool() || !isWholeIn(object.value(IdKey), 0, MaxCount) ||
        !isWholeIn(object.value(GivenKey), 0, MaxCount) || !counted ||
        !isWholeIn(object.value(EndedAtKey), 0, MaxCount))
        return std::nullopt;
    Condition condition;
    condition.text = text.toString();
    condition.turns = object.value(TurnsKey).toInt();
    condition.clock = object.value(ClockKey).toInt();
    condition.ending = ending == QJsonValue(Start) ? Condition::Ending::Start : Condition::Ending::End;
    condition.hidden = hidden.toBool();
    condition.id = object.value(IdKey).toInt();
    condition.given = object.value(GivenKey).toInt();
    condition.counted = *counted;
    condition.ended = object.value(EndedAtKey).toInt();
    return condition;
}

std::optional<Progress> progressOf(const QJsonValue& json)
{
    // Reads the fields that a trail frame and the current state have in common, so that both go
    // through the same checks.
    const auto frameOf = [](const QJsonObject& object) -> std::optional<Progress::Frame> {
        const std::optional<quint32> acted = panelBitsOf(object.value(ActedKey));
        const std::optional<QList<int>> waiting = numbersOf(object.value(WaitingKey), 0, PanelCount - 1);
        if (!isWholeIn(object.value(RoundKey), 0, MaxRound) || !isPanelOrNone(object.value(PanelKey)) ||
            !isWholeIn(object.value(StepKey), 0, MaxCount) || !acted || !waiting ||
            !isPanelOrNone(object.value(AnchorKey)))
            return std::nullopt;
        return Progress::Frame{object.value(RoundKey).toInt(),
                               object.value(PanelKey).toInt(),
                               object.value(StepKey).toInt(),
                               *acted,
                               *waiting,
                               object.value(AnchorKey).toInt()};
    };
    const QJsonObject object = json.toObject();
    QJsonObject now = object;
    // The current state has no round or panel of its own, so values that pass are filled in for
    // frameOf: round 0 and panel -1. Neither is copied into the result, and insert replaces
    // whatever the file may have under these keys.
    now.insert(RoundKey, 0);
    now.insert(PanelKey, -1);
    const std::optional<Progress::Frame> current = frameOf(now);
    if (!json.isObject() || !current || !object.value(TrailKey).isArray())
        return std::nullopt;
    Progress progress;
    progress.step = current->step;
    progress.acted = current->acted;
    progress.waiting = current->waiting;
    progress.anchor = current->anchor;
    for (const QJsonValue& frame : object.value(TrailKey).toArray()) {
        const std::optional<Progress::Frame> kept = frame.isObject() ? frameOf(frame.toObject()) : std::nullopt;
        if (!kept)
            return std::nullopt;
        // Frames are appended in file order, which is the order progressJson wrote them in, so the
        // trail comes back as it was.
        progress.trail.append(*kept);
    }
    return progress;
}

std::optional<LogEntry> logEntryOf(const QJsonValue& json)
{
    const QJsonObject object = json.toObject();
    // A missing or non-text kind is looked up as empty text; whether a name is known is decided by
    // kindNamed, and the result is tested further down with the rest.
    const std::optional<LogEntry::Kind> kind = kindNamed(object.value(KindKey).toString());
    for (const QString& key : {WhoKey, BeforeKey, AfterKey, TextKey, ClockKey})
        if (!object.value(key).isString())
            return std::nullopt;
    // The value is an index into the board's values, so the highest one allowed is ValueCount - 1.
    // It is demanded in range for entries of every kind.
    if (!json.isObject() || !kind || !isWholeIn(object.value(RoundKey), 0, MaxRound) ||
        !isWholeIn(object.value(StepKey), 0, MaxCount) || !isPanelOrNone(object.value(PanelKey)) ||
        !isWholeIn(object.value(ValueKey), 0, int(board::ValueCount) - 1) ||
        !isWholeIn(object.value(TurnsKey), 0, MaxCount) || !object.value(AtStartKey).isBool() ||
        !object.value(SteppedKey).isBool())
        return std::nullopt;
    LogEntry entry;
    entry.kind = *kind;
    entry.round = object.value(RoundKey).toInt();
    entry.step = object.value(StepKey).toInt();
    entry.panel = object.value(PanelKey).toInt();
    entry.who = object.value(WhoKey).toString();
    entry.before = object.value(BeforeKey).toString();
    entry.after = object.value(AfterKey).toString();
    entry.text = object.value(TextKey).toString();
    entry.value = object.value(ValueKey).toInt();
    entry.turns = object.value(TurnsKey).toInt();
    entry.clock = object.value(ClockKey).toString();
    entry.atStart = object.value(AtStartKey).toBool();
    entry.stepped = object.value(SteppedKey).toBool();
    return entry;
}

// The panel of a fight file; false when it is not one.
bool readPanel(const QJsonValue& json, Snapshot& snapshot, std::set<int>& seen)
{
    if (!json.isObject())
        return false;
    const QJsonObject object = json.toObject();
    const QJsonValue row = object.value(RowKey);
    const QJsonValue column = object.value(ColumnKey);
    // Rows and columns count from 1 in the file, so 0 is refused here before indexOf turns the
    // pair into a place in the panels array.
    if (!isWhole(row) || !isWhole(column) || row.toInt() < 1 || row.toInt() > board::RowCount || column.toInt() < 1 ||
        column.toInt() > board::ColumnCount)
        return false;
    const int index = Snapshot::indexOf(row.toInt(), column.toInt());
    // A place given twice means damage: fromJson asks for exactly PanelCount entries, so a repeat
    // would leave some other panel silently empty.
    if (!seen.insert(index).second)
        return false;
    Panel& panel = snapshot.panels[std::size_t(index)];
    const QJsonValue name = object.value(board::Name.key.toString());
    if (!name.isString())
        return false;
    panel.name = name.toString();
    if (row.toInt() != board::PlayerRow) {
        const QJsonValue entry = object.value(EntryKey);
        if (!isWhole(entry) || entry.toInt() < 0)
            return false;
        panel.entry = entry.toInt();
    }
    for (const board::ValueFacts& value : board::Values) {
        const QJsonValue text = object.value(value.name.toString());
        if (!text.isString())
            return false;
        panel.value(value.value) = text.toString();
    }
    // Only a missing key means no conditions. A null is there but is no array, and fails.
    if (const QJsonValue conditions = object.value(ConditionsKey); !conditions.isUndefined()) {
        if (!conditions.isArray())
            return false;
        for (const QJsonValue& json : conditions.toArray()) {
            const std::optional<Condition> condition = conditionOf(json);
            if (!condition)
                return false;
            panel.conditions.append(*condition);
        }
    }
    return true;
}

} // namespace

// Only builds the path; it neither creates the folder nor looks for the file. The same board name
// in the same program folder has to give the same path each time, or a kept fight is not found
// again.
QString fightFilePath(const QString& boardFileName)
{
    // The program folder the board belongs to, in a few letters: fights of two installations never meet.
    const QByteArray folder = QFile::encodeName(storage::programFolder());
    // The hash serves as a short fingerprint of the folder, not as protection. Another algorithm
    // or tag length would change the names of all fight files and leave the present ones unfound.
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(board::FolderTagLength));
    return storage::stateFolder() + QStringLiteral("/fights/") +
           board::fightFileName(board::boardNameOfFile(boardFileName), tag);
}

// Describes the fight completely on each call, with the panels in index order. The board's file
// name goes in because readFightFile is given only a path and needs the name to check whose fight
// it is.
QByteArray toJson(const KeptFight& fight, const QString& boardFileName)
{
    QJsonArray panels;
    for (int index = 0; index < PanelCount; ++index)
        panels.append(panelJson(fight.snapshot.panels[std::size_t(index)], index));
    QJsonObject root{
        {ProgramKey, Program},
        {ContentKey, Content},
        {VersionKey, Version},
        {BoardKey, boardFileName},
        {ProgramFolderKey, storage::programFolder()},
        {WrittenKey, fight.written.toUTC().toString(Qt::ISODateWithMs)},
        {EndedKey, fight.ended},
        {RoundKey, fight.snapshot.turn.round},
        {PanelsKey, panels},
    };
    // Absent and empty differ: without the key isKeptFor accepts any board file, whereas an empty
    // list would match none.
    if (fight.boardFiles) {
        QJsonArray files;
        for (const storage::FileIdentity& identity : *fight.boardFiles)
            files.append(identityJson(identity));
        root.insert(BoardFilesKey, files);
    }
    if (!fight.keepers.isEmpty()) {
        QJsonArray keepers;
        for (const Keeper& keeper : fight.keepers)
            keepers.append(keeperJson(keeper));
        root.insert(KeepersKey, keepers);
    }
    const Turn& turn = fight.snapshot.turn;
    // Round and turn must agree, as fromJson demands a row and column when the round is above 0
    // and a null at round 0. Both branches are wrapped in QJsonValue because the two sides of the
    // choice need one type.
    root.insert(TurnKey, turn.isMarked() ? QJsonValue(QJsonObject{{RowKey, Snapshot::rowOf(turn.panel)},
                                                                  {ColumnKey, Snapshot::columnOf(turn.panel)}})
                                         : QJsonValue(QJsonValue::Null));
    root.insert(ProgressKey, progressJson(fight.snapshot.progress));
    QJsonArray log;
    for (const LogEntry& entry : fight.snapshot.log.entries())
        log.append(logEntryJson(entry));
    root.insert(LogKey, log);
    root.insert(UsedConditionsKey, QJsonArray::fromStringList(fight.usedConditions));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Both pointers may be null. The problem is set only on failure. The board's file name is set once
// the header has passed, so it can be filled in even when a later part fails, and it is empty when
// the file holds no text for it.
std::optional<KeptFight> fromJson(const QByteArray& bytes, storage::Message* problem, QString* boardFileName)
{
    const auto fail = [problem](const QString& reason) -> std::optional<KeptFight> {
        if (problem)
            *problem = storage::Message(reason);
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(storage::texts::DamagedFightFile);
    const QJsonObject root = document.object();
    // Tested before the contents, so that a JSON file of another kind or version is reported as no
    // fight file rather than as a damaged one.
    if (root.value(ProgramKey) != QJsonValue(Program) || root.value(ContentKey) != QJsonValue(Content) ||
        root.value(VersionKey) != QJsonValue(Version))
        return fail(storage::texts::NotAFightFile);

    KeptFight fight;
    fight.written = QDateTime::fromString(root.value(WrittenKey).toString(), Qt::ISODateWithMs);
    const QJsonValue ended = root.value(EndedKey);
    const QJsonValue round = root.value(RoundKey);
    const QJsonValue panels = root.value(PanelsKey);
    // A missing or misspelt time gives an invalid date and is caught here. Round 0 is allowed and
    // means that no turn is marked.
    if (!fight.written.isValid() || !ended.isBool() || !isWhole(round) || round.toInt() < 0 ||
        round.toInt() > MaxRound || !panels.isArray() || panels.toArray().size() != PanelCount)
        return fail(storage::texts::DamagedFightFile);
    fight.ended = ended.toBool();
    if (boardFileName)
        *boardFileName = root.value(BoardKey).toString();

    if (const QJsonValue files = root.value(BoardFilesKey); !files.isUndefined()) {
        if (!files.isArray())
            return fail(storage::texts::DamagedFightFile);
        // The list is created even if the array is empty, which keeps an empty list distinct from
        // an absent one for isKeptFor.
        fight.boardFiles.emplace();
        for (const QJsonValue& file : files.toArray()) {
            const std::optional<storage::FileIdentity> identity = identityOf(file);
            if (!identity)
                return fail(storage::texts::DamagedFightFile);
            fight.boardFiles->append(*identity);
        }
    }
    if (const QJsonValue keepers = root.value(KeepersKey); !keepers.isUndefined()) {
        if (!keepers.isArray())
            return fail(storage::texts::DamagedFightFile);
        for (const QJsonValue& json : keepers.toArray()) {
            const std::optional<Keeper> keeper = keeperOf(json);
            if (!keeper)
                return fail(storage::texts::DamagedFightFile);
            fight.keepers.append(*keeper);
        }
    } else if (const QJsonValue writer = root.value(WriterKey); !writer.isUndefined()) {
        // Looked at only when there is no keepers key, and taken as a list of one. toJson does not
        // write this key, so the file loses it at the next write.
        const std::optional<Keeper> keeper = keeperOf(writer);
        if (!keeper)
            return fail(storage::texts::DamagedFightFile);
        fight.keepers.append(*keeper);
    }

    // Shared by all calls of readPanel below, which is how a place given twice is noticed.
    std::set<int> seen;
    for (const QJsonValue& panel : panels.toArray())
        if (!readPanel(panel, fight.snapshot, seen))
            return fail(storage::texts::DamagedFightFile);

    // A turn is a panel of the board in a round; without a round there is none.
    const QJsonValue turn = root.value(TurnKey);
    // Round 3 with row 1 and column 2 becomes a turn in round 3 at that panel's index. With round
    // 0 the key must still be there and be null; leaving it out counts as damage, since a missing
    // value is not a null one.
    if (round.toInt() > 0) {
        const QJsonObject at = turn.toObject();
        const QJsonValue row = at.value(RowKey);
        const QJsonValue column = at.value(ColumnKey);
        if (!turn.isObject() || !isWhole(row) || !isWhole(column) || row.toInt() < 1 || row.toInt() > board::RowCount ||
            column.toInt() < 1 || column.toInt() > board::ColumnCount)
            return fail(storage::texts::DamagedFightFile);
        fight.snapshot.turn = Turn{round.toInt(), Snapshot::indexOf(row.toInt(), column.toInt())};
    } else if (!turn.isNull()) {
        return fail(storage::texts::DamagedFightFile);
    }

    // Who has acted and who waits, the log and the conditions used: none in a fight kept before they were.
    if (const QJsonValue progress = root.value(ProgressKey); !progress.isUndefined()) {
        const std::optional<Progress> read = progressOf(progress);
        if (!read)
            return fail(storage::texts::DamagedFightFile);
        fight.snapshot.progress = *read;
    }
    if (const QJsonValue log = root.value(LogKey); !log.isUndefined()) {
        if (!log.isArray())
            return fail(storage::texts::DamagedFightFile);
        for (const QJsonValue& json : log.toArray()) {
            const std::optional<LogEntry> entry = logEntryOf(json);
            if (!entry)
                return fail(storage::texts::DamagedFightFile);
            // appended returns the longer log and it is assigned back; entries are added one by
            // one, in file order.
            fight.snapshot.log = fight.snapshot.log.appended(*entry);
        }
    }
    if (const QJsonValue used = root.value(UsedConditionsKey); !used.isUndefined()) {
        if (!used.isArray())
            return fail(storage::texts::DamagedFightFile);
        for (const QJsonValue& text : used.toArray()) {
            if (!text.isString())
                return fail(storage::texts::DamagedFightFile);
            fight.usedConditions.append(text.toString());
        }
    }
    return fight;
}

// Tells a board from another of the same name by the identity of its file, not by the name. A
// fight that recorded no files is taken to belong.
bool isKeptFor(const KeptFight& fight, const QString& boardFileName)
{
    if (!fight.boardFiles)
        return true;
    // A board without a file gets a blank identity, which matches only if the fight's list holds a
    // blank one too.
    const storage::FileIdentity now =
        storage::identityOf(storage::boardFilePath(boardFileName)).value_or(storage::FileIdentity{});
    return fight.boardFiles->contains(now);
}

// Marks a keeper of this process as keeping or not. Repeating a call changes nothing, as the set
// takes an id once and erasing an absent one does nothing.
void setKeeping(quint64 keeper, bool keeps)
{
    Keeping& all = keeping();
    const std::lock_guard lock(all.mutex);
    if (keeps)
        all.ids.insert(keeper);
    else
        all.ids.erase(keeper);
}

bool isKeeping(const Keeper& keeper)
{
    // For another process all that can be asked is whether it still runs; its keeper's id says
    // nothing here. For this process that question is always answered yes, so the set of ids
    // decides instead.
    if (!(keeper.process == storage::thisProcess()))
        return storage::isRunning(keeper.process);
    Keeping& all = keeping();
    const std::lock_guard lock(all.mutex);
    return all.ids.count(keeper.id) > 0;
}

bool isKeptByRunningCopy(const KeptFight& fight)
{
    // An ended fight counts as kept by nobody, even if its keepers still run. An unended one
    // without keepers gives false too, so it looks like one cut short.
    return !fight.ended && std::any_of(fight.keepers.cbegin(), fight.keepers.cend(), isKeeping);
}

FightFileRead readFightFile(const QString& path)
{
    FightFileRead result;
    const QFileInfo info(path);
    // exists follows links, so a link whose target is gone looks missing. The second test lets it
    // through to the open, where it is reported as a problem instead of passing for no fight.
    if (!info.exists() && !info.isSymLink())
        return result;
    // Wraps the reason in a message that names the path, and marks the result unreadable, so that
    // each failure below is reported in the same form.
    const auto unreadable = [&](const storage::Message& reason) {
        result.status = FightFileRead::Unreadable;
        result.problem = storage::Message(storage::texts::FightFileUnreadable).arg(path).arg(reason);
        return result;
    };
    QFile file(path);
    if (const std::optional<storage::Message> reason = storage::openRegularFile(file, MaxFightFileSize))
        return unreadable(*reason);
    // Asks for one byte more than allowed: if the file grew after it was opened, that extra byte
    // shows in the size check below. Without it, a cut-off text would be reported as damaged JSON.
    const QByteArray bytes = storage::readOpenFile(file, MaxFightFileSize + 1);
    // Tested before parsing, because a read that breaks off leaves only part of the bytes and
    // would otherwise be blamed on the contents.
    if (file.error() != QFileDevice::NoError)
        return unreadable(storage::Message(QStringLiteral("%1")).arg(file.errorString()));
    if (bytes.size() > MaxFightFileSize)
        return unreadable(storage::Message(storage::texts::LargerThanMiB).arg(MaxFightFileSize / (1024 * 1024)));
    storage::Message problem;
    QString boardFileName;
    std::optional<KeptFight> fight = fromJson(bytes, &problem, &boardFileName);
    if (!fight)
        return unreadable(problem);
    // The fight of a board that is gone, kept beside a board of the same name made since, is none of this one's.
    if (!isKeptFor(*fight, boardFileName))
        return result;
    result.status = FightFileRead::Read;
    // Must come before the move in the next line, which takes the ended flag and the keepers out
    // of the fight this reads.
    result.keptByRunningCopy = isKeptByRunningCopy(*fight);
    result.fight = std::move(*fight);
    return result;
}

} // namespace fight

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

#include <mutex>
#include <set>

namespace fight {

namespace {

const QString Program = QStringLiteral("Vitrack");
const QString Content = QStringLiteral("fight");
constexpr int Version = 1;

// Keys of the file; a panel's name and values use the board file's keys (board/Combatant.h).
const QString ProgramKey = QStringLiteral("program");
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
const QString WriterKey = QStringLiteral("writer");
const QString BootKey = QStringLiteral("boot");
const QString ProcessKey = QStringLiteral("process");
const QString StartedKey = QStringLiteral("started");
const QString KeeperKey = QStringLiteral("keeper");

// Numbers that do not fit a double's 53 bits (inodes, birth times in nanoseconds) are kept as decimal text.
QJsonValue bigNumber(qint64 number)
{
    return QString::number(number);
}

std::optional<qint64> bigNumberOf(const QJsonValue& value)
{
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return value.isString() && ok ? std::optional<qint64>(number) : std::nullopt;
}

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
    if (!json.isObject() || !device || !inode || !born)
        return std::nullopt;
    return storage::FileIdentity{quint64(*device), quint64(*inode), *born};
}

struct Keepers {
    std::mutex mutex;
    std::set<quint64> keeping;
};

Keepers& keepers()
{
    static Keepers instance;
    return instance;
}

QJsonObject panelJson(const Panel& panel, int index)
{
    const int row = Snapshot::rowOf(index);
    QJsonObject object{{RowKey, row}, {ColumnKey, Snapshot::columnOf(index)}};
    object.insert(board::Name.key.toString(), panel.name);
    if (row != board::PlayerRow)
        object.insert(EntryKey, panel.entry);
    for (const board::ValueFacts& value : board::Values)
        object.insert(value.name.toString(), panel.value(value.value));
    return object;
}

bool isWhole(const QJsonValue& value)
{
    return value.isDouble() && value.toDouble() == double(value.toInt());
}

// The panel of a fight file; false when it is not one.
bool readPanel(const QJsonValue& json, Snapshot& snapshot, std::set<int>& seen)
{
    if (!json.isObject())
        return false;
    const QJsonObject object = json.toObject();
    const QJsonValue row = object.value(RowKey);
    const QJsonValue column = object.value(ColumnKey);
    if (!isWhole(row) || !isWhole(column) || row.toInt() < 1 || row.toInt() > board::RowCount || column.toInt() < 1 ||
        column.toInt() > board::ColumnCount)
        return false;
    const int index = Snapshot::indexOf(row.toInt(), column.toInt());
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
    return true;
}

} // namespace

QString fightFilePath(const QString& boardFileName)
{
    // The program folder the board belongs to, in a few letters: fights of two installations never meet.
    const QByteArray folder = QFile::encodeName(storage::programFolder());
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(board::FolderTagLength));
    return storage::stateFolder() + QStringLiteral("/fights/") +
           board::fightFileName(board::boardNameOfFile(boardFileName), tag);
}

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
    if (fight.boardFiles) {
        QJsonArray files;
        for (const storage::FileIdentity& identity : *fight.boardFiles)
            files.append(identityJson(identity));
        root.insert(BoardFilesKey, files);
    }
    if (!fight.writer.isNull())
        root.insert(WriterKey, QJsonObject{{BootKey, fight.writer.boot},
                                           {ProcessKey, bigNumber(fight.writer.process)},
                                           {StartedKey, bigNumber(fight.writer.started)},
                                           {KeeperKey, bigNumber(qint64(fight.keeper))}});
    const Turn& turn = fight.snapshot.turn;
    root.insert(TurnKey, turn.isMarked() ? QJsonValue(QJsonObject{{RowKey, Snapshot::rowOf(turn.panel)},
                                                                  {ColumnKey, Snapshot::columnOf(turn.panel)}})
                                         : QJsonValue(QJsonValue::Null));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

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
    if (root.value(ProgramKey) != QJsonValue(Program) || root.value(ContentKey) != QJsonValue(Content) ||
        root.value(VersionKey) != QJsonValue(Version))
        return fail(storage::texts::NotAFightFile);

    KeptFight fight;
    fight.written = QDateTime::fromString(root.value(WrittenKey).toString(), Qt::ISODateWithMs);
    const QJsonValue ended = root.value(EndedKey);
    const QJsonValue round = root.value(RoundKey);
    const QJsonValue panels = root.value(PanelsKey);
    if (!fight.written.isValid() || !ended.isBool() || !isWhole(round) || round.toInt() < 0 ||
        round.toInt() > MaxRound || !panels.isArray() || panels.toArray().size() != PanelCount)
        return fail(storage::texts::DamagedFightFile);
    fight.ended = ended.toBool();
    if (boardFileName)
        *boardFileName = root.value(BoardKey).toString();

    if (const QJsonValue files = root.value(BoardFilesKey); !files.isUndefined()) {
        if (!files.isArray())
            return fail(storage::texts::DamagedFightFile);
        fight.boardFiles.emplace();
        for (const QJsonValue& file : files.toArray()) {
            const std::optional<storage::FileIdentity> identity = identityOf(file);
            if (!identity)
                return fail(storage::texts::DamagedFightFile);
            fight.boardFiles->append(*identity);
        }
    }
    if (const QJsonValue writer = root.value(WriterKey); !writer.isUndefined()) {
        const QJsonObject object = writer.toObject();
        const std::optional<qint64> process = bigNumberOf(object.value(ProcessKey));
        const std::optional<qint64> started = bigNumberOf(object.value(StartedKey));
        const std::optional<qint64> keeper = bigNumberOf(object.value(KeeperKey));
        if (!writer.isObject() || !object.value(BootKey).isString() || !process || !started || !keeper)
            return fail(storage::texts::DamagedFightFile);
        fight.writer = storage::ProcessIdentity{object.value(BootKey).toString(), *process, *started};
        fight.keeper = quint64(*keeper);
    }

    std::set<int> seen;
    for (const QJsonValue& panel : panels.toArray())
        if (!readPanel(panel, fight.snapshot, seen))
            return fail(storage::texts::DamagedFightFile);

    // A turn is a panel of the board in a round; without a round there is none.
    const QJsonValue turn = root.value(TurnKey);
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
    return fight;
}

bool isKeptFor(const KeptFight& fight, const QString& boardFileName)
{
    if (!fight.boardFiles)
        return true;
    const storage::FileIdentity now =
        storage::identityOf(storage::boardFilePath(boardFileName)).value_or(storage::FileIdentity{});
    return fight.boardFiles->contains(now);
}

void setKeeping(quint64 keeper, bool keeping)
{
    Keepers& all = keepers();
    const std::lock_guard lock(all.mutex);
    if (keeping)
        all.keeping.insert(keeper);
    else
        all.keeping.erase(keeper);
}

bool isKeptByRunningCopy(const KeptFight& fight)
{
    if (fight.ended || !storage::isRunning(fight.writer))
        return false;
    if (!(fight.writer == storage::thisProcess()))
        return true;
    Keepers& all = keepers();
    const std::lock_guard lock(all.mutex);
    return all.keeping.count(fight.keeper) > 0;
}

FightFileRead readFightFile(const QString& path)
{
    FightFileRead result;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return result;
    const auto unreadable = [&](const storage::Message& reason) {
        result.status = FightFileRead::Unreadable;
        result.problem = storage::Message(storage::texts::FightFileUnreadable).arg(path).arg(reason);
        return result;
    };
    QFile file(path);
    if (const std::optional<storage::Message> reason = storage::openRegularFile(file, MaxFightFileSize))
        return unreadable(*reason);
    const QByteArray bytes = storage::readOpenFile(file, MaxFightFileSize + 1);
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
    result.keptByRunningCopy = isKeptByRunningCopy(*fight);
    result.fight = std::move(*fight);
    return result;
}

} // namespace fight

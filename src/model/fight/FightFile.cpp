// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/fight/FightFile.h"

#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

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

QString boardNameOf(const QString& boardFileName)
{
    const qsizetype dot = boardFileName.lastIndexOf(u'.');
    return dot > 0 ? boardFileName.left(dot) : boardFileName;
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
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(8));
    return storage::stateFolder() + QStringLiteral("/fights/") + boardNameOf(boardFileName) + u'.' + tag +
           QStringLiteral(".json");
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
    const Turn& turn = fight.snapshot.turn;
    root.insert(TurnKey, turn.isMarked() ? QJsonValue(QJsonObject{{RowKey, Snapshot::rowOf(turn.panel)},
                                                                  {ColumnKey, Snapshot::columnOf(turn.panel)}})
                                         : QJsonValue(QJsonValue::Null));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<KeptFight> fromJson(const QByteArray& bytes, storage::Message* problem)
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
    std::optional<KeptFight> fight = fromJson(bytes, &problem);
    if (!fight)
        return unreadable(problem);
    result.status = FightFileRead::Read;
    result.fight = std::move(*fight);
    return result;
}

} // namespace fight

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fight/Snapshot.h"
#include "storage/FileAccess.h"
#include "storage/Message.h"
#include "storage/Processes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The fight file of a board: the fight as it stood a moment ago, kept so that a crash, a kill or a power cut never
// loses it. One small JSON file per board, in the state folder (storage::stateFolder()), never in the program
// folder: fights/<board name>.<tag>.json, the tag telling apart boards of the same name in different program
// folders. It holds every panel's name, picked creature, values and conditions, whose turn it is with who has
// acted and who waits, the fight's log, the conditions used on the board, when it was written, and
// whether the board was closed or left with Ctrl+I since (a fight whose board was not is offered back when the
// board opens), which board file it was kept for and which copies of the program keep it.
namespace fight {

// A copy of the program that keeps a fight: its process and, within it, the keeper (FightKeeper).
struct Keeper {
    storage::ProcessIdentity process;
    quint64 id = 0;

    friend bool operator==(const Keeper&, const Keeper&) = default;
};

struct KeptFight {
    Snapshot snapshot;
    QDateTime written; // UTC
    bool ended = false;
    // The board file the fight was kept for, as the file system tells files apart (a null identity: the board had
    // no file); while this program replaces the board file, the file that takes its place as well. A board file
    // that is none of these (a board made anew, another file put in its place) is not the fight's board. Nullopt
    // in a file that does not say: any board file is its board.
    std::optional<QList<storage::FileIdentity>> boardFiles{};
    // The copies of the program that keep the fight now, each with the board open: when the last of them leaves
    // the board, the fight is ended.
    QList<Keeper> keepers{};
    // The conditions given on this board, the latest first, offered again as one is typed.
    QStringList usedConditions{};

    friend bool operator==(const KeptFight&, const KeptFight&) = default;
};

// The fight file of a board file name such as "Goblins.ini", for the program folder in use.
QString fightFilePath(const QString& boardFileName);

// The fight as its file holds it, for the board file name given.
QByteArray toJson(const KeptFight& fight, const QString& boardFileName);

// The fight in bytes of a fight file; nullopt, with what is wrong in *problem, for bytes that are not one. The board
// file name it was kept for goes to *boardFileName.
std::optional<KeptFight> fromJson(const QByteArray& bytes, storage::Message* problem = nullptr,
                                  QString* boardFileName = nullptr);

// Whether the board file that stands now for the board file name is the one the fight was kept for.
bool isKeptFor(const KeptFight& fight, const QString& boardFileName);

// Whether that keeper still keeps a fight: its process still runs and, in this process, the keeper still keeps one.
bool isKeeping(const Keeper& keeper);

// Whether a copy of the program that is still running keeps the fight now: the fight is not ended and one of its
// keepers still keeps it.
bool isKeptByRunningCopy(const KeptFight& fight);

// The keepers of this process that keep a fight now, which isKeeping asks after (FightKeeper says when
// it starts and stops keeping).
void setKeeping(quint64 keeper, bool keeping);

struct FightFileRead {
    enum Status {
        None,       // no fight file, or the fight of another board of that name (one made anew since, or another
                    // file put in its place)
        Read,       // fight holds what it kept
        Unreadable, // a file that is damaged, of something else, or cannot be read: no fight
    };
    Status status = None;
    KeptFight fight;
    storage::Message problem; // Unreadable: what to tell the user, naming the file
    // Read: another copy of the program has the board open and keeps this fight (isKeptByRunningCopy); a keeper
    // started now merges its changes with that copy's.
    bool keptByRunningCopy = false;
};

// Reads a fight file. Never throws: whatever stands at path is a fight, no fight, or a problem to report.
FightFileRead readFightFile(const QString& path);

// Files larger than this are no fight files of this program, and none is written: one is a few kilobytes, but a
// fight holds the names of the board's panels, and a board file may hold names of megabytes.
inline constexpr qint64 MaxFightFileSize = 16 * 1024 * 1024;

} // namespace fight

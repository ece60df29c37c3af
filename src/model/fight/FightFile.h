// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/fight/Snapshot.h"
#include "storage/Message.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The fight file of a board: the fight as it stood a moment ago, kept so that a crash, a kill or a power cut never
// loses it. One small JSON file per board, in the state folder (storage::stateFolder()), never in the program
// folder: fights/<board name>.<tag>.json, the tag telling apart boards of the same name in different program
// folders. It holds every panel's name, picked creature and values, whose turn it is, when it was written, and
// whether the board was closed or left with Ctrl+I since (a fight whose board was not is offered back when the
// board opens).
namespace fight {

struct KeptFight {
    Snapshot snapshot;
    QDateTime written; // UTC
    bool ended = false;

    friend bool operator==(const KeptFight&, const KeptFight&) = default;
};

// The fight file of a board file name such as "Goblins.ini", for the program folder in use.
QString fightFilePath(const QString& boardFileName);

// The fight as its file holds it, for the board file name given.
QByteArray toJson(const KeptFight& fight, const QString& boardFileName);

// The fight in bytes of a fight file; nullopt, with what is wrong in *problem, for bytes that are not one.
std::optional<KeptFight> fromJson(const QByteArray& bytes, storage::Message* problem = nullptr);

struct FightFileRead {
    enum Status {
        None,       // no fight file
        Read,       // fight holds what it kept
        Unreadable, // a file that is damaged, of something else, or cannot be read: no fight
    };
    Status status = None;
    KeptFight fight;
    storage::Message problem; // Unreadable: what to tell the user, naming the file
};

// Reads a fight file. Never throws: whatever stands at path is a fight, no fight, or a problem to report.
FightFileRead readFightFile(const QString& path);

// Files larger than this are no fight files of this program (one is a few kilobytes).
inline constexpr qint64 MaxFightFileSize = 1024 * 1024;

} // namespace fight

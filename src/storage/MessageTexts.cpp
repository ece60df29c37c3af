// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/MessageTexts.h"

#include "storage/Message.h"

#include <cerrno>

namespace storage::texts {

// Supplies the English sources used as lookup keys for translations: named constants first, then
// the descriptions of selected errno values. The error list is kept as numbers, and all() turns
// each into text through systemReason, the function that also makes such messages from an errno.
// Both functions build a new list at each call, so a caller may change its own.
QList<int> translatedSystemErrors()
{
    // What a failed read or write of a board, a bestiary or the settings is likely to meet.
    return {EACCES, EPERM, ENOSPC, EDQUOT, EROFS,   EIO,    EISDIR, ENOTDIR, ENOENT,
            EEXIST, EFBIG, ELOOP,  EBUSY,  ETXTBSY, EMFILE, ENFILE, ENOMEM,  ENAMETOOLONG};
}

QList<QString> all()
{
    QList<QString> texts = {
        CannotReadFile,
        CannotWriteFile,
        CannotCreateFolder,
        ItIsAFolder,
        NotARegularFile,
        LargerThanMiB,
        LargerThanBytes,
        NoBoardOpen,
        UnknownError,
        KeptAside,
        KeptAsideTwice,
        BestiaryRefused,
        CannotReadBestiary,
        DownloadTitle,
        BytesReceived,
        FightFileUnreadable,
        NotAFightFile,
        DamagedFightFile,
        FightNotKept,
        RestoreTitle,
        RestoreQuestion,
        HelpTitle,
        HelpClose,
        KeyControl,
        KeyShift,
        KeyAlt,
        DoesSetup,
        DoesChangeBoard,
        DoesUndo,
        DoesRedo,
        DoesRestore,
        DoesNextTurn,
        DoesPreviousTurn,
        DoesHelp,
        BoardListKeys,
        NewBoardKey,
        DeleteBoardKey,
        NoDownloadModule,
        // The fight's log
        LogDamage,
        LogHealing,
        LogHitPoints,
        LogValue,
        LogJoins,
        LogRenamed,
        LogTakesThePlace,
        LogLeaves,
        LogGivenUntilRemoved,
        LogGivenOneTurnToStart,
        LogGivenOneTurnToEnd,
        LogGivenTurnsToStart,
        LogGivenTurnsToEnd,
        LogConditionChanged,
        LogConditionRemoved,
        LogConditionEnded,
        LogConditionLeft,
        LogTurn,
        LogTurnBack,
        LogWaits,
        LogActsNow,
        LogStillWaiting,
        LogRestored,
        LogRound,
        LogBeforeTheFirstRound,
    };
    // Taking the wording from systemReason keeps each key identical to the source of a message
    // made from the same errno; a retyped description could differ and miss its translation.
    // source() is used rather than toString() because a key must keep its open places: a code
    // without a description gives "Error %1", not the text with its number filled in.
    for (const int error : translatedSystemErrors())
        texts.append(systemReason(error).source());
    return texts;
}

} // namespace storage::texts

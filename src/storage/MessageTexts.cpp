// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/MessageTexts.h"

#include "storage/Message.h"

#include <cerrno>

namespace storage::texts {

QList<int> translatedSystemErrors()
{
    // What a failed read or write of a board, a bestiary or the settings is likely to meet.
    return {EACCES, EPERM, ENOSPC, EDQUOT, EROFS,   EIO,    EISDIR, ENOTDIR, ENOENT,
            EEXIST, EFBIG, ELOOP,  EBUSY,  ETXTBSY, EMFILE, ENFILE, ENOMEM,  ENAMETOOLONG};
}

QList<QString> all()
{
    QList<QString> texts = {
        CannotReadFile,     CannotWriteFile,  CannotCreateFolder, ItIsAFolder,
        NotARegularFile,    LargerThanMiB,    LargerThanBytes,    NoBoardOpen,
        UnknownError,       KeptAside,        KeptAsideTwice,     BestiaryRefused,
        CannotReadBestiary, DownloadTitle,    BytesReceived,      FightFileUnreadable,
        NotAFightFile,      DamagedFightFile, FightNotKept,       RestoreTitle,
        RestoreQuestion,    HelpTitle,        HelpClose,          KeySetup,
        DoesSetup,          KeyChangeBoard,   DoesChangeBoard,    KeyUndo,
        DoesUndo,           KeyRedo,          DoesRedo,           KeyRestore,
        DoesRestore,        KeyHelp,          DoesHelp,           BoardListKeys,
        NewBoardKey,        DeleteBoardKey,   NoDownloadModule,
    };
    for (const int error : translatedSystemErrors())
        texts.append(systemReason(error).source());
    return texts;
}

} // namespace storage::texts

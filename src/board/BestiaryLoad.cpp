#include "board/BestiaryLoad.h"

#include "storage/FileAccess.h"
#include "storage/MessageTexts.h"
#include "storage/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#include <limits>

namespace board {

BestiaryLoad::Content BestiaryLoad::contentOf(QByteArrayView bytes)
{
    return {bytes.size(), qHash(bytes, size_t(0x5eed))};
}

BestiaryLoad BestiaryLoad::load(const BestiarySettings& settings, const QLocale& collationLocale, Content* content)
{
    BestiaryLoad result;
    const std::optional<QString> name = bestiaryRelativePath(settings.csvFilename);
    if (!name) {
        result.status = Refused;
        result.path = settings.csvFilename;
        return result;
    }
    // No name (or ".") names the csv folder itself, which is no bestiary.
    if (name->isEmpty()) {
        result.path = storage::folderPath(storage::Folder::Csv);
        return result;
    }
    result.path = storage::filePath(storage::Folder::Csv, *name);
    const QFileInfo info(result.path);
    if (!info.exists())
        return result;

    result.status = Unreadable;
    if (info.isDir()) {
        result.reason = storage::Message(storage::texts::ItIsAFolder);
        return result;
    }
    if (!info.isFile()) {
        result.reason = storage::Message(storage::texts::NotARegularFile);
        return result;
    }
    QFile file(result.path);
    // Checked again on opening: a FIFO put there meanwhile would block the read for good.
    if (std::optional<storage::Message> reason = storage::openRegularFile(file, MaxFileSize)) {
        result.reason = std::move(*reason);
        return result;
    }
    // A file that grows while it is read is held to the limit too: one byte past it shows that it did.
    QByteArray bytes = storage::readOpenFile(file, MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.reason = storage::Message(QStringLiteral("%1")).arg(file.errorString());
        return result;
    }
    if (bytes.size() > MaxFileSize) {
        result.reason = storage::Message(storage::texts::LargerThanMiB).arg(MaxFileSize / (1024 * 1024));
        return result;
    }
    if (content)
        *content = contentOf(bytes);
    result.bestiary = Bestiary::parse(std::move(bytes), settings, collationLocale);
    result.status = Loaded;
    return result;
}

} // namespace board

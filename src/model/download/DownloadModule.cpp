// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/download/DownloadModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace appearance::downloadModule {

namespace {

// Finds the transfer functions in a shared library that is loaded at run time and hands them to
// the program. The two entry points, prepare and fetch, go through open(), which loads the file
// that path() names at that moment and remembers the resolved functions by that path. A failed
// load is not remembered, so the next call tries again. After setPath() names another file, the
// next call opens that one, and a file opened before is found again without a second load.
struct Module {
    VitrackFetchPrepareFunction prepare = nullptr;
    VitrackFetchFunction fetch = nullptr;
};

QString& chosenPath()
{
    static QString path;
    return path;
}

// Opens the module at the current path, once per path: a module once opened stays so.
const Module* open(QString* error)
{
    static QHash<QString, Module> opened;
    const QString file = path();
    if (const auto it = opened.constFind(file); it != opened.constEnd())
        return &*it;
    QLibrary library(file);
    // Never unloaded: libcurl and OpenSSL keep state of their own for the rest of the process.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return nullptr;
    }
    Module module;
    module.prepare = reinterpret_cast<VitrackFetchPrepareFunction>(library.resolve(VITRACK_FETCH_PREPARE_SYMBOL));
    module.fetch = reinterpret_cast<VitrackFetchFunction>(library.resolve(VITRACK_FETCH_SYMBOL));
    if (!module.prepare || !module.fetch) {
        if (error)
            *error = QStringLiteral("%1 is no download module of Vitrack").arg(file);
        library.unload();
        return nullptr;
    }
    // The pointer leads into the hash, whose entries may move at a later insert, so callers use it
    // at once and do not keep it.
    return &*opened.insert(file, module);
}

} // namespace

QString path()
{
    if (!chosenPath().isEmpty())
        return chosenPath();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vitrack-download.so");
}

void setPath(const QString& file)
{
    // A relative name is fixed against the working directory now, so a later change of that
    // directory cannot lead to another file.
    chosenPath() = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

VitrackFetchFunction fetchFunction(QString* error)
{
    const Module* module = open(error);
    return module ? module->fetch : nullptr;
}

bool prepare(QString* error)
{
    const Module* module = open(error);
    if (!module)
        return false;
    if (module->prepare() != 0) {
        if (error)
            *error = QStringLiteral("The download module cannot set up its transfer library");
        return false;
    }
    return true;
}

} // namespace appearance::downloadModule

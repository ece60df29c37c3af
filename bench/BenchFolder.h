// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "storage/Paths.h"

#include <QDir>
#include <QTemporaryDir>

namespace bench {

// A temporary program folder with its csv and ini folders; the program's paths point into it while it lives.
class BenchFolder {
public:
    BenchFolder()
    {
        storage::setProgramFolder(m_dir.path());
        QDir(m_dir.path()).mkpath(QStringLiteral("csv"));
        QDir(m_dir.path()).mkpath(QStringLiteral("ini"));
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace bench

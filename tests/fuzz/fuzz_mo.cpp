// SPDX-License-Identifier: GPL-3.0-or-later
// The MO catalogue reader: any bytes as a compiled MO file read or are refused with a reason, never crash.

#include "FuzzSupport.h"

#include "storage/TranslationCatalogue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::writeScratchFile(QStringLiteral("vitrack.xx.mo"),
                                                QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString error;
    const std::optional<ui::TranslationCatalogue> catalogue = ui::TranslationCatalogue::readMo(path, &error);
    if (!catalogue)
        fuzz::check(!error.isEmpty(), "a refused MO file without a reason");
    else
        catalogue->lookup(QStringLiteral("TForm4"), QStringLiteral("Label6"));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The PO catalogue reader: any bytes as a PO file read or are refused with a reason, never crash.

#include "FuzzSupport.h"

#include "storage/TranslationCatalogue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::writeScratchFile(QStringLiteral("vitrack.xx.po"),
                                                QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString error;
    const std::optional<ui::TranslationCatalogue> catalogue = ui::TranslationCatalogue::readPo(path, &error);
    if (!catalogue)
        fuzz::check(!error.isEmpty(), "a refused PO file without a reason");
    else
        catalogue->lookup(QStringLiteral("TForm4"), QStringLiteral("Label6"));
    return 0;
}

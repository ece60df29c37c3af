// SPDX-License-Identifier: GPL-3.0-or-later
// The download's line-end rewriting: the result has CR LF line ends only, ends with one unless empty, and its
// lines are the lines of the input (split at CR LF, lone CR or lone LF) with their bytes unchanged.

#include "FuzzSupport.h"

#include "model/download/BestiaryDownload.h"

#include <cstddef>
#include <cstdint>

namespace {

QList<QByteArray> linesOf(QByteArray text)
{
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QList<QByteArray> lines = text.split('\n');
    if (text.endsWith('\n') || text.isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray output = appearance::withCrLfLineEnds(input);

    for (qsizetype i = 0; i < output.size(); ++i) {
        if (output.at(i) == '\r')
            fuzz::check(i + 1 < output.size() && output.at(i + 1) == '\n', "a CR without LF");
        if (output.at(i) == '\n')
            fuzz::check(i > 0 && output.at(i - 1) == '\r', "an LF without CR");
    }
    fuzz::check(output.isEmpty() == input.isEmpty(), "lines lost or made up");
    fuzz::check(output.isEmpty() || output.endsWith("\r\n"), "a last line without line end");

    QByteArray withoutCr = output;
    withoutCr.replace("\r\n", "\n");
    fuzz::check(linesOf(withoutCr) == linesOf(input), "the lines changed");

    bool blank = true;
    for (const char c : input)
        blank = blank && static_cast<unsigned char>(c) <= 32;
    fuzz::check(appearance::isBlank(input) == blank, "isBlank is wrong");
    return 0;
}

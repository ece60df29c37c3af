// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "download/FetchModule.h"

#include <QString>

namespace appearance {

// The download module (the transfer over libcurl, src/download) is a file of its own beside the executable,
// opened when a download first needs it and kept open until the program ends: no start of the program loads
// libcurl, OpenSSL and the libraries they bring.
namespace downloadModule {

// The file: vitrack-download.so beside the executable, unless another was set.
QString path();
// Points the program at another file (the tests at the one their build made); empty: beside the executable.
void setPath(const QString& path);

// The module's transfer function, the module opened on first use; nullptr with error set when the file is
// missing or is no download module of this program. On the window's thread only.
VitrackFetchFunction fetchFunction(QString* error = nullptr);

// Opens the module and sets up its transfer library and TLS, ahead of a request; false with error set when that
// cannot be done. On the window's thread only.
bool prepare(QString* error = nullptr);

} // namespace downloadModule

} // namespace appearance

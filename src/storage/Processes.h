// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace storage {

// A process of this machine, told apart from one that gets its number later: the boot it runs in, its number and
// when it started (clock ticks after the boot, as /proc gives them).
struct ProcessIdentity {
    QString boot;
    qint64 process = 0;
    qint64 started = 0;

    bool isNull() const { return process == 0; }
    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// This process.
ProcessIdentity thisProcess();

// Whether that process still runs (false for a null identity, or when it cannot be told).
bool isRunning(const ProcessIdentity& process);

} // namespace storage

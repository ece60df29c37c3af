// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stop_token>

namespace board {

// Thrown by work that sees its stop asked for, to end it at once.
struct Stopped {};

// Ends the work with Stopped when its stop is asked for.
inline void stopIfAsked(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw Stopped{};
}

} // namespace board

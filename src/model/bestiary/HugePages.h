// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include <sys/mman.h>

namespace board {

// Below this, buffers keep small pages.
inline constexpr std::size_t HugePageThreshold = std::size_t(8) << 20;

// Asks for huge pages under a large buffer that is about to be filled: one page fault then brings in 2 MiB
// instead of 4 KiB, and random reads in it miss the TLB less. Only the whole 2 MiB pages inside the buffer are
// concerned, so nothing outside it is ever touched; smaller buffers are left as they are, where a huge page
// partly filled would only add to the memory held.
inline void adviseHugePages(const void* data, std::size_t bytes)
{
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    if (bytes < HugePageThreshold)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + HugePage - 1) & ~(HugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(HugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace board

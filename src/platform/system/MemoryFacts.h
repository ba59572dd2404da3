#pragma once
// What the machine's memory holds: its size, what the system could still
// give without swapping, and what this process holds now. Zero for a fact
// the system does not tell.
#include <cstdint>

namespace platform {

struct MemoryFacts {
    std::uint64_t physicalBytes = 0;
    // "MemAvailable": free memory plus the caches the system would drop.
    std::uint64_t availableBytes = 0;
    // This process's resident set.
    std::uint64_t processBytes = 0;
};

MemoryFacts ReadMemoryFacts();

}  // namespace platform

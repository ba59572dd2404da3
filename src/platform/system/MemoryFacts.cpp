/*
 * Gathers three memory figures, in bytes, from sysconf and two files under /proc. Each falls back
 * to zero by itself, so one failure leaves the others usable. They are read one after another and
 * are not a single snapshot.
 */
#include "platform/system/MemoryFacts.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

std::uint64_t PageBytes() {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? std::uint64_t(size) : 4096u;
}

std::uint64_t AvailableFromMeminfo() {
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file) return 0;
    char line[256];
    unsigned long long kilobytes = 0;
    // A line that does not match leaves `kilobytes` at 0, so a file without this entry gives 0.
    while (std::fgets(line, sizeof line, file))
        if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) break;
    std::fclose(file);
    return std::uint64_t(kilobytes) * 1024u;
}

std::uint64_t ResidentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    // The file counts in pages: 5000 resident pages of 4096 bytes make 20480000 bytes.
    return read == 2 ? std::uint64_t(resident) * PageBytes() : 0;
}

}  // namespace

MemoryFacts ReadMemoryFacts() {
    MemoryFacts facts;
    const long pages = sysconf(_SC_PHYS_PAGES);
    facts.physicalBytes = pages > 0 ? std::uint64_t(pages) * PageBytes() : 0;
    facts.availableBytes = AvailableFromMeminfo();
    facts.processBytes = ResidentBytes();
    return facts;
}

}  // namespace platform

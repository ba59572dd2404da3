#include "platform/report/CpuLeavesText.h"

#include <cstdint>
#include <iterator>

namespace platform {

namespace {

constexpr std::uint32_t kExtendedLeaves = 0x80000000u;
constexpr std::uint32_t kCacheLeaf = 4;
// The cache leaf ends with an empty descriptor on every processor seen; a
// processor that never gave one would otherwise be asked for ever.
constexpr std::uint32_t kMostCacheSubLeaves = 256;

String Hex(std::uint32_t value) { return String::Format("%08X", value); }

String Register(std::uint32_t value) { return value == 0 ? String() : Hex(value); }

// "-" EAX "," EBX "," ECX "," EDX and the blank that ends a group.
String Registers(const CpuIdRegisters& r) {
    const std::uint32_t values[] = {r.eax, r.ebx, r.ecx, r.edx};
    String text("-");
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (i > 0) text += ",";
        text += Register(values[i]);
    }
    return text + " ";
}

bool AllZero(const CpuIdRegisters& r) { return (r.eax | r.ebx | r.ecx | r.edx) == 0; }

void AddLeaves(const CpuIdQuery& cpuid, std::uint32_t first, std::uint32_t last, String& text) {
    // The loop counts in 64 bits: a highest leaf of 0xFFFFFFFF must end it.
    for (std::uint64_t leaf = first; leaf <= last; ++leaf) {
        const CpuIdRegisters r = cpuid(std::uint32_t(leaf), 0);
        if (!AllZero(r)) text += Hex(std::uint32_t(leaf)) + Registers(r);
    }
}

}  // namespace

String GetCpuIdText(const CpuIdQuery& cpuid) {
    const CpuIdRegisters r = cpuid(0, 0);
    return String(std::to_string(std::int32_t(r.edx)) + std::to_string(std::int32_t(r.ecx)) +
                  std::to_string(std::int32_t(r.ebx)) + std::to_string(std::int32_t(r.eax)))
        .Trim();
}

String GetCpuLeavesText(const CpuIdQuery& cpuid) {
    String text;
    AddLeaves(cpuid, 1, cpuid(0, 0).eax, text);
    AddLeaves(cpuid, kExtendedLeaves, cpuid(kExtendedLeaves, 0).eax, text);
    for (std::uint32_t subLeaf = 0; subLeaf < kMostCacheSubLeaves; ++subLeaf) {
        const CpuIdRegisters r = cpuid(kCacheLeaf, subLeaf);
        if ((r.eax & 0xF0u) == 0) break;
        text += Hex(kCacheLeaf) + "," + Hex(subLeaf) + Registers(r);
    }
    return text.Trim();
}

}  // namespace platform

#pragma once
// The processor identification instruction.
#include <cstdint>
#include <functional>

namespace platform {

struct CpuIdRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};

// The four result registers of one leaf and sub-leaf. The report walks the
// leaves through such a function, so that tests can stand in for the
// processor.
using CpuIdQuery = std::function<CpuIdRegisters(std::uint32_t leaf, std::uint32_t subLeaf)>;

// This processor's answer; all zero on a processor without the instruction.
CpuIdRegisters ExecuteCpuId(std::uint32_t leaf, std::uint32_t subLeaf);

}  // namespace platform

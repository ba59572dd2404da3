/*
 * Runs the CPUID instruction for one leaf and sub-leaf; on other processor families the registers
 * keep their initial zeros.
 */
#include "platform/system/CpuId.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

CpuIdRegisters ExecuteCpuId(std::uint32_t leaf, std::uint32_t subLeaf) {
    CpuIdRegisters registers;
#if defined(__x86_64__) || defined(__i386__)
    __cpuid_count(leaf, subLeaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
#else
    (void)leaf;
    (void)subLeaf;
#endif
    return registers;
}

}  // namespace platform

#pragma once
// The processor's identification as the report writes it.
#include "foundation/text/String.h"
#include "platform/system/CpuId.h"

namespace platform {

// Leaf 0's registers in the order EDX, ECX, EBX, EAX, each in signed
// decimal, run together without separators.
String GetCpuIdText(const CpuIdQuery& cpuid);

// One group per leaf that answers anything, blank-separated: every basic
// leaf from 1 to the highest (EAX of leaf 0), every extended leaf from
// 0x80000000 to the highest (EAX of 0x80000000), then each sub-leaf of the
// cache leaf 4 up to the first whose EAX has none of bits 4 to 7 set.
//   leaf group:      "%08X" leaf, "-", EAX "," EBX "," ECX "," EDX
//   sub-leaf group:  "00000004," "%08X" sub-leaf, "-", the four registers
// A register is "%08X", or nothing when it is zero; a leaf whose four
// registers are all zero has no group.
String GetCpuLeavesText(const CpuIdQuery& cpuid);

}  // namespace platform

#pragma once
// Records the largest single allocation made through operator new since the
// last reset, so tests can show that input from a file never sizes a buffer.
#include <cstddef>

namespace allocation_probe {

void ResetLargestAllocation();
std::size_t LargestAllocation();

}  // namespace allocation_probe

#pragma once

#include <cstddef>
#include <cstdint>

// Block compression functions of SHA-1 and SHA-256: each consumes whole
// 64-byte blocks and folds them into the chaining words. The hashers pick
// the fastest one this processor runs; the portable ones are kept callable
// so the two can be checked against each other.
namespace sha {

using BlockFunction = void (*)(uint32_t* state, const uint8_t* data, size_t blocks);

void Sha1BlocksPortable(uint32_t* state, const uint8_t* data, size_t blocks);
void Sha256BlocksPortable(uint32_t* state, const uint8_t* data, size_t blocks);

// True when the processor has the x86 SHA extensions (with SSSE3 and
// SSE4.1, which the accelerated code also uses).
bool CpuHasShaExtensions();

#if defined(__x86_64__) || defined(__i386__)
// Only to be called when CpuHasShaExtensions() is true.
void Sha1BlocksShaNi(uint32_t* state, const uint8_t* data, size_t blocks);
void Sha256BlocksShaNi(uint32_t* state, const uint8_t* data, size_t blocks);
#endif

BlockFunction Sha1Blocks();
BlockFunction Sha256Blocks();

} // namespace sha

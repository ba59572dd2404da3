#pragma once
// The id the system knows a thread by: 32 bits, unique among the threads
// that run at the same time, the same on every call from one thread.
#include <cstdint>

std::uint32_t CurrentThreadId();

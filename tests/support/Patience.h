#pragma once
// How long tests wait for another thread or process. A sanitizer build runs
// the program several times slower (ThreadSanitizer about ten times), so
// every wait stretches by the same factor there; the nominal patience a test
// names is what the plain build needs. The waits bound a hang, they never
// measure speed, so a longer bound changes no verdict of a working program.
#include <chrono>

namespace testsupport {

constexpr int PatienceFactor() {
#if defined(__SANITIZE_THREAD__)
    return 10;
#elif defined(__SANITIZE_ADDRESS__)
    return 4;
#else
    return 1;
#endif
}

template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> Stretched(std::chrono::duration<Rep, Period> nominal) {
    return nominal * PatienceFactor();
}

// The moment a wait of `nominal` length started now runs out.
template <class Rep, class Period>
std::chrono::steady_clock::time_point DeadlineAfter(std::chrono::duration<Rep, Period> nominal) {
    return std::chrono::steady_clock::now() + Stretched(nominal);
}

}  // namespace testsupport

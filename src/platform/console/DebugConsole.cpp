#include "platform/console/DebugConsole.h"

#include <cstdio>
#include <iostream>

void OpenDebugConsole(std::int32_t) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    std::setvbuf(stderr, nullptr, _IOLBF, BUFSIZ);
    // The C++ streams write through the C streams, so both reach the
    // output in the order they were written.
    std::ios::sync_with_stdio(true);
}

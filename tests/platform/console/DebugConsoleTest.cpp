// The debug console: every line written to standard output or error shows at
// once, also when the output goes to a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/console/DebugConsole.h"
#include "support/ChildProcess.h"

namespace {

// What is waiting in the pipe now, without waiting for more.
std::string Waiting(int fd) {
    std::string text;
    char chunk[256];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, std::size_t(got));
    return text;
}

TEST(OpenDebugConsole, LinesReachAPipedOutputAsSoonAsTheyEnd) {
    testsupport::InChildProcess([] {
        // Both outputs into one pipe; failures are reported on the saved
        // standard error once it is back.
        const int savedError = ::dup(STDERR_FILENO);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);

        OpenDebugConsole(150);
        std::printf("C line\n");
        const std::string cLine = Waiting(ends[0]);
        std::cout << "stream line\n";
        const std::string streamLine = Waiting(ends[0]);
        std::fprintf(stderr, "error ");
        std::fprintf(stderr, "line\n");
        const std::string errorLine = Waiting(ends[0]);
        std::printf("half");
        const std::string half = Waiting(ends[0]);
        std::printf(" done\n");
        const std::string done = Waiting(ends[0]);

        ::dup2(savedError, STDERR_FILENO);
        EXPECT_EQ(cLine, "C line\n");
        EXPECT_EQ(streamLine, "stream line\n");
        EXPECT_EQ(errorLine, "error line\n");
        // Part of a line waits for its end.
        EXPECT_EQ(half, "");
        EXPECT_EQ(done, "half done\n");
    });
}

}  // namespace

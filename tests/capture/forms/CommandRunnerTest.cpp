// The command runner with real programs (the shell, printf, grep): what
// reaches the output and in which order, the log lines, exit codes, a
// program that cannot start, and what the child inherits.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "capture/forms/CommandRunner.h"
#include "support/LogCapture.h"

namespace {

int CountStartingWith(const std::vector<std::string>& messages, const std::string& prefix) {
    return int(std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& message) { return message.rfind(prefix, 0) == 0; }));
}

TEST(CommandRunner, BothStreamsArriveWholeAndInTheOrderWritten) {
    // 20,000 lines, by turns on standard output and standard error, far more
    // than one read of 4096 bytes.
    const std::string script =
        "i=0; while [ $i -lt 10000 ]; do echo \"out $i\"; echo \"err $i\" >&2; i=$((i+1)); done";
    testsupport::LogCapture log;
    CommandRunner runner("sh", {"-c", script});
    std::ostringstream expected;
    for (int i = 0; i < 10000; ++i) expected << "out " << i << "\nerr " << i << "\n";
    const String output = runner.CopyOutput();
    EXPECT_EQ(output.size(), expected.str().size());
    EXPECT_TRUE(output == expected.str());
    EXPECT_EQ(runner.ExitCode(), 0);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "Running command: sh -c " + script);
    EXPECT_EQ(CountStartingWith(messages, "Output pipe: "), 1);
}

TEST(CommandRunner, AProgramThatWritesNothingGivesAnEmptyOutputAndOneEndOfPipeLine) {
    testsupport::LogCapture log;
    CommandRunner runner("true", {});
    EXPECT_EQ(runner.CopyOutput(), "");
    EXPECT_EQ(runner.ExitCode(), 0);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Running command: true");
    EXPECT_EQ(messages[1], "Output pipe: End of file");
}

TEST(CommandRunner, AProgramThatCannotStartThrowsAndLogsOnlyTheCommand) {
    testsupport::LogCapture log;
    EXPECT_THROW(CommandRunner("./no-such-program-anywhere", {"x"}), std::system_error);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Running command: ./no-such-program-anywhere x"});
}

TEST(CommandRunner, TheExitCodeIsKept) {
    EXPECT_EQ(CommandRunner("sh", {"-c", "exit 3"}).ExitCode(), 3);
    EXPECT_EQ(CommandRunner("sh", {"-c", "kill -KILL $$"}).ExitCode(), -1);
}

TEST(CommandRunner, ArgumentsReachTheProgramUnchanged) {
    const std::string awkward = "a \"quoted\" name $(touch x) `y` ; 'z'";
    CommandRunner runner("printf", {"%s|", awkward, ""});
    EXPECT_EQ(runner.CopyOutput(), awkward + "||");
}

TEST(CommandRunner, TheChildHasSigpipeAtItsDefaultAndOnlyTheStandardDescriptors) {
    struct sigaction ignore {}, saved{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved);
    // Opened without close-on-exec, as a careless library would.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 3);
    // The shell lists its own descriptors; "; true" keeps it from becoming ls.
    CommandRunner descriptors("sh", {"-c", "ls /proc/$$/fd; true"});
    // grep reads its own status: a shell waiting for a child blocks its
    // signals for the while.
    CommandRunner signals("grep", {"-E", "^Sig(Ign|Blk)", "/proc/self/status"});
    ::close(stray);
    sigaction(SIGPIPE, &saved, nullptr);

    EXPECT_EQ(descriptors.CopyOutput(), "0\n1\n2\n");
    std::istringstream lines(signals.CopyOutput());
    std::string line;
    int seen = 0;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const unsigned long long mask = std::stoull(line.substr(tab + 1), nullptr, 16);
        ++seen;
        EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
    }
    EXPECT_EQ(seen, 2);
}

TEST(CommandRunner, TheCommandTextJoinsWithBlanks) {
    EXPECT_EQ(CommandText("ffmpeg", {"-y", "-i", "a b.mp4"}), "ffmpeg -y -i a b.mp4");
    EXPECT_EQ(CommandText("true", {}), "true");
}

}  // namespace

// A log line written from a signal handler reads like any other line of
// the thread's log.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "foundation/logging/Log.h"
#include "platform/crash/SignalLog.h"
#include "support/LogCapture.h"

namespace {

void OnUserSignal(int) { platform::LogLineFromSignal("written in a handler"); }

}  // namespace

TEST(SignalLog, ALineFromAHandlerLandsInTheThreadsLogInTheUsualForm) {
    testsupport::LogCapture log;
    Log("before");
    const auto previous = std::signal(SIGUSR1, OnUserSignal);
    std::raise(SIGUSR1);
    std::signal(SIGUSR1, previous);
    Log("after");

    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"before", "written in a handler", "after"}));
    // Same time stamp, same separation as Log's own lines.
    const std::regex form(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  \S.*)");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, form)) << line;
    // The handler's own conversion of the clock falls between Log's.
    EXPECT_LE(lines[0].substr(0, 19), lines[1].substr(0, 19));
    EXPECT_LE(lines[1].substr(0, 19), lines[2].substr(0, 19));
}

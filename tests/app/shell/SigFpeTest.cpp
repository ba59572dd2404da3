// An integer division by zero: the handler logs once and the signal then
// ends the process, instead of the division running again forever.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "app/shell/Startup.h"
#include "foundation/logging/Log.h"
#include "support/LogCapture.h"

namespace {

// The fault itself, not the sanitizer's report of it.
// Opaque to the optimiser, which would otherwise turn a division of a known
// numerator into comparisons that never trap.
__attribute__((no_sanitize("integer-divide-by-zero"), noipa)) int Divide(int a, int b) { return a / b; }

int CountLines(const std::string& log, const std::string& message) {
    int count = 0;
    for (const std::string& line : testsupport::LogLines(log))
        if (testsupport::LogMessage(line) == message) ++count;
    return count;
}

}  // namespace

TEST(SigFpe, ADivisionByZeroLogsOneLineAndEndsByTheSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LogOpenForThread("Fpe");
            std::signal(SIGFPE, OnSigFpe);
            volatile int seven = 7;
            volatile int zero = 0;
            Log("Result " + std::to_string(Divide(seven, zero)));
        },
        ::testing::KilledBySignal(SIGFPE), "");
    const std::string log = testsupport::ReadThreadLog(".", "Fpe");
    EXPECT_EQ(CountLines(log, "Caught SIGFPE (Possible Divide by Zero!)"), 1) << log;
    EXPECT_EQ(log.find("Result"), std::string::npos) << log;
}

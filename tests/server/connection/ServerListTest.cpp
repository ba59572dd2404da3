// The server list of "Viewer.ini": the count, the hosts and the lines a bad
// list is logged with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/connection/ServerList.h"

namespace {

// One list text and what parsing it must give; the label names the case in a failure.
struct ListCase {
    const char* what;
    std::string text;
    std::vector<std::string> hosts;
    // The number in a host line is the zero-based position of the host that could not be read:
    // three announced and two given logs 2, since hosts 0 and 1 were found.
    std::vector<std::string> logLines;
    // False once a line is logged, yet hosts read before the failure stay in the list.
    bool complete;
};

TEST(ServerList, EachListGivesItsHostsAndLogLines) {
    // The longest host accepted. The table also uses it with one more "h", and that 256-character
    // host ends the list after "alpha", so "beta" is not reached.
    const std::string longest(255, 'h');
    const std::vector<ListCase> cases = {
        {"two hosts", "2\nalpha\nbeta\n", {"alpha", "beta"}, {}, true},
        {"leading blanks and a last line without a line feed", "  \t2\nalpha\nbeta", {"alpha", "beta"}, {}, true},
        {"carriage returns", "2\r\nalpha\r\nbeta\r\n", {"alpha", "beta"}, {}, true},
        {"hosts as written", "1\n host with blanks \n", {" host with blanks "}, {}, true},
        {"further lines ignored", "1\nalpha\nbeta\n", {"alpha"}, {}, true},
        {"three announced, two given", "3\nalpha\nbeta\n", {"alpha", "beta"}, {"Couldn't load MiddleMan host (2)"}, false},
        {"zero", "0\nalpha\n", {}, {"Bogus MiddleManCount (0)"}, false},
        {"twenty-six", "26\nalpha\n", {}, {"Bogus MiddleManCount (26)"}, false},
        {"a word", "servers\nalpha\n", {}, {"Bogus MiddleManCount (0)"}, false},
        {"negative", "-1\nalpha\n", {}, {"Bogus MiddleManCount (-1)"}, false},
        {"beyond 32 bits", "99999999999\nalpha\n", {}, {"Bogus MiddleManCount (0)"}, false},
        {"empty", "", {}, {"Bogus MiddleManCount (0)"}, false},
        {"a 255-character host", "1\n" + longest + "\n", {longest}, {}, true},
        {"a 256-character host", "2\nalpha\n" + longest + "h\nbeta\n", {"alpha"}, {"Couldn't load MiddleMan host (1)"},
         false},
        {"19 characters after the count", "1 servers, see below\nalpha\n", {"alpha"}, {}, true},
        {"20 characters after the count", "1 servers, see below!\nalpha\n", {}, {"Couldn't load MiddleMan host (0)"},
         false},
        {"the count alone", "1", {}, {"Couldn't load MiddleMan host (0)"}, false},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ServerList list = ParseServerList(c.text);
        // Both sides are brought to the same vector type, so a mismatch prints whole lists.
        EXPECT_EQ(std::vector<std::string>(list.hosts.begin(), list.hosts.end()), c.hosts);
        EXPECT_EQ(std::vector<std::string>(list.logLines.begin(), list.logLines.end()), c.logLines);
        EXPECT_EQ(list.complete, c.complete);
    }
}

TEST(ServerList, TwentyFiveHostsAreTheMost) {
    std::string text = "25\n";
    for (int i = 1; i <= 25; ++i) text += "127.0.0." + std::to_string(i) + "\n";
    const ServerList list = ParseServerList(text);
    ASSERT_EQ(list.hosts.size(), 25u);
    EXPECT_EQ(list.hosts.back(), "127.0.0.25");
    EXPECT_TRUE(list.complete);
}

}  // namespace

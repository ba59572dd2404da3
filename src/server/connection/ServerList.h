#pragma once
// "Viewer\Viewer.ini", the list of relay servers: line 1 holds their number
// (1 to 25, leading white space allowed; at most 19 more characters on the
// line), each following line one host name of at most 255 characters, used
// as written but for a trailing carriage return.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"

struct ServerList {
    static constexpr std::int32_t kMostServers = 25;
    static constexpr std::size_t kLongestHost = 255;
    static constexpr std::size_t kLongestRestOfCount = 19;

    // The number line 1 announces (0 when it holds no number).
    std::int32_t announced = 0;
    // The hosts read, in order; fewer than announced when a line failed.
    std::vector<String> hosts;
    // What went wrong, as the lines to log.
    std::vector<String> logLines;
    // Every announced host was read.
    bool complete = false;
};

ServerList ParseServerList(const String& text);

/*
 * Turns the text of the server list into host names in one forward pass: a shared read position
 * moves from the count, over the rest of its line, to one line per host. Parsing stops at the
 * first thing wrong and leaves one log line and the hosts read so far, so a caller must check
 * `complete` before taking the hosts as the whole list.
 */
#include "server/connection/ServerList.h"

#include <cctype>
#include <limits>

namespace {

// A decimal number as scanf reads one: white space first, a sign, digits.
// No number (or one beyond 32 bits) reads as 0.
std::int32_t ReadCount(const String& text, std::size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const std::size_t start = at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t digits = at;
    std::int64_t value = 0;
    bool overflow = false;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at++] - '0');
        // The flag remembers the overflow while the value starts again from 0, so even a very long
        // run of digits stays within 64 bits. 3000000000 passes the limit at its tenth digit and
        // is returned as 0.
        if (value > std::numeric_limits<std::int32_t>::max()) overflow = true, value = 0;
    }
    if (at == digits) {
        at = start;
        return 0;
    }
    if (overflow) return 0;
    return std::int32_t(negative ? -value : value);
}

// The next line without its line feed; false at the end of the text.
bool ReadLine(const String& text, std::size_t& at, String& line) {
    if (at >= text.size()) return false;
    const std::size_t end = text.find('\n', at);
    const std::size_t stop = end == String::npos ? text.size() : end;
    line = text.Substring(at, stop - at);
    at = end == String::npos ? text.size() : end + 1;
    return true;
}

}  // namespace

ServerList ParseServerList(const String& text) {
    ServerList list;
    std::size_t at = 0;
    list.announced = ReadCount(text, at);
    if (list.announced < 1 || list.announced > ServerList::kMostServers) {
        list.logLines.push_back("Bogus MiddleManCount (" + String(list.announced) + ")");
        return list;
    }
    String rest;
    const bool restRead = ReadLine(text, at, rest);
    for (std::int32_t i = 0; i < list.announced; ++i) {
        String host;
        // Too much text after the count fails as host 0, before a host line is read.
        bool read = (i > 0 || !restRead || rest.size() <= ServerList::kLongestRestOfCount) && ReadLine(text, at, host);
        // Stripped before the length check, so 255 characters and a carriage return still pass.
        if (read && !host.empty() && host.back() == '\r') host.pop_back();
        if (!read || host.size() > ServerList::kLongestHost) {
            list.logLines.push_back("Couldn't load MiddleMan host (" + String(i) + ")");
            return list;
        }
        list.hosts.push_back(host);
    }
    list.complete = true;
    return list;
}

#pragma once
// Reads back what code under test wrote to the calling thread's log. The
// thread gets a log of its own ("Test") on first use.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class LogCapture {
public:
    // Lines written before construction are not seen.
    LogCapture();
    // Whole lines written since construction, time stamp and indentation included.
    std::vector<std::string> Lines() const;
    // Whether some line's message (the text after the time stamp and the
    // indentation) is exactly `message`.
    bool HasMessage(const std::string& message) const;
    // The messages of the lines, without time stamp and indentation.
    std::vector<std::string> Messages() const;

private:
    std::string path_;
    std::uintmax_t start_ = 0;
};

}  // namespace testsupport

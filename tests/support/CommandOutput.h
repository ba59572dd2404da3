#pragma once
// What a shell command prints, its standard error after its standard output,
// for the tests that read files back with another program (tiffinfo,
// ffprobe). Empty when the command could not be started.
#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

inline std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

}  // namespace testsupport

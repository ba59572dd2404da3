#pragma once
// The local time as log and dump file names carry it, taken with the C
// library: the tests' own reference for the stamps the code under test makes.
#include <ctime>
#include <string>

namespace testsupport {

// "YYYYMMDD HHMMSS" of `time` (now by default) in the process's time zone.
inline std::string LocalFileStamp(std::time_t time = std::time(nullptr)) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d %H%M%S", &local);
    return text;
}

}  // namespace testsupport

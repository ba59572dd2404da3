#pragma once
// The independent volume cache writer and reader (tests/tools/volume_cache.py)
// as seen from the tests: its field offsets after a write, its fields by name
// after a read, and the hexadecimal forms it prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/PythonTool.h"

namespace testsupport {

// Lower-case hexadecimal digits of the bytes, as the reader prints voxels.
inline std::string Hex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned byte = static_cast<const unsigned char*>(data)[i];
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Field end offsets the helper prints after writing; empty on failure.
inline std::vector<std::size_t> HelperWrite(const std::string& path, const std::string& json) {
    const ToolRun run = RunPythonTool("volume_cache.py", "write '" + path + "'", json);
    EXPECT_EQ(run.exitCode, 0) << json;
    std::vector<std::size_t> offsets;
    std::istringstream lines(run.output);
    for (std::size_t offset; lines >> offset;) offsets.push_back(offset);
    return offsets;
}

// The helper's "name value..." lines of a file, by name.
inline std::map<std::string, std::string> HelperRead(const std::string& path) {
    const ToolRun run = RunPythonTool("volume_cache.py", "read '" + path + "'");
    EXPECT_EQ(run.exitCode, 0);
    std::map<std::string, std::string> fields;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blank = line.find(' ');
        fields[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return fields;
}

// A cache file of `size` bytes made of a header and zeros, as fuzzing finds
// them: version 1, empty name and hash, the dimensions, spacings 1.0, then
// zeros (the stored triples, a voxel block of no bytes, the fields after it
// and whatever follows). Little-endian, as the files are.
inline std::string ZeroFilledCache(std::int32_t x, std::int32_t y, std::int32_t z, std::size_t size) {
    std::string bytes;
    const auto put = [&bytes](const auto& value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    put(std::int32_t(1));
    for (int emptyString = 0; emptyString < 2; ++emptyString) {
        put(std::int32_t(1));
        put(std::int32_t(0));
        bytes += '\0';
    }
    for (const std::int32_t d : {x, y, z}) put(d);
    for (int i = 0; i < 3; ++i) put(1.0);
    EXPECT_LE(bytes.size(), size);
    bytes.resize(size, '\0');
    return bytes;
}

// Doubles the helper printed with float.hex().
inline std::vector<double> HexDoubles(const std::string& text) {
    std::vector<double> values;
    std::istringstream words(text);
    for (std::string word; words >> word;) values.push_back(std::strtod(word.c_str(), nullptr));
    return values;
}

}  // namespace testsupport

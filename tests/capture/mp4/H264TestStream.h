#pragma once
// A real H.264 stream for the writer's tests: FFmpeg's x264 encodes 30
// pictures of its test pattern the way the recorder's encoder delivers
// them (no B pictures, one IDR at the start, an access-unit delimiter before
// every picture), and the stream is cut into one sample per picture.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/mp4/Mp4BoxReader.h"
#include "support/CommandOutput.h"

namespace mp4test {

using testsupport::CommandOutput;

inline constexpr int TestStreamWidth = 322;
inline constexpr int TestStreamHeight = 182;
inline constexpr int TestStreamPictures = 30;

// Writes the elementary stream to `path` (once per path) and returns it.
inline std::vector<std::uint8_t> MakeTestStream(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path))
        CommandOutput("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=322x182:rate=30 -frames:v 30 -c:v libx264 "
                "-preset ultrafast -tune zerolatency -bf 0 -g 100000 -x264-params aud=1 -f h264 '" +
                path.string() + "'");
    return FileBytes(path.string());
}

// The stream cut before every access-unit delimiter (NAL unit type 9), so
// each cut holds one picture with all its NAL units.
inline std::vector<std::vector<std::uint8_t>> AccessUnits(const std::vector<std::uint8_t>& stream) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at + 4 < stream.size(); ++at) {
        if (stream[at] != 0 || stream[at + 1] != 0) continue;
        if (stream[at + 2] == 1 && (stream[at + 3] & 0x1f) == 9) {
            // A four-byte start code keeps its leading zero with the unit.
            starts.push_back(at > 0 && stream[at - 1] == 0 ? at - 1 : at);
            at += 3;
        }
    }
    std::vector<std::vector<std::uint8_t>> units;
    for (std::size_t index = 0; index < starts.size(); ++index) {
        const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : stream.size();
        units.emplace_back(stream.begin() + std::ptrdiff_t(starts[index]), stream.begin() + std::ptrdiff_t(end));
    }
    return units;
}

// The recorder's durations at 90 kHz: 9000 for the first picture, then
// between 3000 and 9000 as frames take their time.
inline std::uint32_t RecorderDuration(std::size_t picture) {
    if (picture == 0) return 9000;
    constexpr std::uint32_t later[] = {3000, 3000, 6000, 3000, 9000, 4500};
    return later[picture % 6];
}

// The MD5 of every decoded picture, in order, as FFmpeg's framemd5 muxer
// gives them.
inline std::vector<std::string> FrameHashes(const std::string& input, const std::string& format = "") {
    const std::string output =
        CommandOutput("ffmpeg -v error -nostdin " + format + " -i '" + input + "' -f framemd5 -");
    std::vector<std::string> hashes;
    std::size_t line = 0;
    while (line < output.size()) {
        std::size_t end = output.find('\n', line);
        if (end == std::string::npos) end = output.size();
        const std::string text = output.substr(line, end - line);
        if (!text.empty() && text[0] != '#') hashes.push_back(text.substr(text.rfind(',') + 1));
        line = end + 1;
    }
    return hashes;
}

}  // namespace mp4test

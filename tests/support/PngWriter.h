#pragma once
// PNG files made by the tests: pictures to load as resources, and what a
// GL test drew, saved for a person to look at.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// A PNG file's bytes: 8-bit RGBA, rows given top first as PNG stores them.
std::vector<std::uint8_t> MakePng(int width, int height, const std::vector<Rgba>& pixels);

// Writes RGBA8 pixels read back with glReadPixels (bottom row first) as an
// upright PNG file; false when the file cannot be written.
bool SaveReadBackPng(const std::filesystem::path& path, int width, int height,
                     const std::vector<std::uint8_t>& bottomRowFirst);

// Where a test keeps a picture for a person to look at: the folder
// "pictures" beside the test program's scratch folder, which goes when the
// run passes. The folder is made when missing.
std::filesystem::path PicturePath(const std::string& fileName);

}  // namespace testsupport

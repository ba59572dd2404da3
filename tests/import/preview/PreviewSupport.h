#pragma once
// What the preview tests share: series filed from the generated DICOM
// files, the pictures DCMTK's own dcm2pnm makes of the same files (the
// independent reference the views' textures are checked against), and the
// bytes of a view's texture read back from the graphics card.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "import/preview/ImageViewBase.h"
#include "import/support/DicomFixtures.h"

namespace previewtest {

using importtest::Fixture;
using importtest::FixtureFiles;

// A series filed from generated files, with the directory that keeps it.
struct FiledSeries {
    DicomDirectory::Pointer directory;
    ImportDicomSeries::Pointer series;
};

// The files (the first `count` of the folder's, all when 0) filed as one series.
inline FiledSeries FileSeries(const std::string& folder, std::size_t count = 0) {
    std::vector<String> files = FixtureFiles(folder);
    if (count != 0 && count < files.size()) files.resize(count);
    FiledSeries filed;
    filed.directory = importtest::FiledDirectory(files);
    filed.series = importtest::OnlySeries(*filed.directory);
    EXPECT_TRUE(filed.series) << folder;
    return filed;
}

// A binary PGM or PPM picture: rows top first, one or three bytes a pixel.
struct Pnm {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> bytes;
};

inline Pnm ReadPnm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Pnm pnm;
    std::string magic;
    int maximum = 0;
    in >> magic >> pnm.width >> pnm.height >> maximum;
    in.get();
    if (!in || maximum != 255 || (magic != "P5" && magic != "P6")) return {};
    pnm.channels = magic == "P5" ? 1 : 3;
    pnm.bytes.resize(std::size_t(pnm.width) * pnm.height * pnm.channels);
    in.read(reinterpret_cast<char*>(pnm.bytes.data()), std::streamsize(pnm.bytes.size()));
    if (!in) return {};
    return pnm;
}

// The 8-bit picture DCMTK's converter makes of the file's first frame with
// the given options ("+Ww 40 400" sets a window, none leaves the picture
// without one). The tool is dcm2pnm, or its twins that decode JPEG and RLE
// (dcmj2pnm) or JPEG-LS (dcml2pnm).
inline Pnm Dcm2pnm(const String& file, const std::string& options, const std::string& tool = "dcm2pnm") {
    static int made = 0;
    const importtest::ScratchFolder scratch("dcm2pnm-" + std::to_string(++made));
    const std::string out = scratch.Native("picture.pnm").string();
    const std::string command = tool + " " + options + " --write-raw-pnm '" + file + "' '" + out + "' 2>&1";
    const std::string printed = importtest::CommandOutput(command);
    const Pnm pnm = ReadPnm(out);
    EXPECT_GT(pnm.width, 0) << command << "\n" << printed;
    return pnm;
}

// The view's texture, level 0, as one or three bytes a pixel, its first
// row first.
inline std::vector<std::uint8_t> TextureBytes(const ImageViewBase& view) {
    const auto [width, height, depth, components] = view.GetTextureSize();
    if (width <= 0 || height <= 0 || (components != 1 && components != 3)) return {};
    std::vector<std::uint8_t> bytes(std::size_t(width) * height * components);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(view.GetTextureId(), 0, components == 1 ? GL_RED : GL_RGB, GL_UNSIGNED_BYTE,
                      GLsizei(bytes.size()), bytes.data());
    return bytes;
}

// What GL's linear filter reads from one-byte texels at texel coordinates
// (u, v), texel (i, j) centred at (i + 0.5, j + 0.5), clamped to the edge.
inline double Bilinear(const std::vector<std::uint8_t>& texels, int width, int height, double u, double v) {
    const auto at = [&](int i, int j) {
        i = std::clamp(i, 0, width - 1);
        j = std::clamp(j, 0, height - 1);
        return double(texels[std::size_t(j) * width + i]);
    };
    const double s = u - 0.5, t = v - 0.5;
    const int i = int(std::floor(s)), j = int(std::floor(t));
    const double a = s - i, b = t - j;
    return (1 - a) * (1 - b) * at(i, j) + a * (1 - b) * at(i + 1, j) + (1 - a) * b * at(i, j + 1) +
           a * b * at(i + 1, j + 1);
}

// Runs the renders the mouse input thread posted.
inline void RunRenderTasks() { RenderTaskQueue::RunAll(); }

}  // namespace previewtest

#pragma once
// Picture files for the body-area bitmap tests: slice bitmaps written by the
// picture library the program reads them with, and overlay PNG files written
// by VTK, each with rows given top first as a person sees the picture.
#include <SOIL/SOIL.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bodyareatest {

// A 24-bit bitmap whose red at row y (top first) is red + y; green and blue
// are fixed, so only the red channel reaches the volume.
inline bool WriteSlice(const std::filesystem::path& file, int width, int height, std::uint8_t red) {
    std::filesystem::create_directories(file.parent_path());
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            p[0] = std::uint8_t(red + y);
            p[1] = 200;
            p[2] = 17;
        }
    return SOIL_save_image(file.string().c_str(), SOIL_SAVE_TYPE_BMP, width, height, 3, rgb.data()) != 0;
}

// The voxel value a slice written by WriteSlice gives at row y.
inline float SliceVoxel(std::uint8_t red, int y) { return float(std::uint8_t(red + y)) / 255.0f; }

struct OverlayPixel {
    std::uint8_t red = 0;
    std::uint8_t alpha = 0;
};

// An RGBA PNG; pixels row by row, top row first.
inline void WriteOverlay(const std::filesystem::path& file, int width, int height,
                         const std::vector<OverlayPixel>& pixels) {
    std::filesystem::create_directories(file.parent_path());
    vtkNew<vtkImageData> image;
    image->SetDimensions(width, height, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // VTK's rows run bottom up; the PNG file stores the top row first.
            auto* p = static_cast<unsigned char*>(image->GetScalarPointer(x, height - 1 - y, 0));
            const OverlayPixel& pixel = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            p[0] = pixel.red;
            p[1] = 0;
            p[2] = 0;
            p[3] = pixel.alpha;
        }
    vtkNew<vtkPNGWriter> writer;
    writer->SetFileName(file.string().c_str());
    writer->SetInputData(image);
    writer->Write();
}

}  // namespace bodyareatest

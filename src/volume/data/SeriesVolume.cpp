#include "volume/data/SeriesVolume.h"

#include <GL/glew.h>

#include <atomic>
#include <limits>

namespace {

// Shared by every scalar conversion; conversions run on the OpenGL worker
// and the main thread at once, so each name takes a number of its own.
std::atomic<std::int32_t> unnamedVolumeCounter{1};

}  // namespace

SeriesVolume::SeriesVolume(const String& groupName) : BasicVolumeTexture(groupName) {}

SeriesVolume::~SeriesVolume() = default;

void SeriesVolume::FinishConversion(const String& newName) {
    if (&newName != &name) name = newName;
    if (name.empty()) name = "Unnamed Volume " + String(unnamedVolumeCounter.fetch_add(1));
    GetHash();
}

std::int32_t LevelCountForRange(double range) {
    if (range < 51.2) return static_cast<std::int32_t>(range * 1000.0);
    if (range < 512.0) return static_cast<std::int32_t>(range * 100.0);
    // Ranges past 32 bits (an empty image's calculator gives the whole float
    // range) would not survive the conversion: they take the largest count.
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    return range < largest ? static_cast<std::int32_t>(range) : std::numeric_limits<std::int32_t>::max();
}

void SeriesVolume::SetScalarSettings(double minimum, double maximum, std::int32_t levels, float lower,
                                     float windowMinimum, float windowMaximum) {
    pixelType = GL_FLOAT;
    pixelFormat = GL_RED;
    internalFormat = GL_R32F;
    dataMinimum = minimum;
    dataMaximum = maximum;
    levelCount = levels;
    lowerThreshold = lower;
    upperThreshold = 1.0f;
    transferFunction.SetWindowMinimum(windowMinimum);
    transferFunction.SetWindowMaximum(windowMaximum);
}

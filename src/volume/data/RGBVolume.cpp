/*
 * Holds colour volumes to one program and resets their window before drawing objects.
 */
#include "volume/data/RGBVolume.h"

RGBVolume::RGBVolume() : SeriesVolume("Imported Volume Objects") {}

RGBVolume::~RGBVolume() = default;

void RGBVolume::SelectProgram(std::int32_t) { SetUniforms(ColorProgram); }

void RGBVolume::DrawObjects() {
    // The base draw sets no window itself, so this comes first.
    transferFunction.SetWindowMinimum(0.0f);
    transferFunction.SetWindowMaximum(1.0f);
    BasicVolumeTexture::DrawObjects();
}

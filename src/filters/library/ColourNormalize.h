#pragma once
// The colour branches of "Normalize", apart so that tests run them on
// images of their own. ITK stays out: callers include the ITK headers of
// the image types.
#include "volume/data/RGBVolume.h"

// Each colour vector divided by the magnitude of the colour field's spatial
// gradient at its voxel (ITK's vector gradient magnitude with its default
// settings), channel by channel, with that magnitude as fourth component
// (the caller drops it when it wants no alpha).
// Where the magnitude is 0 (a flat neighbourhood) the quotient is 0: a
// division there would write the largest float, saturated noise over most
// of an image.
RGBVolume::RGBAImagePointer NormalizeColourField(const RGBVolume::RGBImagePointer& colours);

// Four floats per voxel: (r, g, b, a) becomes (r, g, b, 1) / n with
// n = sqrt(r² + g² + b² + 1); the old alpha plays no part.
void NormalizeHomogeneous(VoxelVector& voxels);

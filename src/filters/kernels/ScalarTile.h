#pragma once
// GLSL for kernels that read a one-channel image around each voxel: each
// group of 8 x 8 x 4 first reads its block and a one-voxel border into
// shared memory (outside the volume as 0), so a voxel is read from the
// image about twice instead of once per neighbour. On llvmpipe the
// barrier can cost more than the loads it saves: the gradient kernels read
// their neighbours straight from the image for that reason (measured there);
// the diffusion still uses the tile. Every invocation takes part in
// the barrier, so the kernel must not return before the fill; stores
// beyond the volume are dropped.
#include "foundation/text/String.h"

// Declarations before main: the shared tile and TileValue(ivec3 l), the
// value at tile place l.
String ScalarTileDeclarations();

// Statements at the start of main: the tile filled from the image uniform
// named `image`, the barrier, and `ivec3 l`, this invocation's voxel's
// place in the tile (its neighbours are l + offset).
String ScalarTileFill(const char* image);

#pragma once
// Where the ray caster may skip samples: a coarse grid over each sampled
// volume's texture-coordinate cube telling which cells can hold a sample
// inside the volume's threshold band and, for the others, how far the empty
// space around them reaches. Rays leap over runs of samples in space empty
// in every volume instead of sampling them one by one; what they composite
// stays the same, since a sample outside every band adds nothing.
//
// The cells take their value ranges from the volumes' min/max octrees, the
// same blocks the bounds pass draws: a leaf's range already covers the
// trilinear neighbourhood of every point in its box. A masked sample reads
// 0, and so does the zero border near the cube's faces, so a volume whose
// band holds 0 can be skipped nowhere, and the cells along the faces count
// 0 among their values. A leaf without a range (no voxels on the CPU side)
// may hold anything. Past the faces only the border is read: empty.
#include <GL/glew.h>

#include <cstdint>
#include <vector>

class MinMaxOctree;

namespace raycastoccupancy {

// Cells per axis of the grid; cell (i, j, k) covers [i, i + 1) / Cells and
// so on of the texture coordinates.
constexpr int Cells = 32;
constexpr int Slots = 4;

// The values a volume's samples must reach to count, widened as the
// ray-cast program compares them: [low, high].
struct Band {
    float low = 0.0f;
    float high = 1.0f;
    bool operator==(const Band&) const = default;
};

// One volume: its tree (read under its lock), its size in voxels along
// each axis and its band.
struct Source {
    MinMaxOctree* octree = nullptr;
    int nx = 1, ny = 1, nz = 1;
    Band band;
};

// Cells^3 texels of four channels, x fastest. Channel t is 0 where volume t
// may contribute; elsewhere r, the distance in cells (the largest of the
// three axes' offsets) to the nearest cell where it may, at most 255: the
// cells less than r from this one, and the space past the faces beyond
// them, are empty. Channels past the sources are 255.
std::vector<std::uint8_t> BuildGrid(const std::vector<Source>& sources);

// Uploads the grid into the ray caster's occupancy texture (made on first
// use, kept to the end; main thread) and returns the texture. The grid is
// built again only when the sources differ from the last build's: another
// tree or tree count, a tree changed since (its change count), another
// size or band. A frame that only moves the camera reuses the texture.
GLuint Upload(const std::vector<Source>& sources);

// How many times Upload has built and uploaded the grid.
std::uint64_t BuildCount();

}  // namespace raycastoccupancy

// The occupancy grid the ray caster leaps by: a cell may be skipped only
// where no sample inside it can reach the volume's band, counting the
// trilinear neighbourhood (through the octree's widened ranges), the zero
// border along the faces and the zero a masked sample reads; an empty
// cell's radius reaches exactly to the nearest cell that may contribute.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "volume/octree/MinMaxOctree.h"
#include "volume/raycast/RayCastOccupancy.h"

namespace {

using raycastoccupancy::Band;
using raycastoccupancy::Cells;
using raycastoccupancy::Slots;
using raycastoccupancy::Source;

constexpr int Side = 64;

// A cube of Side voxels: value inside the ball of the given radius around
// the centre, 0 outside.
struct Ball {
    std::vector<float> voxels;
    MinMaxOctree octree;

    Ball(float radius, float value) : voxels(std::size_t(Side) * Side * Side) {
        std::size_t i = 0;
        for (int z = 0; z < Side; ++z)
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x) {
                    const float dx = x + 0.5f - Side / 2.0f, dy = y + 0.5f - Side / 2.0f, dz = z + 0.5f - Side / 2.0f;
                    voxels[i++] = std::sqrt(dx * dx + dy * dy + dz * dz) < radius ? value : 0.0f;
                }
        octree.Build(OctreeSource{voxels.data(), Side, Side, Side}, OctreeLevelsFor(Side, Side, Side));
    }

    Source With(const Band& band) { return Source{&octree, Side, Side, Side, band}; }
};

// 0 where the volume may contribute, else the radius of the empty space.
std::uint8_t At(const std::vector<std::uint8_t>& grid, int x, int y, int z, int slot) {
    return grid[(std::size_t(x) + std::size_t(Cells) * (std::size_t(y) + std::size_t(Cells) * std::size_t(z))) *
                    std::size_t(Slots) +
                std::size_t(slot)];
}

// The cell holding texture coordinate c.
int CellOf(float c) { return int(c * Cells); }

TEST(RayCastOccupancy, OnlyCellsWhoseNeighbourhoodReachesTheBandMayContribute) {
    Ball ball(16.0f, 0.8f);
    const std::vector<std::uint8_t> grid = raycastoccupancy::BuildGrid({ball.With({0.5f, 1.0f})});
    EXPECT_EQ(At(grid, Cells / 2, Cells / 2, Cells / 2, 0), 0) << "inside the ball";
    EXPECT_GT(At(grid, CellOf(0.08f), CellOf(0.5f), CellOf(0.5f), 0), 0) << "between the ball and the face";
    EXPECT_GT(At(grid, CellOf(0.2f), CellOf(0.2f), CellOf(0.2f), 0), 0) << "the empty corner";
    // Every voxel a sample can blend into its value: a voxel of the ball in
    // the neighbourhood of any point of a cell keeps the cell.
    for (int z = 0; z < Cells; ++z)
        for (int y = 0; y < Cells; ++y)
            for (int x = 0; x < Cells; ++x) {
                if (At(grid, x, y, z, 0) == 0) continue;
                const int per = Side / Cells;
                for (int vz = std::max(0, z * per - 1); vz < std::min(Side, (z + 1) * per + 1); ++vz)
                    for (int vy = std::max(0, y * per - 1); vy < std::min(Side, (y + 1) * per + 1); ++vy)
                        for (int vx = std::max(0, x * per - 1); vx < std::min(Side, (x + 1) * per + 1); ++vx)
                            ASSERT_EQ(ball.voxels[std::size_t(vx + Side * (vy + Side * vz))], 0.0f)
                                << "cell " << x << " " << y << " " << z << " skips voxel " << vx << " " << vy << " "
                                << vz;
            }
}

TEST(RayCastOccupancy, TheZeroBorderCountsInTheCellsAlongTheFaces) {
    // Everywhere 0.8, above the band; only the blend with the zero border
    // near a face passes through it.
    Ball full(1000.0f, 0.8f);
    const std::vector<std::uint8_t> grid = raycastoccupancy::BuildGrid({full.With({0.3f, 0.5f})});
    EXPECT_GT(At(grid, Cells / 2, Cells / 2, Cells / 2, 0), 0);
    for (const auto& [x, y, z] : {std::tuple{0, Cells / 2, Cells / 2}, std::tuple{Cells / 2, Cells - 1, Cells / 2},
                                  std::tuple{Cells / 2, Cells / 2, 0}, std::tuple{Cells - 1, 0, Cells - 1}})
        EXPECT_EQ(At(grid, x, y, z, 0), 0) << x << " " << y << " " << z;
    EXPECT_EQ(At(grid, 1, Cells / 2, Cells / 2, 0), 1) << "a cell in from the face";
}

TEST(RayCastOccupancy, NothingIsSkippedWhereTheBandHoldsZeroOrNothingIsKnown) {
    struct Case {
        const char* name;
        Band band;
        bool knownVoxels;
    };
    // Every voxel 0.95, outside every band: only the zero of a masked sample
    // or the unknown can reach them.
    for (const Case& c : {Case{"band holds the zero a masked sample reads", {-0.1f, 0.9f}, true},
                          Case{"band ends just above zero", {-1.0f, 1e-7f}, true},
                          Case{"a tree without voxels", {0.5f, 0.9f}, false}}) {
        Ball ball(1000.0f, 0.95f);
        MinMaxOctree unknown;
        unknown.Build(OctreeSource{}, OctreeLevels{1, 1, 1});
        const Source source = c.knownVoxels ? ball.With(c.band) : Source{&unknown, Side, Side, Side, c.band};
        const std::vector<std::uint8_t> grid = raycastoccupancy::BuildGrid({source});
        for (int z = 0; z < Cells; ++z)
            for (int y = 0; y < Cells; ++y)
                for (int x = 0; x < Cells; ++x) ASSERT_EQ(At(grid, x, y, z, 0), 0) << c.name;
    }
}

TEST(RayCastOccupancy, EachVolumeHasItsChannelAndUnusedChannelsAreEmpty) {
    Ball small(6.0f, 0.8f);
    Ball large(24.0f, 0.8f);
    const std::vector<std::uint8_t> grid =
        raycastoccupancy::BuildGrid({small.With({0.5f, 1.0f}), large.With({0.5f, 1.0f})});
    const int ring = CellOf(0.5f + 16.0f / Side);
    EXPECT_GT(At(grid, ring, Cells / 2, Cells / 2, 0), 0) << "outside the small ball";
    EXPECT_EQ(At(grid, ring, Cells / 2, Cells / 2, 1), 0) << "inside the large one";
    EXPECT_EQ(At(grid, Cells / 2, Cells / 2, Cells / 2, 0), 0);
    for (int slot = 2; slot < Slots; ++slot) EXPECT_EQ(At(grid, Cells / 2, Cells / 2, Cells / 2, slot), 255);
}

TEST(RayCastOccupancy, AnEmptyCellsRadiusReachesTheNearestCellThatMayContribute) {
    // A ball off centre, so the empty space is uneven, and a volume with
    // nothing in its band, empty everywhere.
    Ball ball(9.0f, 0.8f);
    std::vector<float> shifted(ball.voxels.size(), 0.0f);
    for (std::size_t i = 0; i + 10 < shifted.size(); ++i) shifted[i + 10] = ball.voxels[i];
    MinMaxOctree octree;
    octree.Build(OctreeSource{shifted.data(), Side, Side, Side}, OctreeLevelsFor(Side, Side, Side));
    const std::vector<std::uint8_t> grid = raycastoccupancy::BuildGrid(
        {Source{&octree, Side, Side, Side, {0.5f, 1.0f}}, ball.With({0.85f, 1.0f})});
    std::vector<std::tuple<int, int, int>> contributing;
    for (int z = 0; z < Cells; ++z)
        for (int y = 0; y < Cells; ++y)
            for (int x = 0; x < Cells; ++x)
                if (At(grid, x, y, z, 0) == 0) contributing.emplace_back(x, y, z);
    ASSERT_FALSE(contributing.empty());
    for (int z = 0; z < Cells; ++z)
        for (int y = 0; y < Cells; ++y)
            for (int x = 0; x < Cells; ++x) {
                int nearest = 255;
                for (const auto& [cx, cy, cz] : contributing)
                    nearest = std::min(nearest, std::max({std::abs(cx - x), std::abs(cy - y), std::abs(cz - z)}));
                ASSERT_EQ(At(grid, x, y, z, 0), nearest) << x << " " << y << " " << z;
                ASSERT_EQ(At(grid, x, y, z, 1), 255) << "nothing in the band";
            }
}

}  // namespace

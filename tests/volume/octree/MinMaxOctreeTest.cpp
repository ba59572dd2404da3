// The min/max octree against brute force over the voxels: every block's range
// holds every voxel a trilinear sample inside the block can read, culling
// keeps exactly the blocks whose range meets the window, and the boxes drawn
// cover exactly those blocks without overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "volume/octree/MinMaxOctree.h"

namespace {

struct Volume {
    int nx, ny, nz;
    std::vector<float> voxels;

    Volume(int x, int y, int z, float value = 0.0f) : nx(x), ny(y), nz(z), voxels(std::size_t(x) * y * z, value) {}
    float& at(int x, int y, int z) { return voxels[std::size_t(x) + std::size_t(nx) * (y + std::size_t(ny) * z)]; }
    float at(int x, int y, int z) const {
        return voxels[std::size_t(x) + std::size_t(nx) * (y + std::size_t(ny) * z)];
    }
    OctreeSource Source() const { return OctreeSource{voxels.data(), nx, ny, nz}; }

    void Noise(float low, float high, unsigned seed) {
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> value(low, high);
        for (float& v : voxels)
            v = value(generator);
    }
    void Fill(int x0, int x1, int y0, int y1, int z0, int z1, float value) {
        for (int z = z0; z < z1; ++z)
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    at(x, y, z) = value;
    }
};

void BuildRoot(MinMaxOctree& root, const Volume& volume) {
    const OctreeLevels levels = OctreeLevelsFor(volume.nx, volume.ny, volume.nz);
    root.Build(volume.Source(), levels);
}

// Voxel indices whose values a linear sample anywhere in [a, b] can read:
// voxel i has its centre at (i + 0.5) / n.
std::pair<int, int> SampledVoxels(int n, float a, float b) {
    const int first = std::max(0, int(std::floor(double(n) * a - 0.5)));
    const int last = std::min(n - 1, int(std::floor(double(n) * b - 0.5)) + 1);
    return {first, last};
}

struct Range {
    float minimum = 3.4028235e38f;
    float maximum = -3.4028235e38f;
};

Range SampledRange(const Volume& volume, const OctreeBox& box) {
    const auto [x0, x1] = SampledVoxels(volume.nx, box.x0, box.x1);
    const auto [y0, y1] = SampledVoxels(volume.ny, box.y0, box.y1);
    const auto [z0, z1] = SampledVoxels(volume.nz, box.z0, box.z1);
    Range range;
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                range.minimum = std::min(range.minimum, volume.at(x, y, z));
                range.maximum = std::max(range.maximum, volume.at(x, y, z));
            }
    return range;
}

void ForEachNode(const MinMaxOctree& node, const std::function<void(const MinMaxOctree&)>& visit) {
    visit(node);
    for (int slot = 0; slot < 8; ++slot)
        if (const MinMaxOctree* child = node.GetChild(slot))
            ForEachNode(*child, visit);
}

double BoxVolume(const OctreeBox& box) {
    return double(box.x1 - box.x0) * (box.y1 - box.y0) * (box.z1 - box.z0);
}

// Leaf-grid cells (16 per axis for the 128 x 128 x 64 volumes below) covered
// by a box; every box must lie on the grid.
std::vector<std::tuple<int, int, int>> Cells(const OctreeBox& box, int cellsPerAxis) {
    auto cell = [&](float t) {
        const float scaled = t * float(cellsPerAxis);
        EXPECT_EQ(scaled, std::round(scaled)) << "box edge off the leaf grid";
        return int(std::lround(scaled));
    };
    std::vector<std::tuple<int, int, int>> cells;
    for (int z = cell(box.z0); z < cell(box.z1); ++z)
        for (int y = cell(box.y0); y < cell(box.y1); ++y)
            for (int x = cell(box.x0); x < cell(box.x1); ++x)
                cells.emplace_back(x, y, z);
    return cells;
}

// The drawn boxes, as leaf cells, must be exactly the leaf blocks whose
// brute-force sampled range meets [low, high], each covered once.
void ExpectDrawnRegionIsVisibleLeaves(const MinMaxOctree& root, const Volume& volume, float low, float high) {
    constexpr int cellsPerAxis = 16;
    std::set<std::tuple<int, int, int>> drawn;
    for (const OctreeBox& box : root.VisibleBoxes(4)) {
        for (const auto& cell : Cells(box, cellsPerAxis))
            EXPECT_TRUE(drawn.insert(cell).second) << "boxes overlap";
    }
    std::set<std::tuple<int, int, int>> expected;
    for (int z = 0; z < cellsPerAxis; ++z)
        for (int y = 0; y < cellsPerAxis; ++y)
            for (int x = 0; x < cellsPerAxis; ++x) {
                const float step = 1.0f / cellsPerAxis;
                const OctreeBox leaf{x * step, (x + 1) * step, y * step, (y + 1) * step, z * step, (z + 1) * step};
                const Range range = SampledRange(volume, leaf);
                if (!(low > range.maximum || range.minimum > high))
                    expected.emplace(x, y, z);
            }
    EXPECT_EQ(drawn, expected);
}

}  // namespace

TEST(OctreeLevels, FloorLog2CountsHalvings) {
    const std::pair<int, int> cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {7, 2}, {8, 3}, {1023, 9}, {1024, 10}};
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(FloorLog2(n), expected) << n;
}

TEST(OctreeLevels, FollowVolumeDimensions) {
    struct Case {
        int nx, ny, nz, lx, ly, lz;
    };
    const Case cases[] = {
        {256, 256, 64, 5, 5, 4}, {16, 16, 8, 1, 1, 1}, {64, 256, 100, 3, 5, 4},
        {512, 512, 300, 6, 6, 6}, {7, 7, 3, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const OctreeLevels levels = OctreeLevelsFor(c.nx, c.ny, c.nz);
        EXPECT_EQ(levels.x, c.lx) << c.nx;
        EXPECT_EQ(levels.y, c.ly) << c.ny;
        EXPECT_EQ(levels.z, c.lz) << c.nz;
    }
}

TEST(OctreeBuild, SmallestVolumeSplitsOnceIntoEightLeaves) {
    Volume volume(16, 16, 8);
    volume.Noise(0, 1, 1);
    MinMaxOctree root;
    BuildRoot(root, volume);
    EXPECT_FALSE(root.IsLeaf());
    for (int slot = 0; slot < 8; ++slot) {
        const MinMaxOctree* child = root.GetChild(slot);
        ASSERT_NE(child, nullptr) << slot;
        EXPECT_TRUE(child->IsLeaf());
        // Slot = 4 * zHalf + 2 * yHalf + xHalf.
        const OctreeBox box = child->GetBox();
        EXPECT_EQ(box.x0, (slot & 1) ? 0.5f : 0.0f);
        EXPECT_EQ(box.y0, (slot & 2) ? 0.5f : 0.0f);
        EXPECT_EQ(box.z0, (slot & 4) ? 0.5f : 0.0f);
    }
    EXPECT_EQ(root.GetMinimum(), *std::min_element(volume.voxels.begin(), volume.voxels.end()));
    EXPECT_EQ(root.GetMaximum(), *std::max_element(volume.voxels.begin(), volume.voxels.end()));
}

// A subtree built on its own, over a child's box at the child's depth, is
// that child of the whole tree: box, depth and level counts each reach the
// axis they name.
TEST(OctreeBuild, SubtreeBuiltAtItsBoxAndDepthMatchesThatPartOfTheWholeTree) {
    Volume volume(64, 32, 32);
    volume.Noise(-100, 100, 7);
    const OctreeLevels levels = OctreeLevelsFor(volume.nx, volume.ny, volume.nz);  // 3, 2, 3
    MinMaxOctree root;
    root.Build(volume.Source(), levels);
    // Slot 5: the upper half in x and z, the lower half in y.
    const MinMaxOctree* child = root.GetChild(5);
    ASSERT_NE(child, nullptr);
    MinMaxOctree part;
    part.Build(volume.Source(), levels, OctreeBox{0.5f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f}, OctreeLevels{1, 1, 1});

    auto describe = [](const MinMaxOctree& node) {
        std::vector<std::tuple<float, float, float, float, float, float, float, float, bool>> nodes;
        ForEachNode(node, [&](const MinMaxOctree& n) {
            const OctreeBox b = n.GetBox();
            nodes.emplace_back(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1, n.GetMinimum(), n.GetMaximum(), n.IsLeaf());
        });
        return nodes;
    };
    EXPECT_EQ(describe(part), describe(*child));
    EXPECT_EQ(part.GetBox(), (OctreeBox{0.5f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f}));
    EXPECT_GT(describe(part).size(), 1u);
}

TEST(OctreeBuild, LevelCountsBelowOneAreRaisedToOne) {
    Volume volume(4, 4, 2);
    volume.Noise(0, 1, 2);
    MinMaxOctree root;
    BuildRoot(root, volume);  // levels -1, -1, -1
    int leaves = 0;
    ForEachNode(root, [&](const MinMaxOctree& node) { leaves += node.IsLeaf() ? 1 : 0; });
    EXPECT_EQ(leaves, 8);
}

// Power-of-two dimensions put every block edge on a voxel edge: the scan of
// one voxel beyond each side is then exactly the sampled neighbourhood.
TEST(OctreeBuild, LeafRangesEqualBruteForceOnAlignedVolume) {
    Volume volume(64, 32, 32);
    volume.Noise(-100, 100, 3);
    MinMaxOctree root;
    BuildRoot(root, volume);
    int leaves = 0;
    ForEachNode(root, [&](const MinMaxOctree& node) {
        const Range range = SampledRange(volume, node.GetBox());
        EXPECT_EQ(node.GetMinimum(), range.minimum);
        EXPECT_EQ(node.GetMaximum(), range.maximum);
        leaves += node.IsLeaf() ? 1 : 0;
    });
    EXPECT_EQ(leaves, 8 * 4 * 8);  // levels 3, 2, 3
}

// 64 x 256 x 100: x stops splitting after three halvings while y and z go on;
// 100 slices give blocks of 6.25 voxels, whose upper edges can fall in the
// upper half of a voxel.
TEST(OctreeBuild, UnevenLevelsTileTheCubeAndCoverEverySampledVoxel) {
    Volume volume(64, 256, 100);
    volume.Noise(0, 1, 4);
    MinMaxOctree root;
    BuildRoot(root, volume);
    double covered = 0;
    int leaves = 0;
    ForEachNode(root, [&](const MinMaxOctree& node) {
        const Range range = SampledRange(volume, node.GetBox());
        EXPECT_LE(node.GetMinimum(), range.minimum);
        EXPECT_GE(node.GetMaximum(), range.maximum);
        if (!node.IsLeaf())
            return;
        ++leaves;
        const OctreeBox box = node.GetBox();
        EXPECT_FLOAT_EQ(box.x1 - box.x0, 1.0f / 8);
        EXPECT_FLOAT_EQ(box.y1 - box.y0, 1.0f / 32);
        EXPECT_FLOAT_EQ(box.z1 - box.z0, 1.0f / 16);
        covered += BoxVolume(box);
    });
    EXPECT_EQ(leaves, 8 * 32 * 16);
    EXPECT_DOUBLE_EQ(covered, 1.0);
}

TEST(OctreeBuild, UniformVolumeCollapsesToOneLeafCulledOutsideItsValue) {
    Volume volume(64, 64, 32, 0.25f);
    MinMaxOctree root;
    BuildRoot(root, volume);
    EXPECT_TRUE(root.IsLeaf());
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(root.GetChild(slot), nullptr);
    EXPECT_EQ(root.GetMinimum(), 0.25f);
    EXPECT_EQ(root.GetMaximum(), 0.25f);

    const std::tuple<float, float, bool> windows[] = {
        {0.0f, 1.0f, false}, {0.25f, 0.25f, false}, {0.25f, 1.0f, false}, {0.0f, 0.25f, false},
        {0.26f, 1.0f, true}, {0.0f, 0.24f, true},
    };
    for (const auto& [low, high, culled] : windows) {
        root.Cull(4, low, high);
        EXPECT_EQ(root.IsCulled(), culled) << low << ".." << high;
        EXPECT_EQ(root.VisibleBoxes(4).size(), culled ? 0u : 1u);
    }
}

TEST(OctreeBuild, EmptySourceIsAlwaysCulled) {
    MinMaxOctree root;
    root.Build(OctreeSource{}, OctreeLevels{1, 1, 1});
    EXPECT_EQ(root.GetMinimum(), 3.4028235e38f);
    EXPECT_EQ(root.GetMaximum(), -3.4028235e38f);
    for (const auto& [low, high] : {std::pair{0.0f, 1.0f}, std::pair{-1e6f, 1e6f}}) {
        root.Cull(4, low, high);
        EXPECT_TRUE(root.IsCulled());
        EXPECT_TRUE(root.VisibleBoxes(4).empty());
    }
}

TEST(OctreeBuild, RebuildOverSmallerLevelsDropsStaleBlocks) {
    Volume big(128, 128, 64);
    big.Noise(0, 1, 5);
    Volume small(16, 16, 8);
    small.Noise(2, 3, 6);
    MinMaxOctree root;
    BuildRoot(root, big);
    BuildRoot(root, small);
    int leaves = 0;
    ForEachNode(root, [&](const MinMaxOctree& node) {
        leaves += node.IsLeaf() ? 1 : 0;
        EXPECT_GE(node.GetMinimum(), 2.0f);
    });
    EXPECT_EQ(leaves, 8);
}

// 128 x 128 x 64: levels 4, 4, 4, leaves of 8 x 8 x 4 voxels on a 16^3 grid,
// so culling at depth 4 reaches the leaves.
TEST(OctreeCull, SingleVoxelShowsOnlyItsLeaf) {
    Volume volume(128, 128, 64);
    volume.at(8 * 5 + 4, 8 * 9 + 4, 4 * 12 + 2) = 1.0f;
    MinMaxOctree root;
    BuildRoot(root, volume);

    root.Cull(4, 0.5f, 1.0f);
    const auto boxes = root.VisibleBoxes(4);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (OctreeBox{5 / 16.f, 6 / 16.f, 9 / 16.f, 10 / 16.f, 12 / 16.f, 13 / 16.f}));

    root.Cull(4, -0.5f, 0.5f);  // every block holds a visible value
    EXPECT_TRUE(root.IsFullyVisible());
    EXPECT_EQ(root.VisibleBoxes(4), std::vector<OctreeBox>{(OctreeBox{0, 1, 0, 1, 0, 1})});

    root.Cull(4, 2.0f, 3.0f);
    EXPECT_TRUE(root.IsCulled());
    EXPECT_TRUE(root.VisibleBoxes(4).empty());
}

// A value-1 cube over voxels [16, 32) x [16, 32) x [8, 16) reaches leaves 1 to
// 4 on each axis (one voxel of overlap). Grouped by their depth-3 parents
// (leaves 0-1, 2-3, 4-5): the parent over leaves 2-3 on all axes is fully
// visible (1 box), the rest draw their visible leaves: 6 x 4 + 12 x 2 + 8 x 1.
TEST(OctreeCull, FullyVisibleParentsMergeIntoOneBox) {
    Volume volume(128, 128, 64);
    volume.Noise(0.0f, 0.2f, 7);
    volume.Fill(16, 32, 16, 32, 8, 16, 1.0f);
    MinMaxOctree root;
    BuildRoot(root, volume);
    root.Cull(4, 0.5f, 1.5f);
    EXPECT_EQ(root.VisibleBoxes(4).size(), 57u);
    ExpectDrawnRegionIsVisibleLeaves(root, volume, 0.5f, 1.5f);
}

// Blocks inside a large region of one visible value are uniform; they must
// still be drawn, or rays would start behind them.
TEST(OctreeCull, UniformVisibleBlocksAreDrawn) {
    Volume volume(128, 128, 64);
    volume.Fill(0, 80, 0, 128, 0, 40, 1.0f);
    MinMaxOctree root;
    BuildRoot(root, volume);
    root.Cull(4, 0.5f, 1.5f);
    ExpectDrawnRegionIsVisibleLeaves(root, volume, 0.5f, 1.5f);
    root.Cull(4, -0.5f, 0.5f);
    ExpectDrawnRegionIsVisibleLeaves(root, volume, -0.5f, 0.5f);
}

// A wide window marks every inner node fully visible; a narrower one must not
// merge a parent through the flag its culled children kept from before.
TEST(OctreeCull, NarrowerWindowDoesNotMergeThroughStaleFlags) {
    Volume volume(128, 128, 64);
    volume.Noise(0.0f, 0.2f, 8);
    volume.Fill(17, 31, 17, 31, 9, 15, 1.0f);  // only the leaves of depth-3 node (1, 1, 1)
    MinMaxOctree root;
    BuildRoot(root, volume);
    root.Cull(4, -1.0f, 2.0f);
    EXPECT_EQ(root.VisibleBoxes(4).size(), 1u);
    root.Cull(4, 0.5f, 1.5f);
    EXPECT_EQ(root.VisibleBoxes(4), std::vector<OctreeBox>{(OctreeBox{2 / 16.f, 4 / 16.f, 2 / 16.f, 4 / 16.f,
                                                                       2 / 16.f, 4 / 16.f})});
    ExpectDrawnRegionIsVisibleLeaves(root, volume, 0.5f, 1.5f);
}

TEST(OctreeCull, RandomWindowsDrawExactlyTheVisibleLeaves) {
    Volume volume(128, 128, 64);
    volume.Noise(0.0f, 0.3f, 9);
    volume.Fill(40, 100, 10, 60, 5, 50, 0.6f);
    volume.Fill(60, 70, 20, 30, 20, 30, 0.9f);
    MinMaxOctree root;
    BuildRoot(root, volume);
    const std::pair<float, float> windows[] = {{0.5f, 0.7f}, {0.8f, 1.0f}, {0.0f, 0.1f}, {0.65f, 0.85f}, {0.31f, 0.59f}};
    for (const auto& [low, high] : windows) {
        root.Cull(4, low, high);
        ExpectDrawnRegionIsVisibleLeaves(root, volume, low, high);
    }
}

// Deeper trees stop at depth 4: blocks there are drawn whole, at most 4096.
TEST(OctreeCull, DepthLimitBoundsTheBoxCount) {
    Volume volume(256, 256, 128);  // levels 5, 5, 5
    volume.Noise(0, 1, 10);
    MinMaxOctree root;
    BuildRoot(root, volume);
    root.Cull(4, 0.5f, 1.0f);
    const auto boxes = root.VisibleBoxes(4);
    EXPECT_EQ(boxes.size(), 4096u);
    double covered = 0;
    for (const OctreeBox& box : boxes) {
        EXPECT_EQ(box.x1 - box.x0, 1.0f / 16);
        covered += BoxVolume(box);
    }
    EXPECT_DOUBLE_EQ(covered, 1.0);
}

// What is made from a tree (the ray caster's occupancy grid) is kept while
// the tree's change count stays: every way of changing the tree moves it.
TEST(OctreeChangeCount, EveryChangeToTheTreeMovesIt) {
    Volume volume(32, 32, 16);
    volume.Noise(0, 1, 11);
    struct Case {
        const char* name;
        std::function<void(MinMaxOctree&)> change;
    };
    for (const Case& c : {Case{"build", [&](MinMaxOctree& root) { BuildRoot(root, volume); }},
                          Case{"build without voxels",
                               [](MinMaxOctree& root) { root.Build(OctreeSource{}, OctreeLevels{1, 1, 1}); }},
                          Case{"cull", [](MinMaxOctree& root) { root.Cull(4, 0.2f, 0.3f); }},
                          Case{"clear children", [](MinMaxOctree& root) { root.ClearChildren(); }},
                          Case{"display list", [](MinMaxOctree& root) { root.SetDisplayList(7); }}}) {
        MinMaxOctree root;
        BuildRoot(root, volume);
        const std::uint64_t before = root.GetChangeCount();
        EXPECT_EQ(root.GetChangeCount(), before) << c.name << ": reading leaves it";
        c.change(root);
        EXPECT_NE(root.GetChangeCount(), before) << c.name;
    }
}

TEST(OctreeChangeCount, NoTwoTreesShareACount) {
    // A tree made where a freed one lay must not pass for it unchanged.
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 4; ++i) {
        auto tree = std::make_unique<MinMaxOctree>();
        EXPECT_TRUE(seen.insert(tree->GetChangeCount()).second) << "tree " << i;
        tree->Cull(1, 0.0f, 1.0f);
        EXPECT_TRUE(seen.insert(tree->GetChangeCount()).second) << "tree " << i << " culled";
    }
}

#include "volume/raycast/RayCastOccupancy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "volume/octree/MinMaxOctree.h"

namespace raycastoccupancy {

namespace {

constexpr float Largest = std::numeric_limits<float>::max();

struct Range {
    float minimum = Largest;
    float maximum = -Largest;

    void Take(float low, float high) {
        minimum = std::min(minimum, low);
        maximum = std::max(maximum, high);
    }
};

std::size_t CellIndex(int x, int y, int z) { return std::size_t(x + Cells * (y + Cells * z)); }

// The cells [first, last] along an axis that the closed interval [a, b]
// touches.
void CellSpan(float a, float b, int& first, int& last) {
    first = std::clamp(int(std::floor(a * float(Cells))), 0, Cells - 1);
    last = std::clamp(int(std::ceil(b * float(Cells))) - 1, first, Cells - 1);
}

void TakeLeaves(const MinMaxOctree& node, std::vector<Range>& cells) {
    if (!node.IsLeaf()) {
        for (int slot = 0; slot < 8; ++slot)
            if (const MinMaxOctree* child = node.GetChild(slot)) TakeLeaves(*child, cells);
        return;
    }
    float low = node.GetMinimum(), high = node.GetMaximum();
    // No range: nothing is known of its voxels.
    if (!(low <= high)) {
        low = -Largest;
        high = Largest;
    }
    const OctreeBox box = node.GetBox();
    int x0, x1, y0, y1, z0, z1;
    CellSpan(box.x0, box.x1, x0, x1);
    CellSpan(box.y0, box.y1, y0, y1);
    CellSpan(box.z0, box.z1, z0, z1);
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells[CellIndex(x, y, z)].Take(low, high);
}

// Whether cell i of an axis of n voxels lies within a voxel of a face,
// where samples blend in the zero border.
bool NearFace(int i, int n) {
    const float voxel = 1.0f / float(std::max(n, 1));
    return float(i) / float(Cells) < voxel || float(i + 1) / float(Cells) > 1.0f - voxel;
}

// Filtering rounds a blend of values by a few units in the last place:
// a range must miss the band by more than that to count as empty.
bool Misses(const Range& range, const Band& band) {
    const auto margin = [](float v) { return 1e-5f * (1.0f + std::abs(v)); };
    return range.maximum < band.low - margin(band.low) || range.minimum > band.high + margin(band.high);
}

// Per cell, the L-infinity distance in cells to the nearest cell flagged
// may-contribute (0 for those), capped at 255; outside the grid counts as
// empty. Separable: along x, then the larger of the y offset and that, then
// the same in z.
std::vector<int> EmptyRadii(const std::vector<bool>& may) {
    constexpr int Far = 255;
    std::vector<int> along(may.size()), next(may.size());
    for (std::size_t i = 0; i < may.size(); ++i) along[i] = may[i] ? 0 : Far;
    const auto pass = [&](int stride) {
        for (int z = 0; z < Cells; ++z)
            for (int y = 0; y < Cells; ++y)
                for (int x = 0; x < Cells; ++x) {
                    const int index = stride == 1 ? x : stride == Cells ? y : z;
                    const std::size_t base = CellIndex(x, y, z) - std::size_t(index * stride);
                    int best = Far;
                    for (int other = 0; other < Cells; ++other)
                        best = std::min(best, std::max(std::abs(other - index), along[base + std::size_t(other * stride)]));
                    next[CellIndex(x, y, z)] = best;
                }
        along.swap(next);
    };
    pass(1);
    pass(Cells);
    pass(Cells * Cells);
    return along;
}

}  // namespace

std::vector<std::uint8_t> BuildGrid(const std::vector<Source>& sources) {
    std::vector<std::uint8_t> grid(std::size_t(Cells) * Cells * Cells * Slots, 255);
    std::vector<Range> cells(std::size_t(Cells) * Cells * Cells);
    std::vector<bool> may(cells.size());
    for (std::size_t t = 0; t < sources.size() && t < std::size_t(Slots); ++t) {
        const Source& source = sources[t];
        const bool zeroCounts = !Misses(Range{0.0f, 0.0f}, source.band);
        std::fill(cells.begin(), cells.end(), Range{});
        if (source.octree) {
            std::lock_guard guard(source.octree->Lock());
            TakeLeaves(*source.octree, cells);
        }
        for (int z = 0; z < Cells; ++z)
            for (int y = 0; y < Cells; ++y)
                for (int x = 0; x < Cells; ++x) {
                    Range range = cells[CellIndex(x, y, z)];
                    if (NearFace(x, source.nx) || NearFace(y, source.ny) || NearFace(z, source.nz))
                        range.Take(0.0f, 0.0f);
                    may[CellIndex(x, y, z)] = zeroCounts || !source.octree || !Misses(range, source.band);
                }
        const std::vector<int> radii = EmptyRadii(may);
        for (std::size_t i = 0; i < radii.size(); ++i) grid[i * Slots + t] = std::uint8_t(radii[i]);
    }
    return grid;
}

namespace {

// What one source of a build was: its tree as of which change, its size
// and its band.
struct BuiltFrom {
    const MinMaxOctree* octree = nullptr;
    std::uint64_t changes = 0;
    int nx = 0, ny = 0, nz = 0;
    Band band;
    bool operator==(const BuiltFrom&) const = default;
};

// Main thread only, as the texture. Empty until the first build.
std::optional<std::vector<BuiltFrom>> lastBuild;
std::uint64_t buildCount = 0;

// Each count is read before the grid is built: a change while building
// leaves a newer count on the tree than the one kept, so the next frame
// builds again rather than keeping a grid older than the tree.
std::vector<BuiltFrom> Describe(const std::vector<Source>& sources) {
    std::vector<BuiltFrom> described;
    for (std::size_t t = 0; t < sources.size() && t < std::size_t(Slots); ++t) {
        const Source& source = sources[t];
        described.push_back({source.octree, source.octree ? source.octree->GetChangeCount() : 0, source.nx,
                             source.ny, source.nz, source.band});
    }
    return described;
}

}  // namespace

GLuint Upload(const std::vector<Source>& sources) {
    static GLuint texture = 0;
    if (texture == 0) {
        glCreateTextures(GL_TEXTURE_3D, 1, &texture);
        glTextureStorage3D(texture, 1, GL_RGBA8, Cells, Cells, Cells);
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    std::vector<BuiltFrom> now = Describe(sources);
    if (lastBuild == now) return texture;
    const std::vector<std::uint8_t> grid = BuildGrid(sources);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage3D(texture, 0, 0, 0, 0, Cells, Cells, Cells, GL_RGBA, GL_UNSIGNED_BYTE, grid.data());
    lastBuild = std::move(now);
    ++buildCount;
    return texture;
}

std::uint64_t BuildCount() { return buildCount; }

}  // namespace raycastoccupancy

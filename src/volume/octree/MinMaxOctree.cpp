#include "volume/octree/MinMaxOctree.h"

#include <GL/glew.h>
#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <functional>
#include <unordered_map>

#include "platform/window/GLWindow.h"

int FloorLog2(int n) {
    if (n == 0)
        return -1;
    int halvings = 0;
    while (n > 1) {
        n /= 2;
        ++halvings;
    }
    return halvings;
}

OctreeLevels OctreeLevelsFor(int nx, int ny, int nz) {
    return OctreeLevels{FloorLog2(nx / 8), FloorLog2(ny / 8), FloorLog2(nz / 4)};
}

namespace {

std::uint64_t NextChangeCount() {
    static std::atomic<std::uint64_t> sequence{0};
    return ++sequence;
}

}  // namespace

MinMaxOctree::MinMaxOctree() : changeCount_(NextChangeCount()) {}

MinMaxOctree::~MinMaxOctree() = default;

void MinMaxOctree::Changed() { changeCount_ = NextChangeCount(); }

void MinMaxOctree::SetDisplayList(unsigned list) {
    displayList_ = list;
    Changed();
}

void MinMaxOctree::SetOuterFaceList(unsigned list) {
    outerFaceList_ = list;
    Changed();
}

void MinMaxOctree::ClearChildren() {
    DropChildren();
    Changed();
}

void MinMaxOctree::DropChildren() {
    for (auto& child : children_)
        child.reset();
}

OctreeBox MinMaxOctree::GetBox() const {
    return OctreeBox{corners_[0][0], corners_[7][0], corners_[0][1], corners_[7][1], corners_[0][2], corners_[7][2]};
}

namespace {

// The voxel index range [start, end) that covers [a, b] of an axis of n
// voxels, widened by one voxel on each side so that the trilinear
// neighbourhood of every sample inside the box is included.
struct ScanRange {
    int start;
    int end;
};

ScanRange CoveringRange(int n, float a, float b) {
    const int t = static_cast<int>(static_cast<float>(n) * a);
    int start = 0;
    if (t - 1 > 0)
        start = t > n ? n : t - 1;
    // A sample at b reads the voxel whose centre follows b, which lies past
    // floor(n * b) when b falls in the upper half of a voxel.
    const int e = static_cast<int>(static_cast<float>(n) * b + 0.5f) + 1;
    const int end = e > 0 ? std::min(e, n) : 0;
    return ScanRange{start, end};
}

// A comparison that skips NaN voxels (they never compare smaller or larger),
// written so that the compiler can use the minss/maxss forms directly.
inline float TakeMin(float value, float current) {
    return value < current ? value : current;
}
inline float TakeMax(float value, float current) {
    return value > current ? value : current;
}

// The leaf intervals of one axis, halved `halvings` times exactly as the
// tree halves it, as voxel ranges.
void AddLeafRanges(int n, float a, float b, int halvings, std::vector<ScanRange>& ranges) {
    if (halvings <= 0) {
        ranges.push_back(CoveringRange(n, a, b));
        return;
    }
    const float middle = (a + b) * 0.5f;
    AddLeafRanges(n, a, middle, halvings - 1, ranges);
    AddLeafRanges(n, middle, b, halvings - 1, ranges);
}

struct Bounds {
    float minimum = 3.4028235e38f;
    float maximum = -3.4028235e38f;

    void Take(const Bounds& other) {
        minimum = TakeMin(other.minimum, minimum);
        maximum = TakeMax(other.maximum, maximum);
    }
};

// Four lanes at a time; minps/maxps with the voxel first return the
// accumulator for a NaN voxel, exactly as TakeMin/TakeMax do.
Bounds ScanRow(const float* row, int start, int end) {
    __m128 lo4 = _mm_set1_ps(3.4028235e38f);
    __m128 hi4 = _mm_set1_ps(-3.4028235e38f);
    int x = start;
    for (; x + 4 <= end; x += 4) {
        const __m128 v = _mm_loadu_ps(row + x);
        lo4 = _mm_min_ps(v, lo4);
        hi4 = _mm_max_ps(v, hi4);
    }
    Bounds bounds;
    for (; x < end; ++x) {
        bounds.minimum = TakeMin(row[x], bounds.minimum);
        bounds.maximum = TakeMax(row[x], bounds.maximum);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, lo4);
    for (float v : lanes)
        bounds.minimum = TakeMin(v, bounds.minimum);
    _mm_store_ps(lanes, hi4);
    for (float v : lanes)
        bounds.maximum = TakeMax(v, bounds.maximum);
    return bounds;
}

// Folds `line` into every entry of `into` whose interval holds `index`.
// Intervals are sorted and overlap only at their widened edges, so the
// holders of one index are contiguous.
void TakeIntoHolders(const std::vector<ScanRange>& intervals, int index, const std::vector<Bounds>& line,
                     std::vector<Bounds>& into) {
    const std::size_t width = line.size();
    for (std::size_t k = 0; k < intervals.size(); ++k) {
        if (index < intervals[k].start || index >= intervals[k].end)
            continue;
        Bounds* target = into.data() + k * width;
        for (std::size_t i = 0; i < width; ++i)
            target[i].Take(line[i]);
    }
}

}  // namespace

// The range of every leaf block below a node, computed axis by axis: each
// row is reduced over the x intervals, rows over the y intervals, slices over
// the z intervals. A voxel is then read about once, however much the widened
// blocks overlap.
struct MinMaxOctree::LeafGrid {
    std::vector<ScanRange> xs, ys, zs;
    std::vector<Bounds> leaves;  // (kz * ys + ky) * xs + kx

    // `halvings`: how many times each axis of the box is halved down to the leaves.
    LeafGrid(const OctreeSource& source, const OctreeBox& box, const OctreeLevels& halvings) {
        AddLeafRanges(source.nx, box.x0, box.x1, halvings.x, xs);
        AddLeafRanges(source.ny, box.y0, box.y1, halvings.y, ys);
        AddLeafRanges(source.nz, box.z0, box.z1, halvings.z, zs);
        leaves.assign(xs.size() * ys.size() * zs.size(), Bounds{});
        if (!source.voxels)
            return;
        const int zFirst = zs.front().start, zLast = zs.back().end;
        const int yFirst = ys.front().start, yLast = ys.back().end;
        std::vector<Bounds> row(xs.size()), slice(ys.size() * xs.size());
        for (int z = zFirst; z < zLast; ++z) {
            std::fill(slice.begin(), slice.end(), Bounds{});
            for (int y = yFirst; y < yLast; ++y) {
                const float* voxels = source.voxels +
                    std::size_t(source.nx) * (std::size_t(y) + std::size_t(source.ny) * std::size_t(z));
                for (std::size_t kx = 0; kx < xs.size(); ++kx)
                    row[kx] = ScanRow(voxels, xs[kx].start, xs[kx].end);
                TakeIntoHolders(ys, y, row, slice);
            }
            TakeIntoHolders(zs, z, slice, leaves);
        }
    }

    const Bounds& At(int kx, int ky, int kz) const {
        return leaves[(std::size_t(kz) * ys.size() + std::size_t(ky)) * xs.size() + std::size_t(kx)];
    }
};

void MinMaxOctree::Build(const OctreeSource& source, OctreeLevels levels, const OctreeBox& box,
                         const OctreeLevels& depth) {
    levels.x = std::max(levels.x, 1);
    levels.y = std::max(levels.y, 1);
    levels.z = std::max(levels.z, 1);
    const LeafGrid grid(source, box, OctreeLevels{levels.x - depth.x, levels.y - depth.y, levels.z - depth.z});
    BuildNode(grid, levels, box, depth, GridIndex{});
    Changed();
}

void MinMaxOctree::BuildNode(const LeafGrid& grid, const OctreeLevels& levels, const OctreeBox& box,
                             const OctreeLevels& depth, const GridIndex& first) {
    const auto [x0, x1, y0, y1, z0, z1] = box;
    corners_ = {Point{x0, y0, z0}, Point{x1, y0, z0}, Point{x0, y1, z0}, Point{x1, y1, z0},
                Point{x0, y0, z1}, Point{x1, y0, z1}, Point{x0, y1, z1}, Point{x1, y1, z1}};
    minimum_ = 3.4028235e38f;
    maximum_ = -3.4028235e38f;

    if (depth.x >= levels.x && depth.y >= levels.y && depth.z >= levels.z) {
        DropChildren();
        leaf_ = true;
        const Bounds& bounds = grid.At(first.x, first.y, first.z);
        minimum_ = bounds.minimum;
        maximum_ = bounds.maximum;
        return;
    }

    struct Half {
        float a, b;
        int first;  // first leaf of the half
    };
    auto halves = [](float a, float b, bool split, int first, int leaves) {
        const float middle = (a + b) * 0.5f;
        return split ? std::array<Half, 2>{Half{a, middle, first}, Half{middle, b, first + leaves / 2}}
                     : std::array<Half, 2>{Half{a, b, first}, Half{a, b, first}};
    };
    const bool splitX = depth.x < levels.x, splitY = depth.y < levels.y, splitZ = depth.z < levels.z;
    const auto hx = halves(x0, x1, splitX, first.x, 1 << std::max(levels.x - depth.x, 0));
    const auto hy = halves(y0, y1, splitY, first.y, 1 << std::max(levels.y - depth.y, 0));
    const auto hz = halves(z0, z1, splitZ, first.z, 1 << std::max(levels.z - depth.z, 0));
    const OctreeLevels childDepth{depth.x + (splitX ? 1 : 0), depth.y + (splitY ? 1 : 0), depth.z + (splitZ ? 1 : 0)};
    // Slots an earlier build used but this one does not would keep stale blocks.
    for (int slot = 0; slot < 8; ++slot) {
        if (((slot & 1) && !splitX) || ((slot & 2) && !splitY) || ((slot & 4) && !splitZ))
            children_[slot].reset();
    }
    for (int jz = 0; jz < (splitZ ? 2 : 1); ++jz) {
        for (int jy = 0; jy < (splitY ? 2 : 1); ++jy) {
            for (int jx = 0; jx < (splitX ? 2 : 1); ++jx) {
                auto& child = children_[4 * jz + 2 * jy + jx];
                if (!child)
                    child = std::make_unique<MinMaxOctree>();
                child->BuildNode(grid, levels, OctreeBox{hx[jx].a, hx[jx].b, hy[jy].a, hy[jy].b, hz[jz].a, hz[jz].b},
                                 childDepth, GridIndex{hx[jx].first, hy[jy].first, hz[jz].first});
            }
        }
    }

    for (auto& child : children_) {
        if (!child)
            continue;
        minimum_ = std::min(minimum_, child->minimum_);
        maximum_ = std::max(maximum_, child->maximum_);
        // A block of one value needs no finer blocks. It stays as a leaf
        // rather than an empty slot: an empty slot would draw nothing, and a
        // uniform block whose value is visible must still be drawn, or rays
        // would skip what it holds.
        if (child->minimum_ == child->maximum_) {
            child->DropChildren();
            child->leaf_ = true;
        }
    }
    // All children of one and the same value: the node is that block.
    if (minimum_ == maximum_)
        DropChildren();
    leaf_ = std::none_of(children_.begin(), children_.end(), [](const auto& child) { return bool(child); });
}

void MinMaxOctree::Cull(int depth, float low, float high) {
    CullNode(depth, low, high);
    Changed();
}

void MinMaxOctree::CullNode(int depth, float low, float high) {
    culled_ = low > maximum_ || minimum_ > high;
    if (leaf_ || culled_ || depth <= 0)
        return;
    for (auto& child : children_) {
        if (child)
            child->CullNode(depth - 1, low, high);
    }
    // A culled child is never fully visible, whatever flag it kept from an
    // earlier cull that went deeper.
    fullyVisible_ = true;
    for (const auto& child : children_) {
        if (!fullyVisible_)
            break;
        if (child)
            fullyVisible_ = !child->culled_ && (child->leaf_ || child->fullyVisible_);
    }
}

void MinMaxOctree::CollectBoxes(int depth, std::vector<OctreeBox>& boxes) const {
    if (culled_)
        return;
    if (!fullyVisible_ && !leaf_ && depth != 0) {
        for (const auto& child : children_) {
            if (child)
                child->CollectBoxes(depth - 1, boxes);
        }
        return;
    }
    boxes.push_back(GetBox());
}

std::vector<OctreeBox> MinMaxOctree::VisibleBoxes(int depth) const {
    std::vector<OctreeBox> boxes;
    CollectBoxes(depth, boxes);
    return boxes;
}

namespace {

// A box's faces as corner indices (bit 0 x, bit 1 y, bit 2 z set for the
// box's upper bound on that axis), each wound as the box's quads are drawn.
constexpr int BoxQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {2, 6, 7, 3}, {0, 1, 5, 4}, {0, 4, 6, 2}, {1, 3, 7, 5}};

void EmitQuad(const OctreeBox& box, const int (&quad)[4]) {
    const float xs[2] = {box.x0, box.x1}, ys[2] = {box.y0, box.y1}, zs[2] = {box.z0, box.z1};
    for (int corner : quad) {
        const float x = xs[corner & 1], y = ys[(corner >> 1) & 1], z = zs[corner >> 2];
        glColor3f(x, y, z);
        glVertex3f(x, y, z);
    }
}

// Where a face lies: its axis, the plane's coordinate and its rectangle on
// the other two axes. Two boxes of the tree never overlap, so two faces
// with the same place belong to two boxes that meet there face to face.
using FacePlace = std::array<float, 6>;

struct FacePlaceHash {
    std::size_t operator()(const FacePlace& place) const {
        std::size_t hash = 0;
        for (float value : place) hash = hash * 1000003u ^ std::hash<float>{}(value + 0.0f);  // -0 as 0
        return hash;
    }
};

FacePlace PlaceOf(const OctreeBox& box, int face) {
    switch (face) {
        case 0: return {2, box.z0, box.x0, box.x1, box.y0, box.y1};
        case 1: return {2, box.z1, box.x0, box.x1, box.y0, box.y1};
        case 2: return {1, box.y1, box.x0, box.x1, box.z0, box.z1};
        case 3: return {1, box.y0, box.x0, box.x1, box.z0, box.z1};
        case 4: return {0, box.x0, box.y0, box.y1, box.z0, box.z1};
        default: return {0, box.x1, box.y0, box.y1, box.z0, box.z1};
    }
}

}  // namespace

int MinMaxOctree::Draw(int depth) const {
    assert(platform::GLWindow::IsContextCurrent() && "octree boxes are drawn into the current context");
    const std::vector<OctreeBox> boxes = VisibleBoxes(depth);
    for (const OctreeBox& box : boxes) {
        glBegin(GL_QUADS);
        for (const auto& quad : BoxQuads) EmitQuad(box, quad);
        glEnd();
    }
    return static_cast<int>(boxes.size());
}

int MinMaxOctree::DrawOuterFaces(int depth) const {
    assert(platform::GLWindow::IsContextCurrent() && "octree boxes are drawn into the current context");
    const std::vector<OctreeBox> boxes = VisibleBoxes(depth);
    std::vector<FacePlace> places;
    places.reserve(boxes.size() * 6);
    std::unordered_map<FacePlace, int, FacePlaceHash> uses;
    uses.reserve(boxes.size() * 6);
    for (const OctreeBox& box : boxes)
        for (int face = 0; face < 6; ++face) ++uses[places.emplace_back(PlaceOf(box, face))];
    int drawn = 0;
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (uses.at(places[i]) != 1) continue;
        EmitQuad(boxes[i / 6], BoxQuads[i % 6]);
        ++drawn;
    }
    glEnd();
    return drawn;
}

#include "volume/MinMaxOctree.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>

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

MinMaxOctree::~MinMaxOctree() = default;

void MinMaxOctree::ClearChildren() {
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

}  // namespace

void MinMaxOctree::ScanLeaf(const OctreeSource& source) {
    if (!source.voxels)
        return;
    const ScanRange xr = CoveringRange(source.nx, corners_[0][0], corners_[7][0]);
    const ScanRange yr = CoveringRange(source.ny, corners_[0][1], corners_[7][1]);
    const ScanRange zr = CoveringRange(source.nz, corners_[0][2], corners_[7][2]);
    // Four independent accumulators per bound keep the comparisons of one
    // row out of each other's way.
    float lo[4] = {minimum_, minimum_, minimum_, minimum_};
    float hi[4] = {maximum_, maximum_, maximum_, maximum_};
    const int width = xr.end - xr.start;
    for (int z = zr.start; z < zr.end; ++z) {
        for (int y = yr.start; y < yr.end; ++y) {
            const float* row = source.voxels +
                               std::size_t(source.nx) * (std::size_t(y) + std::size_t(source.ny) * std::size_t(z)) +
                               std::size_t(xr.start);
            int x = 0;
            for (; x + 4 <= width; x += 4) {
                for (int k = 0; k < 4; ++k) {
                    lo[k] = TakeMin(row[x + k], lo[k]);
                    hi[k] = TakeMax(row[x + k], hi[k]);
                }
            }
            for (; x < width; ++x) {
                lo[0] = TakeMin(row[x], lo[0]);
                hi[0] = TakeMax(row[x], hi[0]);
            }
        }
    }
    for (int k = 0; k < 4; ++k) {
        minimum_ = TakeMin(lo[k], minimum_);
        maximum_ = TakeMax(hi[k], maximum_);
    }
}

void MinMaxOctree::Build(const OctreeSource& source, int lx, int ly, int lz, float x0, float x1, float y0, float y1,
                         float z0, float z1, int dx, int dy, int dz) {
    corners_ = {Point{x0, y0, z0}, Point{x1, y0, z0}, Point{x0, y1, z0}, Point{x1, y1, z0},
                Point{x0, y0, z1}, Point{x1, y0, z1}, Point{x0, y1, z1}, Point{x1, y1, z1}};
    minimum_ = 3.4028235e38f;
    maximum_ = -3.4028235e38f;
    lx = std::max(lx, 1);
    ly = std::max(ly, 1);
    lz = std::max(lz, 1);

    if (dx == lx && dy == ly && dz == lz) {
        ClearChildren();
        leaf_ = true;
        ScanLeaf(source);
        return;
    }

    struct Half {
        float a, b;
    };
    auto halves = [](float a, float b, bool split) {
        const float middle = (a + b) * 0.5f;
        return split ? std::array<Half, 2>{Half{a, middle}, Half{middle, b}} : std::array<Half, 2>{Half{a, b}, Half{a, b}};
    };
    const bool splitX = dx < lx, splitY = dy < ly, splitZ = dz < lz;
    const auto hx = halves(x0, x1, splitX);
    const auto hy = halves(y0, y1, splitY);
    const auto hz = halves(z0, z1, splitZ);
    // Slots an earlier build used but this one does not would keep stale blocks.
    for (int slot = 0; slot < 8; ++slot) {
        if (((slot & 1) && !splitX) || ((slot & 2) && !splitY) || ((slot & 4) && !splitZ))
            children_[slot].reset();
    }
    for (int iz = 0; iz < (splitZ ? 2 : 1); ++iz) {
        for (int iy = 0; iy < (splitY ? 2 : 1); ++iy) {
            for (int ix = 0; ix < (splitX ? 2 : 1); ++ix) {
                auto& child = children_[4 * iz + 2 * iy + ix];
                if (!child)
                    child = std::make_unique<MinMaxOctree>();
                child->Build(source, lx, ly, lz, hx[ix].a, hx[ix].b, hy[iy].a, hy[iy].b, hz[iz].a, hz[iz].b,
                             dx + (splitX ? 1 : 0), dy + (splitY ? 1 : 0), dz + (splitZ ? 1 : 0));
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
            child->ClearChildren();
            child->leaf_ = true;
        }
    }
    // All children of one and the same value: the node is that block.
    if (minimum_ == maximum_)
        ClearChildren();
    leaf_ = std::none_of(children_.begin(), children_.end(), [](const auto& child) { return bool(child); });
}

void MinMaxOctree::Cull(int depth, float low, float high) {
    culled_ = low > maximum_ || minimum_ > high;
    if (leaf_ || culled_ || depth <= 0)
        return;
    for (auto& child : children_) {
        if (child)
            child->Cull(depth - 1, low, high);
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

int MinMaxOctree::Draw(int depth) const {
    static constexpr int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {2, 6, 7, 3},
                                        {0, 1, 5, 4}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const std::vector<OctreeBox> boxes = VisibleBoxes(depth);
    for (const OctreeBox& box : boxes) {
        const float xs[2] = {box.x0, box.x1}, ys[2] = {box.y0, box.y1}, zs[2] = {box.z0, box.z1};
        glBegin(GL_QUADS);
        for (const auto& quad : quads) {
            for (int corner : quad) {
                const float x = xs[corner & 1], y = ys[(corner >> 1) & 1], z = zs[corner >> 2];
                glColor3f(x, y, z);
                glVertex3f(x, y, z);
            }
        }
        glEnd();
    }
    return static_cast<int>(boxes.size());
}

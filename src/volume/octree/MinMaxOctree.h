#pragma once
// The smallest and largest voxel value per block of a volume, as a tree of
// boxes over the texture-coordinate cube [0, 1]^3. Culling it against the
// visible value range tells which blocks can hold anything visible; their
// boxes, coloured with their own texture coordinates, are what the ray caster
// rasterises to find where rays enter and leave the occupied part of a volume.
//
// The volume holds the root by value; children are heap nodes owned by their
// parent. Only the root's lock and display list are used.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The voxels a tree is built over: index x + nx * (y + ny * z). An empty
// source has no data and zero dimensions.
struct OctreeSource {
    const float* voxels = nullptr;
    int nx = 0;
    int ny = 0;
    int nz = 0;
};

// How many times each axis is halved: on the way from the root to a leaf
// (the level counts of a tree), or from the root to one node (its depth).
struct OctreeLevels {
    int x = 1;
    int y = 1;
    int z = 1;
};

// -1 for 0, otherwise how many times n can be halved before it reaches 1.
int FloorLog2(int n);

// The level counts a volume of these dimensions builds with: leaf blocks of
// 8 to 16 voxels in x and y and 4 to 8 in z (for volumes at least that big).
// Counts below 1 are left for MinMaxOctree::Build to raise.
OctreeLevels OctreeLevelsFor(int nx, int ny, int nz);

// One axis-aligned box in texture coordinates.
struct OctreeBox {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    bool operator==(const OctreeBox&) const = default;
};

// Where a tree starts: the whole texture-coordinate cube, not yet halved.
constexpr OctreeBox OctreeUnitBox{0, 1, 0, 1, 0, 1};
constexpr OctreeLevels OctreeRootDepth{0, 0, 0};

class MinMaxOctree {
public:
    using Point = std::array<float, 3>;

    MinMaxOctree();
    ~MinMaxOctree();
    MinMaxOctree(const MinMaxOctree&) = delete;
    MinMaxOctree& operator=(const MinMaxOctree&) = delete;

    // Recursive, so the volume may hold it across calls that take it again.
    std::recursive_mutex& Lock() { return lock_; }

    unsigned GetDisplayList() const { return displayList_; }
    void SetDisplayList(unsigned list);
    // The list of the visible boxes' outer faces (DrawOuterFaces).
    unsigned GetOuterFaceList() const { return outerFaceList_; }
    void SetOuterFaceList(unsigned list);

    // Moves on with every change to the tree (build, cull, children
    // cleared, display list), so a reader can tell that what it made from
    // the tree is still current. The values come from one sequence shared
    // by all trees: a new tree at a freed one's address never repeats a
    // count the old one had.
    std::uint64_t GetChangeCount() const { return changeCount_.load(); }

    // Builds the node over `box`, reached after halving each axis `depth`
    // times, for a tree whose leaves lie `levels` halvings below the root
    // (level counts below 1 count as 1). The root is built with the unit
    // box and depth 0.
    void Build(const OctreeSource& source, OctreeLevels levels, const OctreeBox& box = OctreeUnitBox,
               const OctreeLevels& depth = OctreeRootDepth);

    // Marks the blocks whose value range misses [low, high], going at most
    // `depth` levels down.
    void Cull(int depth, float low, float high);

    // Emits the visible boxes as GL quads (colour = position) into the
    // current context or display list being recorded; returns their number.
    // Debug builds check that a context is current.
    int Draw(int depth) const;
    // Emits the faces of the visible boxes that no other visible box meets
    // face to face, as Draw emits them, in one batch; returns their number.
    // From outside the boxes, nearer than the far plane and past the near
    // one, the nearest and farthest of these faces along every ray are the
    // nearest and farthest of all Draw's faces: a shared face lies inside
    // the boxes' union. Far fewer faces to rasterise where many boxes show.
    int DrawOuterFaces(int depth) const;
    // The boxes Draw emits, in the same order.
    std::vector<OctreeBox> VisibleBoxes(int depth) const;

    void ClearChildren();

    bool IsLeaf() const { return leaf_; }
    bool IsCulled() const { return culled_; }
    bool IsFullyVisible() const { return fullyVisible_; }
    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }
    const MinMaxOctree* GetChild(int slot) const { return children_[slot].get(); }
    const Point& GetCorner(int index) const { return corners_[index]; }
    OctreeBox GetBox() const;

private:
    struct LeafGrid;
    // A node's first leaf in the grid, along each axis.
    struct GridIndex {
        int x = 0, y = 0, z = 0;
    };
    void BuildNode(const LeafGrid& grid, const OctreeLevels& levels, const OctreeBox& box, const OctreeLevels& depth,
                   const GridIndex& first);
    void CollectBoxes(int depth, std::vector<OctreeBox>& boxes) const;
    void CullNode(int depth, float low, float high);
    void DropChildren();
    void Changed();

    std::recursive_mutex lock_;
    // Atomic: a renderer compares it before taking the lock.
    std::atomic<std::uint64_t> changeCount_;
    unsigned displayList_ = 0;
    unsigned outerFaceList_ = 0;
    bool leaf_ = true;
    // Slot = 4 * zHalf + 2 * yHalf + xHalf, each half 0 (lower) or 1 (upper).
    std::array<std::unique_ptr<MinMaxOctree>, 8> children_;
    // (x0,y0,z0), (x1,y0,z0), (x0,y1,z0), (x1,y1,z0), then the same at z1.
    std::array<Point, 8> corners_{};
    float minimum_ = 3.4028235e38f;
    float maximum_ = -3.4028235e38f;
    bool culled_ = false;
    bool fullyVisible_ = false;
};

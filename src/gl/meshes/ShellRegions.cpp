#include "gl/meshes/ShellRegions.h"

#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <algorithm>
#include <vector>

namespace {

// Marks, from the seed, the whole region of voxels for which `inside`
// holds, in `seen`; returns its size. A stack of voxel indices, so deep
// regions need no recursion.
template <class Inside>
std::int64_t FloodRegion(std::int64_t seed, const int dims[3], const Inside& inside, std::vector<bool>& seen,
                         std::vector<std::int64_t>& stack) {
    const std::int64_t nx = dims[0], ny = dims[1], nz = dims[2], plane = nx * ny;
    std::int64_t size = 0;
    stack.clear();
    stack.push_back(seed);
    seen[std::size_t(seed)] = true;
    while (!stack.empty()) {
        const std::int64_t index = stack.back();
        stack.pop_back();
        ++size;
        const std::int64_t x = index % nx, y = index / nx % ny, z = index / plane;
        const auto visit = [&](std::int64_t n) {
            if (seen[std::size_t(n)] || !inside(n)) return;
            seen[std::size_t(n)] = true;
            stack.push_back(n);
        };
        if (x > 0) visit(index - 1);
        if (x + 1 < nx) visit(index + 1);
        if (y > 0) visit(index - nx);
        if (y + 1 < ny) visit(index + nx);
        if (z > 0) visit(index - plane);
        if (z + 1 < nz) visit(index + plane);
    }
    return size;
}

// Whether the voxel lies on the image's outer layer.
bool OnBorder(std::int64_t index, const int dims[3]) {
    const std::int64_t nx = dims[0], ny = dims[1], plane = nx * ny;
    const std::int64_t x = index % nx, y = index / nx % ny, z = index / plane;
    return x == 0 || y == 0 || z == 0 || x + 1 == nx || y + 1 == ny || z + 1 == dims[2];
}

// Raises the voxels of every region below the value that does not reach the
// border and has fewer than `smallestKept` voxels to the value.
template <class T>
std::int64_t FillSmallCavities(T* values, const int dims[3], double isoValue, std::int64_t smallestKept) {
    if (smallestKept <= 0) return 0;
    const std::int64_t count = std::int64_t(dims[0]) * dims[1] * dims[2];
    const auto below = [&](std::int64_t i) { return double(values[i]) < isoValue; };
    std::vector<bool> seen(std::size_t(count), false);
    std::vector<std::int64_t> stack;
    std::vector<std::int64_t> small;
    for (std::int64_t i = 0; i < count; ++i) {
        if (seen[std::size_t(i)] || !below(i)) continue;
        bool border = false;
        const auto cavity = [&](std::int64_t n) {
            if (!below(n)) return false;
            border = border || OnBorder(n, dims);
            return true;
        };
        border = OnBorder(i, dims);
        if (FloodRegion(i, dims, cavity, seen, stack) < smallestKept && !border) small.push_back(i);
    }
    // Each small cavity marked again on its own and raised.
    std::vector<bool> filled(std::size_t(count), false);
    const T level = T(isoValue);
    for (const std::int64_t seed : small) FloodRegion(seed, dims, below, filled, stack);
    for (std::int64_t i = 0; i < count; ++i)
        if (filled[std::size_t(i)]) values[i] = level;
    return std::int64_t(small.size());
}

template <class T>
ShellRegionCount KeepLargest(T* values, const int dims[3], double isoValue) {
    const std::int64_t count = std::int64_t(dims[0]) * dims[1] * dims[2];
    // The marching cubes' own test: a voxel at the value counts as inside.
    const auto inside = [&](std::int64_t i) { return double(values[i]) >= isoValue; };
    std::vector<bool> seen(std::size_t(count), false);
    std::vector<std::int64_t> stack;
    ShellRegionCount result;
    std::int64_t keptSeed = -1;
    for (std::int64_t i = 0; i < count; ++i) {
        if (seen[std::size_t(i)] || !inside(i)) continue;
        const std::int64_t size = FloodRegion(i, dims, inside, seen, stack);
        ++result.regions;
        if (size > result.keptVoxels) {
            result.keptVoxels = size;
            keptSeed = i;
        }
    }
    if (result.regions < 2) return result;
    // The kept region marked again on its own; every other wall voxel goes
    // below the value.
    std::vector<bool> kept(std::size_t(count), false);
    FloodRegion(keptSeed, dims, inside, kept, stack);
    const T below = T(std::min(isoValue, 0.0) - 1.0);
    for (std::int64_t i = 0; i < count; ++i)
        if (!kept[std::size_t(i)] && inside(i)) values[i] = below;
    return result;
}

}  // namespace

ShellRegionCount KeepLargestSolidRegion(vtkImageData* image, double isoValue, std::int64_t smallestCavityKept) {
    if (!image || !image->GetPointData()) return {};
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    if (!scalars || scalars->GetNumberOfComponents() != 1) return {};
    int dims[3];
    image->GetDimensions(dims);
    if (dims[0] <= 0 || dims[1] <= 0 || dims[2] <= 0) return {};
    if (scalars->GetNumberOfTuples() != vtkIdType(dims[0]) * dims[1] * dims[2]) return {};
    if (auto* floats = vtkFloatArray::SafeDownCast(scalars)) {
        ShellRegionCount count = KeepLargest(floats->GetPointer(0), dims, isoValue);
        count.filledCavities = FillSmallCavities(floats->GetPointer(0), dims, isoValue, smallestCavityKept);
        floats->Modified();
        return count;
    }
    if (auto* doubles = vtkDoubleArray::SafeDownCast(scalars)) {
        ShellRegionCount count = KeepLargest(doubles->GetPointer(0), dims, isoValue);
        count.filledCavities = FillSmallCavities(doubles->GetPointer(0), dims, isoValue, smallestCavityKept);
        doubles->Modified();
        return count;
    }
    return {};
}

#include "gl/meshes/EllipsoidErosion.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSetGet.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "foundation/threads/ParallelFor.h"

namespace {

// One axis of VTK's kernel: K voxels, the middle at K / 2, so the kernel
// reaches from -K/2 to K - 1 - K/2 about the voxel (one further back than
// forward for an even K). The ellipsoid is centred at (K - 1) / 2 with
// radius K / 2, so kernel voxel t lies 2(t + K/2) - (K - 1) half-voxels
// from its centre: in exact terms the ellipsoid holds t when the sum of
// (that / K)² over the axes is at most 1.
struct KernelAxis {
    int size;
    int middle() const { return size / 2; }
    int first() const { return -middle(); }
    int last() const { return size - 1 - middle(); }
    std::int64_t halfSteps(int t) const { return 2 * std::int64_t(t + middle()) - (size - 1); }
};

// vtkImageEllipsoidSource's test for kernel voxel i, in its own double
// arithmetic, which is what VTK's erosion uses.
bool VtkEllipsoidHolds(const glm::ivec3& index, const glm::ivec3& size) {
    double s[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double centre = double(size[axis] - 1) * 0.5;
        const double radius = double(size[axis]) * 0.5;
        const double temp = (double(index[axis]) - centre) / radius;
        s[axis] = temp * temp;
    }
    return !(s[0] + s[1] + s[2] > 1.0);
}

// The exact test scaled to integers: Σ halfSteps² · (L / K²) <= L, with L the
// least common multiple of the K². Returns false where L grows too large
// for the passes' integers or where the exact test and VTK's double one
// disagree on any kernel voxel (then the caller keeps VTK's filter).
bool IntegerWeights(const glm::ivec3& size, std::int64_t limitOfL, std::int64_t& L, glm::i64vec3& weights) {
    L = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const std::int64_t squared = std::int64_t(size[axis]) * size[axis];
        L = std::lcm(L, squared);
        if (L > limitOfL) return false;
    }
    for (int axis = 0; axis < 3; ++axis) weights[axis] = L / (std::int64_t(size[axis]) * size[axis]);
    const KernelAxis axes[3] = {{size.x}, {size.y}, {size.z}};
    for (int k = 0; k < size.z; ++k)
        for (int j = 0; j < size.y; ++j)
            for (int i = 0; i < size.x; ++i) {
                const glm::ivec3 t(i - axes[0].middle(), j - axes[1].middle(), k - axes[2].middle());
                std::int64_t sum = 0;
                for (int axis = 0; axis < 3; ++axis) {
                    const std::int64_t h = axes[axis].halfSteps(t[axis]);
                    sum += h * h * weights[axis];
                }
                if ((sum <= L) != VtkEllipsoidHolds({i, j, k}, size)) return false;
            }
    return true;
}

// One axis of the distance transform: out(x) = min over the kernel's reach
// t along the axis, x + t inside the image, of in(x + t) + cost(t), capped
// at `far`. Rows along x are the inner loops, so every axis runs over
// contiguous memory. Each output row reads input rows only, so the slices
// run on all processors.
template <class T>
void MinPlusPass(const std::vector<T>& in, std::vector<T>& out, const int dims[3], int axis, const KernelAxis& kernel,
                 std::int64_t weight, T far) {
    std::vector<T> costs;
    for (int t = kernel.first(); t <= kernel.last(); ++t) {
        const std::int64_t h = kernel.halfSteps(t);
        costs.push_back(T(h * h * weight));
    }
    const std::int64_t rowLength = dims[0];
    const std::int64_t sliceLength = rowLength * dims[1];
    out.assign(in.size(), far);
    ParallelFor(std::size_t(dims[2]), [&](std::size_t slice) {
        const int z = int(slice);
        for (int y = 0; y < dims[1]; ++y) {
            const std::int64_t row = z * sliceLength + y * rowLength;
            T* const target = out.data() + row;
            for (int t = kernel.first(); t <= kernel.last(); ++t) {
                const T cost = costs[std::size_t(t - kernel.first())];
                std::int64_t begin = 0, end = rowLength, shift = 0;
                if (axis == 0) {
                    begin = std::max<std::int64_t>(0, -t);
                    end = std::min<std::int64_t>(rowLength, rowLength - t);
                    shift = t;
                } else if (axis == 1) {
                    if (y + t < 0 || y + t >= dims[1]) continue;
                    shift = t * rowLength;
                } else {
                    if (z + t < 0 || z + t >= dims[2]) continue;
                    shift = t * sliceLength;
                }
                const T* const source = in.data() + row + shift;
                for (std::int64_t x = begin; x < end; ++x) target[x] = std::min<T>(target[x], T(source[x] + cost));
            }
            for (std::int64_t x = 0; x < rowLength; ++x) target[x] = std::min(target[x], far);
        }
    });
}

// 0 at the image's 0 voxels, `far` at its 1 voxels; false for any other value.
template <class Value, class T>
bool SeedZeros(const Value* values, std::vector<T>& seeds, T far) {
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        if (values[i] == Value(0))
            seeds[i] = 0;
        else if (values[i] == Value(1))
            seeds[i] = far;
        else
            return false;
    }
    return true;
}

// Zeroes the voxels that have a 0 within the ellipsoid.
template <class Value, class T>
void ZeroReached(Value* values, const std::vector<T>& distances, std::int64_t L) {
    for (std::size_t i = 0; i < distances.size(); ++i)
        if (distances[i] <= L) values[i] = Value(0);
}

template <class T>
vtkSmartPointer<vtkImageData> Erode(vtkImageData* binary, const glm::ivec3& kernelSize, std::int64_t L,
                                    const glm::i64vec3& weights) {
    vtkDataArray* scalars = binary->GetPointData()->GetScalars();
    int dims[3];
    binary->GetDimensions(dims);
    const std::size_t count = std::size_t(dims[0]) * dims[1] * dims[2];
    if (count == 0 || std::size_t(scalars->GetNumberOfTuples()) != count) return nullptr;
    // Past L a voxel is out of reach whatever the other axes add.
    const T far = T(L + 1);
    std::vector<T> a(count), b;
    bool binaryValues = false;
    switch (scalars->GetDataType()) {
        vtkTemplateMacro(binaryValues = SeedZeros(static_cast<const VTK_TT*>(scalars->GetVoidPointer(0)), a, far));
        default:
            return nullptr;
    }
    if (!binaryValues) return nullptr;
    const KernelAxis axes[3] = {{kernelSize.x}, {kernelSize.y}, {kernelSize.z}};
    MinPlusPass(a, b, dims, 0, axes[0], weights[0], far);
    MinPlusPass(b, a, dims, 1, axes[1], weights[1], far);
    MinPlusPass(a, b, dims, 2, axes[2], weights[2], far);

    auto eroded = vtkSmartPointer<vtkImageData>::New();
    eroded->DeepCopy(binary);
    vtkDataArray* out = eroded->GetPointData()->GetScalars();
    switch (out->GetDataType()) {
        vtkTemplateMacro(ZeroReached(static_cast<VTK_TT*>(out->GetVoidPointer(0)), b, L));
        default:
            return nullptr;
    }
    return eroded;
}

}  // namespace

vtkSmartPointer<vtkImageData> ErodeByEllipsoid(vtkImageData* binary, glm::ivec3 kernelSize) {
    if (!binary || !binary->GetPointData()->GetScalars() || binary->GetNumberOfScalarComponents() != 1)
        return nullptr;
    if (kernelSize.x < 1 || kernelSize.y < 1 || kernelSize.z < 1) return nullptr;
    // 32-bit sums while 2L + 1 fits them, else 64-bit ones; no wider L.
    std::int64_t L = 0;
    glm::i64vec3 weights;
    if (!IntegerWeights(kernelSize, std::int64_t(1) << 60, L, weights)) return nullptr;
    if (L < (std::int64_t(1) << 29)) return Erode<std::int32_t>(binary, kernelSize, L, weights);
    return Erode<std::int64_t>(binary, kernelSize, L, weights);
}

#pragma once
// The voxel storage of volumes. Volumes run to hundreds of megabytes, and
// the first write to fresh memory is what costs most (every page faults in);
// a plain vector would zero all of it on one thread before the conversion
// writes it again. This vector leaves new elements unset, so that the
// conversions fill fresh memory once, on all cores.
//
// resize(n) therefore leaves new voxels indeterminate: write resize(n, 0.0f)
// where zeros are meant.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using VoxelVector = std::vector<float, DefaultInitAllocator<float>>;

// Runs work(begin, end) over consecutive slices of [0, count) on the ITK
// thread pool and returns when all are done. Each voxel's result depends
// only on its own index, so the split never changes a value.
void ForVoxelSlices(std::size_t count, const std::function<void(std::size_t begin, std::size_t end)>& work);

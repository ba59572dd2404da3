#include "volume/data/VoxelVector.h"

#include <itkMultiThreaderBase.h>

#include <algorithm>

void ForVoxelSlices(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
    // Slices of a few megabytes: large enough that the per-slice call costs
    // nothing, small enough that the pool stays balanced.
    constexpr std::size_t slice = std::size_t(1) << 20;
    const std::size_t slices = (count + slice - 1) / slice;
    if (slices <= 1) {
        if (count > 0) work(0, count);
        return;
    }
    auto threader = itk::MultiThreaderBase::New();
    threader->ParallelizeArray(
        0, slices,
        [&](itk::SizeValueType i) {
            const std::size_t begin = i * slice;
            work(begin, std::min(count, begin + slice));
        },
        nullptr);
}

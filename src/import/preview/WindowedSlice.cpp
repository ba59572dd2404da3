#include "import/preview/WindowedSlice.h"

#include <itkExtractImageFilter.h>
#include <itkImage.h>
#include <itkUnaryFunctorImageFilter.h>

#include "foundation/logging/Log.h"

namespace {

using Volume = itk::Image<float, 3>;
using Slice = itk::Image<float, 2>;
using ByteSlice = itk::Image<std::uint8_t, 2>;

// WindowedByte as ITK's pixel functor.
struct ByteWindow {
    float minimum = 0.0f;
    float maximum = 0.0f;

    std::uint8_t operator()(float value) const { return WindowedByte(value, minimum, maximum); }
    bool operator==(const ByteWindow& other) const {
        return minimum == other.minimum && maximum == other.maximum;
    }
    bool operator!=(const ByteWindow& other) const { return !(*this == other); }
};

}  // namespace

std::uint8_t WindowedByte(float value, float minimum, float maximum) {
    // Written so that every comparison with a NaN falls to 0.
    if (!(value >= minimum)) return 0;
    if (value >= maximum) return 255;
    // minimum < value < maximum here, yet a window of infinite width has no
    // finite fraction: only a fraction strictly between 0 and 1 is scaled.
    const double fraction = (double(value) - double(minimum)) / (double(maximum) - double(minimum));
    if (!(fraction > 0.0)) return 0;
    if (!(fraction < 1.0)) return 255;
    return std::uint8_t(fraction * 255.0);
}

std::vector<std::uint8_t> WindowedSlice(const Volume& volume, std::int64_t index, float minimum, float maximum) {
    Volume::RegionType region = volume.GetLargestPossibleRegion();
    if (index < 0 || std::uint64_t(index) >= region.GetSize(2)) return {};
    try {
        // A pipeline sets its input's requested region; a graft shares the
        // voxels but not that state, so the volume itself stays untouched.
        const Volume::Pointer input = Volume::New();
        input->Graft(&volume);
        region.SetIndex(2, region.GetIndex(2) + index);
        region.SetSize(2, 0);
        using Extract = itk::ExtractImageFilter<Volume, Slice>;
        const Extract::Pointer extract = Extract::New();
        extract->SetInput(input);
        extract->SetExtractionRegion(region);
        extract->SetDirectionCollapseToIdentity();
        using Window = itk::UnaryFunctorImageFilter<Slice, ByteSlice, ByteWindow>;
        const Window::Pointer window = Window::New();
        window->SetInput(extract->GetOutput());
        window->SetFunctor(ByteWindow{minimum, maximum});
        window->Update();
        const ByteSlice* bytes = window->GetOutput();
        const std::size_t count = bytes->GetLargestPossibleRegion().GetNumberOfPixels();
        return std::vector<std::uint8_t>(bytes->GetBufferPointer(), bytes->GetBufferPointer() + count);
    } catch (const itk::ExceptionObject& error) {
        Log(String("Cannot window the slice: ") + error.GetDescription(), true);
        return {};
    }
}

// Converting a 256 x 256 x 128 RGB image of bytes into a colour volume,
// against what ITK alone needs to turn the same image into float fractions
// (a per-pixel functor filter dividing each component by 255). The
// conversion also computes the volume's content hash. The export back to
// ITK copies nothing; its time is shown alone, without a ratio.
#include <benchmark/benchmark.h>
#include <itkImage.h>
#include <itkRGBPixel.h>
#include <itkUnaryFunctorImageFilter.h>

#include <cstdint>

#include "support/BaselineRatio.h"
#include "volume/data/RGBVolume.h"
#include "volume/support/ItkTestImages.h"

namespace {

using ByteImage = itk::Image<itk::RGBPixel<unsigned char>, 3>;
using FloatImage = itk::Image<itk::RGBPixel<float>, 3>;

constexpr itk::SizeValueType Width = 256, Height = 256, Depth = 128;
// Counts the bytes of the source image, 256 * 256 * 128 * 3 = 25,165,824. Both conversions are
// measured against this same figure, so the ratio of their throughputs is the ratio of their
// times.
constexpr std::int64_t PixelBytes = std::int64_t(Width) * Height * Depth * 3;

// A smooth colour ramp per axis.
ByteImage::Pointer ColourImage() {
    // Built on the first call and shared by every benchmark here; each calls this before its timed
    // loop, so filling the image is not measured.
    static ByteImage::Pointer image = [] {
        testimages::Geometry geometry;
        geometry.size = {Width, Height, Depth};
        geometry.spacing = {0.5, 0.5, 1.0};
        auto made = testimages::MakeImage<itk::RGBPixel<unsigned char>>(geometry, [](std::size_t) { return 0; });
        itk::RGBPixel<unsigned char>* pixels = made->GetBufferPointer();
        for (std::size_t i = 0; i < std::size_t(Width) * Height * Depth; ++i) {
            // The index runs along x first, then y, then z. For i = 66309 (one slice, three rows
            // and five pixels in) the pixel is (5, 3, 2). Blue is doubled to span the 128 slices
            // and peaks at 2 * 127 = 254, which still fits a byte.
            pixels[i].Set(static_cast<unsigned char>(i % Width), static_cast<unsigned char>((i / Width) % Height),
                          static_cast<unsigned char>(2 * (i / (Width * Height))));
        }
        return made;
    }();
    return image;
}

struct ToFractions {
    itk::RGBPixel<float> operator()(const itk::RGBPixel<unsigned char>& p) const {
        itk::RGBPixel<float> out;
        for (unsigned c = 0; c < 3; ++c) out[c] = static_cast<float>(p[c]) / 255.0f;
        return out;
    }
    // The functor has no state, so two of them are always interchangeable; ITK compares functors
    // to decide whether a filter has changed.
    bool operator==(const ToFractions&) const { return true; }
    bool operator!=(const ToFractions&) const { return false; }
};

void BM_Colour_ItkToFractions(benchmark::State& state) {
    const ByteImage::Pointer image = ColourImage();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // A new filter each time, because ITK would not run an up-to-date filter again on Update.
        // Allocating the output is therefore part of the time.
        auto filter = itk::UnaryFunctorImageFilter<ByteImage, FloatImage, ToFractions>::New();
        filter->SetInput(image);
        filter->Update();
        benchmark::DoNotOptimize(filter->GetOutput()->GetBufferPointer());
    }
    // Stored under "colour" and 0, the same key BM_Colour_FromRGB8Image looks up.
    RecordBaseline("colour", 0, timer.Finish(PixelBytes));
}

void BM_Colour_FromRGB8Image(benchmark::State& state) {
    const ByteImage::Pointer image = ColourImage();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        // Made inside the loop, so each pass starts from an empty volume, as the ITK side starts
        // from a new filter.
        RGBVolume volume;
        if (!volume.FromRGB8Image("colour", image)) {
            state.SkipWithError("the colour image was refused");
            return;
        }
        benchmark::DoNotOptimize(volume.voxels.data());
    }
    ReportAgainstBaseline(state, "colour", 0, timer.Finish(PixelBytes));
}

void BM_Colour_ExportRGB(benchmark::State& state) {
    auto volume = std::make_shared<RGBVolume>();
    if (!volume->FromRGB8Image("colour", ColourImage())) {
        state.SkipWithError("the colour image was refused");
        return;
    }
    // The returned image is a temporary, so each pass times both making and releasing it.
    for (auto _ : state) benchmark::DoNotOptimize(RGBVolume::ToItkImageRGB(volume).GetPointer());
}

// Registered first, since benchmarks run in this order and the next one needs the recorded
// baseline.
BENCHMARK(BM_Colour_ItkToFractions)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Colour_FromRGB8Image)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Colour_ExportRGB)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// Converting a 512 x 512 x 300 CT series of signed 16-bit pixels into a
// volume, against what ITK alone needs to turn the same image into floats:
// the minimum and maximum pass plus the intensity-rescale filter. The
// conversion also computes the volume's content hash; the hash is measured
// on its own as well, to show what remains of the conversion without it.
#include <benchmark/benchmark.h>
#include <itkImage.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <itkRescaleIntensityImageFilter.h>

#include <cmath>
#include <cstdint>

#include "support/BaselineRatio.h"
#include "volume/support/ItkTestImages.h"
#include "volume/data/SeriesVolume.h"

namespace {

using ShortImage = itk::Image<short, 3>;
using FloatImage = itk::Image<float, 3>;

// Air around a body of soft tissue with a denser core.
ShortImage::Pointer SeriesImage() {
    static ShortImage::Pointer image = [] {
        testimages::Geometry geometry;
        geometry.size = {512, 512, 300};
        geometry.spacing = {0.7, 0.7, 1.25};
        return testimages::MakeImage<short>(geometry, [](std::size_t i) {
            const double x = double(i % 512) / 256.0 - 1.0, y = double((i / 512) % 512) / 256.0 - 1.0;
            const double r = x * x + y * y;
            if (r > 0.8) return -1024.0;
            return 40.0 + 900.0 * std::exp(-8.0 * r) + double(i % 17);
        });
    }();
    return image;
}

constexpr std::int64_t PixelBytes = std::int64_t(512) * 512 * 300 * sizeof(short);

void BM_Series_ItkMinMaxRescale(benchmark::State& state) {
    const ShortImage::Pointer image = SeriesImage();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        auto calculator = itk::MinimumMaximumImageCalculator<ShortImage>::New();
        calculator->SetImage(image);
        calculator->Compute();
        benchmark::DoNotOptimize(calculator->GetMinimum());
        auto rescale = itk::RescaleIntensityImageFilter<ShortImage, FloatImage>::New();
        rescale->SetInput(image);
        rescale->SetOutputMinimum(0.0f);
        rescale->SetOutputMaximum(1.0f);
        rescale->Update();
        benchmark::DoNotOptimize(rescale->GetOutput()->GetBufferPointer());
    }
    RecordBaseline("series", 0, timer.Finish(PixelBytes));
}

void BM_Series_FromShortImage(benchmark::State& state) {
    const ShortImage::Pointer image = SeriesImage();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        SeriesVolume volume("Imported Volume Objects");
        if (!volume.FromShortImage("CT", image)) {
            state.SkipWithError("the series image was refused");
            return;
        }
        benchmark::DoNotOptimize(volume.voxels.data());
    }
    ReportAgainstBaseline(state, "series", 0, timer.Finish(PixelBytes));
}

// The content hash alone, over the voxels of the converted volume.
void BM_Series_ContentHashOnly(benchmark::State& state) {
    SeriesVolume converted("Imported Volume Objects");
    if (!converted.FromShortImage("CT", SeriesImage())) {
        state.SkipWithError("the series image was refused");
        return;
    }
    ThroughputTimer timer(state);
    for (auto _ : state) {
        BasicVolumeTexture volume("");
        volume.voxels.swap(converted.voxels);
        benchmark::DoNotOptimize(volume.GetHash());
        volume.voxels.swap(converted.voxels);
    }
    ReportAgainstBaseline(state, "series", 0, timer.Finish(PixelBytes));
}

BENCHMARK(BM_Series_ItkMinMaxRescale)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Series_FromShortImage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Series_ContentHashOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

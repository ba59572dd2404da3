// The directly counted threshold histogram against ITK's
// ImageToHistogramFilter (automatic minimum and maximum) on the same values:
// the same bins, bin bounds and counts, down to values lying on a bin bound,
// a single value and ranges too narrow for the bins' float arithmetic.
#include <gtest/gtest.h>

#include <itkImage.h>
#include <itkImageToHistogramFilter.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "volume/data/ThresholdHistogram.h"

namespace {

using FloatImage = itk::Image<float, 3>;
// ValuesOnBinBounds divides by a literal 128, so it covers values on the bin bounds only while
// this stays 128.
constexpr unsigned Bins = 128;

// Lays the values out as an N x 1 x 1 image. Allocate does not clear the pixels, so the copy has
// to fill all N of them.
FloatImage::Pointer ImageOf(const std::vector<float>& values) {
    auto image = FloatImage::New();
    FloatImage::SizeType size{{values.size(), 1, 1}};
    image->SetRegions(FloatImage::RegionType(size));
    image->Allocate();
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    return image;
}

// Builds the reference histogram. Only the bin count is given; the bounds come from the values
// themselves.
ThresholdHistogramType::ConstPointer ItkHistogram(const std::vector<float>& values) {
    using Filter = itk::Statistics::ImageToHistogramFilter<FloatImage>;
    auto filter = Filter::New();
    filter->SetInput(ImageOf(values));
    // A float pixel has one component, so the histogram has one dimension and the size array one
    // entry.
    Filter::HistogramSizeType size(1);
    size[0] = Bins;
    filter->SetHistogramSize(size);
    filter->SetAutoMinimumMaximum(true);
    filter->Update();
    // The returned smart pointer takes its own reference, so the histogram outlives the filter
    // that made it.
    return filter->GetOutput();
}

// The fixed seed repeats the same values on each run. The generator goes to draw by reference, so
// it advances from one value to the next.
std::vector<float> Random(std::size_t count, const std::function<float(std::mt19937&)>& draw) {
    std::mt19937 generator(1234);
    std::vector<float> values(count);
    for (float& value : values) value = draw(generator);
    return values;
}

struct HistogramCase {
    const char* name;
    // A function rather than a vector, so that millions of floats are built when a case runs and
    // not when the tests are registered.
    std::function<std::vector<float>()> values;
    friend void PrintTo(const HistogramCase& c, std::ostream* out) { *out << c.name; }
};

const HistogramCase histogramCases[] = {
    {"UniformFractions",
     [] { return Random(300000, [](std::mt19937& g) { return std::uniform_real_distribution<float>(0, 1)(g); }); }},
    // More values than one counting slice: the slices' counts are merged.
    {"ScanWithBackgroundOverSeveralSlices",
     [] {
         return Random(3000000, [](std::mt19937& g) {
             if (std::bernoulli_distribution(0.4)(g)) return 0.0f;
             return std::clamp(std::normal_distribution<float>(0.45f, 0.08f)(g), 0.0f, 1.0f);
         });
     }},
    {"HounsfieldValues",
     [] { return Random(200000, [](std::mt19937& g) { return std::round(std::uniform_real_distribution<float>(-1024, 3071)(g)); }); }},
    // Every multiple of 1/128 lies on a bin bound or next to one.
    {"ValuesOnBinBounds",
     [] {
         std::vector<float> values;
         for (int repeat = 0; repeat < 50; ++repeat)
             for (int k = 0; k <= 128; ++k) values.push_back(float(k) / 128.0f);
         return values;
     }},
    {"ManyAtTheMaximum",
     [] {
         // 9998 values share the maximum 1.0, while a single 0.0 sets the minimum: the upper end
         // of the range must count in the same bin as ITK's.
         std::vector<float> values(10000, 1.0f);
         values[0] = 0.0f;
         values[1] = 0.5f;
         return values;
     }},
    {"OneValue", [] { return std::vector<float>(5000, 0.3f); }},
    // Two neighbouring floats: the bins' width rounds to nothing in float.
    {"TwoNeighbouringFloats",
     [] {
         std::vector<float> values(4000, 1.0f);
         // The range is one float step above 1, 2^-23. A 128th of it is 2^-30, which added to 1.0f
         // gives 1.0f again.
         for (std::size_t i = 0; i < values.size(); i += 3) values[i] = std::nextafter(1.0f, 2.0f);
         return values;
     }},
    {"NarrowRangeFarFromZero",
     [] { return Random(100000, [](std::mt19937& g) { return 1000.0f + std::uniform_real_distribution<float>(0, 0.01f)(g); }); }},
};

class ThresholdHistogramTable : public testing::TestWithParam<HistogramCase> {};

TEST_P(ThresholdHistogramTable, EqualsItksFilterBinForBin) {
    const std::vector<float> values = GetParam().values();
    const ThresholdHistogramType::ConstPointer expected = ItkHistogram(values);
    const ThresholdHistogramType::ConstPointer counted = CountThresholdHistogram(values.data(), values.size(), Bins);
    // Stops here on a null result, which the lines below would dereference. The size check
    // likewise guards the loop over the bins.
    ASSERT_TRUE(counted);
    ASSERT_EQ(counted->GetSize(0), expected->GetSize(0));
    EXPECT_EQ(counted->GetClipBinsAtEnds(), expected->GetClipBinsAtEnds());
    EXPECT_EQ(counted->GetTotalFrequency(), expected->GetTotalFrequency());
    for (unsigned j = 0; j < Bins; ++j) {
        // Bounds are compared exactly, with no tolerance: a difference in the last bit fails.
        EXPECT_EQ(counted->GetBinMin(0, j), expected->GetBinMin(0, j)) << "bin " << j;
        EXPECT_EQ(counted->GetBinMax(0, j), expected->GetBinMax(0, j)) << "bin " << j;
        // GetFrequency takes the bin first and the dimension second, the reverse of GetBinMin and
        // GetBinMax.
        EXPECT_EQ(counted->GetFrequency(j, 0), expected->GetFrequency(j, 0)) << "bin " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ThresholdHistogramTable, testing::ValuesIn(histogramCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThresholdHistogram, LeavesNoValuesAndNonFiniteValuesToTheFilter) {
    EXPECT_FALSE(CountThresholdHistogram(nullptr, 0, Bins));
    for (const float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        std::vector<float> values(1000, 0.25f);
        // One odd value among 999 finite ones, away from both ends, must be enough for a null
        // result.
        values[500] = odd;
        EXPECT_FALSE(CountThresholdHistogram(values.data(), values.size(), Bins)) << odd;
    }
}

}  // namespace

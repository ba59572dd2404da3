// The slice order: by location, then acquisition, then instance; locations
// that are not numbers last, and a strict weak ordering throughout.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

// An axial image at height `z` ("nan" reads as not a number).
ImportDicomImage::Pointer Slice(const std::string& z, const char* acquisition, int instance) {
    // The orientation gives the normal (0, 0, 1) and x and y are 0, so the slice location comes
    // out as `z` itself.
    auto dataset = MakeDataset({{DicomTags::Rows, "2"},
                                {DicomTags::Columns, "2"},
                                {DicomTags::ImageOrientationPatient, "1\\0\\0\\0\\1\\0"},
                                {DicomTags::InstanceNumber, std::to_string(instance).c_str()}});
    dataset->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + z).c_str());
    // A null acquisition leaves the tag out, and the image then reads 0 for it.
    if (acquisition) dataset->putAndInsertString(DCM_AcquisitionNumber, acquisition);
    auto image = std::make_shared<ImportDicomImage>();
    image->SetDataset(nullptr, dataset, "in-memory");
    return image;
}

// The instance number doubles as the identity of a slice in the expected result, so it has to be
// unique within a case even where it plays no part in the order.
struct OrderCase {
    const char* name;
    struct Entry {
        std::string z;
        const char* acquisition;
        int instance;
    };
    std::vector<Entry> filed;
    std::vector<int> sortedInstances;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class SliceOrderTable : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SliceOrderTable, SortsTheSeries) {
    auto series = std::make_shared<ImportDicomSeries>();
    for (const auto& entry : GetParam().filed) series->AddImage(Slice(entry.z, entry.acquisition, entry.instance));
    series->SortImages();
    std::vector<int> instances;
    for (const auto& image : series->GetImages()) instances.push_back(image->GetInstanceNumber());
    EXPECT_EQ(instances, GetParam().sortedInstances);
}

// Slices at one location are ordered by acquisition, with negative ones in front: -1, 0, 3 gives
// instances 9, 1, 2. Among negative acquisitions the instance number decides. In the last case -3
// comes first, then the two slices read as 0 by acquisition 1 and 2, then 3, which gives 4, 1, 3,
// 2.
const OrderCase OrderCases[] = {
    {"ByLocation", {{"5", "1", 1}, {"-2.5", "1", 2}, {"0", "1", 3}}, {2, 3, 1}},
    {"SameLocationByAcquisition", {{"1", "2", 1}, {"1", "1", 2}}, {2, 1}},
    {"NegativeAcquisitionsByInstance", {{"1", "-1", 7}, {"1", "-3", 4}, {"1", "-2", 5}}, {4, 5, 7}},
    {"NegativeAcquisitionBeforeOthers", {{"1", "0", 1}, {"1", "-1", 9}, {"1", "3", 2}}, {9, 1, 2}},
    // A "nan" position reads as absent, 0: such slices sort at location 0.
    {"NotANumberPositionsAtZero", {{"nan", "1", 1}, {"3", "1", 2}, {"nan", "2", 3}, {"-3", "1", 4}}, {4, 1, 3, 2}},
};

INSTANTIATE_TEST_SUITE_P(SliceOrder, SliceOrderTable, ::testing::ValuesIn(OrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// The order without the rule for locations that are not numbers.
bool FiniteOrder(const SliceKey& a, const SliceKey& b) {
    // Must not be given a location that is not a number: it differs from everything and is less
    // than nothing, so it would tie with both 1 and 2 although 1 sorts before 2.
    if (a.sliceLocation != b.sliceLocation) return a.sliceLocation < b.sliceLocation;
    // A negative `b` makes this false, which puts it in front of `a`. Two equal non-negative
    // acquisitions also give false both ways, so they tie and the instance number is not
    // consulted.
    if (a.acquisitionNumber >= 0) return a.acquisitionNumber < b.acquisitionNumber;
    // From here `a` is negative, so it precedes any `b` that is not; the instance number is
    // compared when both are negative.
    if (b.acquisitionNumber >= 0) return true;
    return a.instanceNumber < b.instanceNumber;
}

std::vector<SliceKey> RandomKeys(std::mt19937& random, std::size_t count) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN is listed twice to make it a quarter of the draws. 0.0 and -0.0 compare equal, so such a
    // pair has to be decided by the acquisition.
    const float locations[] = {nan, -inf, -2.5f, 0.0f, -0.0f, 1.0f, inf, nan};
    std::vector<SliceKey> keys(count);
    for (SliceKey& key : keys) {
        key.sliceLocation = locations[random() % std::size(locations)];
        // The generator's result is unsigned, so it is cast before 2 is subtracted; otherwise 0 -
        // 2 would wrap around. The range is -2 to 2, small enough for frequent ties on both sides
        // of zero.
        key.acquisitionNumber = std::int32_t(random() % 5) - 2;
        key.instanceNumber = std::int32_t(random() % 4);
    }
    return keys;
}

TEST(SliceOrder, IsAStrictWeakOrderingWithNotANumberLocations) {
    // A fixed seed and plain remainders instead of a distribution give the same keys on each run
    // and platform.
    std::mt19937 random(7);
    const std::vector<SliceKey> keys = RandomKeys(random, 60);
    const auto less = [](const SliceKey& a, const SliceKey& b) { return SliceOrder(a, b); };
    const auto equivalent = [&](const SliceKey& a, const SliceKey& b) { return !less(a, b) && !less(b, a); };
    for (const SliceKey& a : keys) {
        // The checks are, in turn: no key precedes itself, no two precede each other, "before"
        // carries over a chain of three, and so does being tied. std::sort has undefined behaviour
        // when one of these fails. Sixty keys make 216,000 triples.
        ASSERT_FALSE(less(a, a));
        for (const SliceKey& b : keys) {
            ASSERT_FALSE(less(a, b) && less(b, a));
            for (const SliceKey& c : keys) {
                ASSERT_TRUE(!(less(a, b) && less(b, c)) || less(a, c));
                // Reads as "if both pairs tie, the outer pair ties too". This is the property a
                // plain less-than on NaN breaks.
                ASSERT_TRUE(!(equivalent(a, b) && equivalent(b, c)) || equivalent(a, c));
            }
        }
    }
}

TEST(SliceOrder, RandomSeriesSortWithNotANumberLocationsLastAndTheRestInOrder) {
    std::mt19937 random(11);
    // The generator runs on across rounds, so each round sorts a different series.
    for (int round = 0; round < 20; ++round) {
        auto series = std::make_shared<ImportDicomSeries>();
        // "nan" positions read as 0, so these slices share a location with those at "0" and mix
        // with them by acquisition.
        const char* heights[] = {"nan", "-2.5", "0", "1", "1.25", "nan", "40"};
        for (int index = 0; index < 200; ++index) {
            const std::string acquisition = std::to_string(int(random() % 5) - 2);
            series->AddImage(Slice(heights[random() % std::size(heights)], acquisition.c_str(), int(random() % 6)));
        }
        series->SortImages();
        const auto images = series->GetImages();
        ASSERT_EQ(images.size(), 200u);
        bool unknownSeen = false;
        for (std::size_t index = 0; index < images.size(); ++index) {
            const SliceKey key = images[index]->GetSliceKey();
            const bool unknown = std::isnan(key.sliceLocation);
            // Once a location that is not a number has appeared, it may be followed by nothing but
            // others of its kind.
            ASSERT_FALSE(unknownSeen && !unknown) << "a located slice after one that is not at " << index;
            unknownSeen = unknownSeen || unknown;
            // The first slice has no predecessor, and FiniteOrder does not hold for a location
            // that is not a number.
            if (index == 0 || unknown) continue;
            // Asks whether the slice belongs before its predecessor, so ties pass in either order.
            // Comparing neighbours is enough because the order is transitive.
            ASSERT_FALSE(FiniteOrder(key, images[index - 1]->GetSliceKey())) << "out of order at " << index;
        }
    }
}

}  // namespace

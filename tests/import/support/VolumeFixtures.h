#pragma once
// The generated volume files (tests/tools/volume_fixtures.py, run by CTest
// before the import tests) and what a reader must make of each: the
// "<file>.expected.json" beside it, from nibabel's decode or the written
// arrays.
#include <gtest/gtest.h>
#include <itkImage.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text/String.h"
#include "import/nifti/NiftiFile.h"

namespace importtest {

inline std::filesystem::path VolumeFixtureRoot() { return std::filesystem::path(VELKORA_VOLUME_FIXTURES_DIR); }

// A generated volume file ("readers/scaled.nii") as a path text.
inline String VolumeFixture(const std::string& relative) {
    return String((VolumeFixtureRoot() / relative).string());
}

struct ExpectedVolume {
    std::vector<unsigned> size;
    std::vector<double> values;  // x fastest
    std::vector<double> spacing, origin;
    std::vector<std::vector<double>> direction;
};

inline ExpectedVolume ReadExpectedVolume(const std::string& relative) {
    namespace pt = boost::property_tree;
    pt::ptree tree;
    pt::read_json((VolumeFixtureRoot() / (relative + ".expected.json")).string(), tree);
    const auto numbers = [](const pt::ptree& list) {
        std::vector<double> out;
        for (const auto& item : list) out.push_back(item.second.get_value<double>());
        return out;
    };
    ExpectedVolume expected;
    for (const double n : numbers(tree.get_child("size"))) expected.size.push_back(unsigned(n));
    expected.values = numbers(tree.get_child("values"));
    expected.spacing = numbers(tree.get_child("spacing"));
    expected.origin = numbers(tree.get_child("origin"));
    for (const auto& row : tree.get_child("direction")) expected.direction.push_back(numbers(row.second));
    return expected;
}

// The image's size, voxels and geometry against the expected ones.
inline void ExpectVolume(const NiftiFile::ImageType& image, const ExpectedVolume& expected) {
    const auto size = image.GetLargestPossibleRegion().GetSize();
    ASSERT_EQ(expected.size.size(), 3u);
    for (unsigned axis = 0; axis < 3; ++axis) ASSERT_EQ(size[axis], expected.size[axis]) << "axis " << axis;
    ASSERT_EQ(image.GetPixelContainer()->Size(), expected.values.size());
    const float* voxels = image.GetBufferPointer();
    for (std::size_t index = 0; index < expected.values.size(); ++index)
        ASSERT_FLOAT_EQ(voxels[index], float(expected.values[index])) << "voxel " << index;
    for (unsigned axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(image.GetSpacing()[axis], expected.spacing[axis], 1e-5) << "spacing " << axis;
        EXPECT_NEAR(image.GetOrigin()[axis], expected.origin[axis], 1e-5) << "origin " << axis;
        for (unsigned column = 0; column < 3; ++column)
            EXPECT_NEAR(image.GetDirection()[axis][column], expected.direction[axis][column], 1e-6)
                << "direction " << axis << "," << column;
    }
}

}  // namespace importtest

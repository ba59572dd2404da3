// The phantom's bitmap area loaded as the viewer loads it: slices, spacing
// and the tumour overlays the generator wrote for its stages.
#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/support/PhantomManifest.h"
#include "support/GLTestWindow.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/bodyarea/BMPSet.h"
#include "volume/elements/Element.h"

namespace fs = std::filesystem;
namespace pt = boost::property_tree;

namespace {

const pt::ptree& BitmapScan() { return phantom::Manifest().get_child("scans.bitmaps").front().second; }

// The texture manager premultiplies alpha as it loads a picture, and even
// with an opaque alpha that rounding may take one off a byte.
constexpr float Tolerance = 1.0f / 255.0f + 1e-6f;

std::vector<int> Ints(const pt::ptree& list) {
    std::vector<int> values;
    for (const auto& item : list) values.push_back(item.second.get_value<int>());
    return values;
}

// The phantom's scans folder copied below a fresh working directory, where
// the load may write its cache.
class PhantomBitmapSeries : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        const fs::path scans = fs::path(phantom::Dir) / "Viewer" / "Scans";
        const std::string area = std::to_string(BitmapScan().get<int>("area"));
        fs::create_directories(work.Native("Viewer/Scans"));
        fs::copy(scans / area, work.Native("Viewer/Scans/" + area), fs::copy_options::recursive);
        fs::copy_file(scans / "SliceThicknesses.xml", work.Native("Viewer/Scans/SliceThicknesses.xml"));
    }

    testsupport::WorkingDirectoryScope work;
};

}  // namespace

TEST_F(PhantomBitmapSeries, LoadsEverySliceWithTheAreaSpacing) {
    const pt::ptree& scan = BitmapScan();
    const std::vector<int> dims = Ints(scan.get_child("dims"));
    auto set = std::make_shared<BMPSet>();
    ASSERT_TRUE(set->LoadFolder("", std::to_string(scan.get<int>("area"))));
    ASSERT_EQ(set->dimensions, glm::ivec3(dims[0], dims[1], dims[2]));
    std::vector<double> spacing;
    for (const auto& item : scan.get_child("spacing")) spacing.push_back(item.second.get_value<double>());
    EXPECT_EQ(set->spacing, glm::dvec3(spacing[0], spacing[1], spacing[2]));
    int z = 0;
    for (const auto& file : scan.get_child("files")) {
        int width = 0, height = 0, channels = 0;
        const fs::path path = work.Native("Viewer/Scans/" + std::to_string(scan.get<int>("area")) + "/" +
                                          file.second.get_value<std::string>());
        unsigned char* rgb = SOIL_load_image(path.string().c_str(), &width, &height, &channels, SOIL_LOAD_RGB);
        ASSERT_NE(rgb, nullptr) << path;
        const std::size_t count = std::size_t(width) * std::size_t(height);
        std::size_t differing = 0;
        for (std::size_t p = 0; p < count; ++p)
            if (std::abs(set->voxels[count * std::size_t(z) + p] - rgb[3 * p] / 255.0f) > Tolerance) ++differing;
        SOIL_free_image_data(rgb);
        EXPECT_EQ(differing, 0u) << "slice " << z;
        ++z;
    }
}

// The overlays of one structure's left side change those slices only, and
// only where the overlay covers the structure.
TEST_F(PhantomBitmapSeries, LeftOverlaysOfAShownStructureChangeTheirSlicesOnly) {
    const pt::ptree& scan = BitmapScan();
    const int area = scan.get<int>("area");
    auto set = std::make_shared<BMPSet>();
    ASSERT_TRUE(set->LoadFolder("", std::to_string(area)));
    const std::vector<float> before(set->voxels.begin(), set->voxels.end());

    const pt::ptree& overlays = scan.get_child("overlays");
    ASSERT_FALSE(overlays.empty());
    const int uid = overlays.front().second.get<int>("uid");
    std::set<int> leftSlices;
    for (const auto& overlay : overlays)
        if (overlay.second.get<int>("uid") == uid && overlay.second.get<std::string>("side") == "L")
            leftSlices.insert(overlay.second.get<int>("slice"));
    ASSERT_FALSE(leftSlices.empty());
    Element* structure = Element::FindOrCreate(uid);
    structure->shownLeft = true;
    structure->shownRight = false;

    // An orientation that is no side: the stage switches nothing on.
    EXPECT_TRUE(set->LoadDynamicTextures(area, -77, 3));
    const std::size_t count = std::size_t(set->dimensions.x) * std::size_t(set->dimensions.y);
    for (int z = 0; z < set->dimensions.z; ++z) {
        std::size_t changed = 0;
        for (std::size_t p = count * std::size_t(z); p < count * std::size_t(z + 1); ++p)
            if (set->voxels[p] != before[p]) ++changed;
        if (leftSlices.count(z))
            EXPECT_GT(changed, 0u) << "slice " << z;
        else
            EXPECT_EQ(changed, 0u) << "slice " << z;
    }
}

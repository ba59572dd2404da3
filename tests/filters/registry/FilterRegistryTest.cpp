// The filter registry: the library's names in byte order, the first of two
// registrations winning, and lookups that are exact and change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "filters/library/FilterLibrary.h"
#include "filters/registry/FilterInterface.h"

namespace {

// Names the tests register begin with "~", after every letter, so the
// library's names come first and stay apart.
std::vector<String> NamesWithout(const char* prefix) {
    std::vector<String> names;
    for (const String& name : FilterInterface::GetFilterNames())
        if (name.rfind(prefix, 0) != 0) names.push_back(name);
    return names;
}

// Each test that registers filters uses its own prefix, so names another test left in the shared
// registry stay out of the result.
std::vector<String> NamesWith(const char* prefix) {
    std::vector<String> names;
    for (const String& name : FilterInterface::GetFilterNames())
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    return names;
}

// Adds neither parameters nor a callback, since the tests that use it look only at names and
// addresses.
class TestFilter : public FilterInterface {
public:
    explicit TestFilter(const char* filterName) : FilterInterface(filterName) {}
};

// Every filter the program registers, in the registry's order; each filter
// family adds its rows.
const std::vector<String> kRegisteredNames{
    "Binomial Blur",
    "Connected Components",
    "Copy",
    "Diffusion (Isotropic and Anisotropic)",
    "Downsample",
    "Gaussian Blur (Discrete)",
    "Gaussian Blur (Recursive Smoothing)",
    "Gradient",
    "Gradient Diffusion (Anisotropic)",
    "Gradient Magnitude",
    "Gradient Magnitude (Laplacian)",
    "Gradient Vector Flow",
    "Gradient Vector Flow Snake",
    "Histogram (Joint Probability)",
    "Histogram (Probability)",
    "Histogram Equalization",
    "Hysteresis Thresholding",
    "Isosurface (Marching Cubes)",
    "Mask",
    "Mesh Export for 3D Printing",
    "Non-Maximal Suppression",
    "Normalize",
    "Per-Voxel Operations (1 Texture)",
    "Per-Voxel Operations (1 Texture, 1 Argument)",
    "Per-Voxel Operations (2 Textures)",
    "Rescale Intensity",
    "Threshold",
    "Threshold (Binary)",
};

TEST(FilterRegistry, ListsTheLibrarysFiltersInByteOrder) {
    RegisterLibraryFilters();
    // The second call must change nothing: the names are already taken, so none may appear twice
    // in the list below.
    RegisterLibraryFilters();
    // Comparing whole vectors checks order and count as well, so a new library filter needs its
    // row at its byte-order place in kRegisteredNames.
    EXPECT_EQ(NamesWithout("~"), kRegisteredNames);
}

TEST(FilterRegistry, OrdersUpperCaseBeforeLowerCase) {
    // Static because the registry hands back the registered address and outlives the test body; a
    // local filter would leave it dangling.
    static TestFilter lower("~order b"), upper("~order B"), first("~order a");
    // Registered as b, B, a, which is not the expected order, so a list kept in registration order
    // fails.
    for (TestFilter* filter : {&lower, &upper, &first}) FilterInterface::Register(filter->name, filter);
    // 'B' is byte 66 and 'a' is byte 97, so B leads; an order that ignores case would put a first.
    EXPECT_EQ(NamesWith("~order"), (std::vector<String>{"~order B", "~order a", "~order b"}));
}

TEST(FilterRegistry, FirstRegistrationWins) {
    static TestFilter first("~twice"), second("~twice");
    FilterInterface::Register("~twice", &first);
    FilterInterface::Register("~twice", &second);
    // Only the address tells the two apart, as their names are equal.
    EXPECT_EQ(FilterInterface::Find("~twice"), &first);
    EXPECT_EQ(NamesWith("~twice").size(), 1u);
}

TEST(FilterRegistry, FindIsExactAndNeverInserts) {
    RegisterLibraryFilters();
    const std::vector<String> before = FilterInterface::GetFilterNames();
    EXPECT_NE(FilterInterface::Find("Copy"), nullptr);
    // Wrong case, empty, one character too many and one too few: a lookup that ignored case or
    // matched prefixes would find Copy for some of these.
    for (const char* missing : {"copy", "COPY", "", "Copy ", "Cop"}) EXPECT_EQ(FilterInterface::Find(missing), nullptr) << missing;
    // A lookup that creates missing entries, as std::map's operator[] does, would lengthen the
    // list.
    EXPECT_EQ(FilterInterface::GetFilterNames(), before);
}

TEST(FilterRegistry, LibraryFiltersStartWithTheirInputParameter) {
    RegisterLibraryFilters();
    for (const String& name : kRegisteredNames) {
        const FilterInterface* filter = FilterInterface::Find(name);
        // ASSERT ends the test here, because the lines below dereference filter and index
        // parameters[0].
        ASSERT_NE(filter, nullptr) << name;
        ASSERT_FALSE(filter->parameters.empty()) << name;
        // The filters of two volumes number theirs.
        const bool twoInputs = name == "Per-Voxel Operations (2 Textures)" || name == "Histogram (Joint Probability)";
        EXPECT_EQ(filter->parameters[0].name, twoInputs ? "Input 1" : "Input") << name;
        EXPECT_EQ(filter->parameters[0].type, FilterParameter::Volume) << name;
        EXPECT_TRUE(filter->callback) << name;
    }
}

}  // namespace

// "Threshold" and "Threshold (Binary)": the form opening with the range
// sliders at the chosen volume's display thresholds, the voxels and names
// of both filters, a refused range, and colour volumes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "filters/registry/FilterForm.h"
#include "filters/support/FilterFixture.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"

namespace {

// One row of five voxels, so each single-component value list in the tests below holds five
// floats, and a three-component volume needs 15.
constexpr glm::ivec3 kRow{5, 1, 1};

class ThresholdForm : public filtertest::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        form = std::make_shared<FilterForm>("FilterName", 400, 400, 100, 100);
        doc->AddChild(form);
    }
    void TearDown() override {
        // Tasks a test left queued run here, while the form is still a child of the document and
        // the base fixture still stands. Removing the form first would let them run against a form
        // no longer attached.
        Drain();
        doc->RemoveChild(form);
        FilterFixture::TearDown();
    }
    // The slider the form built for the filter's parameter.
    static std::shared_ptr<Slider> SliderOf(const char* filterName, const char* parameterName) {
        // The slider is reached through the registered filter's parameter list, where the form
        // leaves the widget it built, and not through the form's children. Null comes back for an
        // unknown filter, an unknown parameter, a missing widget and a widget that is no slider
        // alike, so callers assert on the pointer before using it.
        const FilterInterface* filter = FilterInterface::Find(filterName);
        if (!filter) return nullptr;
        for (const FilterParameter& parameter : filter->parameters)
            if (parameter.name == parameterName) return std::dynamic_pointer_cast<Slider>(parameter.widget);
        return nullptr;
    }
    BasicVolumeTexture::Pointer AddScanWithThresholds(const char* name, float lower, float upper) {
        auto volume = MakeVoxels(name, kRow, {0.1f, 0.3f, 0.5f, 0.6f, 0.9f});
        // The thresholds are set before the volume joins the set and before a test calls
        // SetFilter, which reads them when it places the sliders.
        volume->lowerThreshold = lower;
        volume->upperThreshold = upper;
        Scans()->AddVolume(volume);
        return volume;
    }
    std::shared_ptr<FilterForm> form;
};

class ThresholdSliders : public ThresholdForm, public ::testing::WithParamInterface<const char*> {};

TEST_P(ThresholdSliders, OpenAtTheVolumesDisplayThresholdsAndStartPassesThem) {
    AddScanWithThresholds("CT", 0.2f, 0.8f);
    form->SetFilter(GetParam(), "CT");
    // SetFilter creates the widgets, so the sliders can be looked up only after it.
    const auto minimum = SliderOf(GetParam(), "Threshold Minimum");
    const auto maximum = SliderOf(GetParam(), "Threshold Maximum");
    ASSERT_NE(minimum, nullptr);
    ASSERT_NE(maximum, nullptr);
    EXPECT_FLOAT_EQ(minimum->GetPosition(), 0.2f);
    EXPECT_FLOAT_EQ(maximum->GetPosition(), 0.8f);
    // Work queued by adding the volume and building the form is run off first, so the count taken
    // next can change through the filter run alone.
    Drain();
    const std::size_t before = ScanCount();
    // The click merely queues the task. The result exists once the run has ended, hence the wait
    // before the count is compared.
    form->startButton->PerformClick();
    DrainUntilFilterRunEnds();
    ASSERT_EQ(ScanCount(), before + 1);
    const auto result = Scans()->GetSelected().lock();
    ASSERT_NE(result, nullptr);
    // The searched text stops after the second comma because the two filters differ from there on:
    // one fill value for "Threshold", two values joined by "and" for the binary one. The slider
    // position 0.2 reaches the name as "0.200000".
    EXPECT_NE(result->name.find("(Threshold [0.200000 to  0.800000, "), std::string::npos) << result->name;
}

TEST_P(ThresholdSliders, GridVolumeLeavesTheDefaults) {
    auto grid = AddObject("Grid", GL_R32F);
    // 0.3 and 0.7 differ from both defaults, 0.1 and 1.0, so either expectation fails if the
    // grid's thresholds reach the sliders.
    grid->lowerThreshold = 0.3f;
    grid->upperThreshold = 0.7f;
    form->SetFilter(GetParam(), "Grid");
    const auto minimum = SliderOf(GetParam(), "Threshold Minimum");
    const auto maximum = SliderOf(GetParam(), "Threshold Maximum");
    ASSERT_NE(minimum, nullptr);
    ASSERT_NE(maximum, nullptr);
    EXPECT_FLOAT_EQ(minimum->GetPosition(), 0.1f);
    EXPECT_FLOAT_EQ(maximum->GetPosition(), 1.0f);
}

TEST_P(ThresholdSliders, WithoutAMainSetNothingIsTouched) {
    AddScanWithThresholds("CT", 0.2f, 0.8f);
    form->SetFilter(GetParam(), "CT");
    const auto minimum = SliderOf(GetParam(), "Threshold Minimum");
    const auto maximum = SliderOf(GetParam(), "Threshold Maximum");
    ASSERT_NE(minimum, nullptr);
    ASSERT_NE(maximum, nullptr);
    // The sliders are moved away from 0.2 and 0.8, where SetFilter put them. Otherwise a call that
    // wrote the thresholds again could not be told from one that did nothing.
    minimum->SetValue(0.1f);
    maximum->SetValue(1.0f);
    // Everything else the override reads is in place: widgets, the chosen
    // name, the volume itself.
    TheDataSynk.Set(nullptr);
    FilterInterface::Find(GetParam())->OnWidgetsCreated();
    // The main set goes back before anything else needs it, the second call below and the teardown
    // included.
    TheDataSynk.Set(synk);
    EXPECT_FLOAT_EQ(minimum->GetPosition(), 0.1f);
    EXPECT_FLOAT_EQ(maximum->GetPosition(), 1.0f);
    // The counter-check: the same call with the main set back moves the minimum from 0.1 to 0.2,
    // so its absence alone held the first call back.
    FilterInterface::Find(GetParam())->OnWidgetsCreated();
    EXPECT_FLOAT_EQ(minimum->GetPosition(), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(BothFilters, ThresholdSliders, ::testing::Values("Threshold", "Threshold (Binary)"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The parameter is a plain C string, so it is wrapped in String to
                             // compare the text and not the pointers. GoogleTest refuses spaces
                             // and brackets in test names, which is why "Threshold (Binary)"
                             // becomes "Binary".
                             return String(info.param) == "Threshold" ? std::string("Threshold")
                                                                      : std::string("Binary");
                         });

// One run of one filter. The parameters leave out "Input", which the test fills in, expected
// values match the voxels index by index, and nameSuffix is what follows "CT " in the result's
// name.
struct ThresholdCase {
    const char* label;
    const char* filter;
    ParameterMap parameters;
    std::vector<float> voxels;
    std::vector<float> expected;
    const char* nameSuffix;
};
// GoogleTest finds this overload by argument lookup and prints the label for a failed case instead
// of the struct's raw bytes.
void PrintTo(const ThresholdCase& c, std::ostream* out) { *out << c.label; }

class ThresholdVoxels : public filtertest::FilterFixture, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdVoxels, StoreTheRangesValuesUnderTheirName) {
    const ThresholdCase& c = GetParam();
    Scans()->AddVolume(MakeVoxels("CT", kRow, c.voxels));
    ParameterMap parameters = c.parameters;
    parameters["Input"] = "CT";
    Run(c.filter, parameters);
    ASSERT_EQ(ScanCount(), 2u);
    // The name is checked by the lookup itself: a result under another name gives null, and the
    // failure message then shows the name of the selected volume.
    const auto result = Result(String("CT ") + c.nameSuffix);
    ASSERT_NE(result, nullptr) << Scans()->GetSelected().lock()->name;
    // Asserted before the loop, which indexes both lists by the expected size.
    ASSERT_EQ(result->voxels.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(result->voxels[i], c.expected[i], 1e-6) << i;
}

// Both ends belong to the range: 0.3 and 0.6 survive the first case, and in the second 0.1 becomes
// 1 while 0.09 becomes 0. In the third the outside and inside values 0.4 and 0.6 are stored
// stretched to 0 and 1, yet the name keeps them as given.
INSTANTIATE_TEST_SUITE_P(
    Table, ThresholdVoxels,
    ::testing::Values(
        ThresholdCase{"OutsideBecomesTheFill",
                      "Threshold",
                      {{"Threshold Minimum", "0.300000"},
                       {"Threshold Maximum", "0.600000"},
                       {"Fill Value", "0.000000"}},
                      {0.1f, 0.3f, 0.5f, 0.6f, 0.9f},
                      {0.0f, 0.3f, 0.5f, 0.6f, 0.0f},
                      "(Threshold [0.300000 to  0.600000, 0.000000])"},
        ThresholdCase{"BinaryDefaults",
                      "Threshold (Binary)",
                      {{"Threshold Minimum", "0.100000"},
                       {"Threshold Maximum", "1.000000"},
                       {"Outside Value", "0.000000"},
                       {"Inside Value", "1.000000"}},
                      {0.05f, 0.1f, 0.5f, 1.0f, 0.09f},
                      {0.0f, 1.0f, 1.0f, 1.0f, 0.0f},
                      "(Threshold [0.100000 to  1.000000, 0.000000 and 1.000000])"},
        ThresholdCase{"BinaryNarrowValuesAreRescaled",
                      "Threshold (Binary)",
                      {{"Threshold Minimum", "0.300000"},
                       {"Threshold Maximum", "0.600000"},
                       {"Outside Value", "0.400000"},
                       {"Inside Value", "0.600000"}},
                      {0.1f, 0.3f, 0.5f, 0.6f, 0.9f},
                      {0.0f, 1.0f, 1.0f, 1.0f, 0.0f},
                      "(Threshold [0.300000 to  0.600000, 0.400000 and 0.600000])"}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.label); });

class ThresholdRefusals : public filtertest::FilterFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ThresholdRefusals, MinimumAboveMaximumShowsTheErrorAddsNothingAndTheNextRunWorks) {
    Scans()->AddVolume(MakeVoxels("CT", kRow, {0.1f, 0.3f, 0.5f, 0.6f, 0.9f}));
    Run(GetParam(), {{"Input", "CT"}, {"Threshold Minimum", "0.700000"}, {"Threshold Maximum", "0.200000"}});
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_EQ(box->GetTitle(), "Filter Error");
    EXPECT_FALSE(box->GetMessage().empty());
    // The same volume with the bounds in order now gives a second volume, so the refusal leaves
    // nothing behind that blocks a later run.
    Run(GetParam(), {{"Input", "CT"}, {"Threshold Minimum", "0.200000"}, {"Threshold Maximum", "0.700000"}});
    EXPECT_EQ(ScanCount(), 2u);
}

TEST_P(ThresholdRefusals, ColourVolumeShowsTheDimensionalityMessage) {
    // 15 floats are five voxels of three components. Each is 0.5, inside the valid range 0.1 to
    // 1.0, so the refusal can come from the component count and not from the thresholds.
    Scans()->AddVolume(MakeVoxels("RGB", kRow, std::vector<float>(15, 0.5f), GL_RGB32F));
    Run(GetParam(), {{"Input", "RGB"}, {"Threshold Minimum", "0.100000"}, {"Threshold Maximum", "1.000000"}});
    EXPECT_EQ(ScanCount(), 1u);
    EXPECT_EQ(box->GetTitle(), "Volume Dimensionality Error");
    EXPECT_EQ(box->GetMessage(), "Unable to filter images of more than one component.");
}

INSTANTIATE_TEST_SUITE_P(BothFilters, ThresholdRefusals, ::testing::Values("Threshold", "Threshold (Binary)"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return String(info.param) == "Threshold" ? std::string("Threshold")
                                                                      : std::string("Binary");
                         });

}  // namespace

// The histogram form: its drop-down, the normalisations applied to the held
// values (and compounding), which control shows which histogram, the joint
// re-show that waits for the main thread, and the form the filters make.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/controls/ZOrderBands.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "volumeforms/histograms/HistogramControl.h"
#include "volumeforms/histograms/HistogramForm.h"
#include "volumeforms/histograms/JointHistogramControl.h"
#include "volumeforms/histograms/Normalizations.h"

namespace {

// The values every case starts from; a negative value shows the absolute value.
const std::vector<float> kValues{0.0f, 0.0625f, 0.25f, 1.0f, -0.25f, 0.5f, 0.8f, 0.1f, 0.3f};

// Bin i takes the values i to i + 3, wrapping round at the end: of the nine values, the last bin
// gets 0.3, 0, 0.0625 and 0.25. An empty input gives no bins, and the modulo is never reached.
Histogram Bins(const std::vector<float>& values) {
    Histogram bins;
    // Each channel a different value, so a function mixing channels shows.
    for (std::size_t i = 0; i < values.size(); ++i)
        bins.push_back({values[i], values[(i + 1) % values.size()], values[(i + 2) % values.size()],
                        values[(i + 3) % values.size()]});
    return bins;
}

class HistogramFormFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // A GUI screen the form fits on whole.
        screen = std::make_unique<widgettest::OffscreenScreen>(800, 700);
        root = std::make_shared<testsupport::StandInRoot>();
        SetLockedDocument(root);
        // Empties the queue before the form exists, so that tasks left from earlier cannot be
        // counted by WaitingReshows or act on the new form.
        RenderTaskQueue::RunAll();
        form = std::make_shared<HistogramForm>("HistogramForm", 200, 200, 536, 536);
        root->AddChild(form);
        // Registered globally as well; the creation tests clear this again to see a form being
        // made.
        TheHistogramForm.Set(form);
    }
    void TearDown() override {
        // Waiting re-shows run while the form and the screen still exist. After that the
        // references to the form go one by one, and the screen outlives them.
        RenderTaskQueue::RunAll();
        TheHistogramForm.Set(nullptr);
        root->ClearChildren();
        form.reset();
        screen.reset();
        WidgetFixture::TearDown();
    }
    // Counts by name, since the queue is shared and may hold tasks that have nothing to do with
    // the form.
    static std::size_t WaitingReshows() {
        std::size_t count = 0;
        for (const String& name : RenderTaskQueue::WaitingNames())
            if (name == "HistogramForm::ShowJointHistogram") ++count;
        return count;
    }
    // The joint texture's texels as the card holds them.
    std::vector<float> JointTexels() {
        const GLuint texture = form->GetJointHistogramControl()->GetTexture();
        // Room for the 3 x 3 matrix the tests show. Without a texture the -1 stays, which no
        // normalised value can equal because they are all absolute. The read needs the GL context,
        // so call this on the main thread only.
        std::vector<float> texels(9, -1.0f);
        if (texture != 0)
            glGetTextureImage(texture, 0, GL_RED, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
        return texels;
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
    std::shared_ptr<HistogramForm> form;
};

using HistogramFormDropDown = HistogramFormFixture;

TEST_F(HistogramFormDropDown, OffersTheThreeKeysInKeyOrderWithNothingSelected) {
    const std::shared_ptr<DropDownBox>& box = form->GetNormalizations();
    EXPECT_EQ(box->name, "Normalizations");
    EXPECT_EQ(box->GetWidth(), 250);
    EXPECT_EQ(box->GetCount(), 3);
    EXPECT_EQ(box->GetSelectedText(), "");
    std::vector<std::string> keys;
    for (const auto& row : ValueNormalizations()) keys.push_back(row.first);
    // The order is alphabetical, not by strength, which puts "Cube Root" first and makes it the
    // one SelectFirst takes.
    EXPECT_EQ(keys, (std::vector<std::string>{"Cube Root", "None", "Square Root"}));
    std::vector<std::string> binKeys;
    for (const auto& row : BinNormalizations()) binKeys.push_back(row.first);
    // One drop-down serves both kinds of histogram, so the two tables need the same keys; one
    // missing from a table would be treated there as unknown, which means "None".
    EXPECT_EQ(binKeys, keys);
    box->SelectFirst(false);
    EXPECT_EQ(box->GetSelectedText(), "Cube Root");
    for (const std::string& key : keys) {
        box->SelectText(key, false);
        EXPECT_EQ(box->GetSelectedText(), key);
    }
}

// A normalisation case: the keys chosen after the histogram arrived, and
// what each received value has become.
struct NormalizationCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // case to case.
    std::string name;
    std::vector<std::string> choices;
    // Maps a received value straight to the final one, after all the choices together, not after
    // each of them.
    std::function<float(float)> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NormalizationCase; otherwise a failure prints the raw bytes of the case.
void PrintTo(const NormalizationCase& c, std::ostream* os) { *os << c.name; }

class Normalizing : public HistogramFormFixture, public ::testing::WithParamInterface<NormalizationCase> {
protected:
    static void ExpectValues(const std::vector<float>& shown, const std::vector<float>& received,
                             const std::function<float(float)>& expected) {
        // Ends the helper before the loop could read past the shorter vector; the calling test
        // still goes on.
        ASSERT_EQ(shown.size(), received.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_NEAR(shown[i], expected(received[i]), 1e-6f) << "value " << received[i];
    }
};

TEST_P(Normalizing, AOneDimensionalHistogram) {
    const NormalizationCase& c = GetParam();
    const Histogram bins = Bins(kValues);
    form->ShowHistogram(bins);
    for (const std::string& key : c.choices) form->OnNormalizationChosen(key);
    // A one-dimensional histogram is normalised within the call itself, so nothing may be left
    // waiting, unlike in the joint case below.
    EXPECT_EQ(WaitingReshows(), 0u);
    const Histogram held = form->GetHeldHistogram();
    const Histogram shown = form->GetHistogramControl()->GetData();
    ASSERT_EQ(held.size(), bins.size());
    ASSERT_EQ(shown.size(), bins.size());
    for (std::size_t i = 0; i < bins.size(); ++i)
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(held[i][k], c.expected(bins[i][k]), 1e-6f) << "bin " << i << " channel " << k;
            // Compared exactly, while the line above allows for rounding: the control has to show
            // the very values the form holds.
            EXPECT_EQ(shown[i][k], held[i][k]);
        }
}

TEST_P(Normalizing, AJointHistogram) {
    const NormalizationCase& c = GetParam();
    form->ShowJointHistogram(kValues, 3);
    for (const std::string& key : c.choices) {
        form->OnNormalizationChosen(key);
        // Drained after each choice, because the joint values change only when the task runs; a
        // second "Square Root" has to start from the result of the first.
        RenderTaskQueue::RunAll();
    }
    // The same expectation is checked in three places: the values the form holds, those the
    // control was given, and the texels on the card.
    ExpectValues(form->GetHeldJointHistogram(), kValues, c.expected);
    ExpectValues(form->GetJointHistogramControl()->GetValues(), kValues, c.expected);
    ExpectValues(JointTexels(), kValues, c.expected);
    EXPECT_EQ(form->GetJointHistogramControl()->GetSide(), 3);
}

// What "None" does: it is not the identity, since -0.25 becomes 0.25.
float Abs(float x) { return std::fabs(x); }
// The absolute value is taken before the root, so -0.25 gives 0.5 and not a NaN.
float Sqrt(float x) { return std::sqrt(std::fabs(x)); }
float Cbrt(float x) { return std::pow(std::fabs(x), 0.3333333f); }

// Choices work on the held values, not on the ones received: two square roots turn 0.0625 into
// 0.25 and then 0.5, and a "None" after them leaves 0.5 rather than bringing 0.0625 back.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normalizing,
    ::testing::Values(NormalizationCase{"NothingChosenIsNone", {}, Abs},
                      NormalizationCase{"None", {"None"}, Abs},
                      NormalizationCase{"SquareRoot", {"Square Root"}, Sqrt},
                      NormalizationCase{"CubeRoot", {"Cube Root"}, Cbrt},
                      NormalizationCase{"SquareRootTwiceIsTheFourthRoot",
                                        {"Square Root", "Square Root"},
                                        [](float x) { return std::sqrt(std::sqrt(std::fabs(x))); }},
                      NormalizationCase{"NoneAfterwardsKeepsTheFourthRoot",
                                        {"Square Root", "Square Root", "None"},
                                        [](float x) { return std::sqrt(std::sqrt(std::fabs(x))); }},
                      NormalizationCase{"AnUnknownKeyIsNone", {"Logarithm"}, Abs}),
    [](const ::testing::TestParamInfo<NormalizationCase>& info) { return info.param.name; });

using HistogramFormResults = HistogramFormFixture;

TEST_F(HistogramFormResults, AResultArrivingWhileCubeRootIsSelectedIsShownWithIt) {
    // Selected before any result is there and without a call to OnNormalizationChosen, so the form
    // has to consult the drop-down when the histogram arrives. A value of 0.25 then shows as about
    // 0.63.
    form->GetNormalizations()->SelectText("Cube Root", false);
    const Histogram bins = Bins(kValues);
    form->ShowHistogram(bins);
    const Histogram held = form->GetHeldHistogram();
    ASSERT_EQ(held.size(), bins.size());
    for (std::size_t i = 0; i < bins.size(); ++i)
        for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(held[i][k], Cbrt(bins[i][k]), 1e-6f);

    form->ShowJointHistogram(kValues, 3);
    // Read without draining the queue: showing a new joint result normalises it within the call,
    // and only a re-show waits.
    const std::vector<float> joint = form->GetHeldJointHistogram();
    ASSERT_EQ(joint.size(), kValues.size());
    for (std::size_t i = 0; i < kValues.size(); ++i) EXPECT_NEAR(joint[i], Cbrt(kValues[i]), 1e-6f);
}

TEST_F(HistogramFormResults, TheDropDownsChoiceReachesTheFormThroughItsSlot) {
    form->ShowHistogram(Bins(kValues));
    // Passes true, unlike the other selections here, and never calls OnNormalizationChosen, so the
    // change can reach the form only through the drop-down's own signal.
    form->GetNormalizations()->SelectText("Square Root", true);
    const Histogram held = form->GetHeldHistogram();
    EXPECT_NEAR(held[2][0], 0.5f, 1e-6f);  // the square root of 0.25
}

TEST_F(HistogramFormResults, TheFirstShowBuildsTheLayoutAroundTheShownControl) {
    // The drop-down exists from the start but joins the form only with the first result.
    EXPECT_FALSE(form->HasChild(form->GetNormalizations()));
    form->ShowHistogram(Bins(kValues));
    EXPECT_TRUE(form->HasChild(form->GetDescription()));
    EXPECT_TRUE(form->HasChild(form->GetNormalizations()));
    EXPECT_TRUE(form->HasChild(form->GetHistogramControl()));
    EXPECT_FALSE(form->HasChild(form->GetJointHistogramControl()));
    ASSERT_TRUE(form->closeBox);
    EXPECT_TRUE(form->HasChild(form->closeBox));
    EXPECT_EQ(form->GetDescription()->GetText(), "Histogram Results (Ranging from [0, 1]):");
    // The control fills the form below the drop-down, inside the frame's
    // margins (10 at the sides and the bottom).
    const auto control = form->GetHistogramControl();
    EXPECT_GT(control->top, form->GetNormalizations()->top + form->GetNormalizations()->GetHeight());
    // In numbers, the control of the 536 x 536 form ends at 526 and is 516 wide.
    EXPECT_EQ(control->top + control->GetHeight(), form->height - 10);
    EXPECT_EQ(control->GetWidth(), form->width - 20);
    EXPECT_EQ(int(form->width), 536);
    EXPECT_EQ(int(form->height), 536);
}

TEST_F(HistogramFormResults, AOneDimensionalResultAfterAJointOneHidesTheJointControl) {
    form->ShowJointHistogram(kValues, 3);
    form->ShowHistogram(Bins(kValues));
    EXPECT_TRUE(form->GetJointHistogramControl()->IsHidden());
    EXPECT_FALSE(form->GetHistogramControl()->IsHidden());
    EXPECT_TRUE(form->GetHeldJointHistogram().empty());
    // The drop-down acts on the one-dimensional histogram only, at once.
    form->OnNormalizationChosen("Square Root");
    EXPECT_EQ(WaitingReshows(), 0u);
    EXPECT_NEAR(form->GetHeldHistogram()[2][0], 0.5f, 1e-6f);
    // The joint control still has its old values although the form has dropped its own copy; had
    // the choice reached it, the 0.25 would have become 0.5.
    const std::vector<float> joint = form->GetJointHistogramControl()->GetValues();
    ASSERT_EQ(joint.size(), kValues.size());
    EXPECT_EQ(joint[2], 0.25f);
}

TEST_F(HistogramFormResults, AJointResultAfterAOneDimensionalOneEmptiesIt) {
    form->ShowHistogram(Bins(kValues));
    form->ShowJointHistogram(kValues, 3);
    // Only one kind is held at a time: a new result of either kind empties the other, so a later
    // choice has a single histogram to act on.
    EXPECT_TRUE(form->GetHeldHistogram().empty());
    EXPECT_TRUE(form->GetHistogramControl()->IsHidden());
    EXPECT_FALSE(form->GetJointHistogramControl()->IsHidden());
    EXPECT_TRUE(form->HasChild(form->GetJointHistogramControl()));
    EXPECT_FALSE(form->HasChild(form->GetHistogramControl()));
    form->OnNormalizationChosen("Square Root");
    RenderTaskQueue::RunAll();
    EXPECT_NEAR(form->GetHeldJointHistogram()[2], 0.5f, 1e-6f);
    // The one-dimensional control keeps what it showed.
    EXPECT_EQ(form->GetHistogramControl()->GetData()[2][0], 0.25f);
}

TEST_F(HistogramFormResults, AJointReshowChosenOnTheMouseThreadRunsOnTheMainThread) {
    form->ShowJointHistogram(kValues, 3);
    const std::vector<float> before = JointTexels();
    // Joined at once, so the checks below run after the call has returned and do not race with it.
    std::thread mouse([this] { form->OnNormalizationChosen("Square Root"); });
    mouse.join();
    // Nothing changed on the other thread: the re-show waits as a render task.
    EXPECT_EQ(WaitingReshows(), 1u);
    // The held values can be compared exactly with the texels, because a float texture returns the
    // floats it was given unchanged.
    EXPECT_EQ(form->GetHeldJointHistogram(), before);  // as first shown: "None"
    EXPECT_EQ(JointTexels(), before);
    // Runs on the test's own thread, which has the GL context that the new texture upload needs.
    RenderTaskQueue::RunAll();
    EXPECT_EQ(WaitingReshows(), 0u);
    const std::vector<float> after = JointTexels();
    for (std::size_t i = 0; i < kValues.size(); ++i) EXPECT_NEAR(after[i], Sqrt(kValues[i]), 1e-6f);
}

using HistogramFormCreation = HistogramFormFixture;

TEST_F(HistogramFormCreation, TheFirstResultMakesTheFormAndLaterOnesReuseIt) {
    // With no form registered, the next call has to make one; the fixture's own form stays in the
    // root but is no longer found.
    TheHistogramForm.Set(nullptr);
    const std::shared_ptr<HistogramForm> made = EnsureHistogramForm();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "HistogramForm");
    EXPECT_EQ(int(made->top), 200);
    EXPECT_EQ(int(made->left), 200);
    EXPECT_EQ(int(made->width), 536);
    EXPECT_EQ(int(made->height), 536);
    // Made hidden, so an empty form is not seen before a result is presented.
    EXPECT_TRUE(made->IsHidden());
    EXPECT_TRUE(root->HasChild(made));
    EXPECT_EQ(TheHistogramForm.Get(), made);
    EXPECT_EQ(EnsureHistogramForm(), made);

    PresentHistogram(Bins(kValues));
    EXPECT_FALSE(made->IsHidden());
    EXPECT_EQ(root->GetFirst(), made);
    EXPECT_EQ(made->GetHeldHistogram().size(), kValues.size());
    PresentJointHistogram(kValues, 3);
    EXPECT_EQ(made->GetHeldSide(), 3);
    EXPECT_TRUE(made->GetHeldHistogram().empty());
    root->RemoveChild(made);
}

TEST_F(HistogramFormCreation, AResultLiesOverTheWorkspaceItWasStartedFrom) {
    TheHistogramForm.Set(nullptr);
    // Taken out of the root, so that only the workspace and the newly made form compete for the
    // front.
    root->RemoveChild(form);
    // The volume list: a full-window workspace, in front when the filter runs.
    auto workspace = std::make_shared<Form>("VolumeForm", 0, 0, 800, 700, true);
    workspace->zOrder = WorkspaceZOrder;
    root->AddChild(workspace);
    workspace->Show(true);
    // Without the workspace really in front, the checks below would say nothing about the results
    // rising over it.
    ASSERT_EQ(root->GetFirst(), workspace);
    PresentHistogram(Bins(kValues));
    const std::shared_ptr<HistogramForm> made = TheHistogramForm.Get();
    ASSERT_TRUE(made);
    EXPECT_EQ(root->GetFirst(), made);
    // The volume list raises itself on every update; the results stay over it.
    workspace->Show(true);
    // Raising the workspace put it in front earlier, but now it must stay behind the results: the
    // order follows the zOrder bands first, and only then who was raised last.
    EXPECT_EQ(root->GetFirst(), made);
    root->RemoveChild(made);
    root->RemoveChild(workspace);
}

}  // namespace

// The symmetry finder's search step by step: with draws given by the test,
// the first candidate by the draws, the status text, the best entropy
// replaced by the first candidate and not by an equal one, "Go" off
// resetting the search, the scratch texture made once and shown, and a
// scratch texture that cannot be made stopping every step before its search.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "filters/support/KernelVolumes.h"
#include "foundation/text/VectorText.h"
#include "gl/textures/TextureManager.h"
#include "support/LogCapture.h"
#include "gui/support/WidgetFixture.h"
#include "gui/textureviewer/TextureViewerControl.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/symmetry/SymmetryForm.h"
#include "tools/symmetry/SymmetrySearch.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Re-exports ReplaceScene under public access so that the tests can swap the scene of the
// controller directly.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// Built from the same float constant as the expected step further down, because candidates are
// compared with exact equality. It is the full step taken while the step divisor is still 1.
constexpr float TwoPi = 2.0f * 3.1415927f;

// Drives the form by hand: a test fills `draws`, calls OnUpdate for one search step, then reads
// the label, the form's candidate and the search state. That state is reached through a global
// accessor and outlives the form, so it is reset both before and after each test.
class SymmetryFormTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        synk = std::make_shared<SceneSynk>();
        volumes = std::make_shared<VolumeTexture>();
        synk->ReplaceScene(nullptr, volumes);
        TheDataSynk.Set(synk);
        symmetry::ResetSearch(symmetry::TheSearchState());
        // Replaces the random source with the front of `draws`. Running out is a non-fatal failure
        // that returns 0, so the step still finishes and the test reports it. The lambda holds
        // `this`, so it must be removed before the fixture goes away.
        symmetry::SetDraw([this] {
            if (draws.empty()) {
                ADD_FAILURE() << "more draws than the test gave";
                return 0;
            }
            const int draw = draws.front();
            draws.pop_front();
            return draw;
        });
        form = std::make_shared<SymmetryForm>("SymmetryForm", 360, 600, 400, 100);
        form->go->Check(false);
    }
    void TearDown() override {
        // Both hooks go first, since they may refer to this fixture or to locals of a test that
        // has already returned.
        symmetry::SetDraw({});
        symmetry::SetScratchMaker({});
        symmetry::ResetSearch(symmetry::TheSearchState());
        // The form is released while the scene controller is still set and the widget fixture is
        // still up.
        form.reset();
        TheDataSynk.Set(nullptr);
        WidgetFixture::TearDown();
    }
    // A ball of radius 10 about voxel (16, 16, 16), falling from 1 at the centre to just above 0.5
    // at the rim; at r = 9 the value is 0.55. The volume takes the running test's name, so call
    // this once per test.
    void AddBall() {
        volumes->AddVolume(kerneltest::ScalarVolume(::testing::UnitTest::GetInstance()->current_test_info()->name(), glm::ivec3(32), [](int x, int y, int z) {
            const float r = glm::length(glm::vec3(x, y, z) - glm::vec3(16.0f));
            return r < 10.0f ? 1.0f - r / 20.0f : 0.0f;
        }));
    }
    String Status() const { return form->labelValues->GetText(); }

    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<VolumeTexture> volumes;
    std::shared_ptr<SymmetryForm> form;
    // Taken from the front, one per draw. Set it before each OnUpdate that is expected to search;
    // left empty, it also proves that a step drew nothing.
    std::deque<int> draws;
};

TEST_F(SymmetryFormTest, HoldsItsControls) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->GetText(), "Symmetry Finder");
    EXPECT_EQ(form->labelValues->GetWidth(), 400);
    EXPECT_EQ(form->go->name, "Go");
    EXPECT_EQ(form->symmetryPreview->name, "SymmetryPreview");
    EXPECT_GT(form->symmetryPreview->GetTop(), form->labelValues->GetTop());
    EXPECT_GT(form->go->GetLeft(), form->labelValues->GetLeft());
}

TEST_F(SymmetryFormTest, TheFirstCandidateFollowsTheDraws) {
    AddBall();
    struct Case {
        std::deque<int> draws;
        glm::vec2 candidate;
    };
    // The pairs sit on both sides of two thresholds. 13107 / 32767 is just above 0.4 and moves the
    // first angle with a single draw, while 13106 is just below and asks for a second. There 19661
    // / 32767, just above 0.6, moves the second angle alone, and 19660 moves both.
    for (const Case& c : {Case{{32767}, {TwoPi, 0.0f}}, Case{{13107}, {TwoPi, 0.0f}},
                          Case{{13106, 32767}, {0.0f, TwoPi}}, Case{{0, 19661}, {0.0f, TwoPi}},
                          Case{{0, 19660}, {TwoPi, TwoPi}}, Case{{0, 0}, {TwoPi, TwoPi}}}) {
        SCOPED_TRACE(testing::Message() << "first draw " << c.draws.front());
        // An update with "Go" off puts the search back to direction (0, 0) and divisor 1, so each
        // case starts with a full step of 2π. No draws are queued at this point, so one taken here
        // would fail the test.
        form->go->Uncheck();
        form->OnUpdate();
        form->go->Check(false);
        draws = c.draws;
        form->OnUpdate();
        EXPECT_TRUE(draws.empty()) << "every draw taken";
        EXPECT_EQ(form->GetCandidate(), c.candidate);
        EXPECT_EQ(symmetry::TheSearchState().bestDirection, c.candidate) << "the first candidate replaces 1000000";
    }
}

TEST_F(SymmetryFormTest, StepsShowTheirStatusKeepTheLowerEntropyAndShrinkTheStep) {
    AddBall();
    form->go->Check(false);
    draws = {32767};
    form->OnUpdate();
    const symmetry::SearchState first = symmetry::TheSearchState();
    EXPECT_LT(first.bestEntropy[0], 1000000.0f);
    const std::size_t total = Status().find("\nTotal: ");
    ASSERT_NE(total, std::string::npos);
    // Comparing everything before "Total" also pins the order: it follows the angles directly, and
    // the entropy line comes later. The iteration figure is the step divisor used for this step, 1
    // here, before it grows to 1.01.
    EXPECT_EQ(Status().substr(0, total), "Iterations: 1.000000\nTheta,Pi: (6.283185, 0.000000)");
    EXPECT_NE(Status().find("\nEntropy: " +
                            FormatFloatVec4(glm::vec4(first.bestEntropy[0], first.bestEntropy[1],
                                                      first.bestEntropy[2], first.bestEntropy[3]),
                                            "(%x, %y, %z, %w)")),
              std::string::npos);
    EXPECT_NE(Status().find("\nTotal: "), std::string::npos);
    EXPECT_FLOAT_EQ(first.stepDivisor, 1.01f);
    const GLuint scratch = TextureManager::Instance().Get(SymmetryForm::ScratchName)->GetId();
    EXPECT_NE(scratch, 0u);
    EXPECT_EQ(form->symmetryPreview->texture.load(), scratch);

    // From (2π, 0) one step of 2π / 1.01 in φ.
    draws = {0, 32767};
    form->OnUpdate();
    // rfind from position 0 tests for a prefix.
    EXPECT_EQ(Status().rfind("Iterations: 1.010000\n", 0), 0u) << Status();
    // About 6.2210. The division is done in double and narrowed to float before the
    // multiplications; the exact comparison below depends on that order of rounding.
    const float step = 2.0f * float(1.0 / double(1.01f)) * 3.1415927f;
    EXPECT_EQ(form->GetCandidate(), glm::vec2(TwoPi, step));
    EXPECT_EQ(TextureManager::Instance().Get(SymmetryForm::ScratchName)->GetId(), scratch) << "made once";
}

TEST_F(SymmetryFormTest, AnEqualEntropyDoesNotReplaceTheBest) {
    // A volume without a data texture: the view is not redrawn, so every
    // step measures the same picture.
    volumes->AddVolume(std::make_shared<BasicVolumeTexture>("No data"));
    form->go->Check(false);
    draws = {32767};
    form->OnUpdate();
    const symmetry::SearchState first = symmetry::TheSearchState();
    EXPECT_EQ(first.bestDirection, glm::vec2(TwoPi, 0.0f));
    // Two low draws move both angles, so the candidate surely differs from the best direction
    // although its entropy is the same.
    draws = {0, 0};
    form->OnUpdate();
    EXPECT_NE(form->GetCandidate(), first.bestDirection);
    EXPECT_EQ(symmetry::TheSearchState().bestEntropy, first.bestEntropy);
    EXPECT_EQ(symmetry::TheSearchState().bestDirection, first.bestDirection);

    // KeepIfBetter on its own: the first component alone decides, and it must be strictly lower.
    // The second call ties at 2 and loses despite its smaller other components; the third wins
    // with 1.5.
    symmetry::SearchState state;
    symmetry::KeepIfBetter(state, {2.0f, 9.0f, 9.0f, 9.0f}, {1.0f, 2.0f});
    symmetry::KeepIfBetter(state, {2.0f, 0.0f, 0.0f, 0.0f}, {3.0f, 4.0f});
    EXPECT_EQ(state.bestDirection, glm::vec2(1.0f, 2.0f));
    symmetry::KeepIfBetter(state, {1.5f, 9.0f, 9.0f, 9.0f}, {3.0f, 4.0f});
    EXPECT_EQ(state.bestDirection, glm::vec2(3.0f, 4.0f));
}

TEST_F(SymmetryFormTest, GoOffResetsTheSearchAndNoMainSetDoesNothing) {
    AddBall();
    form->go->Check(false);
    draws = {32767};
    form->OnUpdate();
    draws = {32767};
    form->OnUpdate();
    // Makes sure there is something to reset, otherwise the checks below would pass without
    // proving anything.
    ASSERT_NE(symmetry::TheSearchState().stepDivisor, 1.0f);
    form->go->Uncheck();
    form->OnUpdate();
    const symmetry::SearchState reset = symmetry::TheSearchState();
    EXPECT_EQ(reset.stepDivisor, 1.0f);
    EXPECT_EQ(reset.bestEntropy, (std::array<float, 4>{1000000.0f, 1000000.0f, 1000000.0f, 1000000.0f}));
    EXPECT_EQ(reset.bestDirection, glm::vec2(0.0f));

    // With no volume set, "Go" on must leave the label and the divisor alone, and the empty
    // `draws` would expose a draw.
    synk->ReplaceScene(nullptr, nullptr);
    form->labelValues->SetText("");
    form->go->Check(false);
    form->OnUpdate();
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(symmetry::TheSearchState().stepDivisor, 1.0f);
}

TEST_F(SymmetryFormTest, AScratchTextureThatCannotBeMadeStopsEveryStepBeforeItsSearch) {
    AddBall();
    form->go->Check(false);
    struct Case {
        const char* name;
        symmetry::ScratchMaker maker;
    };
    const Case cases[] = {
        // What the manager hands out when the allocation failed.
        {"a handle on the manager's default record", [] { return TextureManager::Instance().Get("Never allocated"); }},
        {"no handle at all", [] { return std::unique_ptr<TextureHandle>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tries = 0;
        // Captures `tries` and `c` by reference, so it has to be replaced before any OnUpdate that
        // runs after the loop.
        symmetry::SetScratchMaker([&] {
            ++tries;
            return c.maker();
        });
        form->labelValues->SetText("Before");
        // Made anew for each case, so the count of two messages covers this case's two updates
        // only.
        const testsupport::LogCapture log;
        draws = {};  // a draw taken would fail the test
        form->OnUpdate();
        form->OnUpdate();
        EXPECT_EQ(tries, 2) << "tried again each frame";
        const std::vector<std::string> messages = log.Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "Unable to make scratch!"), 2);
        EXPECT_EQ(Status(), "Before") << "no status written";
        const symmetry::SearchState state = symmetry::TheSearchState();
        EXPECT_EQ(state.stepDivisor, 1.0f) << "no step taken";
        EXPECT_EQ(state.bestEntropy, (std::array<float, 4>{1000000.0f, 1000000.0f, 1000000.0f, 1000000.0f}));
        EXPECT_EQ(state.bestDirection, glm::vec2(0.0f));
        EXPECT_EQ(form->symmetryPreview->texture.load(), 0u) << "nothing to show";
    }

    // The manager's own maker again: the next step makes the texture and searches.
    symmetry::SetScratchMaker({});
    // The failed steps left the search at its start, so this one draw gives the usual first
    // candidate (2π, 0).
    draws = {32767};
    form->OnUpdate();
    EXPECT_TRUE(draws.empty());
    const GLuint scratch = TextureManager::Instance().Get(SymmetryForm::ScratchName)->GetId();
    EXPECT_NE(scratch, 0u);
    EXPECT_EQ(form->symmetryPreview->texture.load(), scratch);
    EXPECT_EQ(symmetry::TheSearchState().bestDirection, glm::vec2(TwoPi, 0.0f));
}

}  // namespace

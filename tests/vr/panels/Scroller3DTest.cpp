// The scroll bar: where its thumb sits, the thumb's outline read back, the
// capture and release by the trigger, and scrolling by the touchpad through
// the stand-in's input passes on a manual clock.
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "foundation/time/Clock.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/input/VRSwitches.h"
#include "vr/panels/CarryTestSupport.h"
#include "vr/panels/PanelTarget.h"
#include "vr/panels/Scroller3D.h"

using namespace controltest;
using namespace carrytest;
using namespace paneltest;

namespace {

// One call of the bar's setter: the fraction it was given and the signed step that led there,
// negative towards the top.
struct Change {
    float fraction;
    float change;
};

// The bar's getter reads the fixture's fraction and its setter writes it back, so a scroll in one
// pass is the starting point of the next. Each setter call also leaves an entry in changes.
class ScrollBar : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        GazeTracking = false;
        scene = Control3D::Make<Control3D>(nullptr, glm::mat4(1.0f), -1);
        bar = Control3D::Make<Scroller3D>(nullptr, glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.0f, -1.0f)));
        bar->Size = glm::vec2(0.05f, 1.4f);
        bar->Color = glm::vec4(0.2f, 0.3f, 0.8f, 1.0f);
        bar->SetCallbacks([this] { return fraction; },
                          [this](float value, float change) {
                              fraction = value;
                              changes.push_back({value, change});
                          });
        scene->AddChild(bar);
    }
    void TearDown() override {
        // The root is the shared instance and outlives the test: a capture left on, or a hover
        // pointing at this fixture's bar, would reach the next test.
        root->Carrying = false;
        root->SetHovered(nullptr, kRightHand);
        ShowControllerOverlays = true;
        SimulatedHands::TearDown();
    }
    void Buttons(std::uint64_t pressed, float padY = 0.0f) {
        vr::sim::Control().SetButtons(kRightHand, pressed, kPad, 0.0f, padY);
    }
    // Trigger down and up again: one press.
    void PressTrigger() {
        // Down and up each get a pass of their own, so that the next call is seen as a new press
        // and not as the trigger still held.
        Buttons(kTrigger);
        Pass(scene);
        Buttons(0);
        Pass(scene);
    }

    ManualClock clock{2e6};
    std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
    std::shared_ptr<Control3D> scene;
    std::shared_ptr<Scroller3D> bar;
    float fraction = 0.5f;
    std::vector<Change> changes;
};

}  // namespace

TEST_F(ScrollBar, TheThumbIsCentredOnTheTopEdgeAtZeroAndOnTheBottomEdgeAtOne) {
    struct Case {
        float fraction, centre;
    };
    // The centre lies at 0.7 - 1.4 * fraction, so 0.25 gives 0.35; -2 and 3 are clamped to 0 and
    // 1.
    for (const Case c : {Case{0.0f, 0.7f}, Case{1.0f, -0.7f}, Case{0.25f, 0.35f}, Case{-2.0f, 0.7f}, Case{3.0f, -0.7f}}) {
        fraction = c.fraction;
        const std::array<glm::vec4, 4> t = bar->GetThumbCorners(glm::mat4(1.0f));
        EXPECT_NEAR((t[0].y + t[3].y) / 2.0f, c.centre, 1e-6f) << "fraction " << c.fraction;
        EXPECT_NEAR(t[3].y - t[0].y, 0.05f, 1e-6f);
        EXPECT_NEAR(t[1].x - t[0].x, 0.05f, 1e-6f);
    }
}

TEST_F(ScrollBar, TheThumbIsABlackOutlineWithoutFill) {
    PanelTarget target;
    auto small = Control3D::Make<Scroller3D>(nullptr, glm::mat4(1.0f));
    // At one millimetre a pixel the bar's top edge lies 150 pixels above the centre, at 350, and
    // the thumb reaches 25 to either side of it.
    small->Size = glm::vec2(0.05f, 0.3f);
    small->SetCallbacks([] { return 0.0f; }, {});
    small->DrawContent(glm::mat4(1.0f));
    target.ReadBack("scroller-thumb-at-top");
    // The thumb spans 175 to 225 across and 325 to 375 up.
    ExpectNear(target.At(200, 373), 0, 0, 0, 255, 0, "top side of the outline");
    ExpectNear(target.At(177, 350), 0, 0, 0, 255, 0, "left side of the outline");
    EXPECT_EQ(target.At(200, 350).a, 0) << "inside: no fill";
    EXPECT_EQ(target.At(200, 200).a, 0) << "below the thumb";
    EXPECT_EQ(target.At(200, 379).a, 0) << "above the thumb";
}

TEST_F(ScrollBar, TheTriggerCapturesAndTheNextPressReleases) {
    vr::sim::Control().SetPose(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f));
    Buttons(0);
    // A pass without the trigger puts the hover on the bar first; the press then acts on the
    // hovered control.
    Pass(scene);
    ASSERT_EQ(root->GetHovered(), bar.get());
    EXPECT_NE(bar->GetFillColor(), glm::vec4(0.2f, 1.0f, 0.2f, 1.0f)) << "hovered: the pulse";
    PressTrigger();
    EXPECT_TRUE(root->Carrying);
    EXPECT_TRUE(bar->IsCaptured());
    EXPECT_FALSE(ShowControllerOverlays);
    EXPECT_EQ(bar->GetFillColor(), glm::vec4(0.2f, 1.0f, 0.2f, 1.0f));
    // The ray leaves the bar: the hover stays.
    vr::sim::Control().SetPose(kRightHand, Pose(3.0f, 0.0f, 0.0f, 0.0f));
    // While Carrying is set the ray no longer decides the hover, so the bar can still be released
    // by a hand that points elsewhere.
    Pass(scene);
    EXPECT_EQ(root->GetHovered(), bar.get());
    PressTrigger();
    EXPECT_FALSE(root->Carrying);
    EXPECT_TRUE(ShowControllerOverlays);
    Pass(scene);
    EXPECT_EQ(root->GetHovered(), nullptr);
    EXPECT_EQ(bar->GetFillColor(), bar->Color);
}

TEST_F(ScrollBar, TheTouchpadScrollsByTheTimeSinceTheLastPassAndItsCentreLineCallsNoSetter) {
    vr::sim::Control().SetPose(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f));
    Buttons(0);
    Pass(scene);
    PressTrigger();
    ASSERT_TRUE(bar->IsCaptured());
    clock.Advance(1000);
    Buttons(kPad, 0.0f);
    // This pass uses up its second although nothing scrolls: the next change covers 1000 ms, not
    // 2000.
    Pass(scene);
    EXPECT_TRUE(changes.empty()) << "y = 0";
    clock.Advance(1000);
    Buttons(kPad, 1.0f);
    Pass(scene);
    ASSERT_EQ(changes.size(), 1u);
    // The step is -y * seconds / (2 * height): one second at y = 1 over 2 * 1.4 m gives -1 / 2.8,
    // about -0.357.
    EXPECT_NEAR(changes[0].fraction, 0.5f - 1.0f / 2.8f, 1e-5f) << "upper half: towards the top";
    EXPECT_NEAR(changes[0].change, -1.0f / 2.8f, 1e-5f);
    clock.Advance(500);
    Buttons(kPad, -0.5f);
    Pass(scene);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NEAR(changes[1].change, 0.25f / 2.8f, 1e-5f);
    // Clamped at the top.
    clock.Advance(5000);
    // The fraction stands at about 0.232 and the step would be -5 / 2.8, about -1.79, so it stops
    // at 0.
    Buttons(kPad, 1.0f);
    Pass(scene);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2].fraction, 0.0f);
    clock.Advance(1000);
    Pass(scene);
    EXPECT_EQ(changes.size(), 3u) << "already at the top: no change";
}

// The passes' times are kept in whole milliseconds while the clock runs
// on between them: the scroll follows the time the pad was pressed,
// however often the passes come.
TEST_F(ScrollBar, ScrollingFollowsThePressedTimeAtAnyPassRate) {
    vr::sim::Control().SetPose(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f));
    Buttons(0);
    Pass(scene);
    PressTrigger();
    ASSERT_TRUE(bar->IsCaptured());
    clock.Advance(0.9);
    Pass(scene);
    const float start = fraction;
    // A thousand passes of 1.1 ms must add up to 1.1 s; counting one whole millisecond a pass
    // would give 1 / 2.8, short by 0.036 and far outside the tolerance. The end, about 0.893,
    // stays below 1, so no clamp hides an error.
    for (int pass = 0; pass < 1000; ++pass) {
        clock.Advance(1.1);
        Buttons(kPad, -1.0f);
        Pass(scene);
    }
    EXPECT_NEAR(fraction - start, 1.1f / 2.8f, 1e-3f) << "1.1 s pressed over twice the bar's 1.4 m";
}

TEST_F(ScrollBar, AnUncapturedBarDoesNotScroll) {
    vr::sim::Control().SetPose(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f));
    Buttons(0);
    Pass(scene);
    clock.Advance(1000);
    Buttons(kPad, 1.0f);
    Pass(scene);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ScrollBar, EmptyCallablesReadZeroAndAreNotCalled) {
    // Half a metre nearer than the fixture's bar on the same ray, so the hover goes to this one.
    auto empty = Control3D::Make<Scroller3D>(nullptr, glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.0f, -0.5f)));
    empty->Size = glm::vec2(0.05f, 1.0f);
    empty->SetCallbacks({}, {});
    EXPECT_EQ(empty->GetFraction(), 0.0f);
    // Fraction 0 centres the thumb on the top edge at 0.5, and half its 0.05 height adds 0.025.
    EXPECT_NEAR(empty->GetThumbCorners(glm::mat4(1.0f))[3].y, 0.525f, 1e-6f);
    scene->AddChild(empty);
    vr::sim::Control().SetPose(kRightHand, Pose(0.2f, 0.0f, 0.0f, 0.0f));
    Buttons(0);
    Pass(scene);
    ASSERT_EQ(root->GetHovered(), empty.get());
    PressTrigger();
    ASSERT_TRUE(empty->IsCaptured());
    clock.Advance(1000);
    Buttons(kPad, -1.0f);
    Pass(scene);
    EXPECT_EQ(empty->GetFraction(), 0.0f);
    EXPECT_TRUE(changes.empty());
}

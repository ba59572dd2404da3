// The rounded panel, drawn into an offscreen target and read back (one
// pixel per millimetre, the panel 0.4 m square filling the target), and
// its ray and plane hits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/Menu3D.h"
#include "vr/panels/PanelTarget.h"

using namespace controltest;
using namespace paneltest;

namespace {

// Checks panels in two ways: by the pixels they draw and by the rays they accept. The picture
// tests draw a square panel into a target, call ReadBack and compare single pixels for shading,
// border, rounding, clear colours and stencil clipping. The ray tests compare IntersectRay, Pick,
// PanelPoint and IntersectPlane with values worked out by hand, and sweep grids of rays against
// IntersectQuad as the reference. Hovering goes through the shared PrimaryControl3D instance, so a
// test that sets it for a drawing clears it again afterwards.
std::shared_ptr<Menu3D> SquarePanel(const glm::vec4& color) {
    auto panel = Control3D::Make<Menu3D>(nullptr, glm::mat4(1.0f));
    panel->Size = glm::vec2(0.4f, 0.4f);
    panel->Color = color;
    return panel;
}

// Cuts off the fraction instead of rounding, so 0.5 gives 127; the tolerance at each comparison
// has to absorb the difference.
int Byte(float value) { return int(value * 255.0f); }

class PanelPicture : public SimulatedHands {};

}  // namespace

TEST_F(PanelPicture, TheFillDarkensTowardsTheLowerLeftByTheCornerFactors) {
    PanelTarget target;
    const glm::vec4 color(1.0f, 0.5f, 0.25f, 1.0f);
    SquarePanel(color)->Draw(glm::mat4(1.0f));
    target.ReadBack("panel-corner-gradient");
    // 12 mm in from each corner: inside the rounding, off the border.
    struct Corner {
        int x, y;
        float factor;
    };
    // The factors run anticlockwise from the lower left. There, red 1.0 times 0.4 gives 102 and
    // green 0.5 times 0.4 gives 51. The tolerance of 8 is needed because a point 12 pixels in has
    // already blended a little towards the other corners: red there is nearer 0.42 than 0.4.
    for (const Corner c : {Corner{12, 12, 0.4f}, Corner{387, 12, 0.6f}, Corner{387, 387, 1.0f}, Corner{12, 387, 0.8f}}) {
        ExpectNear(target.At(c.x, c.y), Byte(color.r * c.factor), Byte(color.g * c.factor), Byte(color.b * c.factor),
                   255, 8, "corner at " + std::to_string(c.x) + "," + std::to_string(c.y));
    }
}

TEST_F(PanelPicture, TheRoundedCornersAreCutAwayAndTheBorderIsGrey) {
    PanelTarget target;
    SquarePanel(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f))->Draw(glm::mat4(1.0f));
    target.ReadBack("panel-corners-and-border");
    // The corner circle has a radius of 20 pixels and its centre 20 pixels in from both edges.
    // Pixel (1, 1) is about 27 away from that centre, so it must stay fully transparent.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{398, 1}, std::pair{398, 398}, std::pair{1, 398}})
        ExpectNear(target.At(x, y), 0, 0, 0, 0, 0, "outside the corner circle");
    // The border is 7.5 mm wide along each straight side.
    for (const auto& [x, y] : {std::pair{3, 200}, std::pair{396, 200}, std::pair{200, 3}, std::pair{200, 396}})
        ExpectNear(target.At(x, y), 178, 178, 178, 255, 1, "border, not hovered");
    // Halfway up the left side the factor is the mean of 0.4 below and 0.8 above, which is 0.6, or
    // 153 in blue. Column 10 lies just past the 7.5 pixel border.
    ExpectNear(target.At(10, 200), 0, 0, Byte(0.6f), 255, 6, "fill just inside the border, between corners 0 and 3");
    // Along the rounding: 2 mm inside the circle's edge is border.
    const int onArc = int(20 - 18 / std::sqrt(2.0f));
    // The point 18 pixels from the circle's centre along the diagonal is 20 - 18 / 1.414 = 7.27,
    // cut to pixel 7.
    ExpectNear(target.At(onArc, onArc), 178, 178, 178, 255, 1, "border along the rounding");
}

TEST_F(PanelPicture, TheHoveredPanelsBorderIsLighter) {
    PanelTarget target;
    auto panel = SquarePanel(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // Hovering is looked up while drawing, so it must be set before Draw and can be cleared right
    // after it.
    PrimaryControl3D::GetInstance()->SetHovered(panel.get(), kRightHand);
    panel->Draw(glm::mat4(1.0f));
    PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRightHand);
    target.ReadBack("panel-hovered-border");
    ExpectNear(target.At(3, 200), 229, 229, 229, 255, 1, "border, hovered");
}

TEST_F(PanelPicture, AClearFillStillDrawsTheBorderAndBothClearDrawNothing) {
    {
        // The block ends the first target's life before the second one is made.
        PanelTarget target;
        // An opaque green background makes an untouched pixel distinguishable from one overwritten
        // with a transparent colour.
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // With blending on, a fill of alpha 0 leaves the green as it was, whether or not it is
        // actually drawn; the border has to appear in either case.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        SquarePanel(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f))->Draw(glm::mat4(1.0f));
        // Blending is state of the whole context, so it is switched off again before the second
        // half, which depends on that.
        glDisable(GL_BLEND);
        target.ReadBack("panel-clear-fill");
        ExpectNear(target.At(3, 200), 178, 178, 178, 255, 1, "the border");
        ExpectNear(target.At(200, 200), 0, 255, 0, 255, 1, "the background through the clear fill");
    }
    {
        // A panel whose colours are both clear: a label's.
        struct ClearPanel : Menu3D {
            using Menu3D::Menu3D;
            glm::vec4 GetBorderColor() const override { return glm::vec4(0.0f); }
        };
        PanelTarget target;
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Blending is off here, so even a fill or border of alpha 0 would overwrite the green.
        // Finding the exact background colour therefore shows that nothing was drawn at all, not
        // merely that it was invisible.
        auto panel = Control3D::Make<ClearPanel>(nullptr, glm::mat4(1.0f));
        panel->Size = glm::vec2(0.4f, 0.4f);
        panel->Color = glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
        panel->Draw(glm::mat4(1.0f));
        target.ReadBack("panel-all-clear");
        ExpectNear(target.At(3, 200), 0, 255, 0, 255, 0, "no border drawn");
        ExpectNear(target.At(200, 200), 0, 255, 0, 255, 0, "no fill drawn");
    }
}

TEST_F(PanelPicture, AStencilClippedDrawStaysInsideTheRoundedPanel) {
    PanelTarget target;
    auto panel = SquarePanel(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // The callback draws the shape that later drawing is confined to, here the panel's background.
    BeginStencilClip([&] { panel->DrawBackground(glm::mat4(1.0f)); });
    // A red square larger than the panel.
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    // The square reaches from -1 to 1 m, five times the panel's width, so without the clip it
    // would cover the whole target, cut corners included.
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    // Must come before the state check at the end, and keeps the clip from reaching into later
    // drawing.
    EndStencilClip();
    target.ReadBack("panel-stencil-clip");
    ExpectNear(target.At(200, 200), 255, 0, 0, 255, 0, "inside");
    // Column 3 lies in the border band, so the clip shape extends to the panel's outer edge and
    // not only over its fill.
    ExpectNear(target.At(3, 200), 255, 0, 0, 255, 0, "on the border, inside the shape");
    ExpectNear(target.At(1, 1), 0, 0, 0, 0, 0, "outside the rounding");
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << "the clip's state is popped";
}

namespace {

// The panel stands square to the z axis, centred on it, with half edges of 0.25 and 0.15; the
// hand-worked numbers in the ray tests rest on these.
std::shared_ptr<Menu3D> PanelAhead(float distance) {
    auto panel = Control3D::Make<Menu3D>(nullptr, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -distance)));
    panel->Size = glm::vec2(0.5f, 0.3f);
    return panel;
}

// A point carries w = 1 and a direction w = 0, so that a matrix moves the first but only turns and
// scales the second.
const glm::vec4 kOrigin(0.0f, 0.0f, 0.0f, 1.0f);

}  // namespace

TEST(PanelRay, HitsTheCentreAtItsDistance) {
    auto panel = PanelAhead(2.0f);
    glm::vec4 hit;
    // IntersectRay takes the panel's own world matrix, while Pick below takes its parent's and
    // applies the local matrix itself. For this panel without a parent, that is the identity.
    ASSERT_TRUE(panel->IntersectRay(panel->GetWorldMatrix(), kOrigin, glm::vec4(0, 0, -1, 0), hit));
    EXPECT_NEAR(hit.z, -2.0f, 1e-6f);
    EXPECT_EQ(hit.w, 1.0f);
    const Control3DHits hits = panel->Pick(2, glm::mat4(1.0f), kOrigin, glm::vec4(0, 0, -1, 0));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].first, 2.0f, 1e-6f);
    EXPECT_EQ(hits[0].second, panel.get());
    // Fractions are measured from the lower left corner, so the centre is (0.5, 0.5).
    const glm::vec2 fraction = panel->PanelPoint(panel->GetWorldMatrix(), hit);
    EXPECT_NEAR(fraction.x, 0.5f, 1e-6f);
    EXPECT_NEAR(fraction.y, 0.5f, 1e-6f);
}

TEST(PanelRay, BothTrianglesAreHitAndPanelPointGivesEdgeFractions) {
    auto panel = PanelAhead(1.0f);
    struct Case {
        glm::vec3 target;
        glm::vec2 fraction;
    };
    // The two targets lie on opposite sides of the diagonal from lower left to upper right, one in
    // each triangle. For the first, (0.2 + 0.25) / 0.5 = 0.9 across and (-0.1 + 0.15) / 0.3 = 1/6
    // up. The ray starts at zero, so the target itself serves as the direction.
    for (const Case c : {Case{{0.2f, -0.1f, -1.0f}, {0.9f, 1.0f / 6.0f}}, Case{{-0.2f, 0.1f, -1.0f}, {0.1f, 5.0f / 6.0f}}}) {
        glm::vec4 hit;
        ASSERT_TRUE(panel->IntersectRay(panel->GetWorldMatrix(), kOrigin, glm::vec4(c.target, 0.0f), hit));
        const glm::vec2 fraction = panel->PanelPoint(panel->GetWorldMatrix(), hit);
        EXPECT_NEAR(fraction.x, c.fraction.x, 1e-5f);
        EXPECT_NEAR(fraction.y, c.fraction.y, 1e-5f);
    }
}

TEST(PanelRay, MissesOutsideParallelBehindAndDegenerate) {
    auto panel = PanelAhead(2.0f);
    const glm::mat4 world = panel->GetWorldMatrix();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        glm::vec4 origin, direction;
        const char* what;
    };
    // The first ray reaches x = 0.6 at the panel's depth, far beyond the half edge of 0.25. The
    // parallel and zero directions have no single meeting point to compute. NaN compares false
    // with everything, so it must fail an acceptance test and not slip past a rejection.
    for (const Case c : {Case{kOrigin, glm::vec4(0.3f, 0, -1, 0), "outside"},
                         Case{kOrigin, glm::vec4(1, 0, 0, 0), "parallel"},
                         Case{glm::vec4(0, 0, -2, 1), glm::vec4(1, 0, 0, 0), "parallel in its plane"},
                         Case{kOrigin, glm::vec4(0, 0, 1, 0), "panel behind the origin"},
                         Case{glm::vec4(0, 0, -3, 1), glm::vec4(0, 0, -1, 0), "from in front, pointing away"},
                         Case{kOrigin, glm::vec4(0, 0, 0, 0), "zero direction"},
                         Case{kOrigin, glm::vec4(nan, 0, -1, 0), "NaN direction"}}) {
        glm::vec4 hit(7.0f);
        EXPECT_FALSE(panel->IntersectRay(world, c.origin, c.direction, hit)) << c.what;
        EXPECT_TRUE(panel->Pick(1, glm::mat4(1.0f), c.origin, c.direction).empty()) << c.what;
    }
    // Only the size changes, so the world matrix taken earlier still holds.
    panel->Size = glm::vec2(0.0f, 0.0f);
    glm::vec4 hit;
    EXPECT_FALSE(panel->IntersectRay(world, kOrigin, glm::vec4(0, 0, -1, 0), hit)) << "zero-size panel";
    // With no width or height to divide by, the fraction is defined as zero instead of coming out
    // as NaN.
    EXPECT_EQ(panel->PanelPoint(world, glm::vec4(0, 0, -2, 1)), glm::vec2(0.0f));
}

TEST(PanelRay, AgreesWithTheExactQuadTestAcrossAndAroundTurnedStretchedAndShearedPanels) {
    // The quick bounding test in front of the exact one must never turn a
    // hit into a miss: rays through a grid reaching past every edge and
    // corner, with a direction that is not a unit, from an origin off axis.
    glm::mat4 sheared = glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, -0.2f, -1.5f));
    // Adds 0.7 of the x axis to the y axis, so the two are no longer perpendicular and y is about
    // 1.22 long. A bound that relied on right angles or unit axes would be too small here.
    sheared[1] += sheared[0] * 0.7f;
    struct Case {
        const char* what;
        glm::mat4 world;
        glm::vec2 size;
    };
    const glm::mat4 turned =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-0.4f, 0.5f, -2.0f)), glm::radians(35.0f),
                    glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f)));
    const glm::vec4 origin(0.05f, 0.1f, 0.2f, 1.0f);
    // The stretched panel measures 0.09 by 0.08 before scaling and 0.27 by 0.016 m after it, so a
    // bound has to allow for a different scale along each axis.
    for (const Case c : {Case{"turned", turned, {0.5f, 0.3f}},
                         Case{"stretched", glm::scale(turned, glm::vec3(3.0f, 0.2f, 1.0f)), {0.09f, 0.08f}},
                         Case{"sheared", sheared, {0.4f, 0.4f}}}) {
        // The panel's own matrix stays the identity; each case hands its world matrix straight to
        // the calls.
        auto panel = Control3D::Make<Menu3D>(nullptr, glm::mat4(1.0f));
        panel->Size = c.size;
        const std::array<glm::vec4, 4> corners = panel->GetCorners(c.world);
        int hits = 0;
        // A step is 0.025 of the full size, so index 20 falls exactly on an edge and index 30 at
        // 1.5 times the half edge.
        for (int i = -30; i <= 30; ++i) {
            for (int j = -30; j <= 30; ++j) {
                // From 1.5 times the half edges out to the far side.
                const glm::vec4 target = c.world * glm::vec4(c.size.x * 0.025f * float(i), c.size.y * 0.025f * float(j),
                                                             0.0f, 1.0f);
                // Tripled and not normalised: the target is reached at a third of the direction's
                // length, which catches code that takes the ray parameter for a distance.
                const glm::vec4 direction = (target - origin) * 3.0f;
                glm::vec4 quick(7.0f), exact(7.0f);
                const bool quickHit = panel->IntersectRay(c.world, origin, direction, quick);
                // On the edges rounding decides between hit and miss, so the expected answer comes
                // from the exact test on the same corners, not from the grid indices.
                ASSERT_EQ(quickHit, IntersectQuad(corners, origin, direction, exact)) << c.what << " " << i << " " << j;
                if (quickHit) {
                    // Counted because the two tests would also agree if both missed everywhere.
                    ++hits;
                    EXPECT_EQ(quick, exact) << c.what;
                }
            }
        }
        // The grid covers the panel (|i|, |j| <= 20) and a band around it.
        EXPECT_GT(hits, 35 * 35) << c.what;
        // Fewer hits than rays proves that some rays missed as well. Some 41 * 41 = 1681 of the
        // 3721 grid points lie on the panel or its edges.
        EXPECT_LT(hits, 61 * 61) << c.what;
    }
}

TEST(PanelPick, ChildlessPanelsUnderTurnedStretchedAndShearedParentsAreHitExactlyAsTheQuadTestHitsThem) {
    // A childless panel far from the ray is passed over before its world
    // matrix is made: that must never drop a hit nor change a distance.
    glm::mat4 sheared = glm::translate(glm::mat4(1.0f), glm::vec3(0.3f, -0.2f, -1.5f));
    sheared[1] += sheared[0] * 0.7f;
    const glm::mat4 turned =
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-0.4f, 0.5f, -2.0f)), glm::radians(35.0f),
                    glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f)));
    struct Case {
        const char* what;
        glm::mat4 parentWorld;
    };
    // The child is shifted, turned in its own plane and set 1 mm in front, so its bounds follow
    // from neither the parent's position nor its axes alone.
    const glm::mat4 childLocal = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.1f, -0.05f, 0.001f)),
                                             glm::radians(20.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::vec2 size(0.09f, 0.08f);
    const glm::vec4 origin(0.05f, 0.1f, 0.2f, 1.0f);
    // The shrunk case scales the child to 4.5 by 4 mm, so a bound has to follow the parent's scale
    // downwards as well as upwards.
    for (const Case& c : {Case{"turned", turned}, Case{"stretched", glm::scale(turned, glm::vec3(3.0f, 0.2f, 1.0f))},
                         Case{"shrunk", glm::scale(turned, glm::vec3(0.05f))}, Case{"sheared", sheared}}) {
        // The parent has no area of its own: every hit is the child's.
        auto parent = Control3D::Make<Menu3D>(nullptr, c.parentWorld);
        parent->Size = glm::vec2(0.0f, 0.0f);
        auto child = Control3D::Make<Menu3D>(parent.get(), childLocal);
        child->Size = size;
        parent->AddChild(child);
        // Worked out here independently of Pick, parent first and then local, to give the corners
        // for the reference test.
        const glm::mat4 childWorld = c.parentWorld * childLocal;
        const std::array<glm::vec4, 4> corners = child->GetCorners(childWorld);
        int hits = 0;
        for (int i = -30; i <= 30; ++i) {
            for (int j = -30; j <= 30; ++j) {
                // From 1.5 times the half edges out to the far side.
                const glm::vec4 target =
                    childWorld * glm::vec4(size.x * 0.025f * float(i), size.y * 0.025f * float(j), 0.0f, 1.0f);
                const glm::vec4 direction = (target - origin) * 3.0f;
                glm::vec4 exact(7.0f);
                const bool exactHit = IntersectQuad(corners, origin, direction, exact);
                const Control3DHits picked = parent->Pick(1, glm::mat4(1.0f), origin, direction);
                // With the parent having no area, a ray yields either the one hit on the child or
                // none.
                ASSERT_EQ(picked.size(), exactHit ? 1u : 0u) << c.what << " " << i << " " << j;
                if (exactHit) {
                    ++hits;
                    EXPECT_EQ(picked[0].second, child.get()) << c.what;
                    // Compared without tolerance: passing over distant panels may save work but
                    // must not alter the distance by even one bit.
                    EXPECT_EQ(picked[0].first, glm::distance(glm::vec3(origin), glm::vec3(exact))) << c.what;
                }
            }
        }
        EXPECT_GT(hits, 35 * 35) << c.what;
        EXPECT_LT(hits, 61 * 61) << c.what;
    }
}

TEST(PanelPick, APanelsChildrenOfOtherKindsPickTheirOwnWayAndTheHitsKeepTheTreeOrder) {
    // A panel kind of its own that never takes a hit, and one that reports
    // a fixed distance wherever it is: the walk over plain panels must still
    // call their own Pick.
    class DeafPanel : public Menu3D {
    public:
        using Menu3D::Menu3D;
        // Returns before visiting any children, so a panel placed under it cannot be hit either.
        Control3DHits Pick(std::int32_t, const glm::mat4&, const glm::vec4&, const glm::vec4&) override { return {}; }
    };
    class FixedPanel : public Menu3D {
    public:
        using Menu3D::Menu3D;
        Control3DHits Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                           const glm::vec4& direction) override {
            // Runs the ordinary pick first and appends its own entry, so this panel is reported
            // twice, at 1.97 and then at 9.
            Control3DHits hits = Menu3D::Pick(device, parentWorld, origin, direction);
            hits.emplace_back(9.0f, this);
            return hits;
        }
    };
    const auto at = [](float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, z)); };
    auto window = PanelAhead(2.0f);
    auto plain = Control3D::Make<Menu3D>(window.get(), at(0.01f));
    auto deaf = Control3D::Make<DeafPanel>(window.get(), at(0.02f));
    auto fixed = Control3D::Make<FixedPanel>(window.get(), at(0.03f));
    auto hidden = Control3D::Make<Menu3D>(window.get(), at(0.04f));
    auto grandchild = Control3D::Make<Menu3D>(plain.get(), at(0.01f));
    auto underDeaf = Control3D::Make<Menu3D>(deaf.get(), at(0.01f));
    auto underHidden = Control3D::Make<Menu3D>(hidden.get(), at(0.01f));
    // The order in this list is the order in which the hits are expected below.
    for (const std::shared_ptr<Control3D>& child : std::vector<std::shared_ptr<Control3D>>{plain, deaf, fixed, hidden})
        window->AddChild(child);
    plain->AddChild(grandchild);
    deaf->AddChild(underDeaf);
    hidden->AddChild(underHidden);
    // Hiding the panel also takes its child out of the pick, though both lie on the ray.
    hidden->SetHidden(true);
    const Control3DHits hits = window->Pick(1, glm::mat4(1.0f), kOrigin, glm::vec4(0, 0, -1, 0));
    ASSERT_EQ(hits.size(), 5u);
    // A child comes before its parent and siblings keep the order they were added in; nothing is
    // sorted by distance, so the window at 2.0 follows the entry at 9. The window stands at z =
    // -2, so plain is at 1.99 and its child, another 0.01 nearer, at 1.98. The deaf and hidden
    // panels and their children are absent.
    const std::vector<std::pair<float, Control3D*>> expected = {{1.98f, grandchild.get()}, {1.99f, plain.get()},
                                                                {1.97f, fixed.get()},      {9.0f, fixed.get()},
                                                                {2.0f, window.get()}};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(hits[k].first, expected[k].first, 1e-5f) << k;
        EXPECT_EQ(hits[k].second, expected[k].second) << k;
    }
}

TEST(PanelRay, IntersectPlaneMeetsThePlaneOfTheMatrixAndRefusesParallelRays) {
    auto panel = PanelAhead(1.0f);
    // The plane is given by this matrix, not by the panel's own position at z = -1. Turning it
    // about its own origin leaves (0, 0, -3) in the plane, which is where the ray must meet it.
    const glm::mat4 plane = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -3)), glm::radians(30.0f),
                                        glm::vec3(0, 1, 0));
    glm::vec4 point;
    ASSERT_TRUE(panel->IntersectPlane(plane, kOrigin, glm::vec4(0, 0, -1, 0), point));
    EXPECT_NEAR(point.z, -3.0f, 1e-5f);
    EXPECT_NEAR(point.x, 0.0f, 1e-5f);
    // The first column is the plane's x axis, so a ray along it runs parallel to the plane and
    // never crosses it.
    const glm::vec3 inPlane = glm::vec3(plane[0]);
    EXPECT_FALSE(panel->IntersectPlane(plane, kOrigin, glm::vec4(inPlane, 0.0f), point));
}

TEST_F(PanelPicture, AChildInFrontOfItsParentIsHoveredAndBothAreHit) {
    auto root = Control3D::Make<PrimaryControl3D>();
    auto parent = Control3D::Make<Menu3D>(root.get(), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -2)));
    auto child = Control3D::Make<Menu3D>(parent.get(), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 0.01f)));
    child->Size = glm::vec2(0.2f, 0.2f);
    root->AddChild(parent);
    parent->AddChild(child);
    // The qualified call runs the base class's Pick, whatever the root's own class may do in its
    // place.
    const Control3DHits hits = root->Control3D::Pick(kRightHand, glm::mat4(1.0f), kOrigin, glm::vec4(0, 0, -1, 0));
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_TRUE(root->UpdateHover(kRightHand, kOrigin, glm::vec4(0, 0, -1, 0)));
    // The child is 1.99 away and its parent 2, so the nearest hit is the one that counts as
    // hovered.
    EXPECT_EQ(root->GetHovered(), child.get());
}

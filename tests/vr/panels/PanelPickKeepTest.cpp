// The hover updates keep each plain panel's world matrix and bounds from one
// pick to the next. A kept pick must give exactly the hits of a fresh one:
// after a panel, its parent or its grandparent moves, after a size change,
// hiding and removal, and for rays across, around and along turned,
// stretched and sheared panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>

#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/Menu3D.h"

using namespace controltest;

namespace {

glm::mat4 At(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

// A pick that may use and update the kept bounds, as a hover update's.
Control3DHits KeptPick(Control3D& top, const glm::vec4& origin, const glm::vec4& direction) {
    const PickCacheTurn turn;
    EXPECT_TRUE(PickCacheTurn::HeldHere());
    return top.Pick(kRightHand, glm::mat4(1.0f), origin, direction);
}

// A pick that works everything out afresh.
Control3DHits FreshPick(Control3D& top, const glm::vec4& origin, const glm::vec4& direction) {
    EXPECT_FALSE(PickCacheTurn::HeldHere());
    return top.Pick(kRightHand, glm::mat4(1.0f), origin, direction);
}

class PanelPickKeep : public SimulatedHands {
protected:
    // A window 1 m ahead holding a row that holds three buttons; the ray
    // from the origin straight ahead meets the middle button first.
    void SetUp() override {
        SimulatedHands::SetUp();
        window = Control3D::Make<Menu3D>(root.get(), At(0.0f, 0.0f, -1.0f));
        root->AddChild(window);
        row = Control3D::Make<Menu3D>(window.get(), At(0.0f, 0.0f, 0.001f));
        row->Size = glm::vec2(0.9f, 0.1f);
        window->AddChild(row);
        for (int b = 0; b < 3; ++b) {
            buttons[std::size_t(b)] = Control3D::Make<Menu3D>(row.get(), At(-0.3f + 0.3f * float(b), 0.0f, 0.001f));
            buttons[std::size_t(b)]->Size = glm::vec2(0.09f, 0.08f);
            row->AddChild(buttons[std::size_t(b)]);
        }
    }

    const glm::vec4 origin{0.0f, 0.0f, 0.0f, 1.0f};
    const glm::vec4 ahead{0.0f, 0.0f, -1.0f, 0.0f};
    std::shared_ptr<PrimaryControl3D> root = Control3D::Make<PrimaryControl3D>();
    std::shared_ptr<Menu3D> window, row;
    std::array<std::shared_ptr<Menu3D>, 3> buttons;
};

}  // namespace

TEST_F(PanelPickKeep, EachChangeBetweenTwoHoverUpdatesIsSeenByTheSecond) {
    struct Step {
        std::string what;
        std::function<void()> change;
        std::function<Control3D*()> nearest;
    };
    Menu3D* const none = nullptr;
    const std::vector<Step> steps = {
        {"nothing changed", [] {}, [&] { return buttons[1].get(); }},
        {"the middle button moved up, off the ray", [&] { buttons[1]->SetTranslation(glm::vec3(0.0f, 0.3f, 0.001f)); },
         [&] { return row.get(); }},
        {"the left button moved onto the ray, nearer",
         [&] { buttons[0]->SetTranslation(glm::vec3(0.0f, 0.0f, 0.002f)); }, [&] { return buttons[0].get(); }},
        {"the row alone moved left: the right button, unchanged itself, comes onto the ray",
         [&] { row->SetTranslation(glm::vec3(-0.3f, 0.0f, 0.001f)); }, [&] { return buttons[2].get(); }},
        {"the window alone moved up: the row passes above the ray",
         [&] { window->SetTranslation(glm::vec3(0.0f, -0.3f, -1.0f)); }, [&] { return window.get(); }},
        {"the window back, turned by its attachment a quarter round the view axis",
         [&] {
             window->SetTranslation(glm::vec3(0.0f, 0.0f, -1.0f));
             window->SetAttachedMatrix(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1)));
         },
         [&] { return buttons[2].get(); }},
        {"the right button of no size", [&] { buttons[2]->Size = glm::vec2(0.0f); }, [&] { return row.get(); }},
        {"the right button's size back", [&] { buttons[2]->Size = glm::vec2(0.09f, 0.08f); },
         [&] { return buttons[2].get(); }},
        {"the right button hidden, the middle one grown over the ray",
         [&] {
             buttons[2]->SetHidden(true);
             buttons[1]->Size = glm::vec2(0.9f, 0.9f);
         },
         [&] { return buttons[1].get(); }},
        {"the middle button's size back", [&] { buttons[1]->Size = glm::vec2(0.09f, 0.08f); },
         [&] { return row.get(); }},
        {"the right button shown, the row invisible",
         [&] {
             buttons[2]->SetHidden(false);
             row->SetVisible(false);
         },
         [&] { return window.get(); }},
        {"the row visible, the right button taken out",
         [&] {
             row->SetVisible(true);
             row->RemoveChild(buttons[2]);
         },
         [&] { return row.get(); }},
        {"the window turned back and moved behind the origin",
         [&] {
             window->SetAttachedMatrix(glm::mat4(1.0f));
             window->SetTranslation(glm::vec3(0.0f, 0.0f, 1.0f));
         },
         [&] { return none; }},
    };
    for (const Step& step : steps) {
        step.change();
        const Control3DHits fresh = FreshPick(*root, origin, ahead);
        // The first kept pick after the change may make bounds anew, the
        // second reads them back: both must agree with the fresh pick.
        for (int pick = 0; pick < 2; ++pick)
            EXPECT_EQ(KeptPick(*root, origin, ahead), fresh) << step.what << ", kept pick " << pick;
        root->UpdateHover(kRightHand, origin, ahead);
        EXPECT_EQ(root->GetHovered(), step.nearest()) << step.what;
    }
}

TEST_F(PanelPickKeep, TwoParentsOfOnePanelKeepItsBoundsApart) {
    // The same button listed under a second row 0.2 m to the left: the walk
    // reaches it under either parent, and each sees it at its own place.
    auto other = Control3D::Make<Menu3D>(window.get(), At(-0.3f, 0.0f, 0.001f));
    other->Size = glm::vec2(0.0f, 0.0f);
    window->AddChild(other);
    other->AddChild(buttons[2]);
    const Control3DHits fresh = FreshPick(*root, origin, ahead);
    ASSERT_EQ(std::count_if(fresh.begin(), fresh.end(), [&](const auto& hit) { return hit.second == buttons[2].get(); }),
              1);
    for (int pick = 0; pick < 3; ++pick) EXPECT_EQ(KeptPick(*root, origin, ahead), fresh) << pick;
}

TEST(PanelPickKeepTurn, OneThreadHoldsTheTurnAndANestedTurnLeavesItToTheOuter) {
    EXPECT_FALSE(PickCacheTurn::HeldHere());
    {
        const PickCacheTurn outer;
        EXPECT_TRUE(PickCacheTurn::HeldHere());
        bool otherHeld = true;
        std::thread other([&] {
            const PickCacheTurn turn;
            otherHeld = PickCacheTurn::HeldHere();
        });
        other.join();
        EXPECT_FALSE(otherHeld) << "taken by this thread";
        { const PickCacheTurn nested; }
        EXPECT_TRUE(PickCacheTurn::HeldHere()) << "the nested turn gave nothing back";
    }
    EXPECT_FALSE(PickCacheTurn::HeldHere());
    bool otherHeld = false;
    std::thread other([&] {
        const PickCacheTurn turn;
        otherHeld = PickCacheTurn::HeldHere();
    });
    other.join();
    EXPECT_TRUE(otherHeld) << "free again";
}

TEST(PanelPickKeepRays, KeptPicksHitWidePanelsExactlyAsTheQuadTestAcrossAroundAndAlongThem) {
    // A wide panel (a row) under a parent of no area: every hit is the
    // child's. Rays run from several origins through a grid out to 1.5
    // times the half edges; grazing ones meet the plane at a shallow angle.
    glm::mat4 sheared = At(0.3f, -0.2f, -1.5f);
    sheared[1] += sheared[0] * 0.7f;
    const glm::mat4 turned =
        glm::rotate(At(-0.4f, 0.5f, -2.0f), glm::radians(35.0f), glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f)));
    struct Parent {
        const char* what;
        glm::mat4 world;
    };
    struct Origin {
        const char* what;
        glm::vec3 local;  // in the child's frame
    };
    const glm::mat4 childLocal =
        glm::rotate(At(0.1f, -0.05f, 0.001f), glm::radians(20.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::vec2 size(0.95f, 0.09f);
    for (const Parent& p : {Parent{"turned", turned}, Parent{"stretched", glm::scale(turned, glm::vec3(3.0f, 0.2f, 1.0f))},
                            Parent{"shrunk", glm::scale(turned, glm::vec3(0.05f))}, Parent{"sheared", sheared}}) {
        auto parent = Control3D::Make<Menu3D>(nullptr, p.world);
        parent->Size = glm::vec2(0.0f, 0.0f);
        auto child = Control3D::Make<Menu3D>(parent.get(), childLocal);
        child->Size = size;
        parent->AddChild(child);
        const glm::mat4 childWorld = p.world * childLocal;
        const std::array<glm::vec4, 4> corners = child->GetCorners(childWorld);
        for (const Origin& o : {Origin{"ahead", glm::vec3(0.1f, 0.2f, 1.0f)}, Origin{"aslant", glm::vec3(1.5f, -0.4f, 0.6f)},
                                Origin{"grazing", glm::vec3(-2.0f, 0.01f, 0.02f)},
                                Origin{"behind", glm::vec3(0.2f, 0.1f, -0.7f)}}) {
            const glm::vec4 origin = childWorld * glm::vec4(o.local, 1.0f);
            int hits = 0;
            const PickCacheTurn turn;
            for (int i = -30; i <= 30; ++i) {
                for (int j = -30; j <= 30; ++j) {
                    const glm::vec4 target =
                        childWorld * glm::vec4(size.x * 0.025f * float(i), size.y * 0.025f * float(j), 0.0f, 1.0f);
                    const glm::vec4 direction = (target - origin) * 3.0f;
                    glm::vec4 exact(7.0f);
                    const bool exactHit = IntersectQuad(corners, origin, direction, exact);
                    const Control3DHits picked = parent->Pick(1, glm::mat4(1.0f), origin, direction);
                    ASSERT_EQ(picked.size(), exactHit ? 1u : 0u) << p.what << " " << o.what << " " << i << " " << j;
                    if (exactHit) {
                        ++hits;
                        EXPECT_EQ(picked[0].second, child.get());
                        EXPECT_EQ(picked[0].first, glm::distance(glm::vec3(origin), glm::vec3(exact)))
                            << p.what << " " << o.what;
                    }
                }
            }
            EXPECT_GT(hits, 35 * 35) << p.what << " " << o.what;
            EXPECT_LT(hits, 61 * 61) << p.what << " " << o.what;
        }
    }
}

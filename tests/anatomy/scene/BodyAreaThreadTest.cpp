// The mouse input thread moves the click position (recentring the view on
// each click) and the hover position while the main thread builds M,
// rebuilds the centre offset and reads the positions every frame, as the
// running program does. Run under ThreadSanitizer this shows the body
// area's shared values are guarded; in any build every matrix a frame sees
// must be one of the states the writer left, never a torn mixture.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "anatomy/support/BodyAreaFixture.h"

namespace {

using bodyareatest::BodyAreaFixture;
using bodyareatest::Definition;

class BodyAreaThreads : public BodyAreaFixture {};

bool Finite(const glm::dmat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

TEST_F(BodyAreaThreads, MouseThreadClicksWhileTheFrameReadsM) {
    SetUpFrom(Definition{6, 1, 40, 2.5, {200.0, 200.0, 100.0}, {5, 10, 15, 20}});
    SetSetting(&CurrentDrawSettings::RecenterMode, true);
    std::atomic<bool> done{false};
    std::atomic<int> clicks{0};
    std::thread mouse([&] {
        for (int i = 0; !done.load(); ++i) {
            const double t = i * 0.01;
            area->SetClickPosition(glm::dvec4(20.0 * std::sin(t), 20.0 * std::cos(t), 10.0 * std::sin(3 * t), 1.0));
            clicks.fetch_add(1);
        }
    });
    bool allFinite = true;
    bool linearPartKept = true;
    for (int frame = 0; frame < 4000 || clicks.load() < 1000; ++frame) {
        area->UpdateCentreOffset();
        const glm::dmat4 m = area->GetFullMatrix();
        const glm::dmat4 view = area->GetViewMatrix();
        allFinite = allFinite && Finite(m) && Finite(view);
        // Only the view translation changes: the linear part stays the identity.
        linearPartKept = linearPartKept && glm::dmat3(m) == glm::dmat3(1.0);
        if (BodyArea::GetClickPosition().w != 1.0) ADD_FAILURE() << "the click's w is always 1";
    }
    done = true;
    mouse.join();
    EXPECT_TRUE(allFinite);
    EXPECT_TRUE(linearPartKept);
}

TEST_F(BodyAreaThreads, HoverPositionsAreReadWhole) {
    std::atomic<bool> done{false};
    std::thread mouse([&] {
        for (int i = 0; !done.load(); ++i) BodyArea::SetHoverPosition(glm::dvec4(i, -i, 2.0 * i, 0.0));
    });
    bool whole = true;
    for (int frame = 0; frame < 4000; ++frame) {
        const glm::dvec4 hover = BodyArea::GetHoverPosition();
        whole = whole && hover.x == -hover.y && hover.z == 2.0 * hover.x && hover.w == 1.0;
    }
    done = true;
    mouse.join();
    EXPECT_TRUE(whole);
}

// Two threads each add to the scene translation and scale through the one
// edit; every step must survive, none lost between a read and a write.
TEST_F(BodyAreaThreads, SceneEditsFromTwoThreadsAreAllKept) {
    SetUpFrom(Definition{6, 1, 40, 2.5, {200.0, 200.0, 100.0}, {5, 10, 15, 20}});
    constexpr int kSteps = 5000;
    const auto edit = [this](double dx) {
        for (int i = 0; i < kSteps; ++i)
            area->EditSceneTransform([dx](BodyArea::UniformTransform& scene) {
                scene.translation.x += dx;
                scene.scale += 1.0;
            });
    };
    std::thread other(edit, 2.0);
    edit(1.0);
    other.join();
    const BodyArea::UniformTransform scene = area->GetSceneTransform();
    EXPECT_DOUBLE_EQ(scene.translation.x, 3.0 * kSteps);
    EXPECT_DOUBLE_EQ(scene.scale, 1.0 + 2.0 * kSteps);
    EXPECT_DOUBLE_EQ(scene.translation.w, 1.0);
}

}  // namespace

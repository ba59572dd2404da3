// Picking 1,000 panels (10 windows of 10 rows of 10 panels: the row panels
// hold their buttons) with one controller ray through UpdateHover, against
// its peer: a flat array of the same world-space quads, each tested with
// the same ray-triangle test, keeping the nearest; no tree, no locks, no
// copies. The pick reports "x_flat", its time over the peer's (goal: at
// most 2, and a median under 1 ms). Drawing 200 panels into one 640 x 720
// eye is reported as milliseconds per eye.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <limits>
#include <memory>
#include <vector>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/intersect.hpp>

#include "support/BenchWindow.h"
#include "vr/BenchStandIn.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/panels/Menu3D.h"
#include "vr/sim/StandInControl.h"

namespace {

constexpr std::uint32_t kRightHand = 2;
// The w of 1 makes this a point and the w of 0 below makes a direction, so a translation moves the
// first and leaves the second alone. The ray's x of 0.05 lies midway between the button centres at
// 0.0 and 0.1.
const glm::vec4 kRayOrigin(0.05f, 0.02f, 0.0f, 1.0f);
const glm::vec4 kRayDirection(0.0f, 0.0f, -1.0f, 0.0f);

struct PickScene {
    std::shared_ptr<PrimaryControl3D> root;
    std::vector<std::shared_ptr<Menu3D>> panels;  // every panel, windows first
};

glm::mat4 At(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

// Windows stand one behind the other, so the ray crosses a panel of each.
PickScene BuildScene() {
    // Each of the 10 windows gives 10 rows and 90 buttons to the panel list, 1,000 in all. The
    // windows themselves are reached only through the root and are not in the list.
    PickScene scene;
    scene.root = Control3D::Make<PrimaryControl3D>();
    for (int w = 0; w < 10; ++w) {
        // Windows recede from z -1.0 to -1.9, so the nearest along the ray is the first one made.
        auto window = Control3D::Make<Menu3D>(scene.root.get(), At(0.0f, 0.0f, -1.0f - 0.1f * float(w)));
        window->Size = glm::vec2(1.0f, 1.0f);
        scene.root->AddChild(window);
        for (int r = 0; r < 10; ++r) {
            // Row centres run from y 0.45 down to -0.45. The 0.001 in z lifts a row off its window
            // towards the ray's origin, and a button off its row in the same way, so their
            // distances do not tie.
            auto row = Control3D::Make<Menu3D>(window.get(), At(0.0f, 0.45f - 0.1f * float(r), 0.001f));
            row->Size = glm::vec2(0.95f, 0.09f);
            window->AddChild(row);
            scene.panels.push_back(row);
            for (int b = 0; b < 9; ++b) {
                auto button = Control3D::Make<Menu3D>(row.get(), At(-0.4f + 0.1f * float(b), 0.0f, 0.001f));
                button->Size = glm::vec2(0.09f, 0.08f);
                row->AddChild(button);
                scene.panels.push_back(button);
            }
        }
    }
    return scene;
}

bool StartStandIn() {
    RightHandTool = 0;
    return StartBenchStandIn();
}

// Carries the peer's mean over to the pick. It stays 0.0 until the peer has run, and the ratio is
// then left out instead of dividing by zero.
double& PeerMicroseconds() {
    static double microseconds = 0.0;
    return microseconds;
}

// At least one iteration is assumed, so a run that made none does not divide by zero.
double MeanMicroseconds(const benchmark::State& state, std::chrono::steady_clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void FlatPeer(benchmark::State& state) {
    const PickScene scene = BuildScene();
    std::vector<std::array<glm::vec3, 4>> quads;
    for (const auto& panel : scene.panels) {
        // Corners are taken to world space before timing starts, so the peer's loop pays for
        // intersection tests and not for matrices.
        const std::array<glm::vec4, 4> c = panel->GetCorners(panel->GetWorldMatrix());
        quads.push_back({glm::vec3(c[0]), glm::vec3(c[1]), glm::vec3(c[2]), glm::vec3(c[3])});
    }
    const glm::vec3 origin(kRayOrigin), direction(kRayDirection);
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        float nearest = std::numeric_limits<float>::max();
        // An index one past the end stands for no hit.
        std::size_t which = quads.size();
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const auto& q = quads[i];
            glm::vec2 barycentric;
            float t = 0.0f;
            // The quad is split along the diagonal from corner 0 to corner 2, which needs the
            // corners in order around the edge. The second triangle is tried only if the first is
            // missed, so on a hit t belongs to the triangle that was hit.
            const bool hit = glm::intersectRayTriangle(origin, direction, q[0], q[1], q[2], barycentric, t) ||
                             glm::intersectRayTriangle(origin, direction, q[2], q[3], q[0], barycentric, t);
            // Quads behind the origin are passed over, and the strict comparison keeps the earlier
            // of two equally near ones.
            if (hit && t >= 0.0f && t < nearest) {
                nearest = t;
                which = i;
            }
        }
        benchmark::DoNotOptimize(which);
        total += std::chrono::steady_clock::now() - start;
    }
    PeerMicroseconds() = MeanMicroseconds(state, total);
}

void PickThroughUpdateHover(benchmark::State& state) {
    if (!StartStandIn()) {
        state.SkipWithError("the stand-in did not come up");
        return;
    }
    const PickScene scene = BuildScene();
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.root->UpdateHover(kRightHand, kRayOrigin, kRayDirection));
        total += std::chrono::steady_clock::now() - start;
    }
    // A ray that met nothing could finish early and give a flattering ratio, so such a run is
    // reported as an error.
    if (!scene.root->GetHovered()) state.SkipWithError("the ray hovered nothing");
    const double ours = MeanMicroseconds(state, total);
    if (PeerMicroseconds() > 0.0) state.counters["x_flat"] = ours / PeerMicroseconds();
    vr::VR_Shutdown();
    vr::sim::Control().Reset();
}

void DrawPanelsPerEye(benchmark::State& state) {
    NeedBenchWindow("VR panels", 320, 240);
    auto root = Control3D::Make<PrimaryControl3D>();
    // Floor and dome are off so that the time is that of the panels.
    root->ShowFloor = false;
    root->ShowDome = false;
    for (int i = 0; i < 200; ++i) {
        // Panels fill 20 columns and 10 rows: number 45 is in column 5 of row 2, at x -0.25 and y
        // -0.3. They are 0.2 wide but only 0.05 apart, so neighbours overlap at the same depth.
        auto panel = Control3D::Make<Menu3D>(root.get(), At(-0.5f + 0.05f * float(i % 20), -0.5f + 0.1f * float(i / 20), -1.0f));
        panel->Size = glm::vec2(0.2f, 0.1f);
        root->AddChild(panel);
    }
    constexpr int kWidth = 640, kHeight = 720;
    GLuint framebuffer = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half-width equals near distance, which gives a 90 degree horizontal view, and 0.05625 / 0.05
    // matches 720 / 640, so pixels are square. At depth 1 the view reaches 1.0 sideways and 1.125
    // up and down, enough for the whole grid.
    glFrustum(-0.05, 0.05, -0.05625, 0.05625, 0.05, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    std::chrono::steady_clock::duration total{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        root->Draw(glm::mat4(1.0f));
        // Without this wait the clock could stop before the GPU has drawn the panels.
        glFinish();
        total += std::chrono::steady_clock::now() - start;
    }
    state.counters["ms_per_eye"] = MeanMicroseconds(state, total) / 1000.0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
}

}  // namespace

// The peer is registered before the pick because the pick divides by the mean it leaves behind.
BENCHMARK(FlatPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(PickThroughUpdateHover)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawPanelsPerEye)->Unit(benchmark::kMillisecond);

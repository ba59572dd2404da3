// The volume frame and the document under faults: gestures with coincident
// hands, a hand lost mid-gesture, 20 m jumps, a body area replaced or the
// 3D view switched off mid-gesture; bursts of the areas signal; gestures on
// the input thread while the main thread resets the scene and draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/scene/OverlapReport.h"
#include "vr/scene/VolumeFrameScene.h"

using namespace controllertest;

namespace {

// Place and Show3D change the simulated device and the shared settings, not the frame, so a fault
// reaches the gesture code the way a real one would, through its next pass.
class VolumeFrameReliability : public VolumeFrameScene {
protected:
    static void Place(std::uint32_t device, const glm::vec3& at) {
        vr::sim::Control().SetPose(device, PoseAt(at.x, at.y, at.z));
    }
    static void Show3D(bool on) {
        CurrentSettings.Update([on](CurrentDrawSettings& s) { s.Enabled3D = on; });
    }
};

// What one pass of a faulty gesture does before it runs.
enum class Fault { None, Coincident, RightLost, RightFound, Jump, ViewOff, ViewOn, AreaReplaced };

// Random hand positions within 0.6 m of the origin on each axis, from a fixed seed, with a fault
// in every fifth pass. The faults come in turn: pass 4 is Coincident, pass 9 RightLost, pass 34
// AreaReplaced, then from the start again, so 700 passes run each of the seven 20 times.
TEST_F(VolumeFrameReliability, NoGestureFaultPoisonsTheSceneOrTakesTheScaleOutOfRange) {
    std::mt19937 random(157);
    std::uniform_real_distribution<float> reach(-0.6f, 0.6f);
    const Fault faults[] = {Fault::Coincident, Fault::RightLost, Fault::RightFound, Fault::Jump,
                            Fault::ViewOff,    Fault::ViewOn,    Fault::AreaReplaced};
    // Replaced areas are kept and checked again after each pass, so a gesture that went on writing
    // bad numbers into an old scene would be seen too.
    std::vector<std::shared_ptr<BodyArea>> areas{area};
    Buttons(kLeft, kTrigger, 0);
    Buttons(kRight, kTrigger, 0);
    for (int i = 0; i < 700; ++i) {
        glm::vec3 leftAt(reach(random), reach(random), reach(random));
        glm::vec3 rightAt(reach(random), reach(random), reach(random));
        const Fault fault = i % 5 == 4 ? faults[(i / 5) % std::size(faults)] : Fault::None;
        switch (fault) {
            case Fault::Coincident: rightAt = leftAt; break;
            // Lost and found are neighbours in the list, so the right hand is out of range for
            // five passes while its pose keeps changing. ViewOff and ViewOn bracket five passes in
            // the same way.
            case Fault::RightLost:
                vr::sim::Control().SetTrackingResult(kRight, vr::TrackingResult_Running_OutOfRange, false);
                break;
            case Fault::RightFound:
                vr::sim::Control().SetTrackingResult(kRight, vr::TrackingResult_Running_OK, true);
                break;
            case Fault::Jump: leftAt.x += 20.0f; break;
            case Fault::ViewOff: Show3D(false); break;
            case Fault::ViewOn: Show3D(true); break;
            case Fault::AreaReplaced:
                // The user went "Home" and chose again: a new area takes the
                // scene while the hands are still moving.
                areas.push_back(BodyArea::Make());
                synk->ReplaceScene(areas.back(), volumes);
                break;
            case Fault::None: break;
        }
        Place(kLeft, leftAt);
        Place(kRight, rightAt);
        clock.Advance(11);
        Pass();
        for (const std::shared_ptr<BodyArea>& each : areas) {
            const BodyArea::UniformTransform scene = each->GetSceneTransform();
            ASSERT_TRUE(Finite(scene)) << "pass " << i;
            ASSERT_GE(scene.scale, 0.25) << "pass " << i;
            ASSERT_LE(scene.scale, 30.0) << "pass " << i;
        }
    }
    EXPECT_GT(areas.size(), 2u);
    // The last replacement falls in the final pass, 699, with the view on and the right hand
    // tracked again, so the newest area has had one pass of gestures when its rotation is checked.
    EXPECT_NE(areas.back()->GetSceneTransform().rotation, glm::dmat4(1.0)) << "the gestures did turn the scene";
}

TEST_F(VolumeFrameReliability, ABurstOfAreaSignalsRunsOneQueryAtATimeAndTheLastReportStands) {
    document->ConnectAreaSignal();
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> reports{0};
    // Runs on whichever worker does the query. The exchange loop raises the highest count seen: on
    // failure it reloads seen, and it ends once another thread has stored a value at least as
    // high. The yield gives a second query the chance to overlap, if one were let through.
    document->SetReportViewer([&](const String&) {
        const int now = ++running;
        int seen = mostAtOnce.load();
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::yield();
        --running;
        ++reports;
    });
    const std::uint64_t before = document->OverlapListCount();
    // Two workers take the posted queries as they come while the burst goes on.
    std::atomic<bool> burstDone{false};
    auto work = [&] {
        for (;;) {
            NamedTask task = GLTaskQueue().Take();
            if (task.name == "Test::Stop") return;
            task.body();
        }
    };
    std::thread first(work), second(work);
    for (int i = 0; i < 100; ++i) BodyArea::AreasOfInterestChanged()();
    burstDone = true;
    // One stop for each worker, as a worker returns at the first it takes. They are posted after
    // the burst so that the queries queued by it come out first.
    PostGLTask("Test::Stop", [] {});
    PostGLTask("Test::Stop", [] {});
    first.join();
    second.join();
    // The viewer holds references to locals of this test while the document lives on, so it is
    // removed before they go, and after both workers have joined.
    document->SetReportViewer(nullptr);
    EXPECT_TRUE(burstDone);
    EXPECT_EQ(mostAtOnce.load(), 1) << "one query at a time";
    EXPECT_GE(reports.load(), 1);
    // Signals that come while a query is pending may share one, so 100 signals give between 1 and
    // 100 reports. The list count has to grow by exactly the number of reports.
    EXPECT_LE(reports.load(), 100);
    EXPECT_EQ(document->OverlapListCount() - before, std::uint64_t(reports.load()));
    // No area meets anything: the last report is the empty one.
    EXPECT_EQ(document->LastReport(), String(NoOverlapsText));
}

// Drawing stays on the main thread, which has the GL context, while a second thread runs the input
// passes. The triggers drop out every 13th and 17th pass, so gestures keep starting and ending
// while the main thread resets the scene under them.
TEST_F(VolumeFrameReliability, GesturesHomeAndDrawingOnTheirThreadsKeepTheSceneWhole) {
    constexpr int kPasses = 5000;
    std::atomic<bool> done{false};
    std::thread input([&] {
        for (int i = 0; i < kPasses; ++i) {
            const float spread = 0.2f + 0.1f * float(i % 7);
            const float turn = 0.05f * float(i % 5);
            Buttons(kLeft, i % 13 == 0 ? 0 : kTrigger, 0);
            Buttons(kRight, i % 17 == 0 ? 0 : kTrigger, 0);
            Place(kLeft, {-spread, turn, 0.0f});
            Place(kRight, {spread, -turn, 0.1f * float(i % 3)});
            clock.Advance(3);
            Pass();
        }
        done = true;
    });
    const std::int32_t width = GL::CurrentRenderWidth, height = GL::CurrentRenderHeight;
    GL::CurrentRenderWidth = 32;
    GL::CurrentRenderHeight = 32;
    int frames = 0;
    // Gathered in a flag and checked after the join: a fatal assertion inside the loop would
    // return with the thread still running, and destroying a joinable std::thread ends the
    // process.
    bool whole = true;
    while (!done) {
        // The Home key's reset, as the main thread runs it.
        area->EditSceneTransform([](BodyArea::UniformTransform& scene) { scene = BodyArea::UniformTransform{}; });
        for (const std::int32_t eye : {0, 1}) {
            GL::CurrentCell = GL::PackCell(eye, 0);
            frame->DrawContent(glm::mat4(1.0f));
        }
        ++frames;
        const BodyArea::UniformTransform scene = area->GetSceneTransform();
        whole = whole && Finite(scene) && scene.scale >= 0.25 && scene.scale <= 30.0;
    }
    input.join();
    GL::CurrentCell = GL::PackCell(0, 0);
    GL::CurrentRenderWidth = width;
    GL::CurrentRenderHeight = height;
    EXPECT_GT(frames, 0);
    EXPECT_TRUE(whole) << "every transform the main thread read was finite, its scale in range";
    EXPECT_TRUE(Finite(area->GetSceneTransform()));
}

}  // namespace

#pragma once
// The default phantom's Chest in the headset, as the stereo frame and the
// radial menu benchmarks draw it: the volume frame over the floor and dome,
// no windows, seen by the stand-in headset at 640 x 720 per eye.
// The default phantom is written on demand:
//   python3 tools/phantom/phantom.py --profile default --out build/phantom/default
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/ChestArea.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/LiveDrawSettings.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/runtime/VRWrapper.h"
#include "vr/scene/VRDocument.h"
#include "vr/scene/VolumeFrame3D.h"
#include "vr/sim/StandInControl.h"

namespace vrbench {

inline constexpr int EyeWidth = 640;
inline constexpr int EyeHeight = 720;
inline constexpr int DesktopWidth = 1280;
inline constexpr int DesktopHeight = 720;

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

struct ChestInHeadset {
    BodyArea::Pointer area;
    std::shared_ptr<VolumeTexture> scans;
    std::shared_ptr<VolumeDepthPeel> rayCaster;
    std::shared_ptr<SceneSynk> synk;
    // The desktop's 3D pass draws here: as many pixels as the two eyes.
    std::shared_ptr<FrameBufferObject> desktop;
    int structures = 0;
};

// Made once per process and never destroyed: its GL objects would be
// released after the window's context at exit. Null (with the benchmark
// skipped) when the phantom is missing.
inline ChestInHeadset* OpenChestInHeadset(benchmark::State& state) {
    static ChestInHeadset* scene = nullptr;
    if (scene) return scene;
    std::shared_ptr<VolumeDepthPeel> rayCaster;
    std::optional<anatomybench::ChestArea> chest = anatomybench::OpenChestArea(
        state, VELKORA_BENCH_DEFAULT_PHANTOM_DIR, "VR Chest", DesktopWidth, DesktopHeight,
        [&](anatomybench::ChestArea& opened) {
            rayCaster = std::make_shared<VolumeDepthPeel>();
            opened.area->SetRayCaster(rayCaster);
        });
    if (!chest) return nullptr;
    scene = new ChestInHeadset();
    scene->area = chest->area;
    scene->scans = chest->scans;
    scene->rayCaster = rayCaster;
    scene->structures = chest->structures;
    scene->synk = std::make_shared<SceneSynk>();
    scene->synk->ReplaceScene(scene->area, scene->scans);
    TheDataSynk.Set(scene->synk);
    std::shared_ptr<Camera>& mainView = Camera::FindOrInsert("MainView");
    if (!mainView) mainView = std::make_shared<Camera>();
    mainView->Reset();
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Enabled2D = false;
        s.Enabled3D = true;
    });
    scene->area->SetClickPosition(glm::dvec4(0.0, 0.0, 0.0, 1.0));
    VolumeDepthPeel::SetScene({scene->scans, glm::dvec3(0.0)});
    PrimaryControl3D::GetInstance();
    const std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    if (!document->VolumeFrame) document->VolumeFrame = document->BuildVolumeFrame();
    scene->desktop = FrameBufferObject::Get("VRChestDesktop", 1, DesktopWidth, DesktopHeight).lock();
    return scene;
}

// The stand-in headset for one benchmark, with or without the two hands
// (low in front, as a user holds them looking at the Chest). Its input
// thread makes the hands' controls as in the program; it ends, joined,
// with the benchmark, before anything it reaches is torn down.
class Headset {
public:
    Headset(benchmark::State& state, bool withHands) {
        vr::sim::Control().Reset();
        std::string script = "pacing immediate\ndevice 0 hmd\nsize " + std::to_string(EyeWidth) + " " +
                             std::to_string(EyeHeight) + "\n";
        if (withHands)
            script += "device 1 controller left\ndevice 2 controller right\n"
                      "pose 0 1 -0.2 -0.3 -0.5 0 0 0\npose 0 2 0.1 -0.2 -0.4 0 0 0\n";
        if (!vr::sim::Control().Load(script)) {
            state.SkipWithError("the stand-in script was refused");
            return;
        }
        ready_ = wrapper_.SetupContext();
        if (!ready_) state.SkipWithError("the stand-in did not come up");
    }
    ~Headset() { End(); }
    // Joins the input thread and shuts the runtime down; once.
    void End() {
        if (ended_) return;
        ended_ = true;
        wrapper_.Shutdown();
        vr::sim::Control().Reset();
    }
    Headset(const Headset&) = delete;
    Headset& operator=(const Headset&) = delete;

    bool Ready() const { return ready_; }
    SteamVRWrapper& Wrapper() { return wrapper_; }

private:
    SteamVRWrapper wrapper_;
    bool ready_ = false;
    bool ended_ = false;
};

}  // namespace vrbench

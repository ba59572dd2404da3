// The mouse input thread picks, drags and turns the wheel through the scene
// controller and a slice view, in 2D and 3D, orbiting and looking around in
// free look, while the main thread updates the controller and renders
// frames and the view, as the running program does. Run under
// ThreadSanitizer this shows the values both threads reach are guarded; in
// any build every free-look step reaches the camera once.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <memory>
#include <thread>


#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaScene.h"
#include "anatomy/views/BodyArea2DView.h"
#include "anatomy/views/PlaneMatrices.h"
#include "gl/view/Camera.h"
#include "gl/view/Viewport.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace bodyareascene {
namespace {

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

class SceneMouseThreads : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        camera = LookDownAtTheHead();
        CurrentSettings.Update([](CurrentDrawSettings& s) { s.Enabled2D = true; });
        synk = std::make_shared<SceneSynk>();
        synk->ReplaceScene(area, synk->GetVolumeTexture());
        TheDataSynk.Set(synk);
    }
    void TearDown() override {
        TheDataSynk.Set(nullptr);
        synk.reset();
        camera.reset();
        BodyAreaScene::TearDown();
    }

    // One frame as the main loop runs it: the controller's update (the
    // camera's animation step with it), the scene, then the slice view.
    void RunFrame(const std::shared_ptr<BodyArea2DView>& view) {
        synk->OnUpdate();
        RenderFrame("scene-mouse-threads");
        view->Update();
        GL::SetProjection2D(Side, Side);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        view->Draw();
        RenderTaskQueue::RunAll();
    }

    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<Camera> camera;
};

TEST_F(SceneMouseThreads, PicksAndDragsOnTheMouseThreadWhileFramesRender) {
    ASSERT_TRUE(Structure(BrainUid));
    const auto view = std::make_shared<BodyArea2DView>("ThreadSliceView", AxialPlaneMatrix, false, false);
    view->SetBounds(0, 0, Side / 2, Side / 2);
    // The controller's first update equips the body area with its cameras.
    RunFrame(view);
    ASSERT_TRUE(area->GetPickView().valid);

    std::atomic<bool> done{false};
    std::atomic<int> looks{0};
    std::atomic<int> events{0};
    std::thread mouse([&] {
        for (int i = 0; !done.load(); ++i) {
            const double x = Side / 2.0 + (i % 9) - 4.0;
            MouseEventArgs move(x, Side / 2.0, 0.0);
            synk->OnMouseMove(move);
            MouseEventArgs hover(x / 2.0, Side / 4.0, 0.0);
            view->OnMouseMove(hover);
            const bool freeLook = i % 2 == 1;
            CurrentSettings.Update([freeLook](CurrentDrawSettings& s) { s.EnabledFreeLook = freeLook; });
            MouseEventArgs drag(x, Side / 2.0, 0.0);
            drag.rightButton = true;
            drag.dx = 1.0;
            area->OnRightDrag3D(drag);
            if (freeLook) looks.fetch_add(1);
            CurrentSettings.Update([](CurrentDrawSettings& s) { s.EnabledFreeLook = false; });
            MouseEventArgs left(x / 2.0, Side / 4.0, 0.0);
            left.leftButton = true;
            left.dx = 1.0;
            view->OnLeftDrag(left);
            MouseEventArgs wheel(x, Side / 2.0, 0.0);
            wheel.wheel = i % 4 < 2 ? 1.0 : -1.0;
            synk->OnMouseWheel(wheel);
            events.fetch_add(5);
        }
    });
    for (int frame = 0; frame < 12; ++frame) RunFrame(view);
    done = true;
    mouse.join();
    camera->ApplyPendingLooks();
    EXPECT_GT(events.load(), 0);
    // A look of dx = 1 turns the yaw by a tenth of a degree.
    EXPECT_NEAR(camera->FlyYaw, 0.1 * looks.load(), 1e-6 * looks.load() + 1e-9);
}

}  // namespace
}  // namespace bodyareascene

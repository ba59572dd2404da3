// The texture viewer's scene hook: the scene controller sets the body
// area's 3D move, right-drag and wheel handlers while it has a body area,
// and clears them when the body area goes and when the controller goes.
#include <gtest/gtest.h>

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaScene.h"
#include "gl/view/Camera.h"
#include "gui/textureviewer/SceneMouse.h"

namespace bodyareascene {
namespace {

class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

class SceneHook : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        // The handlers are global, so any left from before are cleared; otherwise the first
        // Unhooked check could fail for reasons outside the test.
        SetSceneMouseHandlers({});
        // A reference to the registry's own entry, so the assignment below fills the registry. An
        // existing camera is kept and reset.
        std::shared_ptr<Camera>& main = Camera::FindOrInsert("MainView");
        if (!main) main = std::make_shared<Camera>();
        main->Reset();
        synk = std::make_shared<SceneSynk>();
        // Hands the controller its own scan set back, so only the body area changes.
        synk->ReplaceScene(area, synk->GetVolumeTexture());
    }
    void TearDown() override {
        synk.reset();
        SetSceneMouseHandlers({});
        BodyAreaScene::TearDown();
    }
    static bool Hooked() {
        const SceneMouseHandlers handlers = GetSceneMouseHandlers();
        return handlers.onMouseMove3D && handlers.onRightDrag3D && handlers.onMouseWheel3D;
    }
    // Not the opposite of Hooked: both ask for all three handlers alike, so with just one or two
    // set both return false.
    static bool Unhooked() {
        const SceneMouseHandlers handlers = GetSceneMouseHandlers();
        return !handlers.onMouseMove3D && !handlers.onRightDrag3D && !handlers.onMouseWheel3D;
    }
    std::shared_ptr<SceneSynk> synk;
};

TEST_F(SceneHook, IsSetWhileTheControllerHasABodyAreaAndReachesItsCamera) {
    EXPECT_TRUE(Unhooked()) << "nothing before the first update";
    // ReplaceScene alone sets no handler; it is the update that brings them in line with the body
    // area held.
    synk->OnUpdate();
    ASSERT_TRUE(Hooked());
    const SceneMouseHandlers handlers = GetSceneMouseHandlers();
    // A copy taken before any handler runs, against which the wheel's and the drag's changes are
    // measured.
    const CurrentDrawSettings before = CurrentSettings.Copy();
    MouseEventArgs wheel(10.0, 10.0, 0.0);
    wheel.wheel = 1.0;
    handlers.onMouseWheel3D(wheel);
    EXPECT_TRUE(wheel.consumed);
    EXPECT_NE(CurrentSettings.Copy().Translate3D.z, before.Translate3D.z);
    MouseEventArgs drag(10.0, 10.0, 0.0);
    drag.dx = 10.0;
    handlers.onRightDrag3D(drag);
    EXPECT_TRUE(drag.consumed);
    EXPECT_NE(CurrentSettings.Copy().Rotate3D.x, before.Rotate3D.x);
    // No 3D render to pick through: the move passes on unconsumed.
    MouseEventArgs move(10.0, 10.0, 0.0);
    handlers.onMouseMove3D(move);
    EXPECT_FALSE(move.consumed);
}

TEST_F(SceneHook, IsClearedWhenTheBodyAreaGoesAndSetAgainForTheNextOne) {
    synk->OnUpdate();
    ASSERT_TRUE(Hooked());
    synk->ReplaceScene(nullptr, synk->GetVolumeTexture());
    // Letting the body area go takes effect on the handlers with this update, as setting them did.
    synk->OnUpdate();
    EXPECT_TRUE(Unhooked());
    synk->ReplaceScene(area, synk->GetVolumeTexture());
    synk->OnUpdate();
    EXPECT_TRUE(Hooked());
}

TEST_F(SceneHook, IsClearedWhenTheControllerGoes) {
    synk->OnUpdate();
    ASSERT_TRUE(Hooked());
    // No update follows, so the clearing has to come from the controller's own destruction.
    synk.reset();
    EXPECT_TRUE(Unhooked());
}

}  // namespace
}  // namespace bodyareascene

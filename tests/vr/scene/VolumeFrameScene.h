#pragma once
// The controller scene with a volume frame of the test's own in place of
// the document's: the document's frame (when a test built the document)
// would handle the same passes, so it is taken out for the test and built
// again afterwards, at the front of the root as the eyes keep it. The 3D
// view is on and every device has been seen once at rest.
#include <cmath>
#include <memory>

#include "anatomy/scene/BodyArea.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/scene/ControllerScene.h"
#include "vr/scene/VolumeFrame3D.h"

namespace controllertest {

// Whether every number of a scene transform is finite.
inline bool Finite(const BodyArea::UniformTransform& t) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(t.rotation[c][r])) return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(t.translation[i])) return false;
    return std::isfinite(t.scale);
}

class VolumeFrameScene : public ControllerScene {
protected:
    void SetUp() override {
        ControllerScene::SetUp();
        hadDocumentFrame = document->VolumeFrame != nullptr;
        if (hadDocumentFrame) {
            PrimaryControl3D::GetInstance()->RemoveChild(document->VolumeFrame);
            document->VolumeFrame.reset();
        }
        frame = Control3D::Make<VolumeFrame3D>(nullptr, glm::mat4(1.0f));
        CurrentSettings.Update([](CurrentDrawSettings& s) { s.Enabled3D = true; });
        Pass();
    }
    void TearDown() override {
        frame.reset();
        if (hadDocumentFrame) {
            document->VolumeFrame = document->BuildVolumeFrame();
            document->BringSceneToFront();
        }
        ControllerScene::TearDown();
    }

    std::shared_ptr<VolumeFrame3D> frame;
    bool hadDocumentFrame = false;
};

}  // namespace controllertest

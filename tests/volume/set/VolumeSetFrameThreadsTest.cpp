// The main thread runs the set's frames (update with upload, outline and
// playback, slices, groups) while the alignment tools move and reset the
// set's transform, a loading thread adds volumes and a form flips the
// playback and outline settings: every frame sees whole values, and the
// last update lands on the last transform.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/GLTestWindow.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/SetVolumes.h"

namespace {

using VolumeSetFrameThreads = setvolumes::DrainedQueue;

TEST_F(VolumeSetFrameThreads, FramesRunWhileOtherThreadsAlignLoadAndPlay) {
    auto set = std::make_shared<VolumeTexture>();
    set->AddVolume(setvolumes::Stored("Frame Base"));
    set->RefreshBoundingBox();
    Element* frame = set->GetBoundingBoxElement();
    std::atomic<bool> done{false};

    std::thread aligner([&] {
        for (int i = 0; !done; ++i) {
            if (i % 7 == 0) {
                set->ResetTransform();
                continue;
            }
            set->SetGlobalTransform(glm::rotate(glm::dmat4(1.0), 0.01 * i, glm::dvec3(0, 0, 1)),
                                    glm::dvec4(i % 5, 0, 0, 1), glm::dvec4(1.0 + (i % 3), 1, 1, 1));
        }
    });
    std::thread loader([&] {
        for (int i = 0; i < 20; ++i) set->AddVolume(setvolumes::Stored("Frame " + std::to_string(i)));
    });
    std::thread form([&] {
        for (int i = 0; !done; ++i) {
            set->play = i % 2 == 0;
            set->sync = i % 3 == 0;
            set->playRate = double(i % 50);
            frame->shownLeft = i % 4 != 0;
        }
    });

    const double block[1] = {1.0};
    for (int i = 0; i < 200; ++i) {
        set->Update();
        set->DrawSlice(glm::dmat4(1.0), block, glm::dvec3(0, 0, 1), glm::dvec3(0, 0, 1), 1.0f, 1.0f, nullptr);
        set->DrawGroup(nullptr, glm::dmat4(1.0));
        set->DrawObjects(glm::dmat4(1.0));
        std::multimap<double, std::int32_t> near;
        set->FindElementsNear(glm::dvec4(1, 1, 1, 1), glm::dmat4(1.0), near, false);
    }
    done = true;
    aligner.join();
    loader.join();
    form.join();

    // The last transform reaches the model matrix at the next update.
    set->SetGlobalTransform(glm::dmat4(1.0), glm::dvec4(3, 0, 0, 1), glm::dvec4(1.0));
    set->Update();
    EXPECT_EQ(set->GetCount(), 21u);
    EXPECT_TRUE(set->IsAllUploaded());
    const glm::dvec4 centre = set->GetCentre();
    const glm::dmat4 expected = glm::inverse(set->ComposeAlignment());
    EXPECT_EQ(set->GetInverseAlignment(), expected);
    EXPECT_NEAR((set->GetInverseAlignment() * glm::dvec4(glm::dvec3(centre), 1.0)).x, centre.x - 3.0, 1e-9);
}

}  // namespace

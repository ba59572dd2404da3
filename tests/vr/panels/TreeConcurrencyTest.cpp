// One tree reached from several threads at once, as in VR mode: children
// are added and moved to the front, rays pick it, device poses arrive and
// buttons read the hover while the main thread draws.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/Interaction3D.h"
#include "vr/panels/Button3D.h"
#include "vr/panels/PanelTarget.h"

using namespace controltest;

namespace {

using TreeConcurrency = SimulatedHands;

}  // namespace

TEST_F(TreeConcurrency, AddingPickingPosingAndDrawingTogetherLoseNoChild) {
    paneltest::PanelTarget target;
    auto root = Control3D::Make<PrimaryControl3D>();
    auto window = Control3D::Make<Menu3D>(root.get(), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -0.5f)));
    root->AddChild(window);
    constexpr std::uint32_t kDevice = 12;
    auto follower = Control3D::Make<RecordingControl>(nullptr, glm::mat4(1.0f), -1.0f, std::int32_t(kDevice));
    root->AddChild(follower);
    constexpr int kAdded = 200;
    std::atomic<bool> adding{true};
    std::vector<std::shared_ptr<Button3D>> buttons;
    for (int i = 0; i < kAdded; ++i) {
        auto button = Control3D::Make<Button3D>(window.get(),
                                                glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 0.001f * float(i % 7))));
        button->Size = glm::vec2(0.1f, 0.05f);
        buttons.push_back(button);
    }

    std::thread builder([&] {
        for (int i = 0; i < kAdded; ++i) {
            window->AddChild(buttons[std::size_t(i)]);
            window->MoveChildToFront(buttons[std::size_t(i / 2)]);
        }
        adding = false;
    });
    std::thread picker([&] {
        do root->UpdateHover(kRightHand, glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, -1, 0));
        while (adding);
    });
    std::thread poser([&] {
        vr::TrackedDevicePose_t pose{};
        pose.bPoseIsValid = true;
        pose.bDeviceIsConnected = true;
        int turn = 0;
        do {
            pose.bPoseIsValid = (++turn % 3) != 0;
            Interaction3D::GetInstance()->CallPoseHandlers(kDevice, pose);
        } while (adding);
    });
    std::thread reader([&] {
        float sum = 0.0f;
        // At least one round, however soon the builder ends.
        do
            for (const auto& button : buttons) sum += button->GetFillColor().a + button->GetBorderColor().a;
        while (adding);
        EXPECT_GT(sum, 0.0f);
    });
    do root->Draw(glm::mat4(1.0f));
    while (adding);
    builder.join();
    picker.join();
    poser.join();
    reader.join();

    EXPECT_EQ(window->CopyChildren().size(), std::size_t(kAdded)) << "every child listed once";
    EXPECT_TRUE(root->UpdateHover(kRightHand, glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, -1, 0)) ||
                root->GetHovered() != nullptr);
    EXPECT_NE(dynamic_cast<Button3D*>(root->GetHovered()), nullptr) << "the nearest button is hovered";
}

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
#include "vr/panels/Menu3D.h"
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

TEST_F(TreeConcurrency, PanelsMovedWhileTwoThreadsUpdateTheHoverAreHoveredWhereTheyEndUp) {
    // Plain panels, whose bounds the hover updates keep: one picker holds
    // the keeps' turn at a time, the other then picks afresh, while the
    // main thread moves buttons, rows and the window.
    auto root = Control3D::Make<PrimaryControl3D>();
    auto window = Control3D::Make<Menu3D>(root.get(), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -1)));
    root->AddChild(window);
    std::vector<std::shared_ptr<Menu3D>> rows, buttons;
    for (int r = 0; r < 5; ++r) {
        auto row = Control3D::Make<Menu3D>(window.get(), glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.2f * float(r), 0.001f)));
        row->Size = glm::vec2(0.9f, 0.1f);
        window->AddChild(row);
        rows.push_back(row);
        for (int b = 0; b < 5; ++b) {
            auto button = Control3D::Make<Menu3D>(
                row.get(), glm::translate(glm::mat4(1.0f), glm::vec3(-0.4f + 0.2f * float(b), 0, 0.001f)));
            button->Size = glm::vec2(0.09f, 0.08f);
            row->AddChild(button);
            buttons.push_back(button);
        }
    }
    const glm::vec4 origin(0, 0, 0, 1), ahead(0, 0, -1, 0);
    std::atomic<bool> moving{true};
    const auto pick = [&] {
        do root->UpdateHover(kRightHand, origin, ahead);
        while (moving);
    };
    std::thread first(pick), second(pick);
    for (int round = 0; round < 300; ++round) {
        const float shift = 0.2f * float(round % 5);
        window->SetTranslation(glm::vec3(0, -shift, -1));
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r]->SetTranslation(glm::vec3(0.1f * float((round + int(r)) % 3), 0.2f * float(r), 0.001f));
        buttons[std::size_t(round) % buttons.size()]->SetTranslation(glm::vec3(0, 0.3f, 0.001f));
    }
    moving = false;
    first.join();
    second.join();

    // The window placed so that the middle row crosses the ray; in it, the
    // middle button is moved straight onto the ray, just nearer than the rest.
    window->SetTranslation(glm::vec3(0, -0.4f, -1));
    rows[2]->SetTranslation(glm::vec3(0, 0.4f, 0.001f));
    buttons[12]->SetTranslation(glm::vec3(0, 0, 0.002f));
    root->UpdateHover(kRightHand, origin, ahead);
    EXPECT_EQ(root->GetHovered(), buttons[12].get());
    buttons[12]->SetTranslation(glm::vec3(0, 0.3f, 0.002f));
    root->UpdateHover(kRightHand, origin, ahead);
    EXPECT_EQ(root->GetHovered(), rows[2].get()) << "the button moved off the ray";
}

// The menu files reloaded on an input thread, 1,000 times, while the main
// thread draws both controllers' open menus and the input passes hover
// their items, as "Reset View" and new controllers do in the running
// program. Under ThreadSanitizer this shows the lists are only reached
// through the store's lock and the controllers' atomics.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "vr/scene/ControllerScene.h"

#include "vr/menus/BuiltInVRMenu.h"
#include "vr/menus/VRMenuConfig.h"
#include "vr/panels/PanelTarget.h"

using namespace controllertest;

namespace {

class MenuReloads : public ControllerScene {
protected:
    void TearDown() override {
        std::filesystem::remove_all(folder);
        ResetVRMenuLists();
        ControllerScene::TearDown();
    }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vr-menu-reloads-" + std::to_string(::getpid()));
};

std::string OneItemFile(int position) {
    return R"({"MenuItem": {"ParentID": -1, "ActionID": 1, "Position": )" + std::to_string(position) +
           R"(, "ActionName": "Tool Draw", "IconID": 0, "Name": "One", "Description": "Help"}})";
}

}  // namespace

TEST_F(MenuReloads, AThousandReloadsWhileTheMainThreadDrawsOpenMenus) {
    std::filesystem::create_directories(folder);
    const String where(folder.string());
    right->MenuOpen = true;
    left->MenuOpen = true;
    constexpr int kReloads = 1000;
    std::atomic<bool> done{false};
    std::atomic<int> reloads{0};
    std::thread input([&] {
        for (int i = 0; i < kReloads; ++i) {
            // The left file comes and goes; the right one moves its item.
            if (i % 2 == 0)
                std::ofstream(folder / "VR_LeftMenu.cfg") << OneItemFile(0);
            else
                std::filesystem::remove(folder / "VR_LeftMenu.cfg");
            std::ofstream(folder / "VR_RightMenu.cfg") << OneItemFile(i % 360);
            if (i % 100 == 50) ResetVRMenuLists();
            LoadVRMenus(where);
            Buttons(kRight, 0, kPad, -1.0f, 0.0f);
            Buttons(kLeft, 0, kPad, 0.0f, 1.0f);
            clock.Advance(3);
            Pass();
            reloads = i + 1;
        }
        done = true;
    });
    paneltest::PanelTarget target;
    int frames = 0;
    while (!done || frames == 0) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        left->Draw(glm::mat4(1.0f));
        right->Draw(glm::mat4(1.0f));
        ++frames;
    }
    input.join();
    EXPECT_EQ(reloads, kReloads);
    EXPECT_GT(frames, 0);
    ASSERT_EQ(GetVRMenuList(VRMenuRole::Right)->size(), 1u);
    EXPECT_EQ(GetVRMenuList(VRMenuRole::Right)->front().Position, (kReloads - 1) % 360);
    ASSERT_EQ(GetVRMenuList(VRMenuRole::Left)->size(), 1u) << "a missing left file keeps the list it had";
    EXPECT_EQ(GetVRMenuList(VRMenuRole::Left)->front().Name, "One");
    EXPECT_EQ(*GetVRMenuList(VRMenuRole::Default), BuiltInVRMenu());
    EXPECT_TRUE(right->MenuOpen) << "hovering alone never closes the menu";
}

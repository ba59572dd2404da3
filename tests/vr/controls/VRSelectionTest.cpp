// Selecting structures from VR: the document hears each new structure once,
// and the registered window is shown on every selection.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "info/shared/InfoSlots.h"
#include "vr/controls/Control3D.h"
#include "vr/controls/VRSelection.h"
#include "vr/scene/VRDocument.h"

namespace {

class VRSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        // The VR document's window, when another test built it, comes back after.
        if (!saved_) saved_.emplace(GetVRSelectionWindow());
        SetVRSelectionWindow({});
        ResetVRSelection();
        InfoHooks hooks;
        hooks.setSelectedElement = [this](std::int32_t uid) { selected.push_back(uid); };
        SetInfoHooks(hooks);
    }
    void TearDown() override {
        SetInfoHooks(InfoHooks{});
        ResetVRSelection();
        if (saved_) SetVRSelectionWindow(*saved_);
    }
    std::vector<std::int32_t> selected;
    std::optional<std::weak_ptr<Control3D>> saved_;
};

TEST_F(VRSelectionTest, TheDocumentHearsAStructureOnceUntilAnotherIsSelected) {
    for (const std::int32_t uid : {7, 7, 9, 7}) VRDocument::GetInstance()->SelectElement(uid);
    EXPECT_EQ(selected, (std::vector<std::int32_t>{7, 9, 7}));
    EXPECT_EQ(LastVRSelectedElement(), 7);
}

TEST_F(VRSelectionTest, WithoutADocumentNothingIsRememberedSoTheFirstSelectionAfterItCounts) {
    SetInfoHooks(InfoHooks{});
    SelectVRElement(7);
    EXPECT_EQ(LastVRSelectedElement(), 0);
    SetUp();
    SelectVRElement(7);
    EXPECT_EQ(selected, std::vector<std::int32_t>{7});
}

TEST_F(VRSelectionTest, TheRegisteredWindowIsShownEvenWhenTheStructureIsTheSame) {
    auto window = Control3D::Make<Control3D>(nullptr, glm::mat4(1.0f), -1);
    SetVRSelectionWindow(window);
    SelectVRElement(4);
    EXPECT_FALSE(window->IsHidden());
    window->SetHidden(true);
    SelectVRElement(4);
    EXPECT_FALSE(window->IsHidden()) << "the same structure shows the window again";
    EXPECT_EQ(selected.size(), 1u);
    window.reset();
    SelectVRElement(5);  // a window that is gone is skipped
    EXPECT_EQ(selected.size(), 2u);
}

}  // namespace

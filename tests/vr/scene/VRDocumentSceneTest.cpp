// The VR document's scene: the volume frame joins the root right after the
// tooltip, and before each eye the volume frame and then the tooltip go to
// the front of the root's children.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/GLTestWindow.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/Form3D.h"
#include "vr/panels/Tooltip3D.h"
#include "vr/scene/VRDocument.h"
#include "vr/scene/VolumeFrame3D.h"

namespace {

std::ptrdiff_t IndexOf(const std::vector<std::shared_ptr<Control3D>>& list, const std::shared_ptr<Control3D>& c) {
    const auto at = std::find(list.begin(), list.end(), c);
    return at == list.end() ? -1 : at - list.begin();
}

class VRDocumentScene : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        // The document lives for the process: it is built once.
        if (!document->MainWindow) document->Initialize();
        ASSERT_TRUE(document->Tooltip && document->VolumeFrame && document->MainWindow);
    }
    std::shared_ptr<VRDocument> document = VRDocument::GetInstance();
    std::shared_ptr<PrimaryControl3D> root = PrimaryControl3D::GetInstance();
};

TEST_F(VRDocumentScene, TheVolumeFrameHasNoPanelAndNoSize) {
    const std::shared_ptr<VolumeFrame3D>& frame = document->VolumeFrame;
    EXPECT_EQ(frame->Size, glm::vec2(0.0f));
    EXPECT_EQ(frame->GetBorderColor(), glm::vec4(0.0f));
    EXPECT_EQ(frame->GetFillColor(), glm::vec4(0.0f));
    EXPECT_EQ(frame->GetOwnLocalMatrix(), glm::mat4(1.0f));
}

TEST_F(VRDocumentScene, TheRootHoldsTooltipThenVolumeFrameThenMainWindow) {
    const auto children = root->CopyChildren();
    const std::ptrdiff_t tooltip = IndexOf(children, document->Tooltip);
    const std::ptrdiff_t frame = IndexOf(children, document->VolumeFrame);
    const std::ptrdiff_t window = IndexOf(children, document->MainWindow);
    ASSERT_GE(tooltip, 0);
    EXPECT_LT(tooltip, frame);
    EXPECT_LT(frame, window);
    EXPECT_EQ(std::count(children.begin(), children.end(), std::static_pointer_cast<Control3D>(document->VolumeFrame)),
              1);
}

TEST_F(VRDocumentScene, BeforeAnEyeTheTooltipThenTheVolumeFrameLeadTheRoot) {
    // Something else put first, as a device control appended and moved.
    const std::shared_ptr<Form3D> other = Control3D::Make<Form3D>(nullptr, glm::mat4(1.0f));
    root->AddChild(other);
    root->MoveChildToFront(other);
    document->BringSceneToFront();
    const auto children = root->CopyChildren();
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(children[0], std::static_pointer_cast<Control3D>(document->Tooltip));
    EXPECT_EQ(children[1], std::static_pointer_cast<Control3D>(document->VolumeFrame));
    EXPECT_EQ(children[2], std::static_pointer_cast<Control3D>(other));
    root->RemoveChild(other);
}

}  // namespace

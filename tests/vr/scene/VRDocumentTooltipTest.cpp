// The first step of the VR interface: the tooltip joins the 3D root with
// its font, colours and size. It stays in the process's root afterwards,
// where it is hidden without a highlight and never hit by a ray.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/fonts/Font.h"
#include "support/GLTestWindow.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/Tooltip3D.h"
#include "vr/scene/VRDocument.h"

TEST(VRDocumentTooltip, TheTooltipJoinsTheRootWithItsFontColoursAndSize) {
    testsupport::TestWindow();
    const std::shared_ptr<Tooltip3D> tooltip = VRDocument::GetInstance()->BuildTooltip();
    ASSERT_NE(tooltip, nullptr);
    const auto children = PrimaryControl3D::GetInstance()->CopyChildren();
    EXPECT_NE(std::find(children.begin(), children.end(), tooltip), children.end());
    ASSERT_NE(tooltip->TextFont, nullptr);
    EXPECT_EQ(tooltip->TextFont->GetSize(), 32);
    EXPECT_EQ(tooltip->TextColor, glm::vec4(0.9f, 0.9f, 0.9f, 1.0f));
    EXPECT_EQ(tooltip->Color, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(tooltip->Size, glm::vec2(0.4f, 0.1f));
    EXPECT_TRUE(tooltip->Text.empty());
    EXPECT_EQ(tooltip->GetOwnLocalMatrix(), glm::mat4(1.0f));
}

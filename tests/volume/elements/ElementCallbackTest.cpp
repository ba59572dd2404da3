// Element groups drawing and updating their members through the members'
// own callbacks: which members are drawn, with what GL state, into which
// target; the root's update; and a volume handing its group over with the
// depth test it draws with.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <map>
#include <memory>
#include <vector>

#include "gl/textures/FrameBufferObject.h"
#include "support/GLTestWindow.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

// What a draw callback saw.
struct DrawCall {
    Element* element = nullptr;
    const FrameBufferObject* target = nullptr;
    bool depthTest = false;
    bool blend = false;
    GLint depthFunction = 0;
};

class ElementCallbacks : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
    void TearDown() override {
        for (Element* element : made) {
            element->SetDrawCallback(nullptr);
            element->SetUpdateCallback(nullptr);
        }
    }

    Element* Member(ElementGroup& group, bool shownLeft, bool highlighted) {
        Element* element = Element::CreateCustom("Callback member");
        made.push_back(element);
        Element::SetVisible(element, {.left = shownLeft});
        element->highlighted = highlighted;
        element->SetDrawCallback([this](Element& e, const std::shared_ptr<FrameBufferObject>& target) {
            GLint function = 0;
            glGetIntegerv(GL_DEPTH_FUNC, &function);
            draws.push_back({&e, target.get(), glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, glIsEnabled(GL_BLEND) == GL_TRUE,
                             function});
        });
        element->SetUpdateCallback([this](Element& e) { updates.push_back(&e); });
        ElementGroup::AddElement(&group, element, false);
        return element;
    }

    std::vector<Element*> made;
    std::vector<DrawCall> draws;
    std::vector<Element*> updates;
};

TEST_F(ElementCallbacks, DrawHighlightedDrawsShownAndHighlightedMembersWithDepthOffAndBlendingOn) {
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    Element* shown = Member(group, true, false);
    Element* hidden = Member(group, false, false);
    Element* highlighted = Member(group, false, true);
    auto target = std::shared_ptr<FrameBufferObject>();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    ElementGroup::DrawHighlighted(&group, target);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].element, shown);
    EXPECT_EQ(draws[1].element, highlighted);
    for (const DrawCall& call : draws) {
        EXPECT_FALSE(call.depthTest);
        EXPECT_TRUE(call.blend);
    }
    EXPECT_NE(draws[0].element, hidden);
    // The caller's state is back.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glDisable(GL_DEPTH_TEST);
}

TEST_F(ElementCallbacks, UpdateElementsCallsEveryMemberThenTheRoot) {
    ElementGroup group("", false, ElementGroup::ToolRootUid - 1);
    Element* first = Member(group, false, false);
    Element* second = Member(group, true, false);
    Element* root = Element::FindOrCreate(ElementGroup::ToolRootUid - 1);
    made.push_back(root);
    root->SetUpdateCallback([this](Element& e) { updates.push_back(&e); });
    ElementGroup::AddElement(&group, root, false);
    ElementGroup::UpdateElements(&group);
    EXPECT_EQ(updates, (std::vector<Element*>{first, second, root}));
    EXPECT_TRUE(draws.empty());
}

TEST_F(ElementCallbacks, ACallbackMayReplaceItselfAndAddToItsGroup) {
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    Element* member = Member(group, true, false);
    int calls = 0;
    member->SetUpdateCallback([&](Element& e) {
        ++calls;
        e.SetUpdateCallback(nullptr);
        Element* added = Element::CreateCustom("Added while updating");
        made.push_back(added);
        ElementGroup::AddElement(&group, added, false);
    });
    ElementGroup::UpdateElements(&group);
    ElementGroup::UpdateElements(&group);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(group.GetElementCount(), 2u);
}

TEST_F(ElementCallbacks, VolumeDrawsItsGroupIntoTheTargetAndUpdatesItWithDepthLessOrEqual) {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    Element* member = Member(volume->GetElementGroup(), true, false);
    const std::shared_ptr<FrameBufferObject> target = FrameBufferObject::Get("ElementCallbackTarget", 1, 8, 8).lock();
    ASSERT_TRUE(target);
    bool updateDepthTest = false;
    GLint updateDepthFunction = 0;
    member->SetUpdateCallback([&](Element&) {
        updateDepthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        glGetIntegerv(GL_DEPTH_FUNC, &updateDepthFunction);
    });
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    volume->Draw(target);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].element, member);
    EXPECT_EQ(draws[0].target, target.get());
    volume->DrawObjects();
    EXPECT_TRUE(updateDepthTest);
    EXPECT_EQ(updateDepthFunction, GL_LEQUAL);
    // Both leave the caller's depth state as it was.
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(function, GL_LESS);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

}  // namespace

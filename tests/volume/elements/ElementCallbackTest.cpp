// Element groups drawing and updating their members through the members'
// own callbacks: which members a pass draws, in what order, with what GL
// state, into which view; and a volume handing its group over with the depth
// test it draws with. What the default draws put on the screen is read back
// in the anatomy tests (crosssection/).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "gl/textures/FrameBufferObject.h"
#include "gl/window/GLState.h"
#include "support/GLTestWindow.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/elements/ElementGroup.h"
#include "volume/support/FiledElements.h"

namespace {

// What a draw callback saw.
struct DrawCall {
    // Filled in while the callback runs, because the pass restores the caller's GL state before it
    // returns and nothing could be read afterwards.
    Element* element = nullptr;
    // Kept for comparing identity only; it does not keep the buffer alive.
    const FrameBufferObject* target = nullptr;
    bool depthTest = false;
    GLboolean depthWrites = GL_TRUE;
    bool blend = false;
    GLint depthFunction = 0;
};

// Watch swaps an element's own drawing and updating for callbacks that append to draws and
// updates, so a test runs a group pass and then compares those lists. The callbacks capture the
// fixture, which therefore has to take them back before it goes.
class ElementCallbacks : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
    void TearDown() override {
        // The wireframe toggle is global and would change which members later passes draw.
        elementdrawing::SetWireframe(false);
        for (Element* element : made) {
            // The elements are not deleted here, and a callback left behind would write into the
            // vectors of a destroyed fixture.
            element->SetDrawCallback(nullptr);
            element->SetUpdateCallback(nullptr);
        }
    }

    Element* Member(ElementGroup& group, bool shownLeft, bool highlighted) {
        Element* element = Element::CreateCustom("Callback member");
        // Names only the left flag; the others take their defaults.
        Element::SetVisible(element, {.left = shownLeft});
        element->highlighted = highlighted;
        Watch(element);
        ElementGroup::AddElement(&group, element, false);
        return element;
    }

    // Records the element's draws and updates in place of its own.
    void Watch(Element* element) {
        made.push_back(element);
        element->SetDrawCallback([this](Element& e, const std::shared_ptr<FrameBufferObject>& target) {
            // The mask and function given here are placeholders that the two queries below
            // overwrite.
            DrawCall call{&e, target.get(), glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, GL_TRUE,
                          glIsEnabled(GL_BLEND) == GL_TRUE, 0};
            glGetBooleanv(GL_DEPTH_WRITEMASK, &call.depthWrites);
            glGetIntegerv(GL_DEPTH_FUNC, &call.depthFunction);
            draws.push_back(call);
        });
        element->SetUpdateCallback([this](Element& e) { updates.push_back(&e); });
    }

    // Keeps the order and any repeats, so comparing the whole list also catches a member drawn
    // twice.
    std::vector<Element*> Drawn() const {
        std::vector<Element*> elements;
        for (const DrawCall& call : draws) elements.push_back(call.element);
        return elements;
    }

    std::vector<Element*> made;
    std::vector<DrawCall> draws;
    std::vector<Element*> updates;
};

TEST_F(ElementCallbacks, DrawHighlightedDrawsTheRootThenShownHighlightedAndWireframeMembersWithDepthOffAndBlending) {
    struct Case {
        bool wireframe;
        const char* what;
    };
    for (const Case& c : {Case{false, "toggle off"}, Case{true, "toggle on"}}) {
        SCOPED_TRACE(c.what);
        // Both rounds share the fixture, so the first round's calls must not count in the second.
        draws.clear();
        const std::int32_t rootUid = 7300001;
        ElementGroup group("", false, rootUid);
        // The element whose uid equals the group's root uid is the one the group treats as its
        // root.
        Element* root = testsupport::FiledElement(rootUid, 5);
        Watch(root);
        ElementGroup::AddElement(&group, root, false);
        Element* shown = Member(group, true, false);
        Element* hidden = Member(group, false, false);
        Element* highlighted = Member(group, false, true);
        // Hidden, filed under the wireframe parent uid.
        Element* wire = testsupport::FiledElement(7300002, elementdrawing::WireframeParentUid());
        Element::SetVisible(wire, {.left = false, .right = false});
        Watch(wire);
        ElementGroup::AddElement(&group, wire, false);
        elementdrawing::SetWireframe(c.wireframe);
        const auto view = FrameBufferObject::Get("ElementCallbackView", 2, 8, 8).lock();
        ASSERT_TRUE(view);

        // The opposite of each state the pass is expected to set, so the checks after it can tell
        // a restored state from one that was merely left alone.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        ElementGroup::DrawHighlighted(&group, view);
        // Map order: the wireframe parent's list (0) before the custom one.
        std::vector<Element*> expected{root};
        // The order is root, shown, highlighted with the toggle off, and root, wire, shown,
        // highlighted with it on; the wireframe member is hidden, so the toggle alone brings it
        // in.
        if (c.wireframe) expected.push_back(wire);
        expected.insert(expected.end(), {shown, highlighted});
        const std::vector<Element*> drawn = Drawn();
        EXPECT_EQ(drawn, expected);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), hidden), 0);
        for (const DrawCall& call : draws) {
            EXPECT_EQ(call.target, view.get());
            EXPECT_FALSE(call.depthTest);
            EXPECT_EQ(call.depthWrites, GL_FALSE);
            EXPECT_TRUE(call.blend);
        }
        // The caller's state is back and the screen bound again.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        // Starts at the value that would fail, as bound does with -1, so a query that writes
        // nothing cannot pass.
        GLboolean writes = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
        EXPECT_EQ(writes, GL_TRUE);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLint bound = -1;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLuint(bound), GL::DefaultFramebuffer);
        glDisable(GL_DEPTH_TEST);

        // Without a view nothing is drawn, the root neither.
        draws.clear();
        ElementGroup::DrawHighlighted(&group, nullptr);
        EXPECT_TRUE(draws.empty());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// A pass leaves a record under the view's id, which a clear invalidates. A clear arriving in the
// middle of a pass must win over the record that pass would otherwise leave valid.
TEST_F(ElementCallbacks, AClearDuringADrawLeavesNoRecordOfTheStateBeforeIt) {
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    Element* member = Member(group, true, false);
    const auto view = FrameBufferObject::Get("ElementCallbackView", 2, 8, 8).lock();
    ElementGroup::DrawHighlighted(&group, view);
    // Establishes that an undisturbed pass does leave a valid record; without this the later false
    // would prove nothing.
    ASSERT_TRUE(group.GetViewRecord(std::int32_t(view->id)).valid);
    // A highlight changed while the pass draws (another thread, or a slot):
    // the record the pass made describes the state before it.
    group.ClearSecondMap();
    // Takes the place of the recording callback from Watch, so the clear happens between the start
    // and the end of the pass.
    member->SetDrawCallback([&](Element&, const std::shared_ptr<FrameBufferObject>&) { group.ClearSecondMap(); });
    ElementGroup::DrawHighlighted(&group, view);
    EXPECT_FALSE(group.GetViewRecord(std::int32_t(view->id)).valid);
    // The next pass records again.
    member->SetDrawCallback(nullptr);
    ElementGroup::DrawHighlighted(&group, view);
    EXPECT_TRUE(group.GetViewRecord(std::int32_t(view->id)).valid);
}

TEST_F(ElementCallbacks, UpdateElementsCallsTheRootThenEveryMember) {
    ElementGroup group("", false, ElementGroup::ToolRootUid - 1);
    Element* first = Member(group, false, false);
    Element* second = Member(group, true, false);
    Element* root = Element::FindOrCreate(ElementGroup::ToolRootUid - 1);
    Watch(root);
    // The root is added last and still expected first, so its place comes from its uid and not
    // from the order of adding.
    ElementGroup::AddElement(&group, root, false);
    ElementGroup::UpdateElements(&group);
    // The first member is not shown on the left and is updated all the same: visibility does not
    // filter this call, and each element decides in its own callback.
    EXPECT_EQ(updates, (std::vector<Element*>{root, first, second}));
    EXPECT_TRUE(draws.empty());
}

TEST_F(ElementCallbacks, ACallbackMayReplaceItselfAndAddToItsGroup) {
    ElementGroup group("", false, ElementGroup::ToolRootUid);
    Element* member = Member(group, true, false);
    int calls = 0;
    member->SetUpdateCallback([&](Element& e) {
        ++calls;
        // The captured group and fixture are used after this line, so the caller has to keep the
        // running function alive while the stored one is replaced.
        e.SetUpdateCallback(nullptr);
        Element* added = Element::CreateCustom("Added while updating");
        made.push_back(added);
        // Grows the group while UpdateElements is going through it, which must neither break the
        // walk nor lose the new element.
        ElementGroup::AddElement(&group, added, false);
    });
    ElementGroup::UpdateElements(&group);
    ElementGroup::UpdateElements(&group);
    // The second round finds no callback on the member, so the count stays at 1; the group then
    // holds the member and the one added.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(group.GetElementCount(), 2u);
}

TEST_F(ElementCallbacks, VolumeDrawsItsGroupIntoTheTargetAndUpdatesItWithDepthLessOrEqual) {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    Element* member = Member(volume->GetElementGroup(), true, false);
    const std::shared_ptr<FrameBufferObject> target = FrameBufferObject::Get("ElementCallbackTarget", 1, 8, 8).lock();
    ASSERT_TRUE(target);
    // Neither starting value is the expected one, so an update callback that never runs fails the
    // checks.
    bool updateDepthTest = false;
    GLint updateDepthFunction = 0;
    member->SetUpdateCallback([&](Element&) {
        updateDepthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        glGetIntegerv(GL_DEPTH_FUNC, &updateDepthFunction);
    });
    // Depth test off and GL_LESS both differ from what the group is updated with, which makes the
    // restoring visible at the end.
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    volume->Draw(target);
    // Fatal, because the lines below index the first call.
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

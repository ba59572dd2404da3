// The screen pick and the membership query on the mouse thread while the main
// thread runs the group's drawing passes and a loader adds, meshes, shows and
// removes members. The code's lock order (mesh lock or pick lock first, then
// the group lock or the view-cache lock, never both; Contains never takes the
// pick lock) leaves no cycle: the watchdog fails the run on a deadlock, and
// the ThreadSanitizer build reports any lock-order inversion or race.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gl/meshes/ComplexObject.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/window/WindowState.h"
#include "support/GLTestWindow.h"
#include "support/Watchdog.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/elements/ElementGroup.h"

namespace {

TEST(ElementGroupPickThreads, ContainsAndPickNear2DOnTheMouseThreadNeverDeadlockWithDrawingAndLoading) {
    testsupport::Watchdog watchdog(std::chrono::seconds(120));
    testsupport::TestWindow();
    const std::int32_t savedWidth = GL::WindowWidth, savedHeight = GL::WindowHeight;
    GL::WindowWidth = GL::WindowHeight = 64;
    const auto view = FrameBufferObject::Get("PickThreadsView", 2, 64, 64).lock();
    ASSERT_TRUE(view);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-32.0, 32.0, -32.0, 32.0, -100.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Element::SetDrawState({});

    ElementGroup group("", false, ElementGroup::ToolRootUid);
    std::vector<Element*> resident;
    for (int i = 0; i < 12; ++i) {
        Element* element = Element::CreateCustom("Resident");
        Element::AttachObject(element, ComplexObject::MakeSphere({-20.0 + 4.0 * i, 0.0, 0.0}, 6.0f, 24, 12),
                              Element::KindReference);
        Element::SetVisible(element, {.left = true, .right = true});
        ElementGroup::AddElement(&group, element, false);
        resident.push_back(element);
    }
    const std::int32_t key = std::int32_t(view->id);

    std::atomic<bool> stop{false};
    std::atomic<int> picked{0}, found{0}, loaded{0};
    std::thread mouse([&] {
        while (!stop) {
            if (!group.PickNear2D(key, {0.0, 0.0, 0.0}, 1.0).empty()) ++picked;
            if (group.Contains(resident[std::size_t(found % 12)]->GetUid())) ++found;
        }
    });
    std::thread loader([&] {
        while (!stop) {
            Element* element = Element::CreateCustom("Loaded");
            ElementGroup::AddElement(&group, element, true);
            Element::AttachObject(element, ComplexObject::MakeSphere({0.0, 0.0, 0.0}, 3.0f, 12, 6),
                                  Element::KindReference);
            Element::SetVisible(element, {.left = true, .right = true, .emit = true});
            (void)group.Contains(element->GetUid());
            ElementGroup::RemoveElement(&group, element);
            Element::DetachObject(element);
            ++loaded;
        }
    });
    for (int pass = 0; pass < 150 || picked == 0 || loaded == 0; ++pass) {
        ElementDrawState state;
        state.planePosition.z = (pass % 3) - 1.0;
        Element::SetDrawState(state);
        ElementGroup::DrawHighlighted(&group, view);
        ElementGroup::UpdateElements(&group);
        if (pass > 10000) break;
    }
    stop = true;
    mouse.join();
    loader.join();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_GT(picked, 0);
    EXPECT_GT(found, 0);
    EXPECT_GT(loaded, 0);
    for (Element* element : resident) Element::DetachObject(element);
    GL::WindowWidth = savedWidth;
    GL::WindowHeight = savedHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace

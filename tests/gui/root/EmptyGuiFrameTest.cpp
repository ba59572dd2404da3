// Frames whose GUI draws nothing into the GUI framebuffer leave it clear and
// are neither cleared again nor composited: the scene shows as it was, and
// what is drawn, hidden, written by a render task or drawn after a resize
// shows exactly as in frames that clear and composite every time. Read back
// from the window. No frame waits for its own query's answer: it is read by
// the next frame, once the GL has it.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/WindowState.h"
#include "gui/framebuffer/Framebuffer.h"
#include "gui/root/GuiFramebufferFixture.h"
#include "support/GuiFixture.h"

using guitest::IsColour;
using guitest::kClear;

namespace {

constexpr std::uint8_t kPatch[3] = {230, 200, 0};
constexpr std::uint8_t kBox[3] = {51, 51, 51};

class EmptyGuiFrame : public guitest::GuiFramebuffer {
protected:
    // The scene: the clear colour with a yellow patch at window pixels
    // 100..149 x 20..59 (y down).
    static void DrawScene() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(100, GL::WindowHeight - 60, 50, 40);
        glClearColor(kPatch[0] / 255.0f, kPatch[1] / 255.0f, kPatch[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    // The scene alone, as the window's pixels.
    static std::vector<std::uint8_t> ScenePixels() {
        DrawScene();
        glFinish();
        glReadBuffer(GL_BACK);
        return WindowPixels();
    }

    // The scene with the GUI over it.
    void DrawSceneFrame() {
        DrawScene();
        DrawGuiOverCell();
        glFinish();
        glReadBuffer(GL_BACK);
    }

    static std::vector<std::uint8_t> WindowPixels() {
        return testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
    }

    // Fills the GUI framebuffer's colour with opaque red behind the root's
    // back.
    static void PaintGuiFramebufferRed() {
        const auto framebuffer = HeadControl::GetGuiFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->framebuffer);
        const std::array<GLfloat, 4> red = {1, 0, 0, 1};
        glClearBufferfv(GL_COLOR, 0, red.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The GUI framebuffer resolved into the window, read at window pixel
    // (x, y), y down.
    static testsupport::Rgba GuiFramebufferPixel(int x, int y) {
        const auto framebuffer = HeadControl::GetGuiFramebuffer();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        const int w = GL::WindowWidth, h = GL::WindowHeight;
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
        glReadBuffer(GL_BACK);
        return WindowPixel(x, y);
    }
};

// Records the query calls made while it lives, through GLEW's entry points:
// "begin", "end", and the reads of an answer ("available", "result"), with
// the marks the test adds.
class QueryCalls {
public:
    QueryCalls() {
        active = this;
        begin_ = __glewBeginQuery;
        end_ = __glewEndQuery;
        read_ = __glewGetQueryObjectuiv;
        readSigned_ = __glewGetQueryObjectiv;
        __glewBeginQuery = [](GLenum target, GLuint id) {
            active->events.push_back("begin");
            active->begin_(target, id);
        };
        __glewEndQuery = [](GLenum target) {
            active->events.push_back("end");
            active->end_(target);
        };
        __glewGetQueryObjectuiv = [](GLuint id, GLenum name, GLuint* value) {
            active->Read(name);
            active->read_(id, name, value);
        };
        __glewGetQueryObjectiv = [](GLuint id, GLenum name, GLint* value) {
            active->Read(name);
            active->readSigned_(id, name, value);
        };
    }
    ~QueryCalls() {
        __glewBeginQuery = begin_;
        __glewEndQuery = end_;
        __glewGetQueryObjectuiv = read_;
        __glewGetQueryObjectiv = readSigned_;
        active = nullptr;
    }
    QueryCalls(const QueryCalls&) = delete;
    QueryCalls& operator=(const QueryCalls&) = delete;

    std::vector<std::string> events;

private:
    void Read(GLenum name) {
        events.push_back(name == GL_QUERY_RESULT_AVAILABLE ? "available"
                         : name == GL_QUERY_RESULT         ? "result"
                                                           : "other read");
    }

    static inline QueryCalls* active = nullptr;
    PFNGLBEGINQUERYPROC begin_;
    PFNGLENDQUERYPROC end_;
    PFNGLGETQUERYOBJECTUIVPROC read_;
    PFNGLGETQUERYOBJECTIVPROC readSigned_;
};

}  // namespace

TEST_F(EmptyGuiFrame, EachFrameReadsThePreviousFramesAnswerNotWaitingForItsOwn) {
    auto box = AddBox("Panel", Color(kBox[0], kBox[1], kBox[2]), 40, 30, 100, 60);
    QueryCalls calls;
    for (int frame = 0; frame < 3; ++frame) {
        calls.events.push_back("frame");
        DrawSceneFrame();
        box->Hide();
    }
    // The first frame's framebuffer is new: there is no answer to read.
    const std::vector<std::string> expected = {"frame", "begin",     "end",    "frame", "available",
                                               "result", "begin",    "end",    "frame", "available",
                                               "result", "begin",    "end"};
    EXPECT_EQ(calls.events, expected);
}

TEST_F(EmptyGuiFrame, NothingDrawnLeavesTheWindowAsTheSceneLeftIt) {
    const std::vector<std::uint8_t> scene = ScenePixels();
    for (int frame = 0; frame < 3; ++frame) {
        DrawSceneFrame();
        EXPECT_EQ(WindowPixels(), scene) << "frame " << frame;
    }
    SaveWindowPng("gui-empty-frame.png");
    ASSERT_TRUE(IsColour(WindowPixel(120, 40), kPatch[0], kPatch[1], kPatch[2]));
}

TEST_F(EmptyGuiFrame, ClearFramebufferIsNeitherClearedNorCompositedAgain) {
    DrawSceneFrame();
    PaintGuiFramebufferRed();
    DrawSceneFrame();
    EXPECT_TRUE(IsColour(WindowPixel(10, 10), kClear[0], kClear[1], kClear[2])) << "no composite";
    EXPECT_TRUE(IsColour(GuiFramebufferPixel(10, 10), 255, 0, 0)) << "no clear";
}

TEST_F(EmptyGuiFrame, WriteOutsideTheTreeIsCompositedAndClearedBeforeTheNextFrame) {
    DrawSceneFrame();
    DrawScene();
    doc->CreateGuiFramebuffer();
    PaintGuiFramebufferRed();  // not through the root's Draw: not watched
    doc->DrawGuiFramebuffer();
    glFinish();
    EXPECT_TRUE(IsColour(WindowPixel(10, 10), 255, 0, 0));

    AddBox("Panel", Color(kBox[0], kBox[1], kBox[2]), 40, 30, 100, 60);
    DrawSceneFrame();
    EXPECT_TRUE(IsColour(WindowPixel(31, 41), kBox[0], kBox[1], kBox[2]));
    EXPECT_TRUE(IsColour(WindowPixel(10, 10), kClear[0], kClear[1], kClear[2])) << "the red was cleared";
}

TEST_F(EmptyGuiFrame, ControlDrawnAfterEmptyFramesAppears) {
    DrawSceneFrame();
    DrawSceneFrame();
    AddBox("Panel", Color(kBox[0], kBox[1], kBox[2]), 40, 30, 100, 60);  // pixels 30..129 x 40..99
    DrawSceneFrame();
    SaveWindowPng("gui-empty-then-drawn.png");
    EXPECT_TRUE(IsColour(WindowPixel(31, 41), kBox[0], kBox[1], kBox[2]));
    EXPECT_TRUE(IsColour(WindowPixel(120, 45), kBox[0], kBox[1], kBox[2])) << "over the patch";
    EXPECT_TRUE(IsColour(WindowPixel(120, 30), kPatch[0], kPatch[1], kPatch[2]));
    EXPECT_TRUE(IsColour(WindowPixel(140, 45), kPatch[0], kPatch[1], kPatch[2]));
    EXPECT_TRUE(IsColour(WindowPixel(200, 200), kClear[0], kClear[1], kClear[2]));
}

TEST_F(EmptyGuiFrame, HiddenControlLeavesTheSceneInThisAndLaterFrames) {
    const std::vector<std::uint8_t> scene = ScenePixels();
    auto box = AddBox("Panel", Color(kBox[0], kBox[1], kBox[2]), 40, 30, 100, 60);
    DrawSceneFrame();
    ASSERT_TRUE(IsColour(WindowPixel(120, 45), kBox[0], kBox[1], kBox[2]));
    box->Hide();
    for (int frame = 0; frame < 2; ++frame) {
        DrawSceneFrame();
        EXPECT_EQ(WindowPixels(), scene) << "frame " << frame;
    }
    box->Show(false);
    DrawSceneFrame();
    EXPECT_TRUE(IsColour(WindowPixel(120, 45), kBox[0], kBox[1], kBox[2])) << "shown again";
}

// A render task runs with the GUI framebuffer bound; what it writes there
// shows in its frame, whether it makes fragments or not, and is gone in the
// next.
struct TaskCase {
    const char* name;
    std::function<void()> write;
    friend void PrintTo(const TaskCase& c, std::ostream* os) { *os << c.name; }
};

class RenderTaskIntoGuiFramebuffer : public EmptyGuiFrame, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(RenderTaskIntoGuiFramebuffer, ShowsInItsFrameOnly) {
    const std::vector<std::uint8_t> scene = ScenePixels();
    DrawSceneFrame();
    RenderTaskQueue::Post(GetParam().write, "EmptyGuiFrameTest.Write");
    DrawSceneFrame();
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
    EXPECT_TRUE(IsColour(WindowPixel(15, 15), 0, 255, 0)) << "the task's green";
    EXPECT_TRUE(IsColour(WindowPixel(120, 40), kPatch[0], kPatch[1], kPatch[2]));
    DrawSceneFrame();
    EXPECT_EQ(WindowPixels(), scene) << "the next frame";
}

INSTANTIATE_TEST_SUITE_P(
    Writes, RenderTaskIntoGuiFramebuffer,
    ::testing::Values(TaskCase{"Clear",
                               [] {
                                   // Window pixels 10..29 x 10..29, y down.
                                   glEnable(GL_SCISSOR_TEST);
                                   glScissor(10, GL::WindowHeight - 30, 20, 20);
                                   glClearColor(0, 1, 0, 1);
                                   glClear(GL_COLOR_BUFFER_BIT);
                                   glDisable(GL_SCISSOR_TEST);
                               }},
                      TaskCase{"Quad",
                               [] {
                                   glColor4ub(0, 255, 0, 255);
                                   glRecti(10, 10, 30, 30);
                               }}),
    [](const ::testing::TestParamInfo<TaskCase>& info) { return std::string(info.param.name); });

TEST_F(EmptyGuiFrame, ResizedFramebufferStartsClearAndShowsTheGui) {
    DrawSceneFrame();
    GL::ResizeWindow(192, 160);
    doc->SetBounds(0, 0, GL::WindowWidth, GL::WindowHeight);
    const std::vector<std::uint8_t> scene = ScenePixels();
    DrawSceneFrame();
    ASSERT_EQ(HeadControl::GetGuiFramebuffer()->width, 192);
    EXPECT_EQ(WindowPixels(), scene) << "the new framebuffer was cleared before the first frame";
    AddBox("Panel", Color(kBox[0], kBox[1], kBox[2]), 40, 30, 100, 60);
    DrawSceneFrame();
    SaveWindowPng("gui-empty-resized-drawn.png");
    EXPECT_TRUE(IsColour(WindowPixel(129, 99), kBox[0], kBox[1], kBox[2]));
    EXPECT_TRUE(IsColour(WindowPixel(140, 45), kPatch[0], kPatch[1], kPatch[2]));
    EXPECT_TRUE(IsColour(WindowPixel(131, 120), kClear[0], kClear[1], kClear[2]));
}

TEST_F(EmptyGuiFrame, ScissoredFrameLeavesNothingBehindForLaterFrames) {
    auto box = AddBox("Panel", Color(kBox[0], kBox[1], kBox[2]), 40, 30, 100, 60);
    DrawSceneFrame();
    box->Hide();
    DrawScene();
    // Window pixels 150..199 x 150..199, away from the box: the clear does
    // not reach it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(150, GL::WindowHeight - 200, 50, 50);
    DrawGuiOverCell();
    glDisable(GL_SCISSOR_TEST);

    AddBox("Other", Color(0, 160, 0), 200, 200, 20, 20);
    DrawSceneFrame();
    EXPECT_TRUE(IsColour(WindowPixel(210, 210), 0, 160, 0));
    EXPECT_TRUE(IsColour(WindowPixel(31, 41), kClear[0], kClear[1], kClear[2])) << "the hidden box stays gone";
}

// The any-samples query read back without waiting: its answer once the GL
// has it (none before a pair ended or while one runs), and drawing that the
// GPU skips on that answer, read back from a framebuffer of the test's own.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "gui/framebuffer/AnySamplesQuery.h"
#include "support/GLTestWindow.h"

namespace {

constexpr int Side = 8;

class AnySamples : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        glCreateFramebuffers(1, &framebuffer);
        glCreateRenderbuffers(1, &colour);
        glNamedRenderbufferStorage(colour, GL_RGBA8, Side, Side);
        glNamedFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, Side, Side);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        Clear();
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    static void Clear() {
        const std::array<GLfloat, 4> black = {0, 0, 0, 1};
        glClearBufferfv(GL_COLOR, 0, black.data());
    }
    // A quad over the whole framebuffer in the colour given; with samples
    // false every fragment fails the scissor test.
    static void Quad(bool samples, GLubyte red) {
        if (!samples) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 0, 0);
        }
        glColor4ub(red, 0, 0, 255);
        glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
        glDisable(GL_SCISSOR_TEST);
    }
    static GLubyte Red() {
        std::array<GLubyte, 4> pixel{};
        glReadPixels(Side / 2, Side / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel[0];
    }

    GLuint framebuffer = 0, colour = 0;
};

TEST_F(AnySamples, AnswerIsReadOnceTheGLHasItAndNeverBefore) {
    AnySamplesQuery query;
    EXPECT_EQ(query.ReadyAnswer(), std::nullopt) << "no pair has ended";
    for (const bool samples : {true, false, true}) {
        SCOPED_TRACE(samples ? "drawn" : "nothing drawn");
        query.Begin();
        EXPECT_TRUE(query.Running());
        EXPECT_EQ(query.ReadyAnswer(), std::nullopt) << "a pair runs";
        Quad(samples, 255);
        query.End();
        glFinish();
        EXPECT_EQ(query.ReadyAnswer(), std::optional<bool>(samples));
    }
}

struct GatedCase {
    const char* name;
    // How the last pair ended: none, with samples, without.
    std::optional<bool> lastPair;
    bool drawn;
    friend void PrintTo(const GatedCase& c, std::ostream* os) { *os << c.name; }
};

class AnySamplesGate : public AnySamples, public testing::WithParamInterface<GatedCase> {};

TEST_P(AnySamplesGate, DrawingFollowsTheLastPairsAnswerOnTheGPU) {
    AnySamplesQuery query;
    if (GetParam().lastPair) {
        query.Begin();
        Quad(*GetParam().lastPair, 100);
        query.End();
    }
    // Not waited for: the GPU takes the answer as it comes.
    query.DrawIfAnyPassed([] { Quad(true, 255); });
    glFinish();
    EXPECT_EQ(Red(), GetParam().drawn ? 255 : (GetParam().lastPair.value_or(false) ? 100 : 0));
}

INSTANTIATE_TEST_SUITE_P(LastPairs, AnySamplesGate,
                         testing::Values(GatedCase{"NoPairYet", std::nullopt, true},
                                         GatedCase{"PairDrew", true, true},
                                         GatedCase{"PairDrewNothing", false, false}),
                         [](const testing::TestParamInfo<GatedCase>& info) { return std::string(info.param.name); });

}  // namespace

// The framebuffer completeness check and its log lines, against real
// framebuffers of the test context.
#include <gtest/gtest.h>

#include "gui/framebuffer/Framebuffer.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

// Builds one complete and one incomplete framebuffer and compares the check's result and log text.
// CheckFramebufferStatus takes no argument and judges whatever is bound, so each test binds its
// own framebuffer before the call. Each LogCapture is made just before the call whose lines it is
// asked for.
TEST(Framebuffer, CompleteFramebufferIsReportedWithItsSamples) {
    testsupport::TestWindow();
    GLuint framebuffer = 0, texture = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A null pixel pointer still gives the texture its 8 x 8 storage; without storage the
    // attachment could not be complete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glEnable(GL_MULTISAMPLE);

    testsupport::LogCapture log;
    EXPECT_TRUE(Framebuffer::CheckFramebufferStatus());
    EXPECT_TRUE(log.HasMessage("Framebuffer Complete: Samples (1, 0)"))
        << "a single-sampled texture attachment has 0 samples";

    // Switching multisampling off turns the first logged number from 1 to 0, while the second
    // stays 0.
    glDisable(GL_MULTISAMPLE);
    testsupport::LogCapture second;
    EXPECT_TRUE(Framebuffer::CheckFramebufferStatus());
    EXPECT_TRUE(second.HasMessage("Framebuffer Complete: Samples (0, 0)"));

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

TEST(Framebuffer, IncompleteFramebufferLogsTheReasonAndStatus) {
    testsupport::TestWindow();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    // Nothing is attached, hence the missing-attachment status; 36055 is that enum in decimal
    // (0x8CD7).
    testsupport::LogCapture log;
    EXPECT_FALSE(Framebuffer::CheckFramebufferStatus());
    EXPECT_TRUE(log.HasMessage("There was an error generating the proper framebuffer."));
    // The log turns the line breaks into blanks; the tab stays.
    EXPECT_TRUE(log.HasMessage(
        "CheckFramebufferStatus() ERROR: \tGL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT 36055"))
        << "lines: " << log.Lines().size();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

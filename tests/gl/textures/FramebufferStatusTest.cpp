// The reasons an incomplete framebuffer gives in the log: the GUI's
// framebuffer names every status it knows, the named off-screen
// framebuffers only five of them.
#include <gtest/gtest.h>

#include <string>

#include "gl/textures/FramebufferStatus.h"

namespace {

// Runs one table of framebuffer status values through the two functions that turn a status into
// log text, and compares the reason each gives. Every text must open with the same fixed prefix
// and close with a newline; both are checked and cut off here, so the table holds only bare
// reasons. The text must be at least as long as the prefix, because substr throws when its start
// lies beyond the end.
std::string Reason(const String& text) {
    const std::string prefix = "CheckFramebufferStatus() ERROR:\n\t";
    EXPECT_EQ(std::string(text).compare(0, prefix.size(), prefix), 0) << text;
    EXPECT_EQ(std::string(text).back(), '\n') << text;
    return std::string(text).substr(prefix.size(), text.size() - prefix.size() - 1);
}

}  // namespace

TEST(FramebufferStatusText, EachFramebufferKindNamesItsOwnReasons) {
    const struct {
        GLenum status;
        const char* gui;
        // The two columns differ for the dimensions, formats and multisample statuses, which only
        // the GUI text names. The layer-targets status and 0 are unknown to both.
        const char* frameBufferObject;
    } cases[] = {
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT",
         "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT",
         "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER",
         "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER",
         "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER"},
        {GL_FRAMEBUFFER_UNSUPPORTED, "GL_FRAMEBUFFER_UNSUPPORTED", "GL_FRAMEBUFFER_UNSUPPORTED"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT", "Unknown ERROR"},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT", "Unknown ERROR"},
        {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE", "Unknown ERROR"},
        {GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS, "Unknown ERROR", "Unknown ERROR"},
        {0, "Unknown ERROR", "Unknown ERROR"},
    };
    for (const auto& c : cases) {
        // Reason() returns a std::string, so the expected C string is compared by content, not by
        // address. The status is appended to show which row failed.
        EXPECT_EQ(Reason(GL::FramebufferStatusText(c.status)), c.gui) << c.status;
        EXPECT_EQ(Reason(GL::FrameBufferObjectStatusText(c.status)), c.frameBufferObject) << c.status;
    }
}

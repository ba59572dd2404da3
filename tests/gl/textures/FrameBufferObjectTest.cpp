// Named framebuffers: one per name while its size stays, a new one after a
// resize, pairs of colour and depth-stencil textures, and what was rendered
// into them shown upright in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gl/textures/TextureTestSupport.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/window/GLState.h"
#include "gl/view/Viewport.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

namespace {

// Checks how FrameBufferObject hands out framebuffers by name, replaces them, switches between
// their texture pairs and copes with ones that cannot be made. GetFramebuffer makes sure of a
// context and locks the weak pointer from Get, so a test shares ownership with the registry and
// can keep a replaced framebuffer alive. The registry is common to all the tests, so each uses
// names of its own. Results are read from GL state, from pixels of the bound framebuffer or the
// window, and from lines in a LogCapture started before the calls it watches.
std::shared_ptr<FrameBufferObject> GetFramebuffer(const String& name, int count, int width, int height) {
    testsupport::TestWindow();
    return FrameBufferObject::Get(name, count, width, height).lock();
}

// How many logged lines end with `ending`.
std::size_t CountLinesEndingWith(const testsupport::LogCapture& log, const std::string& ending) {
    const auto lines = log.Lines();
    return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        // The length is compared first, because the unsigned subtraction would wrap round for a
        // line shorter than the ending.
        return line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
    }));
}

// Queries level 0 by texture name, so no binding is disturbed.
GLint LevelParameter(GLuint texture, GLenum name) {
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, 0, name, &value);
    return value;
}

// Reads from the framebuffer bound at the time and leaves its read buffer on the chosen
// attachment. Alpha is dropped.
std::array<int, 3> ReadColour(int attachment, int x, int y) {
    glReadBuffer(GL_COLOR_ATTACHMENT0 + attachment);
    const std::vector<std::uint8_t> p = testsupport::ReadPixelsRGBA(x, y, 1, 1);
    return {p[0], p[1], p[2]};
}

// Reads the depth of whichever pair is selected in the bound framebuffer. The starting value lies
// outside 0 to 1, so a read that failed cannot pass for a depth.
float ReadDepth(int x, int y) {
    float depth = -1.0f;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

}  // namespace

TEST(FrameBufferObjects, SameNameAndSizeGiveTheSameFramebufferAndOneLogLine) {
    testsupport::LogCapture log;
    auto first = GetFramebuffer("Fbo.Same", 1, 64, 32);
    auto second = GetFramebuffer("Fbo.Same", 1, 64, 32);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Exactly one line for two requests: the second finds the framebuffer under its name and makes
    // nothing.
    EXPECT_EQ(CountLinesEndingWith(log, "Creating FBO: Fbo.Same C=1 W=64 H=32 Type=3553"), 1u);

    EXPECT_TRUE(first->complete);
    EXPECT_NE(first->id, 0u);
    EXPECT_EQ(first->name, "Fbo.Same");
    ASSERT_EQ(first->colorTextures.size(), 1u);
    ASSERT_EQ(first->depthTextures.size(), 1u);
    EXPECT_EQ(LevelParameter(first->colorTextures[0], GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16F);
    EXPECT_EQ(LevelParameter(first->depthTextures[0], GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH24_STENCIL8);
    EXPECT_EQ(LevelParameter(first->colorTextures[0], GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(LevelParameter(first->depthTextures[0], GL_TEXTURE_HEIGHT), 32);
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(GLuint(binding), GL::DefaultFramebuffer) << "creation binds the default framebuffer again";
}

TEST(FrameBufferObjects, ResizeReplacesTheFramebufferAndFreesTheOldOneWithItsLastUser) {
    auto old = GetFramebuffer("Fbo.Resize", 1, 40, 40);
    // The texture names are copied now, since they are still needed after the object holding them
    // is gone.
    const GLuint oldColour = old->colorTextures[0];
    const GLuint oldDepth = old->depthTextures[0];

    // Started after the first creation, whose log line would otherwise be counted below.
    testsupport::LogCapture log;
    auto resized = GetFramebuffer("Fbo.Resize", 1, 48, 40);
    ASSERT_NE(resized, nullptr);
    EXPECT_NE(resized, old);
    EXPECT_EQ(resized->width, 48);
    EXPECT_EQ(CountLinesEndingWith(log, "Type=3553"), 0u) << "a replacement is not logged";
    // The registry has let go of the old framebuffer, so the local pointer is what keeps it alive.
    EXPECT_EQ(FrameBufferObject::Registry().at("Fbo.Resize"), resized);

    // The replacement renders at its new size: a column beyond the old width.
    resized->Bind();
    // A mask of 0 selects the pair without clearing it. The clear is done separately below, once
    // the viewport and colour are set.
    resized->SelectBuffer(0, 0, 1.0f);
    glViewport(0, 0, 48, 40);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Column 45 exists only in the new width of 48, not in the old 40.
    EXPECT_EQ(ReadColour(0, 45, 20), (std::array<int, 3>{255, 0, 0}));
    FrameBufferObject::BindDefault();

    EXPECT_TRUE(glIsTexture(oldColour)) << "a view still draws with the old one";
    // Dropping the last owner deletes the textures at once, as the context is current on this
    // thread.
    old.reset();
    EXPECT_FALSE(glIsTexture(oldColour));
    EXPECT_FALSE(glIsTexture(oldDepth));
    EXPECT_NE(GetFramebuffer("Fbo.Resize", 2, 48, 40), resized) << "a new count replaces it too";
}

TEST(FrameBufferObjects, SelectBufferClearsOnlyThePairItSelects) {
    auto fbo = GetFramebuffer("Fbo.Pairs", 2, 16, 16);
    ASSERT_TRUE(fbo->complete);
    ASSERT_EQ(fbo->colorTextures.size(), 2u);
    fbo->Bind();
    glViewport(0, 0, 16, 16);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // Colour is cleared to the current glClearColor and depth to the last argument. Both pairs
    // start blue at depth 1, then pair 1 alone becomes green at 0.25.
    fbo->SelectBuffer(0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
    fbo->SelectBuffer(1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    fbo->SelectBuffer(1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 0.25f);

    EXPECT_EQ(ReadColour(0, 5, 5), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(ReadColour(1, 5, 5), (std::array<int, 3>{0, 255, 0}));
    // Pair 1 was selected last, so its depth is the one read. ReadColour changes only the colour
    // read buffer. The tolerance allows for rounding in the stored depth.
    EXPECT_NEAR(ReadDepth(5, 5), 0.25f, 1e-4f);
    // With an empty mask the depth of 0 passed here is not applied, and only the selection moves
    // back to pair 0.
    fbo->SelectBuffer(0, 0, 0.0f);
    EXPECT_NEAR(ReadDepth(5, 5), 1.0f, 1e-4f) << "pair 0 kept its depth";
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_COLOR_ATTACHMENT0);

    FrameBufferObject::BindDefault();
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(GLuint(binding), GL::DefaultFramebuffer);
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    // BindDefault restores the draw buffer as well as the framebuffer, so window drawing does not
    // depend on the pair selected before.
    EXPECT_EQ(GLenum(drawBuffer), GL::DefaultDrawBuffer);
}

TEST(FrameBufferObjects, RenderedImageIsDrawnUprightIntoTheWindow) {
    auto fbo = GetFramebuffer("Fbo.Draw", 1, 64, 64);
    fbo->Bind();
    fbo->SelectBuffer(0, 0, 1.0f);
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // This projection puts y = 0 at the top, so the rectangle from y = 0 to 16 is the top quarter
    // of the image.
    GL::SetProjection2D(64, 64);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4ub(255, 0, 0, 255);
    glRecti(0, 0, 64, 16);  // a red band along the top

    FrameBufferObject::BindDefault();
    texturetest::UsePixelProjection();
    glEnable(GL_TEXTURE_2D);
    // White leaves the texture's colours unchanged when they are multiplied by the current colour.
    glColor4ub(255, 255, 255, 255);
    glActiveTexture(GL_TEXTURE0);
    fbo->DrawColorTexture(0, 64, 64);
    glDisable(GL_TEXTURE_2D);

    // Row 5 lies inside the 16-row band and row 40 below it. Drawn upside down, the band would
    // fall on rows 48 to 63 and row 5 would be black.
    EXPECT_EQ(texturetest::WindowPixel(30, 5).r, 255) << "the top of the image at the top";
    EXPECT_EQ(texturetest::WindowPixel(30, 40).r, 0);
    EXPECT_EQ(texturetest::WindowPixel(70, 5).r, 0) << "nothing beyond w";
}

TEST(FrameBufferObjects, FindOfAnUnknownNameListsItWithoutAFramebuffer) {
    testsupport::TestWindow();
    // Looking up an unknown name is not free of effects: it adds the name to the registry with a
    // null pointer.
    EXPECT_TRUE(FrameBufferObject::Find("Fbo.Listed").expired());
    const auto registry = FrameBufferObject::Registry();
    ASSERT_EQ(registry.count("Fbo.Listed"), 1u);
    EXPECT_EQ(registry.at("Fbo.Listed"), nullptr);

    testsupport::LogCapture log;
    auto made = GetFramebuffer("Fbo.Listed", 1, 8, 8);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CountLinesEndingWith(log, "Type=3553"), 0u) << "a listed name is a mismatch, not a new name";
    // The null entry has been filled in, so lookups now find the new framebuffer.
    EXPECT_EQ(FrameBufferObject::Find("Fbo.Listed").lock(), made);
}

TEST(FrameBufferObjects, RegistryNamesAreTheRegistrysNamesInItsOrder) {
    // B is made before A so that sorted order differs from the order of creation. The returned
    // pointers can be dropped because the registry keeps its own.
    GetFramebuffer("Fbo.Names.B", 1, 8, 8);
    GetFramebuffer("Fbo.Names.A", 1, 8, 8);
    FrameBufferObject::Find("Fbo.Names.C");
    const std::vector<String> names = FrameBufferObject::RegistryNames();
    std::vector<String> expected;
    // Built from the registry itself, so names left by other tests do not upset the comparison.
    for (const auto& entry : FrameBufferObject::Registry()) expected.push_back(entry.first);
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* name : {"Fbo.Names.A", "Fbo.Names.B", "Fbo.Names.C"})
        EXPECT_EQ(std::count(names.begin(), names.end(), String(name)), 1) << name;
}

TEST(FrameBufferObjects, IncompleteFramebufferIsKeptWithIdZeroAndNotRetried) {
    testsupport::LogCapture log;
    testsupport::TestWindow();
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Wider than any texture: the attachments get no image.
    const int width = largest + 1;
    auto broken = GetFramebuffer("Fbo.Broken", 1, width, 1);
    // Clears the errors that the oversized textures may raise, so they are not blamed on later
    // calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->complete);
    EXPECT_EQ(broken->id, 0u);
    EXPECT_TRUE(log.HasMessage("There was an error generating the proper framebuffer."));
    EXPECT_EQ(CountLinesEndingWith(log, "DANGER DANGER DANGER!"), 1u);
    // One per attachment checked; line feeds become blanks in the log.
    EXPECT_EQ(CountLinesEndingWith(log, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT 36054"), 2u);

    // The failed framebuffer still matches its name, count and size, so it is handed out again.
    // The failure count stays at 1 because nothing is built a second time.
    EXPECT_EQ(GetFramebuffer("Fbo.Broken", 1, width, 1), broken);
    EXPECT_EQ(CountLinesEndingWith(log, "DANGER DANGER DANGER!"), 1u);
    broken->Bind();
    GLint binding = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(binding, 0) << "binding it binds the window";
}

TEST(FrameBufferObjects, AFramebufferOfNoSizeMakesNoGLObjectsAndIsNotRetried) {
    // Covers both sides zero and each side zero alone, since one zero side is enough to leave no
    // image.
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 64}, std::pair{64, 0}}) {
        testsupport::LogCapture log;
        // The size is part of the name, as in "Fbo.Empty0x64", so each case makes a new entry
        // instead of replacing the one before.
        const String name = "Fbo.Empty" + String(width) + "x" + String(height);
        auto empty = GetFramebuffer(name, 2, width, height);
        ASSERT_NE(empty, nullptr);
        EXPECT_FALSE(empty->complete);
        EXPECT_EQ(empty->id, 0u);
        EXPECT_TRUE(empty->colorTextures.empty()) << "no texture of no size is made";
        EXPECT_TRUE(log.HasMessage("FrameBufferObject: no framebuffer of " + String(width) + " x " + String(height)));
        // The second request returns the same object, and the log, which is new for each case,
        // still holds just one failure.
        EXPECT_EQ(GetFramebuffer(name, 2, width, height), empty);
        EXPECT_EQ(CountLinesEndingWith(log, "DANGER DANGER DANGER!"), 1u);
    }
}

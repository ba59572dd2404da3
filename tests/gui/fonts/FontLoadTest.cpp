// Loading fonts: the candidate list and its log, a failed load and what a
// font that never loaded does when measured and drawn, the shared text
// program, an atlas texture another font made already, the library's cache
// and the start-up fonts with their message box.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

#include "gl/shaders/glShader.h"
#include "gl/window/GLState.h"
#include "gui/fonts/FontLibrary.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/fonts/TextProgram.h"
#include "gui/support/FontTestSupport.h"
#include "platform/dialogs/MessageBox.h"
#include "gui/support/FontFixture.h"
#include "support/LogCapture.h"

using testsupport::LogCapture;

namespace {

// Searching backwards from position 0 can only match at the very start of a message, so this is a
// prefix test that doesn't scan the rest.
bool Logged(const LogCapture& log, const std::string& prefix) {
    const auto messages = log.Messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
}

// Counts whole messages that are equal to the given one, unlike Logged, which accepts any ending.
int CountLogged(const LogCapture& log, const std::string& message) {
    const auto messages = log.Messages();
    return int(std::count(messages.begin(), messages.end(), message));
}

class FontLoad : public fonttest::FontFixture {
protected:
    // Any pixel of the window not black.
    static bool AnythingDrawn() {
        const auto pixels = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
        // Steps through four bytes per pixel and leaves out alpha, which may be nonzero in a black
        // window.
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return true;
        return false;
    }
};

TEST_F(FontLoad, TheTextProgramLinksItsCompatibilityVertexStageWithItsNewerFragmentStage) {
    EXPECT_TRUE(TextProgram().IsLinked()) << TextProgram().GetLastError();
    // Each call must return the same object: the program is shared, not built per font or per
    // call.
    EXPECT_EQ(&TextProgram(), &TextProgram());
    GLint location = -1;
    location = glGetUniformLocation(TextProgram().GetProgram(), "color");
    // The drawing code can set the colour by this constant without asking for the location by
    // name, so the shader has to keep the uniform at that number.
    EXPECT_EQ(location, textprogram::kColorLocation);
    EXPECT_EQ(glGetAttribLocation(TextProgram().GetProgram(), "coords"), 0);
}

TEST_F(FontLoad, LogsTheCandidateThatMatchedWithItsFile) {
    // The capture has to exist before the load whose messages it is to hold.
    LogCapture log;
    Font font;
    // The candidates are separated by '^' and tried from left to right. The first is missing, the
    // second matches, and the third is not used although it comes from an installed family too.
    ASSERT_TRUE(font.Load("No Such Face^Liberation Serif^Liberation Sans", 12, 8, 2));
    EXPECT_TRUE(log.HasMessage("Make Font"));
    EXPECT_TRUE(log.HasMessage("Fonts: No Such Face^Liberation Serif^Liberation Sans, 12"));
    EXPECT_TRUE(log.HasMessage("Attempting to Load From Resources"));
    EXPECT_TRUE(log.HasMessage("Using Font: Liberation Serif"));
    EXPECT_TRUE(Logged(log, "Font File: ")) << "the file of the face is visible in the log";
    EXPECT_TRUE(Logged(log, "Font File: /")) << "a full path";
    EXPECT_EQ(CountLogged(log, "Using Font: Liberation Sans"), 0) << "the first match wins";
    // The name stays the whole list that was asked for; only the log tells which candidate was
    // taken.
    EXPECT_EQ(font.GetName(), "No Such Face^Liberation Serif^Liberation Sans");
    EXPECT_EQ(font.GetSize(), 12);
    // The last two arguments of Load are counts of spaces: 8 give the tab width and 2 the minimum
    // gap, each times the advance of a space.
    EXPECT_EQ(font.GetTabWidth(), 8 * font.GetAdvance(' '));
    EXPECT_EQ(font.GetMinTabGap(), 2 * font.GetAdvance(' '));
    EXPECT_NE(font.GetVertexArray(), 0u);
    EXPECT_NE(font.GetAtlasTexture(), 0u);
}

TEST_F(FontLoad, AFontWithEveryCandidateMissingMeasuresNothingAndDrawsNothing) {
    Font font;
    EXPECT_FALSE(font.Load("No Such Face^Nor This One", 14, 8, 2));
    EXPECT_EQ(font.GetName(), "ERROR");
    // With no successful load behind it the font has a tab width of 50 and a gap of 25, which
    // don't derive from the arguments 8 and 2.
    EXPECT_EQ(font.GetTabWidth(), 50);
    EXPECT_EQ(font.GetMinTabGap(), 25);
    for (int byte = 0; byte < 256; ++byte) ASSERT_EQ(font.GetAdvance(std::uint8_t(byte)), 0);
    EXPECT_EQ(font.GetVertexArray(), 0u);
    EXPECT_EQ(font.GetAtlasTexture(), 0u);

    // Even the tabs add nothing here, although the tab width is 50.
    EXPECT_EQ(font.GetTextWidth("ab\tc\t"), 0);
    EXPECT_EQ(font.GetRawWidth("abc"), 0);
    EXPECT_EQ(font.GetIndexAtX(10, "abc"), 0);
    EXPECT_EQ(font.GetIndexAtPoint(10, 100, {"ab", "cd"}), 0);
    EXPECT_EQ(font.TruncateText("abc", 5), "abc");
    // With zero advances the running width never reaches 10, so the text stays in one piece.
    EXPECT_EQ(font.WrapText("ab cd\tef", 10), Font::Lines{"ab cd\tef"});

    EXPECT_EQ(font.DrawText(Color(255, 0, 0), 10, 10, "ab\tc"), 0);
    EXPECT_EQ(font.DrawTextWithCaret(Color(255, 0, 0), 10, 10, "abc", 1, true), 0);
    EXPECT_EQ(font.DrawLinesWithSelection(Color(255, 0, 0), 10, 10, {"ab", "cd"}, 1, 3, Color(0, 255, 0), true, 0),
              0);
    // DrawRun is called directly as well, since the other drawing methods might return before
    // reaching it.
    EXPECT_EQ(font.DrawRun(Color(255, 0, 0), 10, 10, "abc", 0), 0);
    glFinish();
    EXPECT_FALSE(AnythingDrawn());
}

TEST_F(FontLoad, AFailedReloadKeepsTheTabSettingsOfTheEarlierLoad) {
    Font font;
    ASSERT_TRUE(font.Load("Liberation Mono", 14, 4, 1));
    const std::int32_t tabWidth = font.GetTabWidth();
    EXPECT_FALSE(font.Load("No Such Face", 14, 8, 2));
    EXPECT_EQ(font.GetName(), "ERROR");
    // The tab width remains that of 4 spaces from the first load, not the 8 asked for in the
    // second and not the 50 of a font that never loaded. Only the name and the buffers show that
    // the font can no longer draw.
    EXPECT_EQ(font.GetTabWidth(), tabWidth);
    EXPECT_EQ(font.GetVertexArray(), 0u) << "the buffers go before the build";
}

TEST_F(FontLoad, ASecondFontOfTheSameFaceAndSizeTakesOverTheAtlasAndStillDraws) {
    Font& first = fonttest::MonoFont();
    glClear(GL_COLOR_BUFFER_BIT);
    first.DrawText(Color(255, 255, 0), 5, 5, "Same atlas");
    glFinish();
    const auto firstPixels = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
    {
        // The inner scope destroys the second font before the last check, which shows that its end
        // doesn't delete the texture both use.
        Font second;
        ASSERT_TRUE(second.Load("Liberation Mono", 14, 4, 1));
        EXPECT_EQ(second.GetAtlasTexture(), first.GetAtlasTexture());
        EXPECT_NE(second.GetVertexArray(), 0u);
        // Only the atlas is shared; each font has a vertex array of its own.
        EXPECT_NE(second.GetVertexArray(), first.GetVertexArray());
        // Compares the raw bytes of all 256 quads, so positions and texture coordinates must agree
        // exactly and not just closely.
        for (int byte = 0; byte < 256; ++byte)
            ASSERT_EQ(0, std::memcmp(&second.GetQuad(std::uint8_t(byte)), &first.GetQuad(std::uint8_t(byte)),
                                     sizeof(GlyphQuad)))
                << byte;
        glClear(GL_COLOR_BUFFER_BIT);
        second.DrawText(Color(255, 255, 0), 5, 5, "Same atlas");
        glFinish();
        EXPECT_EQ(testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight), firstPixels);
    }
    EXPECT_TRUE(glIsTexture(first.GetAtlasTexture())) << "the first font still holds the atlas";
}

TEST_F(FontLoad, TheLibraryKeepsLoadedFontsAndLoadsFailedNamesAgain) {
    auto library = FontLibrary::Instance();
    EXPECT_EQ(library, FontLibrary::Instance());
    const auto font = library->GetFont("Liberation Serif", 14, 8);
    EXPECT_EQ(font, library->GetFont("Liberation Serif", 14, 8));
    // The size is part of what identifies a cached font, so 15 gives another object than 14.
    EXPECT_NE(font, library->GetFont("Liberation Serif", 15, 8));
    // For 8 tab spaces the gap is 8 / 4 = 2 spaces.
    EXPECT_EQ(font->GetMinTabGap(), 2 * font->GetAdvance(' ')) << "a quarter of the tab spaces";

    LogCapture log;
    const auto failed = library->GetFont("No Such Face", 14, 8);
    const auto again = library->GetFont("No Such Face", 14, 8);
    // Both results are still held here, so different pointers mean two separate fonts and not one
    // address used twice.
    EXPECT_NE(failed, again);
    EXPECT_EQ(again->GetName(), "ERROR");
    EXPECT_EQ(CountLogged(log, "Fonts: No Such Face, 14"), 2);
}

// The start-up fonts are globals that outlive a test, so they are released before and after each
// one. Without that LoadFonts would keep the loaded fonts, and the tests with restricted faces
// would see the wrong ones.
class StartupFonts : public FontLoad {
protected:
    void SetUp() override {
        FontLoad::SetUp();
        Forget();
    }
    void TearDown() override {
        // Runs before the base class tears down, in the reverse order of SetUp.
        Forget();
        FontLoad::TearDown();
    }
    static void Forget() { ReleaseFonts(); }
};

TEST_F(StartupFonts, LoadTheThreeFontsOnceFromTheInstalledFaces) {
    LogCapture log;
    ASSERT_TRUE(LoadFonts());
    ASSERT_TRUE(DefaultFont && SmallFont && FixedFont);
    EXPECT_NE(DefaultFont->GetName(), "ERROR");
    EXPECT_EQ(SmallFont->GetName(), "Arial^Helvetica^Arial Bold");
    EXPECT_EQ(FixedFont->GetName(), "Consolas^Courier New^Courier^Terminal^System");
    EXPECT_EQ(DefaultFont->GetSize(), 14);
    EXPECT_EQ(SmallFont->GetSize(), 12);
    // The fixed font uses tabs of 4 spaces with a gap of one, while the default font has a gap of
    // two.
    EXPECT_EQ(FixedFont->GetTabWidth(), 4 * FixedFont->GetAdvance(' '));
    EXPECT_EQ(FixedFont->GetMinTabGap(), FixedFont->GetAdvance(' '));
    EXPECT_EQ(DefaultFont->GetMinTabGap(), 2 * DefaultFont->GetAdvance(' '));
    EXPECT_EQ(FixedFont->GetAdvance('i'), FixedFont->GetAdvance('a')) << "a monospaced face";

    // The plain pointer is kept to show that a second LoadFonts neither replaces the font nor logs
    // another load.
    const Font* loaded = DefaultFont.get();
    LogCapture second;
    EXPECT_TRUE(LoadFonts());
    EXPECT_EQ(DefaultFont.get(), loaded);
    EXPECT_FALSE(second.HasMessage("Make Font"));
}

TEST_F(StartupFonts, TheDefaultFontFallsBackToItsThirdCandidate) {
    // Limits the faces that can be found while it is in scope. "Arial" also serves the small
    // font's list and "Courier" the fixed font's, so only the default font has to fall back.
    fonttest::OnlyTheseFaces faces({"Arial", "Courier"});
    LogCapture log;
    ASSERT_TRUE(LoadFonts());
    EXPECT_TRUE(log.HasMessage("Fonts: Arial Bold, 14"));
    EXPECT_TRUE(log.HasMessage("Fonts: Helvetica, 14"));
    // The default font tries its candidates in separate loads, each with its own log entry, so its
    // name is a single face. The small and fixed fonts pass one list and keep the whole list as
    // their name.
    EXPECT_EQ(DefaultFont->GetName(), "Arial");
    EXPECT_NE(SmallFont->GetName(), "ERROR");
    EXPECT_NE(FixedFont->GetName(), "ERROR");
}

TEST_F(StartupFonts, NoFaceAtAllShowsTheFontProblemBoxAndStopsAtTheDefaultFont) {
    fonttest::OnlyTheseFaces faces({});
    // The count covers the boxes of earlier tests too, so only its increase by one is checked.
    const int boxes = platform::SystemMessageBoxCount();
    EXPECT_FALSE(LoadFonts());
    ASSERT_EQ(platform::SystemMessageBoxCount(), boxes + 1);
    const auto box = platform::LastSystemMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Font Problem");
    EXPECT_EQ(box->text, "Unable to create a font for rendering");
    // The failed default font stays in its global as an object named ERROR, while the other two
    // are still null because loading stopped before them.
    ASSERT_TRUE(DefaultFont);
    EXPECT_EQ(DefaultFont->GetName(), "ERROR");
    EXPECT_FALSE(SmallFont);
    EXPECT_FALSE(FixedFont);
}

TEST_F(StartupFonts, AMissingFixedFontIsReportedAfterTheOthersLoaded) {
    // Neither face is in the fixed font's list, and both others find a match, so the failure comes
    // at the last of the three loads.
    fonttest::OnlyTheseFaces faces({"Arial Bold", "Arial"});
    EXPECT_FALSE(LoadFonts());
    EXPECT_EQ(platform::LastSystemMessageBox()->title, "Font Problem");
    EXPECT_EQ(DefaultFont->GetName(), "Arial Bold");
    EXPECT_NE(SmallFont->GetName(), "ERROR");
    ASSERT_TRUE(FixedFont);
    EXPECT_EQ(FixedFont->GetName(), "ERROR");
}

}  // namespace

// The table and pre-integration textures in a real context: what is uploaded
// (read back from the graphics card), when pre-integration is skipped, and
// the textures' lifetime.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "volume/transfer/TransferFunction.h"

namespace {

// Drives TransferFunction objects through Rebuild, BuildWindowRamp and BuildTables, then compares
// the CPU tables with expected colours and the uploaded texels with those tables. ReadBack fetches
// level 0 as RGBA floats, and ExpectTextureHolds allows half a quantisation step of the texture's
// format. IsRegistered asks the shared TextureManager whether a name still has a texture, which is
// how the lifetime tests see a release. The fixture calls TestWindow before each of its tests,
// since building needs a current context; the last test does without the fixture on purpose.
std::vector<float> ReadBack(const TextureHandle& texture) {
    const std::size_t count = std::size_t(texture.GetWidth()) * texture.GetHeight() * 4;
    // No expected texel is negative, so anything the read leaves unwritten shows up as a mismatch.
    std::vector<float> texels(count, -1.0f);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reads by texture id, so no binding is disturbed; the size argument is in bytes, not in
    // floats.
    glGetTextureImage(texture.GetId(), 0, GL_RGBA, GL_FLOAT, GLsizei(count * sizeof(float)), texels.data());
    return texels;
}

// The texture holds the table at the precision of its internal format.
void ExpectTextureHolds(const TextureHandle& texture, const std::vector<ColorF>& table, float quantum) {
    const std::vector<float> texels = ReadBack(texture);
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // carries on.
    ASSERT_EQ(texels.size(), table.size() * 4);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const float expected[4] = {table[i].r, table[i].g, table[i].b, table[i].a};
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(texels[i * 4 + k], expected[k], quantum) << "texel " << i << " component " << k;
    }
}

// An id of 0 counts as not registered, so this relies on Get returning a handle that can be
// dereferenced for an unknown name too.
bool IsRegistered(const String& name) {
    return TextureManager::Instance().Get(name)->GetId() != 0;
}

class TransferFunctionTexture : public ::testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
};

// Rounding to 8 bits moves a channel by at most half a step, about 0.002; the extra 1e-6 leaves
// room for float arithmetic. The 16-bit bound below is about 0.0000086.
constexpr float kRgba8 = 0.5f / 255 + 1e-6f;
constexpr float kRgba16 = 0.5f / 65535 + 1e-6f;

}  // namespace

TEST_F(TransferFunctionTexture, RebuildUploadsThePresetTable) {
    TransferFunction tf;
    // The presets are given from high to low on purpose: the table must still ramp upwards from
    // entry 25 to entry 75.
    tf.SetPresets({{0.75f, 1.0f, Color(255, 255, 255)}, {0.25f, 0.0f, Color(0, 0, 0)}});
    tf.SetTableWidth(100);
    tf.Rebuild();
    const TextureHandle* texture = tf.GetTableTexture();
    ASSERT_NE(texture, nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(texture->GetName().rfind("TF", 0), 0u) << texture->GetName();
    EXPECT_EQ(texture->GetWidth(), 100);
    EXPECT_EQ(texture->GetHeight(), 1);
    ASSERT_EQ(tf.GetTable().size(), 100u);
    EXPECT_NEAR(tf.GetTable()[50].a, 0.5f, 1e-5f);
    ExpectTextureHolds(*texture, tf.GetTable(), kRgba8);
}

// A rebuild starts from a clear table: entries the new presets do not reach
// must not keep the colours of the previous build.
TEST_F(TransferFunctionTexture, RebuildOfOneHundredEntriesReplacesTheWholeTable) {
    TransferFunction tf;
    tf.SetDefaultPresets(1.0f);
    tf.SetTableWidth(100);
    tf.Rebuild();
    ASSERT_EQ(tf.GetTable().size(), 100u);
    // Makes the second half meaningful: with alpha 1 everywhere, a leftover in entries 0 to 24 or
    // 76 to 99 could not pass for a clear one.
    for (const ColorF& entry : tf.GetTable())
        ASSERT_EQ(entry.a, 1.0f) << "every entry is lit before the second build";

    tf.SetPresets({{0.75f, 1.0f, Color(255, 255, 255)}, {0.25f, 0.0f, Color(0, 0, 0)}});
    tf.Rebuild();
    ASSERT_EQ(tf.GetTable().size(), 100u);
    for (int i = 0; i < 100; ++i) {
        const float v = (i < 25 || i > 75) ? 0.0f : 0.02f * float(i - 25);
        const ColorF& entry = tf.GetTable()[i];
        EXPECT_NEAR(entry.r, v, 1e-5f) << "entry " << i;
        EXPECT_NEAR(entry.g, v, 1e-5f) << "entry " << i;
        EXPECT_NEAR(entry.b, v, 1e-5f) << "entry " << i;
        EXPECT_NEAR(entry.a, v, 1e-5f) << "entry " << i;
    }
    ASSERT_NE(tf.GetTableTexture(), nullptr);
    ExpectTextureHolds(*tf.GetTableTexture(), tf.GetTable(), kRgba8);
}

TEST_F(TransferFunctionTexture, FewerThanTwoPresetsUploadTheWindowRamp) {
    TransferFunction tf;
    // A single preset forms no pair to interpolate, so its red must not appear anywhere; the ramp
    // is white between entries 2 and 6.
    tf.SetPresets({{0.5f, 1.0f, Color(255, 0, 0)}});
    tf.SetWindowMinimum(0.25f);
    tf.SetWindowMaximum(0.75f);
    tf.SetTableWidth(8);
    tf.Rebuild();
    const std::vector<ColorF> expected = {ColorF(0, 0, 0, 0),          ColorF(0, 0, 0, 0),
                                          ColorF(0, 0, 0, 1),          ColorF(0.25f, 0.25f, 0.25f, 1),
                                          ColorF(0.5f, 0.5f, 0.5f, 1), ColorF(0.75f, 0.75f, 0.75f, 1),
                                          ColorF(1, 1, 1, 1),          ColorF(1, 1, 1, 1)};
    // Exact comparison works because quarters are represented exactly in a float.
    EXPECT_EQ(tf.GetTable(), expected);
    ASSERT_NE(tf.GetTableTexture(), nullptr);
    ExpectTextureHolds(*tf.GetTableTexture(), expected, kRgba8);
}

TEST_F(TransferFunctionTexture, RampTakesTheTextureColour) {
    TransferFunction tf;
    tf.SetTextureColor(Color(0, 255, 0, 128));
    tf.SetTableWidth(4);
    tf.BuildWindowRamp();
    ASSERT_EQ(tf.GetTable().size(), 4u);
    // The alpha byte of the texture colour is used as the opacity of the ramp, and it stays the
    // same from the black first entry to the full green last one.
    const float alpha = 128.0f / 255.0f;
    EXPECT_EQ(tf.GetTable()[0], ColorF(0, 0, 0, alpha));
    EXPECT_EQ(tf.GetTable()[3], ColorF(0, 1, 0, alpha));
    ExpectTextureHolds(*tf.GetTableTexture(), tf.GetTable(), kRgba8);
}

TEST_F(TransferFunctionTexture, WidthBeyondTheTextureLimitIsClamped) {
    TransferFunction tf;
    tf.SetDefaultPresets(1.0f);
    const int maxSize = GL::GetMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    tf.SetTableWidth(std::size_t(maxSize) + 5);
    tf.Rebuild();
    // The stored width is clamped as well, not just the table, so callers read back the size that
    // was really built.
    EXPECT_EQ(tf.GetTableWidth(), std::size_t(maxSize));
    EXPECT_EQ(tf.GetTable().size(), std::size_t(maxSize));
    ASSERT_NE(tf.GetTableTexture(), nullptr);
    EXPECT_EQ(tf.GetTableTexture()->GetWidth(), maxSize);
}

TEST_F(TransferFunctionTexture, PreIntegrationRunsOnlyWhenTheTableChanged) {
    TransferFunction tf;
    tf.SetDefaultPresets(0.5f);
    {
        // Each build gets a capture in its own scope, so messages of an earlier build cannot
        // satisfy or spoil the checks of a later one.
        testsupport::LogCapture log;
        tf.BuildTables(32, true);
        EXPECT_TRUE(log.HasMessage("Integrating ..."));
        EXPECT_TRUE(log.HasMessage("... Integrated ... Uploading Texture ..."));
        EXPECT_TRUE(log.HasMessage("... Finished"));
        EXPECT_FALSE(log.HasMessage("Skipping pre-integration, unnecessary."));
    }
    ASSERT_EQ(tf.GetTable().size(), 16u) << "pre-integration halves the width";
    const TextureHandle* texture = tf.GetPreIntegrationTexture();
    ASSERT_NE(texture, nullptr);
    // Both axes index the table, so 16 entries need 16 x 16 texels.
    EXPECT_EQ(texture->GetWidth(), 16);
    EXPECT_EQ(texture->GetHeight(), 16);
    EXPECT_NE(texture->GetName(), tf.GetTableTexture()->GetName());
    std::vector<ColorF> reference;
    TransferFunction::IntegrateTable(tf.GetTable(), reference);
    // The same function on the same table must give identical floats, so no tolerance is needed
    // here; only the upload below rounds.
    EXPECT_EQ(tf.GetPreIntegratedTable(), reference);
    ExpectTextureHolds(*texture, reference, kRgba16);

    {
        testsupport::LogCapture log;
        // Same arguments and no setter since the last build, so the pre-integrated table is still
        // valid.
        tf.BuildTables(32, true);
        EXPECT_TRUE(log.HasMessage("Skipping pre-integration, unnecessary."));
        EXPECT_FALSE(log.HasMessage("Integrating ..."));
    }
    {
        testsupport::LogCapture log;
        // Changing the presets must make the pre-integration stale even though the width stays at
        // 16.
        tf.SetDefaultPresets(0.75f);
        tf.BuildTables(32, true);
        EXPECT_TRUE(log.HasMessage("Integrating ..."));
    }
    TransferFunction::IntegrateTable(tf.GetTable(), reference);
    ExpectTextureHolds(*tf.GetPreIntegrationTexture(), reference, kRgba16);
}

// Texture storage never changes size; switching pre-integration on halves
// the table, which must land in a texture of the new width.
TEST_F(TransferFunctionTexture, TableWidthChangeRemakesTheTexture) {
    TransferFunction tf;
    tf.SetDefaultPresets(1.0f);
    tf.BuildTables(16, false);
    ASSERT_NE(tf.GetTableTexture(), nullptr);
    // A copy of the name, because the next build may give this texture back and leave nothing to
    // ask.
    const String wide = tf.GetTableTexture()->GetName();
    EXPECT_EQ(tf.GetTableTexture()->GetWidth(), 16);

    tf.BuildTables(16, true);
    ASSERT_NE(tf.GetTableTexture(), nullptr);
    EXPECT_EQ(tf.GetTableTexture()->GetWidth(), 8);
    ExpectTextureHolds(*tf.GetTableTexture(), tf.GetTable(), kRgba8);
    EXPECT_FALSE(IsRegistered(wide)) << "the texture of the old width is given back";

    // Halving applies to the requested width, not to the stored one: after a table of 8 entries,
    // asking for 16 without pre-integration gives 16 again.
    tf.BuildTables(16, false);
    EXPECT_EQ(tf.GetTableTexture()->GetWidth(), 16);
    ExpectTextureHolds(*tf.GetTableTexture(), tf.GetTable(), kRgba8);
}

TEST_F(TransferFunctionTexture, DestructionGivesBothTexturesBack) {
    // Declared outside the inner scope so the names outlive the object whose destructor is tested.
    String table, preIntegration;
    {
        TransferFunction tf;
        tf.SetDefaultPresets(1.0f);
        tf.BuildTables(8, true);
        ASSERT_NE(tf.GetTableTexture(), nullptr);
        ASSERT_NE(tf.GetPreIntegrationTexture(), nullptr);
        table = tf.GetTableTexture()->GetName();
        preIntegration = tf.GetPreIntegrationTexture()->GetName();
        // Without these checks, the later ones would also pass if the textures had never been
        // registered.
        EXPECT_TRUE(IsRegistered(table));
        EXPECT_TRUE(IsRegistered(preIntegration));
    }
    EXPECT_FALSE(IsRegistered(table));
    EXPECT_FALSE(IsRegistered(preIntegration));
}

TEST_F(TransferFunctionTexture, ZeroWidthBuildsNothing) {
    TransferFunction tf;
    tf.SetDefaultPresets(1.0f);
    tf.BuildTables(1, true);  // half of one bin is none
    EXPECT_EQ(tf.GetTableTexture(), nullptr);
    EXPECT_EQ(tf.GetPreIntegrationTexture(), nullptr);
    EXPECT_TRUE(tf.GetTable().empty());
}

// No window is opened here: the check must stop the build before any GL call.
TEST(TransferFunctionContract, BuildingWithoutACurrentContextStopsDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check exists in debug builds only";
#else
    // The threadsafe style runs the death test in a freshly started copy of the test program
    // instead of just a forked one, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TransferFunction tf;
    // The width is not zero, so a build with nothing to make cannot end early and miss the check.
    tf.SetTableWidth(16);
    EXPECT_DEATH(tf.Rebuild(), "transfer-function textures are made in the current context");
    // Each death statement runs in a child process, so the table is still empty here; the context
    // check has to come before any early exit for an empty table.
    EXPECT_DEATH(tf.PreIntegrate(), "transfer-function textures are made in the current context");
#endif
}

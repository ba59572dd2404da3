// Catalogue programs built from documents: the uniform cache, current
// program, defines, failures reported in the log and in a "Shader Error" box,
// includes expanded at build time, and rebuilds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/RawLogCapture.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/shaders/ShaderTestSupport.h"
#include "platform/dialogs/MessageBox.h"

namespace {

const char* const kSeparator = "##---------------------------------------------------------##";

// Builds the text that ParseDocument reads. An empty source leaves its element out, which differs
// from an empty element. CDATA lets the source contain < and &, but it must not contain ]]>, and
// names must not contain quotes because nothing is escaped.
String Document(const String& name, const String& type, const String& vertex, const String& fragment) {
    String text = "<Shader Name=\"" + name + "\" Type=\"" + type + "\">";
    if (!vertex.empty()) text += "<Vert><![CDATA[" + vertex + "]]></Vert>";
    if (!fragment.empty()) text += "<Frag><![CDATA[" + fragment + "]]></Frag>";
    return text + "</Shader>";
}

// The tests put this in both the vertex and the fragment part of the "Version" header, so that
// either stage can include it.
const char* const kVersionHeader = "#version 430 compatibility";
const char* const kVertex = "//@include \"Version\"\nvoid main() { gl_Position = gl_Vertex; }";
// Unused is declared but not read, so the linker drops it. UniformCacheHoldsTheActiveUniformsOnly
// depends on that.
const char* const kColorFragment =
    "//@include \"Version\"\nuniform vec4 SolidColor;\nuniform float Unused;\nout vec4 FragColor;\n"
    "void main() { FragColor = SolidColor; }";

// A current catalogue made of the given documents, not yet built.
std::shared_ptr<ShaderManager> MakeCatalogue(const std::vector<String>& documents) {
    // Documents are parsed in the order given, which becomes the order of Entries() and of the
    // build. Several tests rely on it.
    auto catalogue = std::make_shared<ShaderManager>();
    for (const String& document : documents) EXPECT_TRUE(ShaderManager::ParseDocument(*catalogue, document));
    ShaderManager::SetCurrent(catalogue);
    return catalogue;
}

// Gives each test a GL context and leaves no program and no catalogue current. Tests make their
// own catalogue with MakeCatalogue and build it themselves, since many examine the build.
class ShaderBuild : public ::testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
    void TearDown() override {
        // Shader::Current is a plain pointer that owns nothing, so it is cleared before the
        // catalogue that may hold the last reference to the program is let go.
        Shader::Unuse();
        ShaderManager::SetCurrent(nullptr);
    }
};

// Compares whole messages, including any line break at the end; a partial match does not count.
bool Contains(const std::vector<std::string>& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

}  // namespace

TEST_F(ShaderBuild, FullEntriesBuildAndHeadersAndPlainEntriesDoNot) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Color", "Full", kVertex, kColorFragment),
                   Document("Plain", "", kVertex, kColorFragment)});
    // Skipping entries that are not Full is no failure, so the result is still true.
    EXPECT_TRUE(ShaderManager::BuildAll());
    auto color = ShaderManager::GetShader("Color");
    ASSERT_TRUE(color);
    EXPECT_TRUE(color->IsLinked());
    // Null covers three cases alike: a header, a plain entry and an unknown name. FindInfo below
    // tells them apart, as it still finds the plain entry.
    EXPECT_FALSE(ShaderManager::GetShader("Version"));
    EXPECT_FALSE(ShaderManager::GetShader("Plain"));
    EXPECT_FALSE(ShaderManager::GetShader("Nothing"));
    EXPECT_EQ(ShaderManager::FindInfo("Plain")->kind, ShaderManager::kPlain);
}

TEST_F(ShaderBuild, UniformCacheHoldsTheActiveUniformsOnly) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Color", "Full", kVertex, kColorFragment)});
    ASSERT_TRUE(ShaderManager::BuildAll());
    auto shader = ShaderManager::GetShader("Color");
    // Of the two uniforms declared in the fragment source just SolidColor is active. gl_Vertex is
    // an attribute and does not count.
    EXPECT_EQ(shader->GetUniformCache().size(), 1u);
    EXPECT_EQ(shader->GetUniformLocation("SolidColor"), glGetUniformLocation(shader->GetProgram(), "SolidColor"));
    EXPECT_GE(shader->GetUniformLocation("SolidColor"), 0);
    EXPECT_EQ(shader->GetUniformLocation("Unused"), -1);
    EXPECT_EQ(shader->GetUniformLocation("Missing"), -1);
    EXPECT_EQ(shader->GetUniformLocation(nullptr), -1);
}

TEST_F(ShaderBuild, UseDrawsWithTheProgramAndSolidColor) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Color", "Full", kVertex, kColorFragment)});
    ASSERT_TRUE(ShaderManager::BuildAll());
    auto shader = ShaderManager::GetShader("Color");

    shadertest::TestFramebuffer target(4, 4);
    shader->Use();
    EXPECT_EQ(Shader::Current, shader.get());
    const Color color(10, 200, 30, 255);
    shader->SetSolidColor(&color);
    shadertest::DrawSquare();
    // Exact equality works here because a byte divided by 255 and stored again in 8 bits rounds
    // back to the same byte.
    EXPECT_EQ(target.Pixel(2, 2), (std::vector<std::uint8_t>{10, 200, 30, 255}));

    Shader::Unuse();
    EXPECT_EQ(Shader::Current, nullptr);
    // Starting from -1 makes sure that the 0 checked below was really written by GL.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(ShaderBuild, DeletingTheCurrentProgramLeavesNoneCurrent) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Color", "Full", kVertex, kColorFragment)});
    ASSERT_TRUE(ShaderManager::BuildAll());
    auto shader = ShaderManager::GetShader("Color");
    shader->Use();
    // GL only marks a program for deletion while it is in use, and it stays current until another
    // is chosen. Delete therefore has to unbind it as well, which the query of GL_CURRENT_PROGRAM
    // confirms.
    shader->Delete();
    EXPECT_EQ(Shader::Current, nullptr);
    EXPECT_FALSE(shader->IsLinked());
    EXPECT_EQ(shader->GetProgram(), 0u);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(ShaderBuild, DefinesGoAfterTheVersionLineAndCompile) {
    const String fragment =
        "\n#version 430 compatibility\nout vec4 FragColor;\nvoid main() { FragColor = vec4(RED, 0.0, 0.0, 1.0); }\n";
    // The fragment source comes first, then vertex and geometry. RED is defined twice on purpose:
    // the later value must replace the earlier one, and the red pixel below shows that 1.0 won.
    Shader shader(fragment, "\n#version 430 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n", "", 0, 0, 0,
                  {{"RED", "0.0"}, {"RED", "1.0"}});
    ASSERT_TRUE(shader.IsLinked()) << shader.GetLastError();
    // The define must sit exactly where "out vec4" stood before, directly after the #version line,
    // since GLSL allows no other statement ahead of #version.
    EXPECT_EQ(shader.GetFragmentSource().find("#define RED 1.0\n"), fragment.find("out vec4"));

    shadertest::TestFramebuffer target(4, 4);
    shader.Use();
    shadertest::DrawSquare();
    EXPECT_EQ(target.Pixel(1, 1), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST_F(ShaderBuild, CompileFailureIsLoggedBoxedAndLeavesAnUnlinkedProgram) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Broken", "Full", kVertex, "//@include \"Version\"\nvoid main() { nonsense; }"),
                   Document("Color", "Full", kVertex, kColorFragment)});
    RawLogCapture capture;
    // The box count runs on across tests, so the checks compare with the count taken here.
    const int boxes = platform::SystemMessageBoxCount();
    EXPECT_FALSE(ShaderManager::BuildAll());

    // The failure does not stop later entries from building.
    EXPECT_TRUE(ShaderManager::GetShader("Color")->IsLinked());
    auto broken = ShaderManager::GetShader("Broken");
    // After a compile failure the shader object exists, unlinked, and carries the error text. An
    // include that cannot be resolved on a first build leaves no object at all, as the "Cycle" and
    // "Dangling" entries show.
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->IsLinked());
    ASSERT_FALSE(broken->GetLastError().empty());

    // The stage's failure between separator lines, its compiler log first;
    // the link that follows fails too and is reported the same way.
    const auto messages = capture.Messages();
    // Two reports of four messages each, with separators at 0 and 3 for the compile and at 4 and 7
    // for the link.
    ASSERT_GE(messages.size(), 8u);
    EXPECT_EQ(messages[0], kSeparator);
    EXPECT_EQ(messages[1].rfind("Shader Error: ", 0), 0u);
    EXPECT_NE(messages[1].find("nonsense"), std::string::npos) << messages[1];
    EXPECT_EQ(messages[3], kSeparator);
    EXPECT_EQ(messages[4], kSeparator);
    EXPECT_EQ(messages[7], kSeparator);
    EXPECT_TRUE(Contains(messages, "Shader Error: " + std::string(broken->GetLastError()) + "\n"));
    // Two reports go to the log but just one box is shown, and its text is the shader's last
    // error.
    EXPECT_EQ(platform::SystemMessageBoxCount(), boxes + 1);
    auto box = platform::LastSystemMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, "Shader Error");
    EXPECT_EQ(box->text, std::string(broken->GetLastError()));
    EXPECT_EQ(box->buttons, platform::MessageBoxButtons::Ok);
}

TEST_F(ShaderBuild, IncludesExpandAtBuildTimeThroughSeveralLevels) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Color Body", "Header", "",
                            "uniform vec4 SolidColor;\nvec4 Shade() { return SolidColor * 0.5; }"),
                   Document("Color Functions", "Header", "", "//@include \"Version\"\n//@include \"Color Body\""),
                   Document("Half", "Full", kVertex,
                            "//@include \"Color Functions\"\nout vec4 FragColor;\nvoid main() { FragColor = Shade(); }")});
    ASSERT_TRUE(ShaderManager::BuildAll());
    auto shader = ShaderManager::GetShader("Half");
    // No directive may be left over from any level: Half includes Color Functions, which in turn
    // includes Version and Color Body.
    EXPECT_EQ(shader->GetFragmentSource().find("//@include"), String::npos);
    // Each level adds the line break that opens every stage source.
    EXPECT_EQ(shader->GetFragmentSource().find("\n#version 430 compatibility\n"), 2u);
    // The entry itself keeps its include lines.
    EXPECT_NE(ShaderManager::FindInfo("Half")->fragmentSource.find("//@include \"Color Functions\""), String::npos);

    shadertest::TestFramebuffer target(4, 4);
    shader->Use();
    const Color white(255, 255, 255, 255);
    shader->SetSolidColor(&white);
    shadertest::DrawSquare();
    const auto pixel = target.Pixel(1, 1);
    // 1.0 x 0.5 is 127.5 in 8 bits and may round either way, alpha included.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(pixel[c], 128, 1);
}

TEST_F(ShaderBuild, UnresolvedIncludeFailsThatBuildOnlyWithALogLineAndABox) {
    // Ping and Pong include each other, so expanding either would not end unless the cycle is
    // noticed. Dangling fails in its vertex stage and Cycle in its fragment stage.
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Ping", "Header", "", "//@include \"Pong\""),
                   Document("Pong", "Header", "", "//@include \"Ping\""),
                   Document("Cycle", "Full", kVertex, "//@include \"Ping\"\nvoid main() {}"),
                   Document("Dangling", "Full", "//@include \"Nowhere\"", kColorFragment),
                   Document("Color", "Full", kVertex, kColorFragment)});
    RawLogCapture capture;
    const int boxes = platform::SystemMessageBoxCount();
    EXPECT_FALSE(ShaderManager::BuildAll());
    // Expansion fails before a program is made, so there is no shader object, unlike after a
    // compile failure.
    EXPECT_FALSE(ShaderManager::GetShader("Cycle"));
    EXPECT_FALSE(ShaderManager::GetShader("Dangling"));
    EXPECT_TRUE(ShaderManager::GetShader("Color")->IsLinked());

    const auto messages = capture.Messages();
    const std::string dangling =
        "Shader Include Error in \"Dangling\": \"//@include \"Nowhere\"\" names no shader";
    EXPECT_TRUE(Contains(messages, dangling));
    // The full text is left open here; the check asks for the entry's name at the start and for
    // the reason.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("Shader Include Error in \"Cycle\"") == 0 && m.find("includes itself") != std::string::npos;
    }));
    // One box for each entry that failed. Entries build in document order, so the last box belongs
    // to Dangling, which comes after Cycle.
    EXPECT_EQ(platform::SystemMessageBoxCount(), boxes + 2);
    EXPECT_EQ(platform::LastSystemMessageBox()->title, "Shader Error");
    EXPECT_EQ(platform::LastSystemMessageBox()->text, dangling);
}

TEST_F(ShaderBuild, RebuildPicksUpAnEditedHeaderAndABrokenIncludeUnlinksTheOldProgram) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Shade", "Header", "", "const vec4 Shade = vec4(1.0, 0.0, 0.0, 1.0);"),
                   Document("Shaded", "Full", kVertex,
                            "//@include \"Version\"\n//@include \"Shade\"\nout vec4 FragColor;\n"
                            "void main() { FragColor = Shade; }")});
    ASSERT_TRUE(ShaderManager::BuildAll());
    auto shader = ShaderManager::GetShader("Shaded");

    // Editing the stored source is enough. Includes are expanded anew at each build, so Shaded
    // picks up the change although its own entry is untouched.
    ShaderManager::FindInfo("Shade")->fragmentSource = "const vec4 Shade = vec4(0.0, 0.0, 1.0, 1.0);";
    ASSERT_TRUE(ShaderManager::BuildAll());
    // A rebuild keeps the same Shader object and replaces the program inside it, so pointers held
    // elsewhere remain usable.
    EXPECT_EQ(ShaderManager::GetShader("Shaded"), shader);
    {
        shadertest::TestFramebuffer target(4, 4);
        shader->Use();
        shadertest::DrawSquare();
        EXPECT_EQ(target.Pixel(1, 1), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    }

    ShaderManager::FindInfo("Shade")->fragmentSource = "//@include \"Gone\"";
    EXPECT_FALSE(ShaderManager::BuildAll());
    // The old program is not kept as a fallback: a failed rebuild leaves the held shader unlinked
    // with program 0.
    EXPECT_FALSE(shader->IsLinked());
    EXPECT_EQ(shader->GetProgram(), 0u);
}

TEST_F(ShaderBuild, ObjectCountGrowsWhenAProgramIsFirstMadeAndNotWhenRebuilt) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Color", "Full", kVertex, kColorFragment),
                   Document("Other", "Full", kVertex, kColorFragment)});
    EXPECT_GE(ShaderObjectCount.load(), 1);
    // The counter is shared by the whole process, so the test looks at its growth rather than its
    // value.
    const std::int32_t before = ShaderObjectCount;
    ASSERT_TRUE(ShaderManager::BuildAll());
    // One for each of the two Full entries; the header makes no shader object.
    EXPECT_EQ(ShaderObjectCount.load(), before + 2);
    ShaderManager::FindInfo("Color")->fragmentSource = kColorFragment;
    ASSERT_TRUE(ShaderManager::BuildAll());
    EXPECT_EQ(ShaderObjectCount.load(), before + 2);
}

TEST_F(ShaderBuild, RebuildForgetsUniformsTheNewProgramLacks) {
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Color", "Full", kVertex, kColorFragment)});
    ASSERT_TRUE(ShaderManager::BuildAll());
    auto shader = ShaderManager::GetShader("Color");
    ASSERT_GE(shader->GetUniformLocation("SolidColor"), 0);
    // The vertex source handed back in is already expanded, so it can be compiled again as it is.
    // The new fragment source has no uniforms.
    ASSERT_TRUE(shader->SetSources("\n#version 430 compatibility\nvoid main() {}\n", shader->GetVertexSource(), "",
                                   {}));
    // Locations belong to one linked program. One left in the cache could address an unrelated
    // uniform of the new program, so the cache must be filled afresh.
    EXPECT_EQ(shader->GetUniformLocation("SolidColor"), -1);
    EXPECT_TRUE(shader->GetUniformCache().empty());
}

TEST_F(ShaderBuild, DuplicateNamesResolveToTheFirstEntry) {
    // The second "Twice" is not valid GLSL, so a successful build already shows that the include
    // took the first. Index 1 below is that first one, after "Version".
    MakeCatalogue({Document("Version", "Header", kVersionHeader, kVersionHeader),
                   Document("Twice", "Header", "", "const vec4 Shade = vec4(1.0);"),
                   Document("Twice", "Header", "", "this would not compile"),
                   Document("User", "Full", kVertex,
                            "//@include \"Version\"\n//@include \"Twice\"\nout vec4 F;\nvoid main() { F = Shade; }")});
    EXPECT_TRUE(ShaderManager::BuildAll());
    EXPECT_EQ(ShaderManager::FindInfo("Twice"), ShaderManager::Current()->Entries()[1]);
}

TEST_F(ShaderBuild, NothingBuildsWithoutACatalogue) {
    ShaderManager::SetCurrent(nullptr);
    EXPECT_FALSE(ShaderManager::BuildAll());
    // An entry that belongs to no catalogue. It is of the Full kind, so Build returns false
    // because no catalogue is current and not because the kind is skipped.
    ShaderManager::ShaderInfo orphan;
    orphan.kind = ShaderManager::kFull;
    EXPECT_FALSE(orphan.Build());
    EXPECT_FALSE(orphan.shader);
}

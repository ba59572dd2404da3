// The lighting document: what SaveFile writes, checked by an independent
// XML reader, and LoadFile's round trip and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/File.h"
#include "support/FileText.h"
#include "support/PythonTool.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/lighting/LightingSettings.h"

namespace {

// A record that differs from both sets of defaults everywhere it is read.
LightingSettings Changed() {
    LightingSettings lighting = LightingSettings::SceneDefaults();
    lighting.Lights[2].Enabled = false;
    lighting.Lights[5].Position = glm::vec3(1.25f, -2.5f, 3.75f);
    lighting.Lights[7].Specular = glm::vec3(0.5f, 0.25f, 0.125f);
    lighting.LightingAmbient = glm::vec3(0.5f);
    lighting.LightingShininess = 200.0f;
    return lighting;
}

class LightingFileTest : public testing::Test {
protected:
    void SetUp() override { CurrentLighting.Set(LightingSettings()); }
    void TearDown() override { CurrentLighting.Set(LightingSettings()); }

    // A path in the system's form below the working directory.
    static String SystemPath(const std::string& relative) { return WorkingDirectory + "\\" + relative; }

    testsupport::WorkingDirectoryScope folder_;
};

}  // namespace

TEST_F(LightingFileTest, TheSavedFileIsARootWithTheLightingOfTheSceneDefaults) {
    LightingSettings::SetDefaults();
    ASSERT_TRUE(LightingSettings::SaveFile(SystemPath("Alignments\\New\\Lighting.ABC.xml")));
    const std::filesystem::path file = folder_.Native("Alignments/New/Lighting.ABC.xml");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(testsupport::ReadFileText(file.string()).rfind("<Root>", 0), 0u);

    const testsupport::ToolRun run = testsupport::RunPythonTool("xml_outline.py", "'" + file.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The corners of the cube of half-size 500, written out: light i is
    // negative on x, y and z for bits 0, 1 and 2 of i.
    const char* const positions[8] = {
        "500.000000\\500.000000\\500.000000",    "-500.000000\\500.000000\\500.000000",
        "500.000000\\-500.000000\\500.000000",   "-500.000000\\-500.000000\\500.000000",
        "500.000000\\500.000000\\-500.000000",   "-500.000000\\500.000000\\-500.000000",
        "500.000000\\-500.000000\\-500.000000",  "-500.000000\\-500.000000\\-500.000000"};
    std::string expected =
        "Root\n"
        "  Lighting Version=1 LightingAmbient=1.000000\\1.000000\\1.000000 LightingAmbientContribution=0.750000"
        " LightingShininess=20.000000\n";
    for (const char* position : positions)
        expected += std::string("    Light Enabled=1 Position=") + position +
                    " Diffuse=1.000000\\1.000000\\1.000000 Specular=1.000000\\1.000000\\1.000000"
                    " DiffuseContribution=0.050000 SpecularContribution=0.050000\n";
    const std::size_t outlineStart = run.output.find("Root");
    ASSERT_NE(outlineStart, std::string::npos) << run.output;
    EXPECT_EQ(run.output.rfind("declaration no\n", 0), 0u) << run.output;
    EXPECT_EQ(run.output.substr(outlineStart), expected);
    // Indented, one element per line: root, lighting, eight lights and the
    // two closing tags.
    EXPECT_NE(run.output.find("lines 12\n"), std::string::npos) << run.output;
}

TEST_F(LightingFileTest, ASavedFileLoadsBackIntoCurrentLighting) {
    CurrentLighting.Set(Changed());
    ASSERT_TRUE(LightingSettings::SaveFile(SystemPath("Lighting.xml")));
    LightingSettings::SetDefaults();
    ASSERT_TRUE(LightingSettings::LoadFile(SystemPath("Lighting.xml")));
    EXPECT_EQ(CurrentLighting.Copy(), Changed());
}

TEST_F(LightingFileTest, AFileThatCannotBeReadReturnsFalseAndChangesNothing) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"malformed", "<Root><Lighting LightingShininess=\"7\"><Light></Root>"},
        {"empty", ""},
        {"no root", "<Other><Lighting LightingShininess=\"7\"/></Other>"},
        {"no lighting", "<Root><Settings LightingShininess=\"7\"/></Root>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentLighting.Set(Changed());
        const std::string relative = std::string("Case ") + c.name + ".xml";
        if (c.text) folder_.WriteText(relative, c.text);
        EXPECT_FALSE(LightingSettings::LoadFile(SystemPath(relative)));
        EXPECT_EQ(CurrentLighting.Copy(), Changed());
    }
}

TEST_F(LightingFileTest, AnUnwritablePathReturnsFalse) {
    // A file stands where the path needs a folder.
    folder_.WriteText("Blocked", "not a folder");
    EXPECT_FALSE(LightingSettings::SaveFile(SystemPath("Blocked\\Lighting.xml")));
}

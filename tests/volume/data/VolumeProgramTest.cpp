// The volume program table filled from the shader catalogue, and the
// selection of a volume's program with its uniform locations.
#include <gtest/gtest.h>

#include <algorithm>

#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/support/ProgramTableTest.h"

namespace {

using VolumePrograms = testvolumes::ProgramTableTest;

// Finds where the name stands in UniformNames and reads the cached location at the same position,
// so both arrays must share one order. The name has to be one of UniformNames, as a failed search
// is not reported.
std::int32_t Location(const BasicVolumeTexture& volume, const char* name) {
    const auto& names = BasicVolumeTexture::UniformNames;
    // Wrapping one side in String compares the text, not the two pointers.
    const auto found = std::find_if(names.begin(), names.end(), [&](const char* n) { return String(n) == name; });
    return volume.GetUniformLocations()[std::size_t(found - names.begin())];
}

TEST_F(VolumePrograms, TableStaysEmptyUntilTheCatalogueExists) {
    ShaderManager::SetCurrent(nullptr);
    BasicVolumeTexture::LoadPrograms();
    EXPECT_TRUE(BasicVolumeTexture::Programs().empty());
    BasicVolumeTexture volume("");
    // Starts from -1 so that a wrongly accepted request for program 0 would show as a changed
    // index.
    volume.programIndex = -1;
    volume.SetUniforms(0);
    EXPECT_EQ(volume.programIndex, -1);
}

TEST_F(VolumePrograms, TableHoldsTheFiveCatalogueProgramsOnce) {
    ASSERT_TRUE(ShaderManager::LoadShaders());
    BasicVolumeTexture::LoadPrograms();
    const auto& programs = BasicVolumeTexture::Programs();
    ASSERT_EQ(programs.size(), 5u);
    EXPECT_EQ(programs[0], ShaderManager::GetShader("Scans 3D Volume"));
    EXPECT_EQ(programs[1], ShaderManager::GetShader("Objects 3D Volume"));
    EXPECT_EQ(programs[2], ShaderManager::GetShader("DTI 3D Volume"));
    // Slot 3 repeats the program of slot 0, so five slots hold four catalogue names.
    EXPECT_EQ(programs[3], programs[0]);
    EXPECT_EQ(programs[4], ShaderManager::GetShader("Deform 3D Volume"));
    // The equalities above would also hold if both sides were null; this rules that out.
    EXPECT_TRUE(programs[0]);

    // A second load keeps the table, even when the catalogue changed since.
    const std::shared_ptr<Shader> first = programs[0];
    ASSERT_TRUE(ShaderManager::LoadShaders());
    BasicVolumeTexture::LoadPrograms();
    // The copy in first keeps the old program alive, so a newly loaded one cannot sit at its
    // address and match by accident.
    EXPECT_EQ(BasicVolumeTexture::Programs()[0], first);
}

TEST_F(VolumePrograms, SetUniformsSelectsTheProgramAndCachesItsLocations) {
    ASSERT_TRUE(ShaderManager::LoadShaders());
    BasicVolumeTexture::LoadPrograms();
    BasicVolumeTexture volume("");
    volume.SetUniforms(0);
    EXPECT_EQ(volume.programIndex, 0);
    const auto& program = BasicVolumeTexture::Programs()[0];
    for (std::size_t i = 0; i < BasicVolumeTexture::UniformCount; ++i) {
        EXPECT_EQ(volume.GetUniformLocations()[i], program->GetUniformLocation(BasicVolumeTexture::UniformNames[i]))
            << BasicVolumeTexture::UniformNames[i];
    }
    // The loop would also pass if both sides were -1 throughout, so these three must have real
    // locations.
    EXPECT_GE(Location(volume, "Volume"), 0);
    EXPECT_GE(Location(volume, "Transfer"), 0);
    EXPECT_GE(Location(volume, "Threshold"), 0);

    volume.SetUniforms(4);
    EXPECT_EQ(volume.programIndex, 4);
}

TEST_F(VolumePrograms, IndexOutsideTheTableOrShadersOffChangeNothing) {
    ASSERT_TRUE(ShaderManager::LoadShaders());
    BasicVolumeTexture::LoadPrograms();
    BasicVolumeTexture volume("");
    volume.SetUniforms(0);
    const auto locations = volume.GetUniformLocations();
    // With five entries the valid indices are 0 to 4, so 5 and -1 test both edges.
    volume.SetUniforms(5);
    volume.SetUniforms(-1);
    EXPECT_EQ(volume.programIndex, 0);
    GL::ShadersEnabled = false;
    // Index 4 is valid, so only the disabled shaders can keep the selection at 0.
    volume.SetUniforms(4);
    EXPECT_EQ(volume.programIndex, 0);
    EXPECT_EQ(volume.GetUniformLocations(), locations);
}

}  // namespace

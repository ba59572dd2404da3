// The live lighting under concurrent use: forms write it on their threads
// (whole records, single fields, documents loaded) while the frame takes its
// copy; every copy the frame sees is one whole record.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/files/File.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/lighting/LightingSettings.h"

namespace {

// A record whose numbers all equal k, so a copy that mixes two writes shows
// as fields that disagree.
LightingSettings Uniform(float k) {
    LightingSettings lighting;
    for (LightingSettings::Light& light : lighting.Lights) {
        light.Position = glm::vec3(k);
        light.Diffuse = glm::vec3(k);
        light.Specular = glm::vec3(k);
        light.DiffuseContribution = k;
        light.SpecularContribution = k;
    }
    lighting.LightingAmbient = glm::vec3(k);
    lighting.LightingAmbientContribution = k;
    lighting.LightingShininess = k;
    return lighting;
}

bool IsUniform(const LightingSettings& lighting) { return lighting == Uniform(lighting.LightingShininess); }

}  // namespace

TEST(LightingThreads, TheFrameCopyIsNeverTornByWritersOnOtherThreads) {
    testsupport::WorkingDirectoryScope folder;
    const String path = WorkingDirectory + "\\Lighting.Uniform.xml";
    CurrentLighting.Set(Uniform(3.0f));
    ASSERT_TRUE(LightingSettings::SaveFile(path));

    CurrentLighting.Set(Uniform(0.0f));
    std::atomic<bool> done{false};
    std::thread setter([&] {
        for (int k = 1; k <= 3000; ++k) CurrentLighting.Set(Uniform(float(k % 7)));
    });
    std::thread changer([&] {
        // A form's edit: every field of the record in one change.
        for (int k = 1; k <= 3000; ++k)
            CurrentLighting.Update([k](LightingSettings& lighting) { lighting = Uniform(float(k % 5)); });
    });
    std::thread loader([&] {
        for (int k = 0; k < 100; ++k) EXPECT_TRUE(LightingSettings::LoadFile(path));
    });
    std::thread saver([&] {
        for (int k = 0; k < 100; ++k) static_cast<void>(LightingSettings::SaveFile(WorkingDirectory + "\\Copy.xml"));
        done = true;
    });
    int torn = 0, frames = 0;
    while (!done || frames < 100) {
        CurrentLighting.BeginFrame();
        if (!IsUniform(CurrentLighting.Frame())) ++torn;
        ++frames;
    }
    setter.join();
    changer.join();
    loader.join();
    saver.join();
    EXPECT_EQ(torn, 0) << "of " << frames << " frames";
    // What the saver wrote was a whole record too.
    ASSERT_TRUE(LightingSettings::LoadFile(WorkingDirectory + "\\Copy.xml"));
    EXPECT_TRUE(IsUniform(CurrentLighting.Copy()));
    CurrentLighting.Set(LightingSettings());
    CurrentLighting.BeginFrame();
}

TEST(LightingThreads, SetDefaultsFromAnotherThreadReachesTheNextFrame) {
    CurrentLighting.Set(Uniform(1.0f));
    CurrentLighting.BeginFrame();
    std::thread form([] { LightingSettings::SetDefaults(); });
    form.join();
    EXPECT_EQ(CurrentLighting.Frame(), Uniform(1.0f));
    CurrentLighting.BeginFrame();
    EXPECT_EQ(CurrentLighting.Frame(), LightingSettings::SceneDefaults());
    CurrentLighting.Set(LightingSettings());
    CurrentLighting.BeginFrame();
}

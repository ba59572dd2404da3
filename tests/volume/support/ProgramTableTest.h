#pragma once
// Tests of volume programs: the test window current, the volume program
// table empty at the start, and afterwards empty again with shaders enabled
// and no catalogue, so that no program outlives the test window.
#include <gtest/gtest.h>

#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "support/GLTestWindow.h"
#include "volume/data/BasicVolumeTexture.h"

namespace testvolumes {

class ProgramTableTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        BasicVolumeTexture::Programs().clear();
    }
    void TearDown() override {
        BasicVolumeTexture::Programs().clear();
        GL::ShadersEnabled = true;
        ShaderManager::SetCurrent(nullptr);
    }
};

}  // namespace testvolumes

#pragma once
// The shader catalogue of a test suite that draws structures' cross
// sections: loaded once for the suite (into the test window's context) and
// made current again before each test, since a suite run earlier in the
// same program may have made another one current.
#include <gtest/gtest.h>

#include <memory>

#include "gl/shaders/ShaderManager.h"
#include "support/GLTestWindow.h"
#include "volume/elements/Element.h"

namespace testsupport {

class SuiteShaders {
public:
    // From SetUpTestSuite.
    void Load() {
        TestWindow();
        if (!ShaderManager::Current()) ASSERT_TRUE(ShaderManager::LoadShaders());
        catalogue_ = ShaderManager::Current();
    }
    // From SetUp: the catalogue current, with the cross-section programs.
    void MakeCurrent() const {
        ShaderManager::SetCurrent(catalogue_);
        Element::MakeCrossSectionShaders();
    }
    // From TearDownTestSuite.
    void Release() { catalogue_.reset(); }

private:
    std::shared_ptr<ShaderManager> catalogue_;
};

}  // namespace testsupport

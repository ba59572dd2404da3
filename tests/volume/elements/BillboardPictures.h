#pragma once
// Pictures for the billboard tests: textures registered with the texture
// manager under names no other test of the run uses, filled from a rule.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/vec4.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"

namespace billboardtest {

inline String UniqueName(const std::string& stem) {
    static std::atomic<int> counter{0};
    return String("Billboard test " + stem + " " + std::to_string(counter++));
}

// A width x height RGBA float picture, texel (x, y) := texel(x, y) with row
// 0 first in memory. Registered under a fresh name, which is returned.
inline String MakePicture(int width, int height, const std::function<glm::vec4(int x, int y)>& texel,
                          const std::string& stem = "picture") {
    const String name = UniqueName(stem);
    EXPECT_EQ(TextureManager::Instance().Allocate(name, 2), TextureResult::Done);
    std::vector<float> texels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const glm::vec4 t = texel(x, y);
            texels.insert(texels.end(), {t.r, t.g, t.b, t.a});
        }
    std::unique_ptr<TextureHandle> handle = TextureManager::Instance().Get(name);
    EXPECT_EQ(handle->Upload2D(texels.data(), 4, width, height, GL_FLOAT, GL_RGBA, GL_RGBA32F, GL_NEAREST,
                               GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    return name;
}

// A picture of one colour.
inline String MakePlainPicture(int width, int height, const glm::vec4& colour, const std::string& stem = "plain") {
    return MakePicture(width, height, [colour](int, int) { return colour; }, stem);
}

// The content hash the documents are named by.
inline String HashOf(const String& name) { return TextureManager::Instance().Get(name)->GetHash(false); }

}  // namespace billboardtest

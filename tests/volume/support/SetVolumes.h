#pragma once
// Volumes for the volume-set tests: light volumes without voxels, known by
// name and kept hash, and the render tasks a set posted, read from the real
// queue.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "support/GLTestWindow.h"
#include "volume/data/BasicVolumeTexture.h"

namespace setvolumes {

// A volume without voxels (nothing to upload or hash), named and with a
// kept content hash of its own.
inline BasicVolumeTexture::Pointer Light(const std::string& name, const std::string& hash = "") {
    auto volume = std::make_shared<BasicVolumeTexture>(String());
    volume->name = String(name);
    volume->SetKeptHash(String(hash.empty() ? "HASH-" + name : hash));
    return volume;
}

// A volume whose upload gives its textures storage but no voxels: what a
// set's per-frame update can upload without a real scan.
inline BasicVolumeTexture::Pointer Stored(const std::string& name, const glm::ivec3& dimensions = {4, 4, 2}) {
    auto volume = Light(name);
    volume->dimensions = dimensions;
    volume->spacing = glm::dvec3(1.0);
    volume->internalFormat = GL_R32F;
    return volume;
}

// The names of the waiting render tasks, in queue order.
inline std::vector<std::string> Waiting() {
    std::vector<std::string> names;
    for (const String& name : RenderTaskQueue::WaitingNames()) names.push_back(name);
    return names;
}

// Tests that read what a set posted start and end with an empty queue. The
// render context is current for the drain: tasks that earlier tests left
// may need it.
class DrainedQueue : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        RenderTaskQueue::RunAll();
    }
    void TearDown() override { RenderTaskQueue::RunAll(); }
};

}  // namespace setvolumes

/*
 * Builds a fresh scene controller for each test, puts it in the program's global slot and tears
 * both down again. A test fills the scan set or the object set with small synthetic volumes,
 * drains the render queue so that posted work takes effect, then checks the forms or the calls the
 * hooks recorded. The hooks write into the fixture's own vectors, so they must not outlive it.
 */
#pragma once
// The volume rows and the volume list form over a scene: the scene
// controller with its scan set and object set, volumes made by kind and
// format, the tool hooks recorded, and the posted render tasks run when a
// test asks ("the next drain").
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/support/InputThreadFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/volumes/VolumeToolHooks.h"

namespace volumelisttest {

class VolumeListFixture : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
        scanSet = synk->GetVolumeTexture();
        // Empties the queue before the test starts, so its first Drain runs only what was posted
        // after this point.
        RenderTaskQueue::RunAll();
        // Two of these hooks capture this fixture, so TearDown has to replace them before the
        // object goes.
        SetVolumeToolHooks({[this](const std::shared_ptr<BasicVolumeTexture>& v) { maskVolumes.push_back(v); },
                            [] { return std::vector<String>{"Gaussian", "Median"}; },
                            [this](const String& filter, const String& volume) {
                                filterCalls.push_back({filter, volume});
                            }});
    }
    void TearDown() override {
        InputThreadFixture::TearDown();
        // Leftover tasks run while the controller and the hooks are still in place, since the
        // lines below take both away.
        RenderTaskQueue::RunAll();
        SetVolumeToolHooks({});
        TheVolumeListForm.Set(nullptr);
        ActiveKeyAlignForm.Set(nullptr);
        scanSet->SetSelectedIndex(-1);
        scanSet.reset();
        TheDataSynk.Set(nullptr);
        synk.reset();
    }

    std::shared_ptr<VolumeTexture> Scans() { return synk->GetVolumeTexture(); }
    std::shared_ptr<VolumeTexture> Objects() { return synk->GetAuxiliaryVolumeTexture(); }
    std::shared_ptr<BodyArea> Area() { return synk->GetBodyArea(); }

    static BasicVolumeTexture::Pointer MakeVolume(const char* name, int kind = 0, GLenum format = GL_R32F) {
        auto volume = std::make_shared<BasicVolumeTexture>(name);
        volume->name = name;
        volume->programIndex = kind;
        volume->internalFormat = format;
        volume->pixelFormat = format == GL_RGBA32F ? GL_RGBA : GL_RED;
        volume->dataMinimum = 0.0;
        volume->dataMaximum = 1.0;
        volume->dimensions = {4, 4, 4};
        // Four voxels over 4.0 units give a spacing of 1.0 along each axis.
        volume->SetPhysicalSize({4.0, 4.0, 4.0});
        // Sixteen bins of four floats each, 64 values in all.
        volume->histogram.assign(16 * 4, 0.5f);
        return volume;
    }
    BasicVolumeTexture::Pointer AddScan(const char* name, int kind = 0) {
        auto volume = MakeVolume(name, kind);
        Scans()->AddVolume(volume);
        return volume;
    }
    BasicVolumeTexture::Pointer AddObject(const char* name, GLenum format = GL_RGBA32F) {
        // Kind 4 with the default GL_RGBA32F makes MakeVolume choose GL_RGBA; another format gets
        // GL_RED.
        auto volume = MakeVolume(name, 4, format);
        Objects()->AddVolume(volume);
        return volume;
    }
    // The render tasks the set changes posted, the list rebuild among them.
    static void Drain() { RenderTaskQueue::RunAll(); }

    struct FilterCall {
        String filter, volume;
    };
    std::shared_ptr<DataSynk> synk;
    std::shared_ptr<VolumeTexture> scanSet;
    // Shared pointers keep the recorded volumes alive even after they leave their set.
    std::vector<std::shared_ptr<BasicVolumeTexture>> maskVolumes;
    std::vector<FilterCall> filterCalls;
};

}  // namespace volumelisttest

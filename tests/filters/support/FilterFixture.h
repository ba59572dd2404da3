#pragma once
// The filters over a scene: the volume list's scene (main set, grid set,
// the real mouse input thread's fixture), the library's filters registered,
// a message box to read failures from, volumes with voxels, and filter runs
// as the filter task makes them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "filters/library/FilterLibrary.h"
#include "filters/registry/FilterInterface.h"
#include "filters/registry/FilterRun.h"
#include "gui/forms/MessageBoxForm.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/support/VolumeListFixture.h"

namespace filtertest {

class FilterFixture : public volumelisttest::VolumeListFixture {
protected:
    void SetUp() override {
        VolumeListFixture::SetUp();
        RegisterLibraryFilters();
        box = std::make_shared<MessageBoxForm>("MessageBox", 0, 0, 400, 200);
        TheMessageBoxForm = box;
    }
    void TearDown() override {
        TheMessageBoxForm.reset();
        VolumeListFixture::TearDown();
    }

    // A scalar float volume of the given size and voxels, 1 mm spacing.
    static BasicVolumeTexture::Pointer MakeVoxels(const char* name, glm::ivec3 size, std::vector<float> values,
                                                  GLenum format = GL_R32F) {
        auto volume = MakeVolume(name, 0, format);
        volume->pixelType = GL_FLOAT;
        volume->pixelFormat = format == GL_R32F ? GL_RED : format == GL_RG32F ? GL_RG : format == GL_RGB32F ? GL_RGB
                                                                                                     : GL_RGBA;
        volume->dimensions = size;
        volume->spacing = {1.0, 1.0, 1.0};
        volume->SetPhysicalSize(glm::dvec3(size));
        volume->voxels.assign(values.begin(), values.end());
        return volume;
    }
    // 0, 1, 2 ... over a 4 x 3 x 2 grid, divided by scale.
    static std::vector<float> Ramp(int count, float scale) {
        std::vector<float> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) values[static_cast<std::size_t>(i)] = float(i) / scale;
        return values;
    }

    // The filter's callback run as the filter task runs it.
    static void Run(const char* filterName, const ParameterMap& parameters) {
        const FilterInterface* filter = FilterInterface::Find(filterName);
        ASSERT_NE(filter, nullptr) << filterName;
        RunFilterCallback(*filter, parameters);
    }
    // The main set's volume of that name, null when absent.
    BasicVolumeTexture::Pointer Result(const String& name) { return Scans()->FindByName(name).lock(); }
    std::size_t ScanCount() { return Scans()->GetVolumes().size(); }

    std::shared_ptr<MessageBoxForm> box;
};

}  // namespace filtertest

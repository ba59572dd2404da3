/*
 * Carries filter runs from a parameter map to a new volume in the main set, and turns ITK and
 * standard exceptions from a callback into a logged, displayed message. Steps that change the
 * scene or show the message box pass through OnFilterMainThread, so a caller on a run's own thread
 * waits there; lookups, naming and the placement copy run on the calling thread. AddItkResult
 * shows the order the pieces need: name, conversion, placement, and adding last.
 */
#include "filters/registry/FilterRun.h"

#include <GL/glew.h>
#include <itkMacro.h>
#include <itkImage.h>

#include <array>
#include <cctype>
#include <string>
#include <exception>
#include <limits>

#include "anatomy/scene/DataSynk.h"
#include "filters/registry/FilterTask.h"
#include "foundation/logging/Log.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureManager.h"
#include "gui/forms/MessageBoxForm.h"
#include "volume/data/SeriesVolume.h"
#include "volume/set/VolumeTexture.h"

namespace {

// FindByName gives a weak handle, so a match counts only while its volume is alive. A null set
// carries no name.
bool NameCarried(const std::shared_ptr<VolumeTexture>& set, const String& name) {
    return set && !set->FindByName(name).expired();
}

// A missing name gives a handle on the default record, named "Null".
bool TextureNameTaken(const String& name) { return TextureManager::Instance().Get(name)->GetName() == name; }

// For the name "CT" this checks the registry for "Texture3D CT" and both sets for "CT" itself.
bool NameTaken(const String& name) {
    return TextureNameTaken("Texture3D " + name) || NameCarried(CurrentVolumeTexture(), name) ||
           NameCarried(FilterGridSet(), name);
}

}  // namespace

std::shared_ptr<VolumeTexture> FilterGridSet() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk ? synk->GetAuxiliaryVolumeTexture() : nullptr;
}

BasicVolumeTexture::Pointer FindFilterInput(const ParameterMap& parameters, const String& parameterName,
                                            bool alsoGrid) {
    const std::shared_ptr<VolumeTexture> main = CurrentVolumeTexture();
    if (!main) return nullptr;
    const std::shared_ptr<VolumeTexture> grid = alsoGrid ? FilterGridSet() : nullptr;
    if (alsoGrid && !grid) return nullptr;
    const String name = ParameterValue(parameters, parameterName);
    // The lock turns the set's weak handle into shared ownership, so the input stays alive for the
    // caller even if the set drops it.
    if (BasicVolumeTexture::Pointer found = main->FindByName(name).lock()) return found;
    return grid ? grid->FindByName(name).lock() : nullptr;
}

int FilterComponentCount(const BasicVolumeTexture& volume) { return GL::ComponentCount(volume.pixelFormat); }

void ShowFilterMessage(const String& caption, const String& message) {
    // Capturing by reference holds because OnFilterMainThread returns only after the body has run,
    // or throws without running it.
    OnFilterMainThread([&] {
        if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) box->ShowMessage(caption, message);
    });
}

void CopyPlacement(const BasicVolumeTexture& input, BasicVolumeTexture& result) {
    // The set rebuilds a new volume's transform from its local placement
    // when it adds it: without the placement the copied transform would be
    // replaced by the identity's. The placement turns about the centre, so
    // the result (the same box in space) takes the input's physical size
    // before its textures give it one.
    result.SetPhysicalSize(input.GetPhysicalSize());
    result.SetLocalPlacement(input.GetLocalPlacement());
    result.SetTransform(input.GetTransform());
    result.SetFixedMatrix(input.GetFixedMatrix());
}

String UniqueResultName(const String& name) {
    String candidate = name;
    // The suffix is put on the original name each time: with "CT" and "CT (2)" taken, the result
    // is "CT (3)". Nothing is reserved here, so the name stays free until a texture or volume
    // takes it.
    for (int number = 2; NameTaken(candidate); ++number) candidate = name + " (" + String(number) + ")";
    return candidate;
}

void AddFilterResult(const BasicVolumeTexture::Pointer& result) {
    OnFilterMainThread([&] {
        // The set is fetched inside the step, so it is the one current when the main thread gets
        // to it.
        const std::shared_ptr<VolumeTexture> main = CurrentVolumeTexture();
        if (!main || !result) return;
        main->AddVolume(result);
    });
}

bool AddItkResult(const BasicVolumeTexture& input, const String& resultName,
                  const BasicVolumeTexture::ItkImagePointer& image) {
    auto result = std::make_shared<SeriesVolume>("Imported Volume Objects");
    if (!result->FromFloatImage(UniqueResultName(resultName), image, true)) return false;
    CopyPlacement(input, *result);
    AddFilterResult(result);
    return true;
}

void RunFilterCallback(const FilterInterface& filter, const ParameterMap& parameters) {
    String description;
    try {
        filter.callback(parameters);
        return;
    } catch (const FilterRunAbandonedError&) {
        // This handler must stay first: the error is a std::runtime_error, and the std::exception
        // handler below would report a run given up as a failure.
        throw;
    } catch (const itk::ExceptionObject& error) {
        // ITK's exception also derives from std::exception, so it is caught before it.
        description = WithoutObjectAddresses(error.GetDescription());
    } catch (const std::exception& error) {
        description = WithoutObjectAddresses(error.what());
    }
    Log("Filter " + filter.name + " failed: " + description, 1);
    // A run given up stops with ITK's abort: nobody is there to read why.
    if (!FilterRunAbandoned()) ShowFilterMessage(FilterMessages::ErrorCaption, description);
}

String WithoutObjectAddresses(const String& text) {
    // ITK names the object as "Class(0x55d0c2a4b6e0)": the address tells
    // the user nothing.
    std::string out;
    const std::string in = text;
    // The loop has no step of its own: each pass moves i either past a whole address or by one
    // character.
    for (std::size_t i = 0; i < in.size();) {
        if (in.compare(i, 3, "(0x") == 0) {
            std::size_t end = i + 3;
            while (end < in.size() && std::isxdigit(static_cast<unsigned char>(in[end]))) ++end;
            // At least one digit and the closing bracket are required, so "(0x)" and an unclosed
            // "(0x12" stay. In "Class(0x55): bad", i is 5 and end stops at 10, so copying resumes
            // at 11 and gives "Class: bad".
            if (end > i + 3 && end < in.size() && in[end] == ')') {
                i = end + 1;
                continue;
            }
        }
        out += in[i++];
    }
    return String(out);
}

bool ReadBackVoxels(BasicVolumeTexture& volume, unsigned textureId) {
    const glm::ivec3 d = volume.dimensions;
    const int components = GL::ComponentCount(volume.pixelFormat);
    if (textureId == 0 || d.x <= 0 || d.y <= 0 || d.z <= 0 || components < 1) return false;
    const std::array<int, 3> size = GL::GetTextureSize(textureId);
    // The buffer is sized from the volume's dimensions while the read fills it with the whole
    // level, so the two sizes must agree.
    if (size[0] != d.x || size[1] != d.y || size[2] != d.z) return false;
    const std::size_t count = std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z) * std::size_t(components);
    // The byte count is passed to OpenGL as a signed GLsizei. One component at 1024 x 1024 x 512
    // takes 2147483648 bytes, one more than a 32-bit GLsizei holds, and is refused.
    if (count * sizeof(float) > static_cast<std::size_t>(std::numeric_limits<GLsizei>::max())) return false;
    VoxelVector values(count, 0.0f);
    // Kernels write the texture through image stores; the read must see them.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glGetTextureImage(textureId, 0, volume.pixelFormat, GL_FLOAT, static_cast<GLsizei>(count * sizeof(float)),
                      values.data());
    // The volume changes only here, after every check, and the type changes along with the voxels.
    volume.voxels = std::move(values);
    volume.pixelType = GL_FLOAT;
    return true;
}

#include "filters/library/Filter_Copy.h"

#include <GL/glew.h>

#include "filters/registry/FilterRun.h"

Filter_Copy* Filter_Copy::CreateInstance() {
    // Made once, thread-safely, and kept for the life of the process.
    static Filter_Copy* const instance = new Filter_Copy();
    return instance;
}

Filter_Copy::Filter_Copy() : FilterInterface("Copy") {
    AddParameter("Input", "Input image used for duplication", FilterParameter::Volume, "");
    BindAndRegister(this);
}

void Filter_Copy::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", true);
    if (!input) return;
    // Format 0 keeps the source's sized internal format; its pixel format
    // (GL_RED) would leave the size to the driver, and kernels binding the
    // copy as r32f would read another layout.
    const BasicVolumeTexture::Pointer copy = input->MakeDerived("(Copy)", 0, true);
    copy->name = UniqueResultName(copy->name);
    copy->dataMinimum = input->dataMinimum;
    copy->dataMaximum = input->dataMaximum;
    // A volume whose values exist only in its data texture (a kernel's
    // result) has no voxels to copy: its texture is read back instead.
    if (copy->voxels.empty() && !ReadBackVoxels(*copy, input->GetTextureId())) {
        ShowFilterMessage(FilterMessages::CopyCaption, FilterMessages::CannotCopy);
        return;
    }
    if (!copy->CreateGLTextures()) {
        ShowFilterMessage(FilterMessages::CopyCaption, FilterMessages::CannotCopy);
        return;
    }
    // The texture creation picks a lower threshold from the voxels; the copy
    // keeps the source's settings instead.
    copy->lowerThreshold = input->lowerThreshold.load();
    copy->upperThreshold = input->upperThreshold.load();
    copy->transferFunction.SetWindowMinimum(input->transferFunction.GetWindowMinimum());
    copy->transferFunction.SetWindowMaximum(input->transferFunction.GetWindowMaximum());
    AddFilterResult(copy);
}

/*
 * Halves a one-channel volume on the graphics card and adds the smaller copy beside the original.
 * Process finds the input, checks its component count, creates a result texture of the reduced
 * size, lets the kernel fill it and then registers it. A wrong component count or a failed
 * computation ends in a message with nothing added.
 */
#include "filters/library/Filter_Downsample.h"

#include "filters/kernels/Downsample.h"
#include "filters/kernels/GpuResult.h"
#include "filters/kernels/KernelRun.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"

Filter_Downsample* Filter_Downsample::CreateInstance() {
    static Filter_Downsample* const instance = new Filter_Downsample();
    return instance;
}

Filter_Downsample::Filter_Downsample() : FilterInterface("Downsample") {
    AddParameter("Input", "Input image used for duplication", FilterParameter::Volume, "");
    // The kernel runs in slabs, a main-thread step each, while frames go on.
    runsOffMainThread = true;
    // Comes last because it hands out this: the parameter and the thread flag are set by then.
    BindAndRegister(this);
}

void Filter_Downsample::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", true);
    if (!input) return;
    static_cast<void>(MakeDownsamplerProgram());
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    BasicVolumeTexture::Pointer result = MakeResizedGpuResult(input, "Downsampled", DownsampledSize(input->dimensions));
    bool computed = false;
    if (result) {
        // Lives just for this block, so the span has ended before the result is registered or
        // dropped.
        const KernelProgressSpan span(0.0, 0.8);
        computed = ComputeDownsample(input, result);
    }
    if (!computed) {
        // Process runs off the main thread here, while releasing a texture needs the thread that
        // owns the GL context. The result may already be null if its creation failed, and the
        // reset is then harmless.
        OnFilterMainThread([&] { result.reset(); });
        ShowFilterMessage(FilterMessages::CopyCaption, FilterMessages::CannotCopy);
        return;
    }
    // Copies the placement (transform and fixed matrix) only: the window
    // and thresholds the texture creation picked stay.
    AddGpuResult(input, result);
}

/*
 * Spreads a one-channel volume's values over their range by histogram equalization on the card.
 * Process obtains the kernel programs, checks the input and leaves the result texture and error
 * message to RunGpuFilter.
 */
#include "filters/library/Filter_HistogramEqualization.h"

#include "filters/kernels/GpuResult.h"
#include "filters/kernels/HistogramEqualization.h"
#include "filters/registry/FilterRun.h"
#include "filters/registry/FilterTask.h"

Filter_HistogramEqualization* Filter_HistogramEqualization::CreateInstance() {
    static Filter_HistogramEqualization* const instance = new Filter_HistogramEqualization();
    return instance;
}

Filter_HistogramEqualization::Filter_HistogramEqualization() : FilterInterface("Histogram Equalization") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_HistogramEqualization::Process(ParameterMap parameters) {
    KernelVariants* program = nullptr;
    // Program creation needs the main thread's GL context. The address of the returned reference
    // is kept, so the object must outlive this lambda, and the call has to return before the
    // pointer is dereferenced below.
    OnFilterMainThread([&] { program = &MakeEqualizationProgram(); });
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    // Colour is refused since the R32F result holds one channel.
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    RunGpuFilter(
        input, "(Histogram Equalized)", GL_R32F,
        [&](const BasicVolumeTexture::Pointer& result) { return ComputeHistogramEqualization(*program, input, result); },
        "Histogram Calculation Error", "Unable to calculate the equalized histogram of this image.");
}

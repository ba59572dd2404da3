/*
 * Runs the snake kernel over a four-component vector volume and adds the four-channel result.
 * Process works straight through MakeGpuResult, ComputeSnake and AddGpuResult, so a failure goes
 * to the log instead of a message box.
 */
#include "filters/library/Filter_Snake.h"

#include "filters/kernels/GpuResult.h"
#include "filters/kernels/Snake.h"
#include "filters/registry/FilterRun.h"
#include "foundation/logging/Log.h"

Filter_Snake* Filter_Snake::CreateInstance() {
    static Filter_Snake* const instance = new Filter_Snake();
    return instance;
}

Filter_Snake::Filter_Snake() : FilterInterface("Gradient Vector Flow Snake") {
    AddParameter("Input", "Input image used for calculations", FilterParameter::Volume, "");
    BindAndRegister(this);
}

void Filter_Snake::Process(ParameterMap parameters) {
    static_cast<void>(MakeSnakeProgram());
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    if (FilterComponentCount(*input) != 4) {
        ShowFilterMessage(FilterMessages::DimensionCaption, "Unable to filter image of less than four components.");
        return;
    }
    const BasicVolumeTexture::Pointer result = MakeGpuResult(input, "Gradient Vector Flow Snake", GL_RGBA32F);
    // The order of the test matters: ComputeSnake is not reached without a result volume. On
    // failure the result is released on return and never added.
    if (!result || !ComputeSnake(input, result)) {
        Log("Unable to calculate our GVF Snake!!!");
        return;
    }
    AddGpuResult(input, result);
}

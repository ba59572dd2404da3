/*
 * Applies one arithmetic operator, picked by name, to every voxel of one volume, of a volume and a
 * number, or of two volumes. The three filters share one pattern: the constructor fills the
 * "Method" list from a range of operator codes, and Process turns the chosen name back into a
 * code, checks that the inputs are scalar and passes a compute callback to RunGpuFilter. The last
 * two offer the same range of two-operand codes and differ in where the second operand comes from.
 */
#include "filters/library/Filter_PerVoxel.h"

#include <vector>

#include "filters/kernels/GpuResult.h"
#include "filters/kernels/PerVoxel.h"
#include "filters/kernels/PerVoxelOperator.h"
#include "filters/registry/FilterRun.h"

namespace {

constexpr const char* InputDescription = "Input image used for calculations";
constexpr const char* MethodDescription = "Method used for Per-Voxel Calculations";

// The display names of codes first to last, in code order: the "Method"
// options, the first of them the default.
std::vector<String> OperatorNames(PerVoxelOperator first, PerVoxelOperator last) {
    std::vector<String> names;
    // Both ends are included: codes 1 to 25 give 25 names, and 26 to 43 give 18. The range must
    // hold at least one code, as the constructors take the front of the list as the default.
    for (PerVoxelOperator code = first; code <= last; ++code) names.push_back(PerVoxelOperatorName(code));
    return names;
}

// The way back from OperatorNames: the form hands over the display name, and the kernels want the
// code. A name that matches no operator gives "No Op", so callers need no error path.
PerVoxelOperator MethodOf(const ParameterMap& parameters) {
    return PerVoxelOperatorFromName(ParameterValue(parameters, "Method"));
}

}  // namespace

Filter_PerVoxel1* Filter_PerVoxel1::CreateInstance() {
    static Filter_PerVoxel1* const instance = new Filter_PerVoxel1();
    return instance;
}

Filter_PerVoxel1::Filter_PerVoxel1() : FilterInterface("Per-Voxel Operations (1 Texture)") {
    // Built once, on first construction, and shared from then on; the operator table is fixed, so
    // the list cannot go stale.
    static const std::vector<String> options =
        OperatorNames(PerVoxelCodes::FirstOneOperand, PerVoxelCodes::LastOneOperand);
    AddParameter("Input", InputDescription, FilterParameter::Volume, "");
    AddParameter("Method", MethodDescription, FilterParameter::Choice, options.front(), options);
    // The kernel runs in slabs, a main-thread step each, while frames go on.
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_PerVoxel1::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const PerVoxelOperator code = MethodOf(parameters);
    // The operators work on single numbers and the result has one channel, so volumes of several
    // components are refused.
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    // The callback refers to locals of Process, here the input and the code, and is valid only
    // until Process returns. The same holds for the callbacks of the other two filters.
    RunGpuFilter(
        input, "Per Voxel", GL_R32F,
        [&](const BasicVolumeTexture::Pointer& result) { return ComputePerVoxel1(input, result, code); },
        PerVoxelMessages::CalculationCaption, PerVoxelMessages::CalculationFailed);
}

Filter_PerVoxel1Arg* Filter_PerVoxel1Arg::CreateInstance() {
    static Filter_PerVoxel1Arg* const instance = new Filter_PerVoxel1Arg();
    return instance;
}

Filter_PerVoxel1Arg::Filter_PerVoxel1Arg() : FilterInterface("Per-Voxel Operations (1 Texture, 1 Argument)") {
    // The two-operand codes, with the volume as the first operand and the typed number as the
    // second.
    static const std::vector<String> options =
        OperatorNames(PerVoxelCodes::FirstTwoOperands, PerVoxelCodes::LastTwoOperands);
    AddParameter("Input", InputDescription, FilterParameter::Volume, "");
    AddParameter("Method", MethodDescription, FilterParameter::Choice, options.front(), options);
    AddParameter("Calculation Argument", "Specifies the argument which should be used for this calculation",
                 FilterParameter::Text, "0.0");
    // The kernel runs in slabs, a main-thread step each, while frames go on.
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_PerVoxel1Arg::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const PerVoxelOperator code = MethodOf(parameters);
    // Text that does not parse is 0, as the value widget lets any text through.
    const float argument = ParameterValue(parameters, "Calculation Argument").ToFloat();
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    // The number is the same for every voxel, so it travels as a plain float beside the input and
    // needs no second volume.
    RunGpuFilter(
        input, "Per Voxel (With Argument)", GL_R32F,
        [&](const BasicVolumeTexture::Pointer& result) { return ComputePerVoxel1Arg(input, argument, result, code); },
        PerVoxelMessages::CalculationCaption, PerVoxelMessages::CalculationFailed);
}

Filter_PerVoxel2* Filter_PerVoxel2::CreateInstance() {
    static Filter_PerVoxel2* const instance = new Filter_PerVoxel2();
    return instance;
}

Filter_PerVoxel2::Filter_PerVoxel2() : FilterInterface("Per-Voxel Operations (2 Textures)") {
    // The same codes as in the one-argument filter, but here each voxel takes its second operand
    // from "Input 2".
    static const std::vector<String> options =
        OperatorNames(PerVoxelCodes::FirstTwoOperands, PerVoxelCodes::LastTwoOperands);
    AddParameter("Input 1", InputDescription, FilterParameter::Volume, "");
    AddParameter("Method", MethodDescription, FilterParameter::Choice, options.front(), options);
    AddParameter("Input 2", InputDescription, FilterParameter::Volume, "");
    // The kernel runs in slabs, a main-thread step each, while frames go on.
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_PerVoxel2::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer first = FindFilterInput(parameters, "Input 1", false);
    if (!first) return;
    // Looked up on its own, so nothing here stops both inputs from naming the same volume.
    const BasicVolumeTexture::Pointer second = FindFilterInput(parameters, "Input 2", false);
    if (!second) return;
    const PerVoxelOperator code = MethodOf(parameters);
    const int components = FilterComponentCount(*first);
    // Matching counts are not enough, as both must be 1: two volumes of three components are
    // refused, and so is a scalar one paired with a colour one.
    if (components != 1 || FilterComponentCount(*second) != components) {
        ShowFilterMessage(FilterMessages::DimensionCaption, PerVoxelMessages::NonMatchingComponents);
        return;
    }
    // The result is derived from "Input 1" and takes its properties.
    RunGpuFilter(
        first, "Per Voxel", GL_R32F,
        [&](const BasicVolumeTexture::Pointer& result) { return ComputePerVoxel2(first, second, result, code); },
        PerVoxelMessages::CalculationCaption, PerVoxelMessages::CalculationFailed);
}

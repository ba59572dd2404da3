#pragma once
// The per-voxel operation filters: one operator of the fixed table
// (PerVoxelOperator.h) applied on the card at every voxel, into an R32F
// result of the (first) input's size.
//   "Per-Voxel Operations (1 Texture)": one volume, codes 1 to 25, result
//     named input name + " Per Voxel";
//   "Per-Voxel Operations (1 Texture, 1 Argument)": one volume and a
//     number, codes 26 to 43, " Per Voxel (With Argument)";
//   "Per-Voxel Operations (2 Textures)": two aligned volumes, codes 26 to
//     43, " Per Voxel", with the properties of "Input 1".
// A "Method" that names no operator runs "No Op". A program that does not
// link shows the calculation error and adds nothing.
#include "filters/registry/FilterInterface.h"

namespace PerVoxelMessages {
constexpr const char* CalculationCaption = "Per-Voxel Calculation Error";
constexpr const char* CalculationFailed = "Unable to calculate the Per-Voxel computation of this image.";
constexpr const char* NonMatchingComponents =
    "Unable to filter images of more than one component or with non-matching component counts.";
}  // namespace PerVoxelMessages

class Filter_PerVoxel1 : public FilterInterface {
public:
    static Filter_PerVoxel1* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_PerVoxel1();
};

class Filter_PerVoxel1Arg : public FilterInterface {
public:
    static Filter_PerVoxel1Arg* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_PerVoxel1Arg();
};

class Filter_PerVoxel2 : public FilterInterface {
public:
    static Filter_PerVoxel2* CreateInstance();
    void Process(ParameterMap parameters);

private:
    Filter_PerVoxel2();
};

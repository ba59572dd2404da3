/*
 * Brings the library's filters into being through one function that calls each class's
 * CreateInstance in turn. The calls also make the linker keep the object files that define these
 * classes. A filter such as Filter_Copy builds its object in a function-local static, and its
 * constructor adds the parameters and registers it, so the returned pointers can be ignored here.
 */
#include "filters/library/FilterLibrary.h"

#include "filters/library/Filter_BinomialBlur.h"
#include "filters/library/Filter_ConnectedComponent.h"
#include "filters/library/Filter_Copy.h"
#include "filters/library/Filter_Diffusion.h"
#include "filters/library/Filter_Downsample.h"
#include "filters/library/Filter_GaussianDiscrete.h"
#include "filters/library/Filter_GaussianRecursiveSmoothing.h"
#include "filters/library/Filter_Gradient.h"
#include "filters/library/Filter_GradientDiffusionAnisotropic.h"
#include "filters/library/Filter_GradientMagnitude.h"
#include "filters/library/Filter_GradientMagnitudeLaplacian.h"
#include "filters/library/Filter_GradientVectorFlow.h"
#include "filters/library/Filter_Histogram.h"
#include "filters/library/Filter_HistogramEqualization.h"
#include "filters/library/Filter_Hysteresis.h"
#include "filters/library/Filter_JointHistogram.h"
#include "filters/library/Filter_MarchingCubes.h"
#include "filters/library/Filter_Mark.h"
#include "filters/library/Filter_MeshExport.h"
#include "filters/library/Filter_NonMaxSuppression.h"
#include "filters/library/Filter_Normalize.h"
#include "filters/library/Filter_PerVoxel.h"
#include "filters/library/Filter_RescaleIntensity.h"
#include "filters/library/Filter_Snake.h"
#include "filters/library/Filter_Threshold.h"
#include "filters/library/Filter_ThresholdBinary.h"

// A new filter needs both its include above and a call here; with the include alone nothing refers
// to its object file, and it would not be registered. The calls follow the alphabetical order of
// the class names, which is also the order in which the constructors first run.
void RegisterLibraryFilters() {
    Filter_BinomialBlur::CreateInstance();
    Filter_ConnectedComponent::CreateInstance();
    Filter_Copy::CreateInstance();
    Filter_Diffusion::CreateInstance();
    Filter_Downsample::CreateInstance();
    Filter_GaussianDiscrete::CreateInstance();
    Filter_GaussianRecursiveSmoothing::CreateInstance();
    Filter_Gradient::CreateInstance();
    Filter_GradientDiffusionAnisotropic::CreateInstance();
    Filter_GradientMagnitude::CreateInstance();
    Filter_GradientMagnitudeLaplacian::CreateInstance();
    Filter_GradientVectorFlow::CreateInstance();
    Filter_Histogram::CreateInstance();
    Filter_HistogramEqualization::CreateInstance();
    Filter_Hysteresis::CreateInstance();
    Filter_JointHistogram::CreateInstance();
    Filter_MarchingCubes::CreateInstance();
    Filter_Mark::CreateInstance();
    Filter_MeshExport::CreateInstance();
    Filter_NonMaxSuppression::CreateInstance();
    Filter_Normalize::CreateInstance();
    // One header, Filter_PerVoxel.h, supplies these three classes, so the calls outnumber the
    // includes by two.
    Filter_PerVoxel1::CreateInstance();
    Filter_PerVoxel1Arg::CreateInstance();
    Filter_PerVoxel2::CreateInstance();
    Filter_RescaleIntensity::CreateInstance();
    Filter_Snake::CreateInstance();
    Filter_Threshold::CreateInstance();
    Filter_ThresholdBinary::CreateInstance();
}

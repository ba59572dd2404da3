#include "filters/library/FilterLibrary.h"

#include "filters/library/Filter_Copy.h"
#include "filters/library/Filter_Diffusion.h"
#include "filters/library/Filter_Downsample.h"
#include "filters/library/Filter_Gradient.h"
#include "filters/library/Filter_GradientMagnitude.h"
#include "filters/library/Filter_GradientVectorFlow.h"
#include "filters/library/Filter_Hysteresis.h"
#include "filters/library/Filter_NonMaxSuppression.h"
#include "filters/library/Filter_Normalize.h"
#include "filters/library/Filter_RescaleIntensity.h"
#include "filters/library/Filter_Snake.h"

void RegisterLibraryFilters() {
    Filter_Copy::CreateInstance();
    Filter_Diffusion::CreateInstance();
    Filter_Downsample::CreateInstance();
    Filter_Gradient::CreateInstance();
    Filter_GradientMagnitude::CreateInstance();
    Filter_GradientVectorFlow::CreateInstance();
    Filter_Hysteresis::CreateInstance();
    Filter_NonMaxSuppression::CreateInstance();
    Filter_Normalize::CreateInstance();
    Filter_RescaleIntensity::CreateInstance();
    Filter_Snake::CreateInstance();
}

#include "filters/library/FilterLibrary.h"

#include "filters/library/Filter_Copy.h"
#include "filters/library/Filter_Gradient.h"
#include "filters/library/Filter_GradientMagnitude.h"
#include "filters/library/Filter_Histogram.h"
#include "filters/library/Filter_HistogramEqualization.h"
#include "filters/library/Filter_Hysteresis.h"
#include "filters/library/Filter_JointHistogram.h"
#include "filters/library/Filter_NonMaxSuppression.h"
#include "filters/library/Filter_Normalize.h"
#include "filters/library/Filter_RescaleIntensity.h"

void RegisterLibraryFilters() {
    Filter_Copy::CreateInstance();
    Filter_Gradient::CreateInstance();
    Filter_GradientMagnitude::CreateInstance();
    Filter_Histogram::CreateInstance();
    Filter_HistogramEqualization::CreateInstance();
    Filter_Hysteresis::CreateInstance();
    Filter_JointHistogram::CreateInstance();
    Filter_NonMaxSuppression::CreateInstance();
    Filter_Normalize::CreateInstance();
    Filter_RescaleIntensity::CreateInstance();
}

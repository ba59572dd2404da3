#include "filters/library/FilterLibrary.h"

#include "filters/library/Filter_Copy.h"
#include "filters/library/Filter_Normalize.h"
#include "filters/library/Filter_RescaleIntensity.h"

void RegisterLibraryFilters() {
    Filter_Copy::CreateInstance();
    Filter_Normalize::CreateInstance();
    Filter_RescaleIntensity::CreateInstance();
}

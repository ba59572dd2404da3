/*
 * Counts a volume's values into bins on the card and shows the normalized curve in the histogram
 * form. Process goes straight from the texture to a list of floats and from there to the form,
 * without creating a volume.
 */
#include "filters/library/Filter_Histogram.h"

#include "filters/registry/FilterRun.h"
#include "gl/compute/GLSLHistogram.h"
#include "gl/drawing/Histogram.h"
#include "volumeforms/histograms/HistogramForm.h"

namespace {

// The filter's own instance: the programs' bin uniform is per instance.
GLSLHistogram& FilterHistogram() {
    // Built on the first call rather than at program start, when no GL context would exist yet,
    // and then kept for later runs.
    static GLSLHistogram histogram;
    return histogram;
}

}  // namespace

Filter_Histogram* Filter_Histogram::CreateInstance() {
    static Filter_Histogram* const instance = new Filter_Histogram();
    return instance;
}

Filter_Histogram::Filter_Histogram() : FilterInterface("Histogram (Probability)") {
    AddParameter("Input", "Input image used for histogram calculations", FilterParameter::Volume, "");
    AddParameter("Bins", "Specifies the number of bins to use for the Histogram", FilterParameter::Text, "256");
    // No thread flag is set before this, unlike in the slab-based filters: Process uses GL and the
    // form directly.
    BindAndRegister(this);
}

void Filter_Histogram::Process(ParameterMap parameters) {
    // True lets the search go on to the grid set when the main set lacks the volume.
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", true);
    if (!input) return;
    // Text that is no number gives 0 bins, which the count refuses.
    const int bins = ParameterValue(parameters, "Bins").ToInt();
    std::vector<float> histogram;
    // The background bin is often by far the fullest and would press the other bars flat if it set
    // the scale.
    if (!FilterHistogram().Calculate(input->GetTextureId(), histogram, bins,
                                     HistogramFlags::ClearFirstBin | HistogramFlags::NormalizeToMax)) {
        ShowFilterMessage(FilterMessages::CopyCaption, FilterMessages::CannotCopy);
        return;
    }
    PresentHistogram(HistogramFromList(histogram));
}

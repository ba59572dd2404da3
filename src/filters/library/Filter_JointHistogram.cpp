/*
 * Counts how often pairs of values from two volumes occur together and shows the table in the
 * histogram form. Process needs both inputs and stops at the first one not found. The kernel fills
 * a local structure that goes to the form, so no volume is created.
 */
#include "filters/library/Filter_JointHistogram.h"

#include "filters/kernels/JointHistogram.h"
#include "filters/registry/FilterRun.h"
#include "volumeforms/histograms/HistogramForm.h"

Filter_JointHistogram* Filter_JointHistogram::CreateInstance() {
    static Filter_JointHistogram* const instance = new Filter_JointHistogram();
    return instance;
}

Filter_JointHistogram::Filter_JointHistogram() : FilterInterface("Histogram (Joint Probability)") {
    AddParameter("Input 1", "Input image used for histogram calculations", FilterParameter::Volume, "");
    AddParameter("Input 2", "Input image used for histogram calculations", FilterParameter::Volume, "");
    AddParameter("Bins", "Specifies the number of bins to use for the Histogram", FilterParameter::Text, "256");
    BindAndRegister(this);
}

void Filter_JointHistogram::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer first = FindFilterInput(parameters, "Input 1", true);
    if (!first) return;
    const BasicVolumeTexture::Pointer second = FindFilterInput(parameters, "Input 2", true);
    if (!second) return;
    // One count for both inputs. Text that is no number reads as 0.
    const int bins = ParameterValue(parameters, "Bins").ToInt();
    JointHistogramData joint;
    // Refused also for inputs of more than one component.
    if (!ComputeJointHistogram(first, second, joint, bins)) {
        ShowFilterMessage(FilterMessages::CopyCaption, FilterMessages::CannotCopy);
        return;
    }
    // Passes the bin count stored with the values rather than the requested one, so the form reads
    // the table by the size it was made with.
    PresentJointHistogram(joint.values, joint.bins);
}

/*
 * Offers ITK's binomial blur as a filter with a volume and an iteration count as parameters.
 * Process finds the input, reads the count, turns away volumes of more than one component and
 * leaves the run to FilterScalarVolume.
 */
#include "filters/library/Filter_BinomialBlur.h"

#include <itkBinomialBlurImageFilter.h>

#include "filters/library/ItkFilterSteps.h"
#include "filters/library/IterationCount.h"

Filter_BinomialBlur* Filter_BinomialBlur::CreateInstance() {
    static Filter_BinomialBlur* const instance = new Filter_BinomialBlur();
    return instance;
}

Filter_BinomialBlur::Filter_BinomialBlur() : FilterInterface("Binomial Blur") {
    AddParameter("Input", "Input image used for blurring", FilterParameter::Volume, "");
    AddParameter("Number of Iterations", "Number of times to run the kernel", FilterParameter::Text, "2");
    runsOffMainThread = true;
    BindAndRegister(this);
}

void Filter_BinomialBlur::Process(ParameterMap parameters) {
    const BasicVolumeTexture::Pointer input = FindFilterInput(parameters, "Input", false);
    if (!input) return;
    const int iterations = IterationCount(parameters);
    if (FilterComponentCount(*input) != 1) {
        ShowFilterMessage(FilterMessages::DimensionCaption, FilterMessages::MoreThanOneComponent);
        return;
    }
    // The name shows the count that is run, not the text typed: "-3" gives "[0]". With no negative
    // count left, the cast to unsigned cannot wrap round.
    FilterScalarVolume<itk::BinomialBlurImageFilter>(
        input, input->name + " (Binomial Blur [" + String(iterations) + "])",
        [&](auto& blur) { blur.SetRepetitions(static_cast<unsigned>(iterations)); });
}

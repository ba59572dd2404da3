/*
 * Builds a preview's caption in two steps: one function reads the tags into a template, the other
 * fills in place and count without reading them again.
 */
#include "import/preview/SeriesText.h"

#include "import/tree/ImportDicomSeries.h"

String SeriesTextTemplate(ImportDicomSeries& series) {
    return series.GetTag(DicomTags::SeriesDescription) + "\t(%CurrentImage/%SeriesImageCount)\n" + "[" +
           series.GetTag(DicomTags::SeriesNumber) + "] " + series.GetTag(DicomTags::SeriesDate) + " " +
           series.GetTag(DicomTags::SeriesTime);
}

String FillSeriesText(const String& textTemplate, const ImportDicomSeries& series) {
    const std::size_t index = series.GetCurrentImageIndex();
    // The index counts from 0: index 4 of 20 images shows as (5/20).
    const std::size_t number = index == ImportDicomSeries::NoCurrentImage ? 1 : index + 1;
    return textTemplate.ReplaceAll("%CurrentImage", String(static_cast<unsigned long long>(number)))
        .ReplaceAll("%SeriesImageCount", String(static_cast<unsigned long long>(series.GetImageCount())));
}

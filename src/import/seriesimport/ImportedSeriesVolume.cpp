/*
 * Turns a loaded DICOM series and its float image into a scene volume. The voxels go in first,
 * under a name taken from the tags; the window follows, because its limits are stored as fractions
 * of the value range the volume has by then.
 */
#include "import/seriesimport/ImportedSeriesVolume.h"

#include <itkImage.h>

#include <cmath>

#include "import/dicom/DicomTag.h"
#include "import/tree/ImportDicomSeries.h"
#include "volume/data/SeriesVolume.h"

namespace {

// The first value of a whole-value text; DICOM pads a decimal string with
// leading blanks, which the number reading would stop at.
float FirstNumber(const String& text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    const float value = String(text.substr(start)).ToFloat();
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

String ImportedVolumeName(ImportDicomSeries& series) {
    const String description = series.GetTag(DicomTags::SeriesDescription);
    if (!description.empty()) return description;
    return "Series ID: " + series.GetTag(DicomTags::SeriesInstanceUID);
}

void ApplySeriesWindow(ImportDicomSeries& series, BasicVolumeTexture& volume) {
    const float centre = FirstNumber(series.GetTag(DicomTags::WindowCenter));
    const float width = FirstNumber(series.GetTag(DicomTags::WindowWidth));
    if (!(width > 0.0f)) return;
    // A centre of 40 and a width of 400 give the limits 40 - 200 = -160 and 40 + 200 = 240, each
    // then turned into a fraction of the volume's range.
    const float minimum = volume.ToFraction(centre - width * 0.5f);
    const float maximum = volume.ToFraction(centre + width * 0.5f);
    // Both limits are checked before either is set, so the window is never left half changed.
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) return;
    volume.transferFunction.SetWindowMinimum(minimum);
    volume.transferFunction.SetWindowMaximum(maximum);
}

std::shared_ptr<SeriesVolume> MakeImportedVolume(ImportDicomSeries& series,
                                                 const itk::SmartPointer<itk::Image<float, 3>>& image) {
    auto volume = std::make_shared<SeriesVolume>("Imported Volume Objects");
    if (!volume->FromFloatImage(ImportedVolumeName(series), image, true)) return nullptr;
    ApplySeriesWindow(series, *volume);
    return volume;
}

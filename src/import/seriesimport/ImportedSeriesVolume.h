#pragma once
// A loaded DICOM series made into a scene volume, as the single-series
// import and the import of a whole study both make it: the series' name,
// the float voxels in a SeriesVolume of the group "Imported Volume Objects",
// and the window of the series' tags.
#include <memory>

#include "foundation/text/String.h"

class BasicVolumeTexture;
class ImportDicomSeries;
class SeriesVolume;

namespace itk {
template <typename TPixel, unsigned int VImageDimension> class Image;
template <typename TObject> class SmartPointer;
}  // namespace itk

// The Series Description, else "Series ID: " + the Series Instance UID.
String ImportedVolumeName(ImportDicomSeries& series);

// The first Window Center and Window Width values (0 when missing or not a
// number) as the volume's transfer-function window: minimum, then maximum.
// A width of 0 or less is no window (DICOM allows no width below 1): the
// volume keeps the full range its voxels were given. So does a window the
// volume's value range cannot place (a range of no width).
void ApplySeriesWindow(ImportDicomSeries& series, BasicVolumeTexture& volume);

// The volume named after the series, its window applied; the image's buffer
// may be reused. Empty for a null image.
std::shared_ptr<SeriesVolume> MakeImportedVolume(ImportDicomSeries& series,
                                                 const itk::SmartPointer<itk::Image<float, 3>>& image);

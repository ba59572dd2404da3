// ImportDicomSeries::LoadVolume and its multi-frame road: the sorted series,
// decoded picture by picture, copied into one float volume allocated once.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <itkImage.h>
#include <itkMultiplyImageFilter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>

#include "foundation/logging/Log.h"
#include "foundation/threads/ParallelFor.h"
#include "import/dicom/DicomText.h"
#include "import/dicom/ImageRecord.h"
#include "import/series/DirectionVote.h"
#include "import/series/ModalityValues.h"
#include "import/series/SliceGaps.h"
#include "import/series/ZeroedVolumeAllocation.h"
#include "import/tree/ImportDicomSeries.h"

namespace {

using FloatVolume = itk::Image<float, 3>;

constexpr DicomTag DoseGridScaling{0x3004, 0x000E};

void LogItkException(const itk::ExceptionObject& error) {
    Log(String(error.GetLocation()) + "(" + String(static_cast<unsigned int>(error.GetLine())) +
            "): " + error.GetDescription(),
        true);
}

void LogSliceError(const String& why) { Log("Error: cannot load DICOM image (" + why + ")", true); }

FloatVolume::DirectionType ToDirection(const ImportDicomImage::Matrix3& matrix) {
    FloatVolume::DirectionType direction;
    for (unsigned int row = 0; row < 3; ++row)
        for (unsigned int column = 0; column < 3; ++column) direction(row, column) = matrix[row * 3 + column];
    return direction;
}

// Regions, origin, spacing and direction; allocation stays with the caller.
void SetGeometry(FloatVolume& volume, const std::array<std::uint64_t, 3>& size,
                 const ImportDicomImage::Vector3& origin, const ImportDicomImage::Vector3& spacing,
                 const ImportDicomImage::Matrix3& direction) {
    FloatVolume::SizeType regionSize;
    for (unsigned int i = 0; i < 3; ++i) regionSize[i] = static_cast<FloatVolume::SizeValueType>(size[i]);
    volume.SetRegions(FloatVolume::RegionType(regionSize));
    volume.SetOrigin(origin.data());
    volume.SetSpacing(spacing.data());
    volume.SetDirection(ToDirection(direction));
}

// z from the first and last positions; the first image's own spacing when
// the series has one slice or its ends coincide.
ImportDicomImage::Vector3 SeriesSpacing(const std::vector<ImportDicomImage::Pointer>& images) {
    ImportDicomImage::Vector3 spacing = images.front()->GetSpacing();
    if (images.size() < 2) return spacing;
    const ImportDicomImage::Vector3 first = images.front()->GetPosition();
    const ImportDicomImage::Vector3 last = images.back()->GetPosition();
    double squared = 0.0;
    for (int i = 0; i < 3; ++i) squared += (last[i] - first[i]) * (last[i] - first[i]);
    const double z = std::sqrt(squared) / static_cast<double>(images.size() - 1);
    if (z != 0.0) spacing[2] = z;
    return spacing;
}

// A picture whose plane can go into a slice of `columns` x `rows`.
bool FitsSlice(const DicomImage& picture, std::uint64_t columns, std::uint64_t rows) {
    return picture.getWidth() == columns && picture.getHeight() == rows && picture.getFrameCount() == 1;
}

// Why an image has no picture: its pixel data's fault, or DCMTK's status for
// a fresh decode of its first frame.
String PictureFailure(ImageRecord* record) {
    const String why = record ? record->PictureFault() : String();
    return why.empty() ? String("no pixel data") : why;
}

void ReleaseDecodedCopies(ImageRecord* record) {
    if (!record) return;
    record->Use([](DcmDataset* dataset) {
        if (dataset) dataset->removeAllButOriginalRepresentations();
    });
}

// Copies image `index`'s picture into its slice. Empty when it did; else why
// not, and the slice stays 0. Runs on any thread: it writes only its slice
// and its image's record, and logs nothing.
String CopySlice(ImportDicomImage& image, std::size_t index, std::uint64_t columns, std::uint64_t rows,
                 float* voxels) {
    String why;
    const bool pictured = image.UsePicture([&](DicomImage& picture, ImageRecord& record) {
        if (picture.getStatus() != EIS_Normal) {
            why = DicomImage::getString(picture.getStatus());
        } else if (!picture.isMonochrome()) {
            why = "not monochrome";
        } else if (!FitsSlice(picture, columns, rows)) {
            why = "size mismatch";
        } else {
            const std::size_t count = static_cast<std::size_t>(columns * rows);
            CopyModalityValues(picture, record, 0, count, voxels + index * count, why);
        }
        ReleaseDecodedCopies(&record);
    });
    if (!pictured) {
        const std::shared_ptr<ImageRecord> record = image.GetRecord();
        why = PictureFailure(record.get());
        ReleaseDecodedCopies(record.get());
    }
    return why;
}

// Why the image's picture cannot go into a slice of `columns` x `rows`:
// empty when it can, none when the image has no picture.
std::optional<String> SliceMisfit(ImportDicomImage& image, std::uint64_t columns, std::uint64_t rows) {
    String why;
    const bool pictured = image.UsePicture([&](DicomImage& picture, ImageRecord&) {
        if (!picture.isMonochrome()) why = "not monochrome";
        else if (!FitsSlice(picture, columns, rows)) why = "size mismatch";
    });
    if (!pictured) return std::nullopt;
    return why;
}

// The frames of a multi-frame picture as one volume in the image's
// geometry, `step` apart when not 0; none when it cannot be allocated or the
// picture holds fewer values than its frames need. The caller holds the
// picture (ImportDicomImage::UsePicture).
FloatVolume::Pointer FramesVolume(ImportDicomImage& image, DicomImage& picture, ImageRecord& record, float step) {
    const std::uint64_t width = picture.getWidth();
    const std::uint64_t height = picture.getHeight();
    const std::uint64_t frames = picture.getFrameCount();

    FloatVolume::Pointer volume = FloatVolume::New();
    try {
        ImportDicomImage::Vector3 spacing = image.GetSpacing();
        if (step != 0.0f) spacing[2] = step;
        SetGeometry(*volume, {width, height, frames}, image.GetPosition(), spacing, image.GetDirection());
        AllocateZeroedVolume(*volume);
    } catch (const itk::ExceptionObject& error) {
        LogItkException(error);
        return {};
    } catch (...) {
        Log("Unknown exception 2", true);
        return {};
    }

    // The same modality values as single-frame images, frame after frame.
    const std::size_t frameSize = static_cast<std::size_t>(width * height);
    String why;
    const bool copied = CopyModalityValues(picture, record, 0, frameSize * frames, volume->GetBufferPointer(), why);
    ReleaseDecodedCopies(&record);
    return copied ? volume : nullptr;
}

// Every picture decoded, several at once; then announced in list order on
// the calling thread, as loading them one by one would.
void LoadImages(const std::vector<ImportDicomImage::Pointer>& images) {
    ParallelFor(images.size(), [&](std::size_t i) { images[i]->DecodePicture(); });
    for (const ImportDicomImage::Pointer& image : images) image->LoadImage();
}

// Copies every slice into its plane (slice k into plane k without a plan),
// several at once, and logs the failures in slice order afterwards;
// answers the number copied.
std::size_t CopySlices(const std::vector<ImportDicomImage::Pointer>& slices, std::uint64_t columns,
                       std::uint64_t rows, float* voxels, const std::optional<SliceGapPlan>& plan) {
    std::vector<String> failures(slices.size());
    ParallelFor(slices.size(), [&](std::size_t k) {
        failures[k] = CopySlice(*slices[k], plan ? plan->plane[k] : k, columns, rows, voxels);
    });
    std::size_t copied = 0;
    for (const String& why : failures) {
        if (why.empty()) ++copied;
        else LogSliceError(why);
    }
    return copied;
}

// The planes no slice fills take the volume's least value, the value of
// air in a CT: shown empty, never as a bright band.
void FillMissingPlanes(float* voxels, std::size_t planeSize, const SliceGapPlan& plan) {
    float least = 0.0f;
    bool first = true;
    for (const std::size_t plane : plan.plane) {
        const float* begin = voxels + plane * planeSize;
        const float lowest = *std::min_element(begin, begin + planeSize);
        least = first ? lowest : std::min(least, lowest);
        first = false;
    }
    std::vector<bool> filled(plan.planes, false);
    for (const std::size_t plane : plan.plane) filled[plane] = true;
    for (std::size_t plane = 0; plane < plan.planes; ++plane)
        if (!filled[plane]) std::fill(voxels + plane * planeSize, voxels + (plane + 1) * planeSize, least);
}

FloatVolume::Pointer LoadSingleFrames(ImportDicomSeries& series, String* notice) {
    series.SortImages();
    std::vector<ImportDicomImage::Pointer> slices = series.GetImages();
    if (slices.empty()) return {};
    if (slices.size() == 1 && series.IsMultiFrame()) return series.LoadMultiFrameVolume();

    LoadImages(slices);
    std::vector<ImportDicomImage::Matrix3> directions;
    directions.reserve(slices.size());
    for (const ImportDicomImage::Pointer& image : slices) directions.push_back(image->GetDirection());
    const ImportDicomImage::Matrix3 direction = VoteDirection(directions);
    KeepDirection(slices, direction);
    if (slices.empty()) {
        Log("Error: no image of the series could be loaded", true);
        return {};
    }
    std::stable_sort(slices.begin(), slices.end(),
                     [](const ImportDicomImage::Pointer& a, const ImportDicomImage::Pointer& b) {
                         return ImportDicomImage::SliceOrder(a, b);
                     });

    // A size read from a header alone is not trusted with an allocation:
    // some picture must have decoded at it.
    const std::array<std::uint64_t, 3> first = slices.front()->GetSize();
    const std::uint64_t columns = first[0];
    const std::uint64_t rows = first[1];
    const bool anyFits = std::any_of(slices.begin(), slices.end(), [&](const ImportDicomImage::Pointer& image) {
        const std::optional<String> why = SliceMisfit(*image, columns, rows);
        return why && why->empty();
    });
    if (!anyFits) {
        for (const ImportDicomImage::Pointer& image : slices) {
            const std::optional<String> why = SliceMisfit(*image, columns, rows);
            LogSliceError(why ? *why : PictureFailure(image->GetRecord().get()));
        }
        Log("Error: no image of the series could be loaded", true);
        return {};
    }

    // Slices go where their positions along the normal put them; with
    // slices missing, onto planes of the median step.
    std::vector<double> positions;
    positions.reserve(slices.size());
    for (const ImportDicomImage::Pointer& image : slices) {
        const ImportDicomImage::Vector3 position = image->GetPosition();
        positions.push_back(position[0] * direction[2] + position[1] * direction[5] + position[2] * direction[8]);
    }
    const std::optional<SliceGapPlan> plan = PlanSliceGaps(positions);
    ImportDicomImage::Vector3 spacing = SeriesSpacing(slices);
    std::uint64_t planes = slices.size();
    if (plan) {
        spacing[2] = plan->spacing;
        planes = plan->planes;
    }

    FloatVolume::Pointer volume = FloatVolume::New();
    try {
        SetGeometry(*volume, {columns, rows, planes}, slices.front()->GetPosition(), spacing, direction);
        AllocateZeroedVolume(*volume);
    } catch (const itk::ExceptionObject& error) {
        LogItkException(error);
        return {};
    } catch (...) {
        Log("Unknown exception 1", true);
        return {};
    }

    if (CopySlices(slices, columns, rows, volume->GetBufferPointer(), plan) == 0) {
        Log("Error: no image of the series could be loaded", true);
        return {};
    }
    if (plan) {
        FillMissingPlanes(volume->GetBufferPointer(), std::size_t(columns * rows), *plan);
        const String message = MissingSlicesMessage(*plan);
        Log(message);
        if (notice) *notice = message;
    }
    return volume;
}

}  // namespace

FloatVolume::Pointer ImportDicomSeries::LoadVolume(String* notice) {
    // Each picture's decode and the volume's allocation catch their own
    // shortage; this catches the rest (the lists, the dose scaling), so no
    // load ever throws.
    if (notice) notice->clear();
    try {
        return LoadSingleFrames(*this, notice);
    } catch (const std::bad_alloc&) {
        Log("Error: cannot load DICOM image (out of memory)", true);
        return {};
    }
}

FloatVolume::Pointer ImportDicomSeries::LoadMultiFrameVolume() {
    const ImportDicomImage::Pointer image = GetImage(0);
    if (!image || (image->ReadGeometry(), image->GetFrameCount() <= 1)) {
        Log("Unable to load multi-frame image.", true);
        return {};
    }

    float step = 0.0f;
    const String offsets = image->GetTagString(DicomTags::GridFrameOffsetVector);
    if (offsets.size() >= 4) {
        const std::vector<String> parts = offsets.Split('\\');
        if (parts.size() >= 2 && parts[0].IsNumber()) step = GeometryNumber(parts[1]) - GeometryNumber(parts[0]);
        if (!std::isfinite(step)) step = 0.0f;
    }

    FloatVolume::Pointer volume;
    bool decoded = false;
    image->UsePicture([&](DicomImage& picture, ImageRecord& record) {
        decoded = picture.getStatus() == EIS_Normal;
        if (decoded) volume = FramesVolume(*image, picture, record, step);
    });
    if (!decoded) {
        Log("Unable to Load DicomImage for Multi-frame import", true);
        return {};
    }
    if (!volume) return {};

    const String scalingText = image->GetTagString(DoseGridScaling);
    if (scalingText.empty() || !scalingText.IsNumber()) return volume;
    const double scaling = scalingText.ToDouble();
    // "nan" and "inf" read as numbers too; neither scales a dose.
    if (!(scaling > 0.0) || !std::isfinite(scaling)) return volume;
    using Multiply = itk::MultiplyImageFilter<FloatVolume, FloatVolume, FloatVolume>;
    try {
        Multiply::Pointer multiply = Multiply::New();
        multiply->SetInput1(volume);
        multiply->SetConstant2(static_cast<float>(scaling));
        multiply->Update();
        return multiply->GetOutput();
    } catch (const itk::ExceptionObject& error) {
        LogItkException(error);
        return {};
    }
}

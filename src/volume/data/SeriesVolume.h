#pragma once
// A volume filled from an image in memory: a scalar ITK image of unsigned
// bytes, signed or unsigned 16-bit integers or floats, or a one-component
// float VTK image. A conversion fixes the representation the rest of the
// volume code relies on: one float per voxel, normally a fraction 0..1 of a
// recorded data-value range, with level count, thresholds and window chosen
// per pixel type, and the image's spacing, direction and origin carried into
// the volume's matrices.
//
// Calling order: construct, exactly one conversion, then hand the volume to
// its set. Conversions touch no OpenGL state and may run on any thread.
// Images are taken by value and released before a conversion returns.
#include <memory>

#include "volume/data/BasicVolumeTexture.h"

class SeriesVolume : public BasicVolumeTexture {
public:
    using Pointer = std::shared_ptr<SeriesVolume>;
    using UCharImagePointer = itk::SmartPointer<itk::Image<unsigned char, 3>>;
    using ShortImagePointer = itk::SmartPointer<itk::Image<short, 3>>;
    using UShortImagePointer = itk::SmartPointer<itk::Image<unsigned short, 3>>;
    using FloatImagePointer = itk::SmartPointer<itk::Image<float, 3>>;

    // groupName names the volume's element group.
    explicit SeriesVolume(const String& groupName);
    ~SeriesVolume() override;

    // Each returns false, leaving the volume unchanged, for a null image.
    // An empty name gives "Unnamed Volume " and the next number.

    // A one-component float image; normalize lets an image outside 0..1, or
    // with a range under 0.5, be replaced by its normalisation. Images of
    // another scalar layout, with fewer values than their dimensions
    // promise, or without any value (and so without a range), are refused.
    [[nodiscard]] virtual bool FromImage(const String& name, vtkSmartPointer<vtkImageData> image, bool normalize);
    // Kept as it is inside 0..1 with a range of at least 0.5, otherwise
    // rescaled to 0..1; inPlace lets the rescaling overwrite the image's own
    // buffer.
    [[nodiscard]] virtual bool FromFloatImage(const String& name, FloatImagePointer image, bool inPlace);
    [[nodiscard]] virtual bool FromUShortImage(const String& name, UShortImagePointer image);
    [[nodiscard]] virtual bool FromShortImage(const String& name, ShortImagePointer image);
    [[nodiscard]] virtual bool FromUCharImage(const String& name, UCharImagePointer image);

    // A new volume named after the image's name, from FromImage with
    // normalisation allowed; empty when the image is null or refused.
    static Pointer MakeFromVtkImage(vtkSmartPointer<vtkImageData> image, const String& name);

protected:
    // Fixed matrix := the transposed direction, origin := (-o, 1). Defined
    // in SeriesVolumeGeometry.h, for the ITK translation units.
    template <class ImagePointer>
    void SetGeometryFromImage(ImagePointer image);
    // Spacing, dimensions (truncated to 32 bits) and geometry from an ITK
    // image's buffered region. Defined in SeriesVolumeGeometry.h too.
    template <class ImagePointer>
    void SetGridFromImage(const ImagePointer& image);
    // Spacing, dimensions, geometry and voxels from an ITK image, each voxel
    // convert(pixel) in buffer order. Defined with the ITK conversions.
    template <class ImagePointer, class Convert>
    void FillFromItkImage(const ImagePointer& image, Convert convert);
    // What every conversion sets besides geometry and voxels: pixel type
    // GL_FLOAT, format GL_RED, internal format GL_R32F, the value range, the
    // level count, lower threshold (the upper is 1) and the window, set
    // minimum first, each with the transfer function's clamping.
    void SetScalarSettings(double minimum, double maximum, std::int32_t levels, float lowerThreshold,
                           float windowMinimum, float windowMaximum);

    // The last steps of every conversion: the name (numbered when empty)
    // and the content hash.
    void FinishConversion(const String& newName);

private:
    // The 16-bit conversions: voxels, value range and level count in units
    // of largest; lower threshold and window from the image's own range.
    // Defined with the ITK conversions.
    template <class ImagePointer>
    [[nodiscard]] bool FromSixteenBitImage(const String& newName, const ImagePointer& image, std::int32_t largest);
};

// The level count of a float range d: d * 1000 below 51.2, d * 100 below
// 512, d otherwise, truncated toward zero; at most the largest 32-bit count.
std::int32_t LevelCountForRange(double range);

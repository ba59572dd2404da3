#include "filters/library/ColourNormalize.h"

#include <itkCastImageFilter.h>
#include <itkCovariantVector.h>
#include <itkImage.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIterator.h>
#include <itkRGBAPixel.h>
#include <itkRGBPixel.h>
#include <itkVectorGradientMagnitudeImageFilter.h>

#include <cmath>

RGBVolume::RGBAImagePointer NormalizeColourField(const RGBVolume::RGBImagePointer& colours) {
    using VectorImage = itk::Image<itk::CovariantVector<float, 3>, 3>;
    using ToVectors = itk::CastImageFilter<RGBVolume::RGBImage, VectorImage>;
    using Magnitude = itk::VectorGradientMagnitudeImageFilter<VectorImage>;
    const auto cast = ToVectors::New();
    cast->SetInput(colours);
    const auto magnitude = Magnitude::New();
    magnitude->SetInput(cast->GetOutput());
    magnitude->Update();

    auto result = RGBVolume::RGBAImage::New();
    result->CopyInformation(colours);
    result->SetRegions(colours->GetBufferedRegion());
    result->Allocate();
    itk::ImageRegionConstIterator<RGBVolume::RGBImage> colour(colours, colours->GetBufferedRegion());
    itk::ImageRegionConstIterator<Magnitude::OutputImageType> length(magnitude->GetOutput(),
                                                                     colours->GetBufferedRegion());
    itk::ImageRegionIterator<RGBVolume::RGBAImage> out(result, colours->GetBufferedRegion());
    for (; !out.IsAtEnd(); ++colour, ++length, ++out) {
        const float m = length.Get();
        const itk::RGBPixel<float> c = colour.Get();
        itk::RGBAPixel<float> value;
        for (unsigned i = 0; i < 3; ++i) value[i] = m != 0.0f ? c[i] / m : 0.0f;
        value[3] = m;
        out.Set(value);
    }
    return result;
}

void NormalizeHomogeneous(VoxelVector& voxels) {
    for (std::size_t i = 0; i + 4 <= voxels.size(); i += 4) {
        const float r = voxels[i], g = voxels[i + 1], b = voxels[i + 2];
        const float n = std::sqrt(r * r + g * g + b * b + 1.0f);
        voxels[i] = r / n;
        voxels[i + 1] = g / n;
        voxels[i + 2] = b / n;
        voxels[i + 3] = 1.0f / n;
    }
}

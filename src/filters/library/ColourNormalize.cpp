/*
 * Normalizes colour data in two separate ways. NormalizeColourField chains ITK filters on an
 * image: colours become float vectors, their gradient magnitude divides them, and that magnitude
 * is joined on as fourth component. NormalizeHomogeneous works in place on a plain float array and
 * needs no neighbours.
 */
#include "filters/library/ColourNormalize.h"

#include <itkCastImageFilter.h>
#include <itkCovariantVector.h>
#include <itkImage.h>
#include <itkDivideImageFilter.h>
#include <itkJoinImageFilter.h>
#include <itkMaskImageFilter.h>
#include <itkRGBAPixel.h>
#include <itkRGBPixel.h>
#include <itkVectorGradientMagnitudeImageFilter.h>

#include <cmath>

RGBVolume::RGBAImagePointer NormalizeColourField(const RGBVolume::RGBImagePointer& colours) {
    using VectorImage = itk::Image<itk::CovariantVector<float, 3>, 3>;
    using ToVectors = itk::CastImageFilter<RGBVolume::RGBImage, VectorImage>;
    using Magnitude = itk::VectorGradientMagnitudeImageFilter<VectorImage>;
    using MagnitudeImage = Magnitude::OutputImageType;
    using Divide = itk::DivideImageFilter<VectorImage, MagnitudeImage, VectorImage>;
    using ZeroWhereFlat = itk::MaskImageFilter<VectorImage, MagnitudeImage, VectorImage>;
    using Join = itk::JoinImageFilter<VectorImage, MagnitudeImage>;
    using ToRGBA = itk::CastImageFilter<Join::OutputImageType, RGBVolume::RGBAImage>;

    const auto cast = ToVectors::New();
    cast->SetInput(colours);
    const auto magnitude = Magnitude::New();
    magnitude->SetInput(cast->GetOutput());
    const auto divide = Divide::New();
    divide->SetInput1(cast->GetOutput());
    divide->SetInput2(magnitude->GetOutput());
    // The division writes the largest float where the magnitude is 0; the
    // mask (which keeps voxels whose magnitude is not 0) writes 0 there.
    const auto zeroWhereFlat = ZeroWhereFlat::New();
    // The mask must come after the division, since it replaces the quotients written for a zero
    // magnitude.
    zeroWhereFlat->SetInput(divide->GetOutput());
    zeroWhereFlat->SetMaskImage(magnitude->GetOutput());
    const auto join = Join::New();
    join->SetInput1(zeroWhereFlat->GetOutput());
    join->SetInput2(magnitude->GetOutput());
    const auto toRGBA = ToRGBA::New();
    toRGBA->SetInput(join->GetOutput());
    // Connecting the filters computes nothing; this call pulls the data through the whole chain.
    toRGBA->Update();
    // The returned smart pointer keeps the image alive after the local filters are released.
    return toRGBA->GetOutput();
}

void NormalizeHomogeneous(VoxelVector& voxels) {
    // The bound skips an incomplete group of fewer than four floats at the end, and an empty array
    // does nothing.
    for (std::size_t i = 0; i + 4 <= voxels.size(); i += 4) {
        const float r = voxels[i], g = voxels[i + 1], b = voxels[i + 2];
        // The added 1 keeps n at 1 or more, so black divides safely: (0, 0, 0) gives (0, 0, 0, 1),
        // and (2, 2, 0) has n = 3 and gives (2/3, 2/3, 0, 1/3).
        const float n = std::sqrt(r * r + g * g + b * b + 1.0f);
        voxels[i] = r / n;
        voxels[i + 1] = g / n;
        voxels[i + 2] = b / n;
        voxels[i + 3] = 1.0f / n;
    }
}

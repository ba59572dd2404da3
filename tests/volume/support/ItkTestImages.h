#pragma once
// Small ITK images of any pixel type with chosen geometry, for the
// conversion tests and benchmarks.
#include <itkImage.h>

#include <array>
#include <cmath>
#include <cstddef>

namespace testimages {

struct Geometry {
    std::array<itk::SizeValueType, 3> size{4, 3, 2};
    std::array<double, 3> spacing{1.0, 1.0, 1.0};
    std::array<double, 3> origin{0.0, 0.0, 0.0};
    // Row-major: direction[r][c].
    std::array<std::array<double, 3>, 3> direction{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
};

// 5 x 4 x 3, anisotropic, off the origin, and turned by 30 degrees about z
// then 20 about x: the direction is not symmetric, so a transposition error
// shows.
inline Geometry ObliqueGeometry() {
    Geometry g;
    g.size = {5, 4, 3};
    g.spacing = {0.7, 0.8, 2.5};
    g.origin = {10.5, -20.25, 3.0};
    const double a = 30.0 * M_PI / 180.0, b = 20.0 * M_PI / 180.0;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    g.direction = {{{ca, -sa, 0.0}, {sa * cb, ca * cb, -sb}, {sa * sb, ca * sb, cb}}};
    return g;
}

// Pixel i (buffer order, x fastest) := value(i).
template <class Pixel, class ValueOf>
typename itk::Image<Pixel, 3>::Pointer MakeImage(const Geometry& geometry, ValueOf value) {
    using Image = itk::Image<Pixel, 3>;
    auto image = Image::New();
    typename Image::RegionType region;
    region.SetIndex({0, 0, 0});
    region.SetSize({geometry.size[0], geometry.size[1], geometry.size[2]});
    image->SetRegions(region);
    typename Image::SpacingType spacing;
    typename Image::PointType origin;
    typename Image::DirectionType direction;
    for (unsigned i = 0; i < 3; ++i) {
        spacing[i] = geometry.spacing[i];
        origin[i] = geometry.origin[i];
        for (unsigned j = 0; j < 3; ++j) direction[i][j] = geometry.direction[i][j];
    }
    image->SetSpacing(spacing);
    image->SetOrigin(origin);
    image->SetDirection(direction);
    image->Allocate();
    Pixel* pixels = image->GetBufferPointer();
    const std::size_t count = region.GetNumberOfPixels();
    for (std::size_t i = 0; i < count; ++i) pixels[i] = static_cast<Pixel>(value(i));
    return image;
}

}  // namespace testimages

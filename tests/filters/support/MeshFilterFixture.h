#pragma once
// The filters that make meshes over a scene: volumes holding smooth balls
// whose 0.1 isosurface is the sphere itself, the elements the filters add,
// and the closedness check every mesh test makes.
#include <vtkFeatureEdges.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "filters/support/FilterFixture.h"
#include "gl/meshes/ComplexObject.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace filtertest {

struct Ball {
    glm::dvec3 centre;  // millimetres, image frame (voxel i at i * spacing)
    double radius;      // millimetres
};

// Voxel value falls linearly from 1 to 0 over 2 mm across the ball's
// surface and is 0.1 exactly on it: the 0.1 isosurface is the sphere itself,
// found by interpolation rather than at voxel steps. Inside it rises to peak.
inline float SmoothBallValue(const glm::dvec3& p, const std::vector<Ball>& balls, double peak) {
    float value = 0.0f;
    for (const Ball& ball : balls) {
        const double v = 0.1 + (ball.radius - glm::length(p - ball.centre)) / 2.0;
        value = std::max(value, float(std::clamp(v, 0.0, peak)));
    }
    return value;
}

// The edges that leave a surface open: borders and edges shared by more
// than two triangles.
inline std::int64_t OpenEdgeCount(vtkPolyData* mesh) {
    auto edges = vtkSmartPointer<vtkFeatureEdges>::New();
    edges->SetInputData(mesh);
    edges->BoundaryEdgesOn();
    edges->NonManifoldEdgesOn();
    edges->FeatureEdgesOff();
    edges->ManifoldEdgesOff();
    edges->Update();
    return edges->GetOutput()->GetNumberOfCells();
}

class MeshFilterFixture : public FilterFixture {
protected:
    // A scalar volume of the given grid and spacing holding the smooth balls,
    // in the scans.
    BasicVolumeTexture::Pointer AddPhantom(const char* name, glm::ivec3 size, glm::dvec3 spacing,
                                           const std::vector<Ball>& balls, double peak = 1.0) {
        std::vector<float> values(std::size_t(size.x) * size.y * size.z);
        std::size_t i = 0;
        for (int z = 0; z < size.z; ++z)
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                    values[i++] = SmoothBallValue(glm::dvec3(x, y, z) * spacing, balls, peak);
        auto volume = MakeVoxels(name, size, values);
        volume->spacing = spacing;
        volume->SetPhysicalSize(glm::dvec3(size) * spacing);
        Scans()->AddVolume(volume);
        return volume;
    }
    // The element of the volume's group with that name; null when absent.
    static Element* FindElement(BasicVolumeTexture& volume, const String& name) {
        for (const auto& [uid, members] : volume.GetElementGroup().GetElements())
            for (Element* element : members)
                if (element && element->GetName() == name) return element;
        return nullptr;
    }
    static ComplexObject::Pointer MeshOf(BasicVolumeTexture& volume, const String& name) {
        Element* element = FindElement(volume, name);
        return element ? element->GetObject() : nullptr;
    }
};

}  // namespace filtertest

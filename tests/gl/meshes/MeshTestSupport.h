#pragma once
// Reference meshes for the mesh object tests, made with VTK alone so that a
// fault in the mesh code cannot hide in its own fixtures.
#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <glm/vec3.hpp>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace meshtest {

// VTK's error output off while a test provokes errors on purpose.
class QuietVtk {
public:
    QuietVtk() : was(vtkObject::GetGlobalWarningDisplay()) { vtkObject::GlobalWarningDisplayOff(); }
    ~QuietVtk() { vtkObject::SetGlobalWarningDisplay(was); }
    QuietVtk(const QuietVtk&) = delete;
    QuietVtk& operator=(const QuietVtk&) = delete;

private:
    int was;
};

// Polygons over the given corner points, each polygon a list of point ids.
inline vtkSmartPointer<vtkPolyData> Polygons(std::initializer_list<glm::dvec3> corners,
                                             std::initializer_list<std::initializer_list<vtkIdType>> polygons) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    for (const glm::dvec3& c : corners) points->InsertNextPoint(c.x, c.y, c.z);
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    for (const auto& polygon : polygons) {
        cells->InsertNextCell(static_cast<int>(polygon.size()));
        for (vtkIdType id : polygon) cells->InsertCellPoint(id);
    }
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(points);
    polyData->SetPolys(cells);
    return polyData;
}

// A closed box of twelve outward triangles; withoutTop leaves the two top
// (z = high) triangles out, which opens it.
inline vtkSmartPointer<vtkPolyData> Box(const glm::dvec3& lo, const glm::dvec3& hi, bool withoutTop = false) {
    auto box = Polygons({{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}},
                        {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                         {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}});
    if (!withoutTop) {
        const vtkIdType top1[3] = {4, 5, 6}, top2[3] = {4, 6, 7};
        box->GetPolys()->InsertNextCell(3, top1);
        box->GetPolys()->InsertNextCell(3, top2);
    }
    return box;
}

// Error lines "* <source line>|<function> <message>" among the log lines.
inline int CountErrorLines(const std::vector<std::string>& lines, const std::string& functionAndMessage) {
    int count = 0;
    for (const std::string& line : lines) {
        const std::size_t star = line.find("* ");
        count += star != std::string::npos && line.ends_with("|" + functionAndMessage);
    }
    return count;
}

// side x side x side float voxels on a unit grid from the origin, each the
// value at its position.
inline vtkSmartPointer<vtkImageData> SampledImage(int side, const std::function<double(const glm::dvec3&)>& value) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(side, side, side);
    image->AllocateScalars(VTK_FLOAT, 1);
    auto* voxel = static_cast<float*>(image->GetScalarPointer());
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) *voxel++ = static_cast<float>(value(glm::dvec3(x, y, z)));
    return image;
}

inline vtkSmartPointer<vtkPolyData> Sphere(double radius, int resolution) {
    auto source = vtkSmartPointer<vtkSphereSource>::New();
    source->SetRadius(radius);
    source->SetThetaResolution(resolution);
    source->SetPhiResolution(resolution);
    source->Update();
    return source->GetOutput();
}

}  // namespace meshtest

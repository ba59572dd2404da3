"""Meshes of the phantom's shapes with VTK, written as legacy poly-data files
in memory: ASCII and binary, file versions 4.2 and 5.1, as the records of a
body-area mesh archive hold them."""

import math
import os

os.environ.setdefault("VTK_SMP_BACKEND_IN_USE", "Sequential")  # same bytes on every run

import numpy as np  # noqa: E402
import vtk  # noqa: E402
from vtk.util import numpy_support  # noqa: E402

# Triangles flying edges makes per mm^2 of surface at a sampling step of 1 mm.
TRIANGLES_PER_AREA_AT_UNIT_STEP = 2.6


def closed_mesh(shape, target_triangles, oversampling):
    """The zero surface of the shape's distance, sampled on a padded grid fine
    enough for oversampling times the target and decimated to the target with
    its volume kept: a fine surface decimated keeps the shape's volume far
    better than a coarse sampling of it (within 1% from 1,500 triangles)."""
    step = math.sqrt(TRIANGLES_PER_AREA_AT_UNIT_STEP * shape.area() / (target_triangles * oversampling))
    lo, hi = shape.bounds()
    lo, hi = lo - 2.5 * step, hi + 2.5 * step  # the surface closes inside the grid
    counts = np.ceil((hi - lo) / step).astype(int) + 1
    axes = [lo[i] + step * np.arange(counts[i]) for i in range(3)]
    z, y, x = np.meshgrid(axes[2], axes[1], axes[0], indexing="ij")
    values = shape.distance(x, y, z).astype(np.float64)

    image = vtk.vtkImageData()
    image.SetDimensions(*[int(c) for c in counts])
    image.SetSpacing(step, step, step)
    image.SetOrigin(*lo)
    image.GetPointData().SetScalars(numpy_support.numpy_to_vtk(values.ravel(), deep=True))

    surface = vtk.vtkFlyingEdges3D()
    surface.SetInputData(image)
    surface.SetValue(0, 0.0)
    surface.ComputeNormalsOff()
    surface.ComputeGradientsOff()
    surface.ComputeScalarsOff()
    surface.Update()
    mesh = surface.GetOutput()
    if mesh.GetNumberOfPolys() > target_triangles:
        decimate = vtk.vtkQuadricDecimation()
        decimate.SetInputData(mesh)
        decimate.SetTargetReduction(1.0 - target_triangles / mesh.GetNumberOfPolys())
        decimate.VolumePreservationOn()
        decimate.Update()
        mesh = decimate.GetOutput()
    return polygons_only(mesh)


def tube_mesh(tube, sides):
    """The tube's wall without caps; the line is cut into pieces no longer
    than the radius so the wall has rings all along it."""
    path = [np.array(tube.points[0])]
    for start, end in zip(tube.points, tube.points[1:]):
        start, end = np.array(start), np.array(end)
        pieces = max(1, int(math.ceil(np.linalg.norm(end - start) / tube.radius)))
        path += [start + (end - start) * (k / pieces) for k in range(1, pieces + 1)]
    points = vtk.vtkPoints()
    for p in path:
        points.InsertNextPoint(*p)
    line = vtk.vtkPolyLine()
    line.GetPointIds().SetNumberOfIds(len(path))
    for i in range(len(path)):
        line.GetPointIds().SetId(i, i)
    lines = vtk.vtkCellArray()
    lines.InsertNextCell(line)
    polyline = vtk.vtkPolyData()
    polyline.SetPoints(points)
    polyline.SetLines(lines)
    filter_ = vtk.vtkTubeFilter()
    filter_.SetInputData(polyline)
    filter_.SetRadius(tube.radius)
    filter_.SetNumberOfSides(sides)
    filter_.CappingOff()
    filter_.Update()
    return polygons_only(filter_.GetOutput())


def polygons_only(mesh):
    """Triangles with merged points and no attributes: what the viewer keeps
    of a record as it stands, so the manifest's counts are the loaded ones."""
    triangles = vtk.vtkTriangleFilter()
    triangles.SetInputData(mesh)
    clean = vtk.vtkCleanPolyData()
    clean.SetInputConnection(triangles.GetOutputPort())
    clean.Update()
    result = vtk.vtkPolyData()
    result.SetPoints(clean.GetOutput().GetPoints())
    result.SetPolys(clean.GetOutput().GetPolys())
    return result


def empty_mesh():
    return vtk.vtkPolyData()


# Record formats in turn: (file type, file version).
FORMATS = [(vtk.VTK_ASCII, 42), (vtk.VTK_BINARY, 42), (vtk.VTK_ASCII, 51), (vtk.VTK_BINARY, 51)]


def legacy_bytes(mesh, index):
    file_type, version = FORMATS[index % len(FORMATS)]
    writer = vtk.vtkPolyDataWriter()
    writer.SetInputData(mesh)
    writer.WriteToOutputStringOn()
    writer.SetFileType(file_type)
    writer.SetFileVersion(version)
    writer.SetHeader("phantom structure")
    writer.Write()
    output = writer.GetOutputStdString()
    # The bindings hand ASCII files over as text and binary ones as bytes.
    return output.encode("latin-1") if isinstance(output, str) else output


def measures(mesh):
    """Points, triangles and the enclosed volume (None without triangles)."""
    volume = None
    if mesh.GetNumberOfPolys() > 0:
        mass = vtk.vtkMassProperties()
        mass.SetInputData(mesh)
        mass.Update()
        volume = mass.GetVolume()
    return mesh.GetNumberOfPoints(), mesh.GetNumberOfPolys(), volume


def bounds(mesh):
    return list(mesh.GetBounds()) if mesh.GetNumberOfPoints() else []

"""The body-area scans of the phantom below "Viewer/Scans/": a CT series per
DICOM area (with its "SeriesInstanceUID.xml"), bitmap slices and tumour
overlays per bitmap area, "SliceThicknesses.xml", and the reference head
volume "avg152T1.nii.gz".

The one folder is spelled "Scans"; the bitmap loader's lower-case
"Viewer\\scans\\<n>" resolves to it. The DICOM walk of the body-area loader
reads the whole folder, so every other file here must fail as DICOM cleanly.
"""

import hashlib
import os
import random
import sys
from dataclasses import dataclass

os.environ.setdefault("VTK_SMP_BACKEND_IN_USE", "Sequential")  # same bytes on every run

import numpy as np  # noqa: E402
import vtk  # noqa: E402
from vtk.util import numpy_support  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "tools"))
import dicom_fixtures  # noqa: E402  (the project's one DICOM writer)

import raster  # noqa: E402
from anatomy import BLOOD, BONE, FAT, LUNG, SOFT_TISSUE  # noqa: E402
from shapes import Ellipsoid  # noqa: E402

SCANS = os.path.join("Viewer", "Scans")
REFERENCE_NAME = "avg152T1.nii.gz"
REFERENCE_DIMS, REFERENCE_SPACING, REFERENCE_ORIGIN = (91, 109, 91), 2.0, (-90.0, -126.0, -72.0)
OVERLAY_RED, OVERLAY_ALPHA = 250, 192  # a bright lesion, mostly opaque over the target


@dataclass
class DicomScan:
    area: int
    dims: tuple  # x, y, z
    spacing: tuple  # x, y, z in mm
    dtype: str  # "uint16" or "int16"


@dataclass
class BitmapScan:
    area: int
    dims: tuple
    spacing: tuple
    overlay_slices: int  # at most this many slices per tumour stage get overlays


SCAN_PROFILES = {
    "tiny": ([DicomScan(2, (64, 64, 30), (2.0, 2.0, 4.0), "uint16")],
             [BitmapScan(1, (64, 64, 8), (2.0, 2.0, 8.0), 4)]),
    "default": ([DicomScan(2, (256, 256, 150), (1.37, 1.37, 2.0), "uint16")],
                [BitmapScan(1, (256, 256, 25), (1.0, 1.0, 8.0), 4)]),
    "bench": ([DicomScan(1, (512, 512, 300), (400.0 / 512, 400.0 / 512, 400.0 / 300), "int16")], []),
}


def digest(*parts):
    h = hashlib.sha256()
    for part in parts:
        h.update(part if isinstance(part, bytes) else repr(part).encode())
    return h


def content_uid(kind, *parts):
    """A UID below the fixtures' root derived from the content: a changed scan
    gets a new UID, an unchanged one keeps it (the viewer keys its series
    cache by the Series Instance UID). 29 digits leave room for the
    instance number of the SOP Instance UIDs within 64 characters."""
    number = int(digest(kind, *parts).hexdigest(), 16) % 10 ** 28 + 10 ** 28
    return dicom_fixtures.uid(kind, number)


def area_structures(profile, number):
    return [r.structure for r in profile.records.get(number, []) if r.structure is not None]


def seed_of(profile_name, area):
    return int(digest(profile_name, area).hexdigest()[:8], 16)


def write_xml(path, text):
    with open(path, "w", newline="\n") as file:
        file.write('<?xml version="1.0" encoding="UTF-8"?>\n' + text)


def write_dicom_scan(profile, scan, out, manifest):
    grid = raster.Grid(scan.dims, scan.spacing)
    voxels = raster.area_scan(grid, area_structures(profile, scan.area), seed_of(profile.name, scan.area),
                              np.dtype(scan.dtype))
    area = next(a for a in profile.areas if a.number == scan.area)
    geometry = dicom_fixtures.Geometry(spacing=scan.spacing, origin=(0.0, 0.0, 0.0))
    study_uid = content_uid(2, profile.name, voxels.tobytes(), scan)
    series_uid = content_uid(3, profile.name, voxels.tobytes(), scan)
    identity = dicom_fixtures.Identity(
        patient_id="PHANTOM", patient_name="Phantom^Reference", patient_age=None, study_uid=study_uid,
        study_date="20260101", study_time="090000", study_description="Phantom reference anatomy",
        accession_number="", series_uid=series_uid, series_number=str(scan.area), series_date="20260101",
        series_time="090000", series_description="Phantom " + area.name)
    order = list(range(scan.dims[2]))
    random.Random(series_uid).shuffle(order)  # names that do not sort in slice order
    names = ["IM%04d" % (n + 1) for n in order]
    folder = os.path.join(out, SCANS, str(scan.area))
    dicom_fixtures.write_series(folder, voxels, geometry, identity, names=names,
                                attributes={"WindowCenter": "128", "WindowWidth": "256"})
    write_xml(os.path.join(folder, "SeriesInstanceUID.xml"), '<DicomSeries SeriesInstanceUID="%s"/>\n' % series_uid)
    manifest.append(dict(area=scan.area, folder="/".join((SCANS.replace(os.sep, "/"), str(scan.area))),
                         dims=list(scan.dims), spacing=list(scan.spacing), dtype=scan.dtype, study_uid=study_uid,
                         series_uid=series_uid, files=names))


def vtk_image(pixels):
    """A one-slice VTK image of (rows, columns, components) bytes, rows
    reversed: VTK's first row is the bottom one, and the viewer's first row
    is the picture's top one (SOIL reads from the top)."""
    rows, columns, components = pixels.shape
    image = vtk.vtkImageData()
    image.SetDimensions(columns, rows, 1)
    array = numpy_support.numpy_to_vtk(np.ascontiguousarray(pixels[::-1]).reshape(-1, components), deep=True,
                                       array_type=vtk.VTK_UNSIGNED_CHAR)
    image.GetPointData().SetScalars(array)
    return image


def write_picture(writer, path, pixels):
    writer.SetInputData(vtk_image(pixels))
    writer.SetFileName(path)
    writer.Write()


def overlays_of(profile, scan, grid, folder):
    """RGBA overlays on the target of each tumour stage of the area, on the
    slices nearest the target's centre, named <uid7>.<sss>.<side>.png with
    sss the bitmap volume's z index. L covers the part of the target on the
    patient's left (the larger x, under the viewer's "L"), R the part on the
    right."""
    structures = {x.uid: x for x in area_structures(profile, scan.area)}
    written, seen, stage_ids = [], set(), set()
    for stage in profile.stages:
        first_record = stage["id"] not in stage_ids  # the viewer keeps a stage's first record
        stage_ids.add(stage["id"])
        target = structures.get(stage["target"])
        if not first_record or stage["area"] != scan.area or target is None or target.uid in seen:
            continue
        seen.add(target.uid)
        present = [k for k in range(grid.dims[2]) if raster.coverage(grid, target.shape, k).max() > 0.5]
        centre_k = target.shape.inside_point()[2] / grid.spacing[2]
        chosen = sorted(sorted(present, key=lambda k: (abs(k - centre_k), k))[:scan.overlay_slices])
        midline = grid.extent()[0] / 2
        columns = np.arange(grid.dims[0]) * grid.spacing[0]
        for k in chosen:
            alpha = raster.coverage(grid, target.shape, k) * OVERLAY_ALPHA
            for side, half in (("L", columns >= midline), ("R", columns < midline)):
                sided = np.where(half[None, :], alpha, 0.0)
                if sided.max() <= 0:
                    continue
                pixels = np.zeros(sided.shape + (4,), np.uint8)
                pixels[..., 0] = OVERLAY_RED
                pixels[..., 3] = np.rint(sided).astype(np.uint8)
                name = "%07d.%03d.%s.png" % (target.uid, k, side)
                write_picture(vtk.vtkPNGWriter(), os.path.join(folder, name), pixels)
                written.append(dict(file=name, uid=target.uid, slice=k, side=side, stage=stage["id"]))
    return written


def write_bitmap_scan(profile, scan, out, manifest):
    grid = raster.Grid(scan.dims, scan.spacing)
    voxels = raster.area_scan(grid, area_structures(profile, scan.area), seed_of(profile.name, scan.area),
                              np.uint8)
    folder = os.path.join(out, SCANS, str(scan.area))
    os.makedirs(os.path.join(folder, "Dynamic"), exist_ok=True)
    # Leading zeros: the loader stacks the names in byte-wise order.
    names = ["%03d.bmp" % (k + 1) for k in range(scan.dims[2])]
    writer = vtk.vtkBMPWriter()
    for k, name in enumerate(names):
        write_picture(writer, os.path.join(folder, name), np.repeat(voxels[k][..., None], 3, axis=2))
    overlays = overlays_of(profile, scan, grid, os.path.join(folder, "Dynamic"))
    manifest.append(dict(area=scan.area, folder="/".join((SCANS.replace(os.sep, "/"), str(scan.area))),
                         dims=list(scan.dims), spacing=list(scan.spacing), files=names, overlays=overlays))


def write_slice_thicknesses(dicom_scans, bitmap_scans, out):
    """The bitmap areas' spacing, and a window per area as fractions of the
    0-255 range the loaders scale to 0-1."""
    lines = ["<SliceThicknesses>"]
    for scan in bitmap_scans:
        lines.append('  <BodyArea Area="%d" SliceThickness="%g" ScaleX="%g" ScaleY="%g">' % (
            scan.area, scan.spacing[2], scan.dims[0] * scan.spacing[0], scan.dims[1] * scan.spacing[1]))
        lines.append('    <Texture WindowCenter="0.45" WindowWidth="0.9"/>')
        lines.append("  </BodyArea>")
    for scan in dicom_scans:
        lines.append('  <BodyArea Area="%d">' % scan.area)
        lines.append('    <Texture WindowCenter="0.5" WindowWidth="1"/>')
        lines.append("  </BodyArea>")
    lines.append("</SliceThicknesses>")
    write_xml(os.path.join(out, SCANS, "SliceThicknesses.xml"), "\n".join(lines) + "\n")


def reference_head():
    """A T1-like head in the reference grid's index space (mm from the first
    voxel): scalp, a dark skull, grey and white matter, dark ventricles."""
    extent = np.array(REFERENCE_DIMS, float) * REFERENCE_SPACING
    c = extent / 2 + np.array([0.0, 8.0, 6.0])
    return [(Ellipsoid(c, (78, 96, 80)), FAT), (Ellipsoid(c, (72, 90, 74)), LUNG),
            (Ellipsoid(c, (66, 84, 68)), SOFT_TISSUE), (Ellipsoid(c, (52, 68, 52)), BLOOD),
            (Ellipsoid(c + (-8, 0, 6), (5, 20, 8)), LUNG), (Ellipsoid(c + (8, 0, 6), (5, 20, 8)), LUNG),
            (Ellipsoid(c + (0, 40, -44), (30, 20, 14)), BONE)]


def write_reference(profile_name, out, manifest):
    grid = raster.Grid(REFERENCE_DIMS, (REFERENCE_SPACING,) * 3)
    voxels = raster.with_noise(raster.class_volume(grid, reference_head(), outline=False),
                               seed_of(profile_name, "reference"), np.uint8)
    image = vtk.vtkImageData()
    image.SetDimensions(*REFERENCE_DIMS)
    image.SetSpacing(REFERENCE_SPACING, REFERENCE_SPACING, REFERENCE_SPACING)
    image.SetOrigin(*REFERENCE_ORIGIN)
    image.GetPointData().SetScalars(numpy_support.numpy_to_vtk(voxels.ravel(), deep=True,
                                                               array_type=vtk.VTK_UNSIGNED_CHAR))
    writer = vtk.vtkNIFTIImageWriter()
    writer.SetInputData(image)
    writer.SetFileName(os.path.join(out, SCANS, REFERENCE_NAME))
    writer.Write()
    manifest.update(file="/".join((SCANS.replace(os.sep, "/"), REFERENCE_NAME)), dims=list(REFERENCE_DIMS),
                    spacing=[REFERENCE_SPACING] * 3)


def generate(profile, out, manifest):
    dicom_scans, bitmap_scans = SCAN_PROFILES[profile.name]
    os.makedirs(os.path.join(out, SCANS), exist_ok=True)
    scans = manifest.setdefault("scans", dict(dicom=[], bitmaps=[], reference={}))
    for scan in dicom_scans:
        write_dicom_scan(profile, scan, out, scans["dicom"])
    for scan in bitmap_scans:
        write_bitmap_scan(profile, scan, out, scans["bitmaps"])
    write_slice_thicknesses(dicom_scans, bitmap_scans, out)
    write_reference(profile.name, out, scans["reference"])

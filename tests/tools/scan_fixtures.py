"""Body-area scan folders, written through dicom_fixtures' writer: a working
directory's "Viewer/Scans/" with a CT series in area 7's folder and a small
series in area 2's folder that area 8 names. Called by
dicom_fixtures.test_files."""
import os

import numpy as np

from dicom_fixtures import Geometry, Identity, uid, write_series

AREA7_UID = uid(40, 1)
AREA2_UID = uid(40, 2)

# Area 7's series: 12 columns by 10 rows, 5 slices 5 mm apart along y while
# each file says Slice Thickness 2; stored unsigned with Rescale Intercept
# -1024, so the modality values run from -124 to 475.
AREA7_GEOMETRY = Geometry(spacing=(0.75, 0.5, 5.0), origin=(-20.5, 10.25, -40.0), row=(1.0, 0.0, 0.0),
                          column=(0.0, 0.0, -1.0))
# File names in another order than the slices: slice i goes to SHUFFLED[i].
SHUFFLED = ['c.dcm', 'e.dcm', 'a.dcm', 'd.dcm', 'b.dcm']


def area7_values(slices=5):
    """Stored values (z, rows, columns); no random numbers, so the volume's
    hash stays the same whatever numpy's generators do."""
    z, y, x = np.mgrid[0:slices, 0:10, 0:12]
    return (900 + (x * 7 + y * 13 + z * 101) % 600).astype(np.uint16)


def write_uid_file(path, series_uid):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(f'<DicomSeries SeriesInstanceUID="{series_uid}"/>\n')


def area7(scans):
    folder = os.path.join(scans, '7')
    identity = Identity(patient_id='FX-SCANS', study_uid=uid(40), series_uid=AREA7_UID, series_number='7')
    values = area7_values(6)
    attributes = {'RescaleIntercept': '-1024', 'SliceThickness': '2'}
    paths = write_series(folder, values[:5], AREA7_GEOMETRY, identity, attributes=attributes,
                         name='written{:04d}.dcm')
    for path, name in zip(paths, SHUFFLED):
        os.rename(path, os.path.join(folder, name))
    # A sixth slice of the same series without a SOP Instance UID: the walk
    # must pass it over, or the volume gains a slice.
    origin = np.array(AREA7_GEOMETRY.origin) + 5 * AREA7_GEOMETRY.spacing[2] * AREA7_GEOMETRY.normal()
    geometry = Geometry(spacing=AREA7_GEOMETRY.spacing, origin=tuple(origin), row=AREA7_GEOMETRY.row,
                        column=AREA7_GEOMETRY.column)
    write_series(folder, values[5:], geometry, identity, attributes={**attributes, 'SOPInstanceUID': None},
                 name='no-sop-instance-uid.dcm', first_instance=6)
    with open(os.path.join(folder, 'notes.txt'), 'w') as f:
        f.write('Scan notes beside the series: not a DICOM file.\n' * 8)
    write_uid_file(os.path.join(folder, 'SeriesInstanceUID.xml'), AREA7_UID)


def area2_for_area8(scans):
    identity = Identity(patient_id='FX-SCANS', study_uid=uid(40), series_uid=AREA2_UID, series_number='2')
    z, y, x = np.mgrid[0:3, 0:8, 0:8]
    write_series(os.path.join(scans, '2'), (x + y * 8 + z * 64).astype(np.uint16), Geometry(spacing=(1, 1, 3)),
                 identity)
    write_uid_file(os.path.join(scans, '8', 'SeriesInstanceUID.xml'), AREA2_UID)


def scan_folders(out):
    scans = os.path.join(out, 'bodyarea', 'Viewer', 'Scans')
    area7(scans)
    area2_for_area8(scans)

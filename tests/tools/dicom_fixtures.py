#!/usr/bin/python3
"""The project's one DICOM writer: generated test files for the import tests.

pydicom writes every series; DCMTK's dcmcjpeg, dcmcjpls, dcmcrle and img2dcm
make the compressed and colour variants from them. Nothing made here is
committed: the tests run this as a CTest fixture set-up into the build tree.

Usage: dicom_fixtures.py OUT_DIR              the test files (series <= 64x64x20)
       dicom_fixtures.py --benchmark OUT_DIR  300 CT slices of 512x512, a
                                              3,000-file folder of 3 series,
                                              and 300 patients of 10 images

As a module, write_series() writes one series from voxels and geometry, and
write_image() one file from its attributes.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field, replace

import numpy as np
import pydicom
import pydicom.data
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import (CTImageStorage, ExplicitVRLittleEndian, ImplicitVRLittleEndian,
                         PYDICOM_IMPLEMENTATION_UID, RTDoseStorage, RTStructureSetStorage,
                         UltrasoundImageStorage)

UID_ROOT = '1.2.826.0.1.3680043.10.1447.'


def uid(*parts):
    """A fixed UID below the fixtures' root, so reruns write the same files."""
    return UID_ROOT + '.'.join(str(p) for p in parts)


@dataclass
class Identity:
    """Who and what a series belongs to. A value of None leaves the
    attribute out of the files; an empty text writes it empty."""
    patient_id: str = 'FX-001'
    patient_name: str = 'Fixture^Patient'
    patient_sex: str = 'O'
    patient_age: str = '042Y'
    study_uid: str = uid(1)
    study_date: str = '20240102'
    study_time: str = '101500'
    study_description: str = 'Fixture study'
    study_id: str = '1'
    accession_number: str = 'ACC1'
    series_uid: str = uid(1, 1)
    series_number: str = '3'
    series_date: str = '20240102'
    series_time: str = '101500'
    series_description: str = 'Fixture series'
    modality: str = 'CT'
    sop_class_uid: str = CTImageStorage

    def attributes(self):
        named = {
            'PatientID': self.patient_id, 'PatientName': self.patient_name,
            'PatientSex': self.patient_sex, 'PatientAge': self.patient_age,
            'StudyInstanceUID': self.study_uid, 'StudyDate': self.study_date,
            'StudyTime': self.study_time, 'StudyDescription': self.study_description,
            'StudyID': self.study_id, 'AccessionNumber': self.accession_number,
            'SeriesInstanceUID': self.series_uid, 'SeriesNumber': self.series_number,
            'SeriesDate': self.series_date, 'SeriesTime': self.series_time,
            'SeriesDescription': self.series_description, 'Modality': self.modality,
            'SOPClassUID': self.sop_class_uid,
        }
        return {k: v for k, v in named.items() if v is not None}


@dataclass
class Geometry:
    """Where the voxels lie: spacing (x, y, z) in mm, the first slice's
    position, and the row and column direction cosines."""
    spacing: tuple = (1.0, 1.0, 1.0)
    origin: tuple = (0.0, 0.0, 0.0)
    row: tuple = (1.0, 0.0, 0.0)
    column: tuple = (0.0, 1.0, 0.0)
    extra: dict = field(default_factory=dict)

    def normal(self):
        return np.cross(np.array(self.row, float), np.array(self.column, float))

    def slice_attributes(self, index):
        position = np.array(self.origin, float) + index * self.spacing[2] * self.normal()
        return {
            'ImagePositionPatient': [f'{v:.6g}' for v in position],
            'ImageOrientationPatient': [f'{v:.6g}' for v in (*self.row, *self.column)],
            # Rows first: the spacing between rows is y.
            'PixelSpacing': [f'{self.spacing[1]:.6g}', f'{self.spacing[0]:.6g}'],
            'SliceThickness': f'{self.spacing[2]:.6g}',
        }


def _pixel_attributes(pixels):
    pixels = np.asarray(pixels)
    signed = pixels.dtype.kind == 'i'
    return {
        'Rows': pixels.shape[0], 'Columns': pixels.shape[1],
        'SamplesPerPixel': 1, 'PhotometricInterpretation': 'MONOCHROME2',
        'BitsAllocated': 16, 'BitsStored': 16, 'HighBit': 15,
        'PixelRepresentation': 1 if signed else 0,
        'PixelData': pixels.astype('<i2' if signed else '<u2').tobytes(),
    }


def write_image(path, attributes, implicit_vr=False, elements=()):
    """One Part 10 file: `attributes` maps keywords to values (None leaves
    one out); `elements` adds (tag, VR, value) triples, private ones among
    them. Returns the path."""
    dataset = Dataset()
    for keyword, value in attributes.items():
        if value is not None:
            setattr(dataset, keyword, value)
    for tag, vr, value in elements:
        dataset.add_new(tag, vr, value)
    if 'PixelData' in dataset and dataset['PixelData'].VR == 'UN':
        dataset['PixelData'].VR = 'OW'
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = attributes.get('SOPClassUID') or CTImageStorage
    meta.MediaStorageSOPInstanceUID = attributes.get('SOPInstanceUID') or uid(9, 9)
    meta.TransferSyntaxUID = ImplicitVRLittleEndian if implicit_vr else ExplicitVRLittleEndian
    meta.ImplementationClassUID = PYDICOM_IMPLEMENTATION_UID
    dataset.file_meta = meta
    dataset.is_little_endian = True
    dataset.is_implicit_VR = implicit_vr
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    dataset.save_as(path, write_like_original=False)
    return path


def write_series(folder, voxels, geometry=Geometry(), identity=Identity(), attributes=None,
                 name='slice{:04d}.dcm', first_instance=1, names=None):
    """One series from voxels (z, y, x; signed or unsigned 16-bit values)
    laid out by `geometry`: one file per slice, instance numbers from
    `first_instance`, SOP Instance UIDs derived from the Series Instance UID.
    `attributes` adds or overrides keywords in every file. The files are
    named by the `name` pattern, or by `names` (one per slice) when given.
    Returns the paths in slice order."""
    voxels = np.asarray(voxels)
    paths = []
    for index in range(voxels.shape[0]):
        instance = first_instance + index
        values = identity.attributes()
        values.update(geometry.slice_attributes(index))
        values.update(geometry.extra)
        values.update({
            'SOPInstanceUID': f'{identity.series_uid or uid(0)}.{instance}',
            'InstanceNumber': str(instance),
            'AcquisitionNumber': '1',
            'RescaleIntercept': '0', 'RescaleSlope': '1',
            'WindowCenter': '40', 'WindowWidth': '400',
        })
        values.update(_pixel_attributes(voxels[index]))
        values.update(attributes or {})
        file_name = names[index] if names is not None else name.format(index)
        paths.append(write_image(os.path.join(folder, file_name), values))
    return paths


def ramp_volume(slices, rows, columns, seed=0):
    """Voxels with a ramp and some noise, different on every slice."""
    generator = np.random.default_rng(seed)
    z, y, x = np.mgrid[0:slices, 0:rows, 0:columns]
    values = (x * 7 + y * 3 + z * 50 - 500) + generator.integers(-20, 20, size=(slices, rows, columns))
    return values.astype(np.int16)


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def compressed_copies(source, out):
    """The source series through each of DCMTK's lossless encoders."""
    encoders = {'ct-jpeg-lossless': ['dcmcjpeg', '+e1'], 'ct-jpegls': ['dcmcjpls', '+el'],
                'ct-rle': ['dcmcrle']}
    for folder, command in encoders.items():
        target = os.path.join(out, folder)
        os.makedirs(target, exist_ok=True)
        for name in sorted(os.listdir(source)):
            run(*command, os.path.join(source, name), os.path.join(target, name))


def write_bmp(path, rgb):
    """A 24-bit bottom-up BMP of an (rows, columns, 3) byte array."""
    rows, columns, _ = rgb.shape
    stride = (columns * 3 + 3) & ~3
    body = bytearray()
    for row in rgb[::-1]:
        line = row[:, ::-1].astype(np.uint8).tobytes()  # BGR
        body += line + b'\0' * (stride - len(line))
    header = b'BM' + (54 + len(body)).to_bytes(4, 'little') + b'\0' * 4 + (54).to_bytes(4, 'little')
    info = ((40).to_bytes(4, 'little') + columns.to_bytes(4, 'little') + rows.to_bytes(4, 'little')
            + (1).to_bytes(2, 'little') + (24).to_bytes(2, 'little') + b'\0' * 24)
    with open(path, 'wb') as f:
        f.write(header + info + body)


def rgb_capture(out):
    """A colour secondary capture made by img2dcm from a picture."""
    folder = os.path.join(out, 'rgb')
    os.makedirs(folder, exist_ok=True)
    y, x = np.mgrid[0:32, 0:48]
    rgb = np.stack([x * 5, y * 7, (x + y) * 3], axis=-1) % 256
    with tempfile.TemporaryDirectory() as scratch:
        bmp = os.path.join(scratch, 'capture.bmp')
        write_bmp(bmp, rgb)
        run('img2dcm', '-i', 'BMP', bmp, os.path.join(folder, 'capture.dcm'),
            '-k', 'PatientID=FX-RGB', '-k', 'PatientName=Fixture^Rgb',
            '-k', f'StudyInstanceUID={uid(5)}', '-k', f'SeriesInstanceUID={uid(5, 1)}',
            '-k', 'SeriesNumber=1', '-k', 'Modality=OT')


def palette_series(out):
    """A PALETTE COLOR series: 8-bit indices into 16-bit red, green and blue tables."""
    identity = Identity(patient_id='FX-PALETTE', study_uid=uid(10), series_uid=uid(10, 1), series_number='1',
                        series_description='Palette series', modality='US',
                        sop_class_uid=UltrasoundImageStorage)
    z, y, x = np.mgrid[0:3, 0:16, 0:24]
    indices = ((x * 10 + y * 3 + z * 40) % 256).astype(np.uint8)
    entries = np.arange(256, dtype=np.uint32)
    tables = {'Red': entries * 257, 'Green': (255 - entries) * 257, 'Blue': (entries * 2 % 256) * 257}
    for index in range(indices.shape[0]):
        attributes = identity.attributes()
        attributes.update(Geometry().slice_attributes(index))
        attributes.update({
            'SOPInstanceUID': f'{identity.series_uid}.{index + 1}', 'InstanceNumber': str(index + 1),
            'Rows': 16, 'Columns': 24, 'SamplesPerPixel': 1, 'PhotometricInterpretation': 'PALETTE COLOR',
            'BitsAllocated': 8, 'BitsStored': 8, 'HighBit': 7, 'PixelRepresentation': 0,
            'PixelData': indices[index].tobytes(),
        })
        for colour, table in tables.items():
            attributes[f'{colour}PaletteColorLookupTableDescriptor'] = [256, 0, 16]
            attributes[f'{colour}PaletteColorLookupTableData'] = table.astype('<u2').tobytes()
        write_image(os.path.join(out, 'palette', f'slice{index}.dcm'), attributes)


def one_slice(path, identity, instance=1, attributes=None, elements=(), implicit_vr=False):
    """A single small slice of `identity`'s series."""
    values = identity.attributes()
    values.update(Geometry().slice_attributes(instance - 1))
    values.update({'SOPInstanceUID': f'{identity.series_uid or uid(0)}.{instance}',
                   'InstanceNumber': str(instance)})
    values.update(_pixel_attributes(ramp_volume(1, 8, 8, seed=instance)[0]))
    values.update(attributes or {})
    return write_image(path, values, implicit_vr=implicit_vr, elements=elements)


def filing_cases(out):
    """The small files of the filing table, one folder per case."""
    folder = os.path.join(out, 'filing')

    # One Patient ID, names that differ in case and inner spaces; a trailing
    # space is padding and joins the first.
    names = ['Doe^Jane', 'DOE^JANE', 'Doe^Jane Ann', 'Doe^Jane  Ann', 'Doe^Jane ']
    for index, name in enumerate(names):
        identity = Identity(patient_id='FX-NAMES', patient_name=name, study_uid=uid(2, index),
                            series_uid=uid(2, index, 1))
        one_slice(os.path.join(folder, 'names', f'name{index}.dcm'), identity)

    # No Study Instance UID at all: both files go to the study with the empty UID.
    for index in range(2):
        identity = Identity(patient_id='FX-NOSTUDY', study_uid=None, series_uid=uid(3, index))
        one_slice(os.path.join(folder, 'no-study-uid', f'file{index}.dcm'), identity)

    # A present but empty Series Instance UID.
    for index in range(2):
        identity = Identity(patient_id='FX-NOSERIES', study_uid=uid(4), series_uid='')
        one_slice(os.path.join(folder, 'empty-series-uid', f'file{index}.dcm'), identity,
                  instance=index + 1, attributes={'SOPInstanceUID': uid(4, 9, index)})

    # Files a scan must pass over, beside one it files.
    skipped = os.path.join(folder, 'skipped')
    one_slice(os.path.join(skipped, 'valid.dcm'), Identity(patient_id='FX-SKIP', series_uid=uid(6, 1)))
    one_slice(os.path.join(skipped, 'empty-sop.dcm'), Identity(patient_id='FX-SKIP', series_uid=uid(6, 2)),
              attributes={'SOPInstanceUID': ''})
    one_slice(os.path.join(skipped, '.hidden.dcm'), Identity(patient_id='FX-SKIP', series_uid=uid(6, 3)))
    with open(os.path.join(skipped, 'not-dicom.txt'), 'w') as f:
        f.write('Not a DICOM file, only some text that happens to lie in the folder.\n' * 4)

    # Series key parts left out.
    one_slice(os.path.join(folder, 'sparse', 'sparse.dcm'),
              Identity(patient_id='FX-SPARSE', study_uid=uid(7), series_uid=uid(7, 1), series_number=None,
                       series_date=None, series_time=None, modality='MR'))

    # Diffusion attributes without their private creators, implicit VR: only
    # the dictionary can tell their VR.
    one_slice(os.path.join(folder, 'implicit-private.dcm'),
              Identity(patient_id='FX-PRIVATE', study_uid=uid(8), series_uid=uid(8, 1)), implicit_vr=True,
              elements=[(0x001910BB, 'DS', '0.25'), (0x00431039, 'FL', 1000.0), (0x20011003, 'FL', 800.0)])

    # A Series Instance UID at the top level and inside a sequence item.
    reference = Dataset()
    reference.SeriesInstanceUID = uid(9, 7)
    one_slice(os.path.join(folder, 'save-as.dcm'),
              Identity(patient_id='FX-SAVE', study_uid=uid(9), series_uid=uid(9, 1)),
              attributes={'ReferencedSeriesSequence': Sequence([reference]),
                          'ImageComments': 'A comment long enough to stay on disk while filing'})


def rt_study(out):
    """One radiotherapy study in one folder, whose file names put the
    structure set first, then the CT, then the dose grid: filed in folder
    order, the study lists its series so. The structure set has no pixel
    data and no Series Description."""
    folder = os.path.join(out, 'rt-study')
    base = Identity(patient_id='FX-RT', patient_name='Radio^Therapy', study_uid=uid(40),
                    study_description='RT plan study')
    structures = replace(base, series_uid=uid(40, 1), series_number='1', series_description=None,
                         modality='RTSTRUCT', sop_class_uid=RTStructureSetStorage)
    roi = Dataset()
    roi.ROINumber = '1'
    roi.ReferencedFrameOfReferenceUID = uid(40, 9)
    roi.ROIName = 'GTV'
    roi.ROIGenerationAlgorithm = 'MANUAL'
    values = structures.attributes()
    values.update({'SOPInstanceUID': uid(40, 1, 1), 'InstanceNumber': '1', 'StructureSetLabel': 'Plan',
                   'StructureSetDate': '20240102', 'StructureSetTime': '101500',
                   'StructureSetROISequence': Sequence([roi])})
    write_image(os.path.join(folder, '1-structures.dcm'), values)
    ct = replace(base, series_uid=uid(40, 2), series_number='2', series_description='Planning CT')
    # Values from about -220 to 200: inside the series' window of 40 and 400.
    write_series(folder, ramp_volume(4, 16, 16, seed=40) + 300, Geometry(spacing=(1.0, 1.0, 2.0)), ct,
                 name='2-ct{:04d}.dcm')
    from series_fixtures import write_dose
    dose = replace(base, series_uid=uid(40, 3), series_number='3', series_description='Plan dose',
                   modality='RTDOSE', sop_class_uid=RTDoseStorage)
    write_dose(os.path.join(folder, '3-dose.dcm'), dose, 32, 32, '0.001')


def test_files(out):
    ct = Identity()
    ct_volume = ramp_volume(12, 32, 32)
    write_series(os.path.join(out, 'ct'), ct_volume, Geometry(spacing=(0.7, 0.7, 2.5), origin=(-11, -11, -20)), ct)
    # A second series of the same study.
    scout = replace(ct, series_uid=uid(1, 2), series_number='4', series_description='Second series')
    write_series(os.path.join(out, 'ct-second'), ramp_volume(4, 16, 16, seed=1), Geometry(), scout)
    compressed_copies(os.path.join(out, 'ct'), out)
    # The same pixels shown inverted: MONOCHROME1 maps the smallest value to white.
    twin = replace(ct, series_uid=uid(1, 3), series_number='5', series_description='Monochrome1 twin')
    write_series(os.path.join(out, 'ct-mono1'), ct_volume, Geometry(spacing=(0.7, 0.7, 2.5), origin=(-11, -11, -20)),
                 twin, attributes={'PhotometricInterpretation': 'MONOCHROME1'})
    palette_series(out)
    # A picture twice as wide as it is high, all one value above its window.
    wide = replace(ct, series_uid=uid(1, 4), series_number='6', series_description='Wide picture')
    write_series(os.path.join(out, 'wide-64x32'), np.full((1, 32, 64), 1000, np.int16), Geometry(), wide)
    rgb_capture(out)
    rt_study(out)
    filing_cases(out)
    from series_fixtures import series_loading_cases
    series_loading_cases(out)
    from scan_fixtures import scan_folders
    scan_folders(out)
    from pixel_fault_fixtures import pixel_fault_cases
    pixel_fault_cases(out)
    with open(os.path.join(out, 'pydicom-files.txt'), 'w') as f:
        for path in sorted(pydicom.data.get_testdata_files()):
            f.write(path + '\n')


def benchmark_files(out):
    """300 CT slices of 512x512, a folder of 3,000 files in 3 series, and a
    folder of 300 patients with one 10-image series of 32x32 each."""
    base = ramp_volume(1, 512, 512)[0]
    write_series(os.path.join(out, 'ct300'), np.broadcast_to(base, (300, 512, 512)),
                 Geometry(spacing=(0.7, 0.7, 1.0)), Identity(patient_id='FX-BENCH', study_uid=uid(20),
                                                             series_uid=uid(20, 1)))
    small = ramp_volume(1, 128, 128)[0]
    for index in range(3):
        identity = Identity(patient_id='FX-BENCH', study_uid=uid(21), series_uid=uid(21, index + 1),
                            series_number=str(index + 1))
        write_series(os.path.join(out, 'folder3000'), np.broadcast_to(small, (1000, 128, 128)),
                     Geometry(spacing=(1.0, 1.0, 1.0), origin=(0, 0, index * 2000)), identity,
                     name=f'series{index + 1}-{{:04d}}.dcm')
    tiny = ramp_volume(1, 32, 32)[0]
    for index in range(300):
        identity = Identity(patient_id=f'FX-P{index:03d}', patient_name=f'Bench^Patient{index:03d}',
                            study_uid=uid(22, index), series_uid=uid(22, index, 1))
        write_series(os.path.join(out, 'patients300'), np.broadcast_to(tiny, (10, 32, 32)), Geometry(), identity,
                     name=f'patient{index:03d}-{{:02d}}.dcm')


def main(argv):
    benchmark = len(argv) == 3 and argv[1] == '--benchmark'
    if not benchmark and len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[-1]
    # Written beside the target and moved in at the end: a test never sees
    # half a set, and a rerun replaces the old one.
    parent = os.path.dirname(os.path.abspath(out))
    os.makedirs(parent, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix='.dicom-fixtures-', dir=parent)
    try:
        (benchmark_files if benchmark else test_files)(scratch)
        shutil.rmtree(out, ignore_errors=True)
        os.rename(scratch, out)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

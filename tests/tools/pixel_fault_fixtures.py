"""Files whose header claims more than their pixel data holds, or geometry
no slice can stand on: a compressed dose grid with RLE segment offsets
pointing outside their fragments, small RLE and JPEG-LS files claiming
65535 x 65535 pictures, and series with "nan" and "inf" geometry. Called by
dicom_fixtures.test_files."""
import os
import struct
import tempfile

import numpy as np
import pydicom
from pydicom.dataelem import RawDataElement
from pydicom.encaps import encapsulate, generate_pixel_data_frame
from pydicom.uid import RTDoseStorage

from dicom_fixtures import Geometry, Identity, ramp_volume, run, uid, write_image, write_series

RLE_FRAMES, RLE_SIZE = 15, 10


def fault_identity(number, **changes):
    return Identity(patient_id='FX-FAULT', study_uid=uid(40), series_uid=uid(40, number),
                    series_number=str(number), **changes)


def rewrite_fragments(path, change):
    """Rewrites the encapsulated frames of `path` through change(frames)."""
    dataset = pydicom.dcmread(path)
    frames = int(dataset.get('NumberOfFrames', 1))
    fragments = [bytearray(f) for f in generate_pixel_data_frame(dataset.PixelData, frames)]
    change(fragments)
    dataset.PixelData = encapsulate([bytes(f) for f in fragments])
    dataset['PixelData'].VR = 'OB'
    dataset.save_as(path, write_like_original=False)


def set_rle_offset(fragment, segment, offset):
    """Segment `segment`'s offset word in an RLE frame header."""
    fragment[4 * (segment + 1):4 * (segment + 2)] = struct.pack('<I', offset)


def rle_dose(folder, name, number, corrupt):
    """15 frames of 10 x 10, 32-bit, RLE: DCMTK's frame decoder reads wild
    on the corrupt one."""
    attributes = fault_identity(number, modality='RTDOSE', sop_class_uid=RTDoseStorage).attributes()
    attributes.update(Geometry(spacing=(2.0, 2.0, 0.0)).slice_attributes(0))
    values = (np.arange(RLE_FRAMES * RLE_SIZE * RLE_SIZE) * 37 % 100000).astype('<u4')
    attributes.update({
        'SOPInstanceUID': uid(40, number, 1), 'InstanceNumber': '1', 'SliceThickness': None,
        'NumberOfFrames': str(RLE_FRAMES), 'GridFrameOffsetVector': [f'{2.5 * i:g}' for i in range(RLE_FRAMES)],
        'Rows': RLE_SIZE, 'Columns': RLE_SIZE, 'SamplesPerPixel': 1, 'PhotometricInterpretation': 'MONOCHROME2',
        'BitsAllocated': 32, 'BitsStored': 32, 'HighBit': 31, 'PixelRepresentation': 0,
        'PixelData': values.tobytes(),
    })
    source = os.path.join(folder, name + '.source.dcm')
    write_image(source, attributes)
    target = os.path.join(folder, name, 'dose.dcm')
    os.makedirs(os.path.dirname(target), exist_ok=True)
    run('dcmcrle', source, target)
    os.remove(source)
    if corrupt:
        def change(fragments):
            # The last segment of frame 6 far past its fragment, that of
            # frame 3 a little past its start, and frame 14's second before its first.
            set_rle_offset(fragments[6], 3, 0x75FFFE9C)
            set_rle_offset(fragments[3], 3, 189)
            set_rle_offset(fragments[14], 1, 6)
        rewrite_fragments(target, change)


# A 4 x 4 slice compressed, then its header made to claim another picture:
# (folder, encoder, rows, columns, frames). The JPEG-LS "-frame" case says
# 65535 x 65535 in its frame header too.
CLAIMS = [('rle-huge-claim', 'rle', 65535, 65535, 1000), ('rle-many-frames', 'rle', 4, 4, 1000),
          ('rle-large-stripe', 'rle', 4096, 4096, 1), ('jpegls-huge-claim', 'jpegls', 65535, 65535, 1000),
          ('jpegls-large-claim', 'jpegls', 4096, 4096, 1), ('jpegls-huge-frame', 'jpegls', 65535, 65535, 1)]
ENCODERS = {'rle': ['dcmcrle'], 'jpegls': ['dcmcjpls', '+el']}


def huge_claims(folder):
    with tempfile.TemporaryDirectory() as scratch:
        write_series(scratch, ramp_volume(1, 4, 4, seed=10), Geometry(), fault_identity(10))
        source = os.path.join(scratch, 'slice0000.dcm')
        for number, (name, encoder, rows, columns, frames) in enumerate(CLAIMS, start=10):
            target = os.path.join(folder, name, 'slice0000.dcm')
            os.makedirs(os.path.dirname(target), exist_ok=True)
            run(*ENCODERS[encoder], source, target)
            if name.endswith('-frame'):
                rewrite_fragments(target, patch_jpegls_frame_size)
            dataset = pydicom.dcmread(target)
            dataset.Rows, dataset.Columns = rows, columns
            if frames > 1:
                dataset.NumberOfFrames = str(frames)
            dataset.SeriesInstanceUID = uid(40, number)
            dataset.save_as(target, write_like_original=False)


def large_rle(folder):
    """A true 4096 x 4096 RLE slice of one value: 0.5 MB that decodes to 32 MB."""
    with tempfile.TemporaryDirectory() as scratch:
        write_series(scratch, np.full((1, 4096, 4096), 7, np.int16), Geometry(), fault_identity(30))
        target = os.path.join(folder, 'rle-large', 'slice0000.dcm')
        os.makedirs(os.path.dirname(target), exist_ok=True)
        run('dcmcrle', os.path.join(scratch, 'slice0000.dcm'), target)


def patch_jpegls_frame_size(fragments):
    """The SOF55 header of the first frame made to say 65535 x 65535."""
    fragment = fragments[0]
    at = bytes(fragment).index(b'\xff\xf7')
    fragment[at + 5:at + 9] = struct.pack('>HH', 65535, 65535)


def non_finite_geometry(folder):
    """Three slices each, one geometry attribute "nan" or "inf"."""
    cases = {'nan-orientation': ({'ImageOrientationPatient': ['nan', '0', '0', '0', '1', '0']}, None),
             'inf-position': ({}, {0: {'ImagePositionPatient': ['inf', '0', '0']}}),
             'nan-spacing': ({'PixelSpacing': ['nan', '1']}, None)}
    for number, (name, (every, some)) in enumerate(cases.items(), start=20):
        paths = write_series(os.path.join(folder, name), ramp_volume(3, 8, 8, seed=number),
                             Geometry(spacing=(1.0, 1.0, 2.0)), fault_identity(number))
        for index, path in enumerate(paths):
            changes = dict(every)
            changes.update((some or {}).get(index, {}))
            if not changes:
                continue
            dataset = pydicom.dcmread(path)
            for keyword, value in changes.items():
                # Written as raw bytes: pydicom's DS would refuse or reformat them.
                text = '\\'.join(value).encode('ascii')
                text += b' ' * (len(text) % 2)
                tag = dataset[keyword].tag
                dataset._dict[tag] = RawDataElement(tag, 'DS', len(text), text, 0, False, True)
            dataset.save_as(path, write_like_original=False)


def pixel_fault_cases(out):
    folder = os.path.join(out, 'faults')
    os.makedirs(folder, exist_ok=True)
    rle_dose(folder, 'rle-dose', 1, corrupt=False)
    rle_dose(folder, 'rle-dose-wild', 2, corrupt=True)
    huge_claims(folder)
    large_rle(folder)
    non_finite_geometry(folder)

"""Series-loading test files, written through dicom_fixtures' writer: dose
grids, disagreeing orientations, odd spacings, fractional rescales, odd
sizes and broken pixel data. Called by dicom_fixtures.test_files."""
import os
from dataclasses import replace

import numpy as np
from pydicom.uid import RTDoseStorage, MRImageStorage

from dicom_fixtures import Geometry, Identity, ramp_volume, run, uid, write_image, write_series

DOSE_FRAMES, DOSE_SIZE = 10, 32


def dose_values(bits):
    """Frames of a dose grid: a ramp up to about 40,000 (32-bit) or 4,000 (16-bit, 12-bit)."""
    z, y, x = np.mgrid[0:DOSE_FRAMES, 0:DOSE_SIZE, 0:DOSE_SIZE]
    scale = 40 if bits == 32 else 4
    return ((x + y * DOSE_SIZE + z * 100) * scale % (1 << min(bits, 16))).astype(np.uint32)


def write_dose(path, identity, bits_allocated, bits_stored, scaling, frames=DOSE_FRAMES, instance=1):
    values = dose_values(bits_stored)[:frames]
    dtype = '<u4' if bits_allocated == 32 else '<u2'
    attributes = identity.attributes()
    attributes.update(Geometry(spacing=(2.0, 2.0, 0.0), origin=(-30, -30, 10)).slice_attributes(0))
    attributes.update({
        'SOPInstanceUID': f'{identity.series_uid}.{instance}', 'InstanceNumber': str(instance),
        'SliceThickness': None, 'NumberOfFrames': str(frames),
        'GridFrameOffsetVector': [f'{2.5 * i:g}' for i in range(frames)],
        'Rows': DOSE_SIZE, 'Columns': DOSE_SIZE, 'SamplesPerPixel': 1,
        'PhotometricInterpretation': 'MONOCHROME2', 'BitsAllocated': bits_allocated,
        'BitsStored': bits_stored, 'HighBit': bits_stored - 1, 'PixelRepresentation': 0,
        'DoseUnits': 'GY', 'DoseType': 'PHYSICAL', 'DoseSummationType': 'PLAN',
        'PixelData': values.astype(dtype).tobytes(),
    })
    if scaling is not None:
        attributes['DoseGridScaling'] = scaling
    return write_image(path, attributes)


def dose_grids(out):
    folder = os.path.join(out, 'series', 'dose')
    cases = [('u32-scaled', 32, 32, '0.001'), ('u32-absent', 32, 32, None), ('u32-empty', 32, 32, ''),
             ('u32-zero', 32, 32, '0'), ('u16-scaled', 16, 16, '0.001'), ('u12-scaled', 16, 12, '0.001')]
    for index, (name, allocated, stored, scaling) in enumerate(cases):
        identity = Identity(patient_id='FX-DOSE', study_uid=uid(30), series_uid=uid(30, index + 1),
                            series_number=str(index + 1), modality='RTDOSE', sop_class_uid=RTDoseStorage)
        write_dose(os.path.join(folder, name, 'dose.dcm'), identity, allocated, stored, scaling)
    identity = Identity(patient_id='FX-DOSE', study_uid=uid(30), series_uid=uid(30, 20), series_number='20',
                        modality='RTDOSE', sop_class_uid=RTDoseStorage)
    for instance in (1, 2):
        write_dose(os.path.join(folder, 'two-grids', f'dose{instance}.dcm'), identity, 32, 32, '0.001',
                   instance=instance)


def series_identity(number, **changes):
    return Identity(patient_id='FX-SERIES', study_uid=uid(31), series_uid=uid(31, number),
                    series_number=str(number), **changes)


SAGITTAL = dict(row=(0.0, 1.0, 0.0), column=(0.0, 0.0, -1.0))
CORONAL = dict(row=(1.0, 0.0, 0.0), column=(0.0, 0.0, -1.0))


def orientation_mixes(folder):
    # 3 axial slices and 2 sagittal ones in one series; then 2 coronal and 2 sagittal.
    mixes = {'axial3-sagittal2': [({}, 3), (SAGITTAL, 2)], 'coronal2-sagittal2': [(CORONAL, 2), (SAGITTAL, 2)]}
    for number, (name, parts) in enumerate(mixes.items(), start=1):
        identity = series_identity(number)
        instance = 1
        for part, (directions, count) in enumerate(parts):
            geometry = Geometry(spacing=(1.0, 1.0, 3.0), origin=(0, 0, 0), **directions)
            voxels = ramp_volume(count, 16, 16, seed=10 * number + part)
            write_series(os.path.join(folder, name), voxels, geometry, identity,
                         name=f'part{part}-{{:04d}}.dcm', first_instance=instance)
            instance += count


def spacing_cases(folder):
    # Every slice at one position (repeated acquisitions).
    identity = series_identity(10)
    voxels = ramp_volume(3, 16, 16, seed=3)
    for index in range(3):
        write_series(os.path.join(folder, 'repeated'), voxels[index:index + 1],
                     Geometry(spacing=(0.5, 0.5, 4.0), origin=(1, 2, 3)), identity,
                     name=f'slice{index}-{{:04d}}.dcm', first_instance=index + 1,
                     attributes={'AcquisitionNumber': str(index + 1)})
    # 5 mm apart, Slice Thickness 2.
    write_series(os.path.join(folder, 'five-apart'), ramp_volume(4, 16, 16, seed=4),
                 Geometry(spacing=(0.8, 0.8, 5.0)), series_identity(11), attributes={'SliceThickness': '2'})
    # One image.
    write_series(os.path.join(folder, 'single'), ramp_volume(1, 16, 16, seed=5),
                 Geometry(spacing=(0.6, 0.7, 3.5), origin=(5, 6, 7)), series_identity(12))


def rescaled_pet(folder):
    # Stored 0..511 in every slice; slope 0.5 and 0.001, a fractional intercept too.
    stored = (np.arange(3 * 16 * 16).reshape(3, 16, 16) % 512).astype(np.int16)
    for number, (name, slope, intercept) in enumerate(
            [('pt-half', '0.5', '0'), ('pt-milli', '0.001', '0'), ('pt-offset', '1', '0.25')], start=20):
        identity = series_identity(number, modality='PT')
        write_series(os.path.join(folder, name), stored.astype(np.uint16), Geometry(spacing=(2, 2, 3)), identity,
                     attributes={'RescaleSlope': slope, 'RescaleIntercept': intercept})


def write_8bit_series(folder, identity, values, geometry, pad=b''):
    """One 8-bit file per slice of `values` (z, rows, columns)."""
    for index in range(values.shape[0]):
        attributes = identity.attributes()
        attributes.update(geometry.slice_attributes(index))
        attributes.update({'SOPInstanceUID': f'{identity.series_uid}.{index + 1}', 'InstanceNumber': str(index + 1),
                           'Rows': values.shape[1], 'Columns': values.shape[2], 'SamplesPerPixel': 1,
                           'PhotometricInterpretation': 'MONOCHROME2', 'BitsAllocated': 8, 'BitsStored': 8,
                           'HighBit': 7, 'PixelRepresentation': 0, 'PixelData': values[index].tobytes() + pad})
        write_image(os.path.join(folder, f'slice{index}.dcm'), attributes)


def odd_sizes(folder):
    # 63 x 17, 8-bit.
    identity = series_identity(30)
    values = (np.arange(3 * 17 * 63).reshape(3, 17, 63) % 251).astype(np.uint8)
    write_8bit_series(os.path.join(folder, 'odd-63x17'), identity, values, Geometry(spacing=(1, 1, 2)), pad=b'\0')
    # 64 x 64 slices around 32 x 32 ones: the first sorted slice is 64 x 64.
    identity = series_identity(31)
    big = ramp_volume(4, 64, 64, seed=6)
    small = ramp_volume(4, 32, 32, seed=7)
    for index in range(4):
        voxels = big if index % 2 == 0 else small
        write_series(os.path.join(folder, 'mixed-sizes'), voxels[index:index + 1],
                     Geometry(spacing=(1, 1, 1), origin=(0, 0, index)), identity,
                     name=f'slice{index}-{{:04d}}.dcm', first_instance=index + 1)


def broken(folder):
    geometry_cases = {'no-pixel-spacing': {'PixelSpacing': None},
                      'no-orientation': {'ImageOrientationPatient': None}}
    for number, (name, attributes) in enumerate(geometry_cases.items(), start=40):
        write_series(os.path.join(folder, name), ramp_volume(2, 16, 16, seed=number), Geometry(),
                     series_identity(number), attributes=attributes)
    # Pixel data cut short in the middle slice.
    paths = write_series(os.path.join(folder, 'truncated'), ramp_volume(3, 16, 16, seed=8), Geometry(),
                         series_identity(50))
    cut = ramp_volume(1, 16, 16, seed=8)[0].astype('<i2').tobytes()[:100]
    write_series(os.path.join(folder, 'truncated'), ramp_volume(1, 16, 16, seed=8), Geometry(spacing=(1, 1, 1)),
                 series_identity(50), attributes={'PixelData': cut, 'ImagePositionPatient': ['0', '0', '1'],
                                                  'SOPInstanceUID': uid(31, 50, 2), 'InstanceNumber': '2'},
                 name='slice0001.dcm')
    assert len(paths) == 3
    # A 65535 x 65535 header over a few bytes of pixel data.
    write_series(os.path.join(folder, 'huge-header'), ramp_volume(1, 4, 4, seed=9), Geometry(),
                 series_identity(51), attributes={'Rows': 65535, 'Columns': 65535})


def jpeg_mr(out, folder):
    # 8-bit MR, compressed with baseline JPEG (lossy) and decoded back by dcmdjpeg.
    identity = series_identity(60, modality='MR', sop_class_uid=MRImageStorage)
    source = os.path.join(folder, 'mr8')
    z, y, x = np.mgrid[0:3, 0:32, 0:32]
    values = ((x * 6 + y * 2 + z * 20) % 256).astype(np.uint8)
    write_8bit_series(source, identity, values, Geometry(spacing=(0.9, 0.9, 4)))
    for name in ('mr-jpeg', 'mr-jpeg-decoded'):
        os.makedirs(os.path.join(folder, name), exist_ok=True)
    for name in sorted(os.listdir(source)):
        compressed = os.path.join(folder, 'mr-jpeg', name)
        run('dcmcjpeg', '+eb', os.path.join(source, name), compressed)
        run('dcmdjpeg', compressed, os.path.join(folder, 'mr-jpeg-decoded', name))


def jpeg2000_ct(folder):
    """A JPEG 2000 transfer syntax over a codestream nobody here decodes."""
    write_series(os.path.join(folder, 'jpeg2000'), ramp_volume(1, 16, 16, seed=11), Geometry(),
                 series_identity(70))
    import pydicom
    from pydicom.encaps import encapsulate
    path = os.path.join(folder, 'jpeg2000', 'slice0000.dcm')
    dataset = pydicom.dcmread(path)
    dataset.PixelData = encapsulate([b'\xff\x4f\xff\x51' + b'\0' * 60])
    dataset['PixelData'].VR = 'OB'
    dataset.file_meta.TransferSyntaxUID = '1.2.840.10008.1.2.4.90'
    dataset.save_as(path, write_like_original=False)


def series_loading_cases(out):
    folder = os.path.join(out, 'series')
    dose_grids(out)
    orientation_mixes(folder)
    spacing_cases(folder)
    rescaled_pet(folder)
    odd_sizes(folder)
    broken(folder)
    jpeg_mr(out, folder)
    jpeg2000_ct(folder)
    # CT stored unsigned with Rescale Intercept -1024: voxels in HU.
    hu = ramp_volume(4, 16, 16, seed=12)
    write_series(os.path.join(folder, 'ct-hu'), (hu.astype(np.int32) + 1024).astype(np.uint16),
                 Geometry(spacing=(0.5, 0.5, 1.25), origin=(-4, -4, -2)), series_identity(80),
                 attributes={'RescaleIntercept': '-1024'})

"""NIfTI, MetaImage and NRRD test files for the volume-file readers.

nibabel writes the NIfTI files; MetaImage and NRRD headers are text and are
written here directly. Beside each readable file lies "<file>.expected.json":
what a reader must give, in ITK's terms (x fastest, LPS geometry). For the
NIfTI files it comes from nibabel's own decode of the written file, with
NIfTI's RAS turned into LPS; for the others from the written arrays.

    volume_fixtures.py OUTPUT_FOLDER          (also the NIfTI tab's folders "collection" and "empty")
    volume_fixtures.py --bench OUTPUT_FOLDER   (the scanning benchmark's folder)
    volume_fixtures.py --nibabel-read FOLDER   (the benchmark's nibabel peer)
"""
import gzip
import json
import os
import sys
import zlib

import nibabel as nib
import numpy as np

SHAPE = (5, 4, 3)  # x, y, z
AFFINE = np.array([[1.5, 0, 0, 10], [0, 2.0, 0, 20], [0, 0, 2.5, 30], [0, 0, 0, 1]])
# Turned 30 degrees about z and 20 about x, scaled and moved.
_z, _x = np.radians(30), np.radians(20)
_ROTATION = (np.array([[np.cos(_z), -np.sin(_z), 0], [np.sin(_z), np.cos(_z), 0], [0, 0, 1]]) @
             np.array([[1, 0, 0], [0, np.cos(_x), -np.sin(_x)], [0, np.sin(_x), np.cos(_x)]]))
OBLIQUE = np.eye(4)
OBLIQUE[:3, :3] = _ROTATION @ np.diag([1.5, 2.0, 2.5])
OBLIQUE[:3, 3] = [-12, 7, 40]
# ITK reads NIfTI's RAS world as LPS: x and y change sign.
RAS_TO_LPS = np.diag([-1.0, -1.0, 1.0])


def ramp(dtype, shape=SHAPE):
    values = np.arange(int(np.prod(shape)), dtype=np.int64).reshape(shape, order='F')
    return (values % 120 + 1).astype(dtype)


def write_expected(path, values_xyz, spacing, origin, direction):
    expected = {
        'size': [int(n) for n in values_xyz.shape[:3]],
        # Flattened with x fastest, the order of ITK's buffer.
        'values': [float(v) for v in np.asarray(values_xyz, dtype=np.float64).flatten(order='F')],
        'spacing': [float(s) for s in spacing],
        'origin': [float(o) for o in origin],
        'direction': [[float(d) for d in row] for row in direction],
    }
    with open(path + '.expected.json', 'w') as out:
        json.dump(expected, out)


def expect_from_nibabel(path):
    """What ITK must give for a NIfTI file: nibabel's decode of the file on disk."""
    image = nib.load(path)
    values = np.asarray(image.get_fdata(dtype=np.float32))
    if values.ndim == 4:
        values = values[..., 0]
    affine = image.affine
    spacing = np.sqrt((affine[:3, :3] ** 2).sum(axis=0))
    direction = RAS_TO_LPS @ (affine[:3, :3] / spacing)
    origin = RAS_TO_LPS @ affine[:3, 3]
    write_expected(path, values, spacing, origin, direction)


def write_nifti(folder):
    def save(image, name, expected=True):
        path = os.path.join(folder, name)
        nib.save(image, path)
        if expected:
            expect_from_nibabel(path)
        return path

    scaled = nib.Nifti1Image(ramp(np.int16), AFFINE)
    scaled.header.set_data_dtype(np.int16)
    scaled.header.set_slope_inter(2.0, 10.0)
    save(scaled, 'scaled.nii')
    save(scaled, 'scaled.nii.gz')

    header = nib.Nifti1Header(endianness='>')
    header.set_data_dtype(np.dtype('>i2'))
    big = nib.Nifti1Image(ramp('>i2') * 100 - 3000, AFFINE, header)
    save(big, 'bigendian.nii')

    save(nib.Nifti1Image(ramp(np.float32) * 0.25 - 7.5, AFFINE), 'float32.nii')
    save(nib.Nifti1Image(ramp(np.uint8), AFFINE), 'uint8.nii')
    four = np.stack([ramp(np.int16), ramp(np.int16) + 500], axis=3)
    save(nib.Nifti1Image(four, AFFINE), 'fourd.nii')
    # A time series turned in space, and its first volume as a 3D file: the
    # two must read alike.
    save(nib.Nifti1Image(four, OBLIQUE), 'fourd-oblique.nii')
    save(nib.Nifti1Image(four[..., 0], OBLIQUE), 'fourd-oblique-first.nii')
    save(nib.Nifti2Image(ramp(np.int16), AFFINE), 'nifti2.nii', expected=False)

    # Names the scan must skip or take by ending, not by content.
    save(nib.Nifti1Image(ramp(np.int16), AFFINE), 'capital.NII', expected=False)


def write_collection(folder):
    """A folder the NIfTI tab scans: volumes in sub-folders beside a file no
    reader takes, and a folder that holds no volume at all."""
    head = os.path.join(folder, 'collection', 'head')
    tail = os.path.join(folder, 'collection', 'tail', 'deeper')
    empty = os.path.join(folder, 'empty', 'inner')
    for made in (head, tail, empty):
        os.makedirs(made, exist_ok=True)
    # A bright ball in darker tissue over air, 4 mm voxels: large enough to
    # be seen in the scene, and placed (LPS 82..270, 82..270, 70..226 mm)
    # inside the phantom chest's scan, whose middle slice crosses the ball.
    x, y, z = np.meshgrid(np.arange(48), np.arange(48), np.arange(40), indexing='ij')
    ball = np.where((x - 24) ** 2 + (y - 22) ** 2 + (z - 20) ** 2 < 14 ** 2, 1200, -1000)
    ball = np.where((abs(x - 24) < 20) & (abs(y - 24) < 20) & (abs(z - 20) < 17) & (ball < 0), 40, ball)
    ball = (ball + x * 3).astype(np.int16)
    affine = np.diag([4.0, 4.0, 4.0, 1.0])
    affine[:3, 3] = [-270, -270, 70]
    for path, image in ((os.path.join(head, 'ball.nii.gz'), nib.Nifti1Image(ball, affine)),
                        (os.path.join(tail, 'ramp.nii'), nib.Nifti1Image(ramp(np.float32, (9, 7, 5)) * 0.5 - 3,
                                                                        AFFINE)),
                        (os.path.join(folder, 'collection', 'small.nii'), nib.Nifti1Image(ramp(np.uint8),
                                                                                          OBLIQUE))):
        nib.save(image, path)
        expect_from_nibabel(path)
    for notes in (os.path.join(folder, 'collection', 'notes.txt'), os.path.join(empty, 'notes.txt'),
                  os.path.join(empty, 'capital.NII')):
        with open(notes, 'w') as out:
            out.write('no volume here\n')


def meta_header(element_type, data_file, shape=SHAPE, spacing=(1.5, 2.0, 2.5), origin=(-4, 5, 6),
                compressed=False, extra=''):
    lines = [
        'ObjectType = Image', 'NDims = 3', 'BinaryData = True', 'BinaryDataByteOrderMSB = False',
        f'CompressedData = {"True" if compressed else "False"}',
        'TransformMatrix = 1 0 0 0 1 0 0 0 1',
        'Offset = ' + ' '.join(str(o) for o in origin),
        'ElementSpacing = ' + ' '.join(str(s) for s in spacing),
        'DimSize = ' + ' '.join(str(n) for n in shape),
        f'ElementType = {element_type}',
    ]
    return ('\n'.join(lines) + '\n' + extra + f'ElementDataFile = {data_file}\n').encode()


def nrrd_header(type_name, encoding, shape=SHAPE, spacing=(1.5, 2.0, 2.5), origin=(-4, 5, 6), data_file=None):
    lines = [
        'NRRD0004', f'type: {type_name}', 'dimension: 3', 'space: left-posterior-superior',
        'sizes: ' + ' '.join(str(n) for n in shape),
        'space directions: ' + ' '.join(
            '(' + ','.join(str(spacing[i] if j == i else 0) for j in range(3)) + ')' for i in range(3)),
        'space origin: (' + ','.join(str(o) for o in origin) + ')',
        'endian: little', f'encoding: {encoding}',
    ]
    if data_file:
        lines.append(f'data file: {data_file}')
    return ('\n'.join(lines) + '\n\n').encode()


def write_bytes(path, *parts):
    with open(path, 'wb') as out:
        for part in parts:
            out.write(part)


def expect_written(path, values, spacing=(1.5, 2.0, 2.5), origin=(-4, 5, 6)):
    write_expected(path, values, spacing, origin, np.eye(3))


def raw(values, dtype):
    return np.asarray(values, dtype=dtype).tobytes(order='F')


def write_meta_and_nrrd(folder):
    path = lambda name: os.path.join(folder, name)
    short = ramp(np.int16) * 7 - 200

    write_bytes(path('inline.mha'), meta_header('MET_SHORT', 'LOCAL'), raw(short, '<i2'))
    expect_written(path('inline.mha'), short)

    floats = ramp(np.float32) / 3
    write_bytes(path('detached.mhd'), meta_header('MET_FLOAT', 'detached.raw'))
    write_bytes(path('detached.raw'), raw(floats, '<f4'))
    expect_written(path('detached.mhd'), floats)

    write_bytes(path('nodata.mhd'), meta_header('MET_FLOAT', 'nodata.raw'))

    # Inline data compressed by zlib, as MetaIO writes it.
    packed = zlib.compress(raw(short, '<i2'))
    write_bytes(path('compressed.mha'),
                meta_header('MET_SHORT', 'LOCAL', compressed=True, extra=f'CompressedDataSize = {len(packed)}\n'), packed)
    expect_written(path('compressed.mha'), short)

    write_bytes(path('raw.nrrd'), nrrd_header('short', 'raw'), raw(short, '<i2'))
    expect_written(path('raw.nrrd'), short)
    bytes_ = ramp(np.uint8)
    write_bytes(path('gzip.nrrd'), nrrd_header('uchar', 'gzip'), gzip.compress(raw(bytes_, 'u1')))
    expect_written(path('gzip.nrrd'), bytes_)

    # Contents under the other format's name: the reader order finds them.
    write_bytes(path('metaimage.nrrd'), meta_header('MET_SHORT', 'LOCAL'), raw(short, '<i2'))
    expect_written(path('metaimage.nrrd'), short)
    write_bytes(path('nrrd.mha'), nrrd_header('short', 'raw'), raw(short, '<i2'))
    expect_written(path('nrrd.mha'), short)

    # Compressed NRRD data: MetaIO, tried before the NRRD reader, would take
    # its bytes for field names longer than its buffers.
    run = np.random.default_rng(5).integers(0, 256, size=(64, 64, 64), dtype=np.uint8)
    write_bytes(path('longrun.nrrd'), nrrd_header('uchar', 'gzip', shape=run.shape), gzip.compress(raw(run, 'u1')))
    expect_written(path('longrun.nrrd'), run)
    # A MetaImage header with a line longer than MetaIO's field buffers.
    write_bytes(path('longline.mha'), b'Comment = ' + b'x' * 600 + b'\n', meta_header('MET_SHORT', 'LOCAL'),
                raw(short, '<i2'))

    # A whole-file gzip passes the name test; no reader takes it.
    write_bytes(path('whole.mha.gz'), gzip.compress(meta_header('MET_SHORT', 'LOCAL') + raw(short, '<i2')))
    # A readable volume under a name that is no volume file's.
    write_bytes(path('volume.txt'), meta_header('MET_SHORT', 'LOCAL'), raw(short, '<i2'))


HUGE = (2000, 2000, 500)


def write_hostile(folder):
    path = lambda name: os.path.join(folder, name)
    # Headers that claim 4 GB of int16 over a few hundred bytes of data.
    header = nib.Nifti1Header()
    header.set_data_dtype(np.int16)
    header.set_data_shape(HUGE)
    header.set_qform(AFFINE, code=1)
    header['vox_offset'] = 352
    write_bytes(path('huge.nii'), header.binaryblock, b'\0' * 4, b'\x01' * 128)
    assert os.path.getsize(path('huge.nii')) == 480
    write_bytes(path('huge.mha'), meta_header('MET_SHORT', 'LOCAL', shape=HUGE), b'\x01' * 240)
    write_bytes(path('huge.nrrd'), nrrd_header('short', 'raw', shape=HUGE), b'\x01' * 240)
    write_bytes(path('huge.gzip.nrrd'), nrrd_header('short', 'gzip', shape=HUGE), gzip.compress(b'\0' * 100000))
    write_bytes(path('huge.mhd'), meta_header('MET_SHORT', 'huge.raw', shape=HUGE))
    write_bytes(path('huge.raw'), b'\x01' * 240)
    # Sizes that overflow 64 bits when multiplied.
    write_bytes(path('overflow.mha'), meta_header('MET_DOUBLE', 'LOCAL', shape=(1 << 31, 1 << 31, 1 << 31)),
                b'\x01' * 240)
    write_bytes(path('overflow.nrrd'), nrrd_header('double', 'raw', shape=(1 << 31, 1 << 31, 1 << 31)),
                b'\x01' * 240)

    # Volumes cut short: half of their voxels are missing, more bytes than
    # their headers take.
    short = ramp(np.int16, (20, 20, 20))
    nib.save(nib.Nifti1Image(short, AFFINE), path('truncated.nii'))
    with open(path('truncated.nii'), 'r+b') as f:
        f.truncate(os.path.getsize(path('truncated.nii')) - short.nbytes // 2)
    half = raw(short, '<i2')[:short.nbytes // 2]
    write_bytes(path('truncated.mha'), meta_header('MET_SHORT', 'LOCAL', shape=short.shape), half)
    write_bytes(path('truncated.nrrd'), nrrd_header('short', 'raw', shape=short.shape), half)
    write_bytes(path('truncated.gzip.nrrd'), nrrd_header('short', 'gzip', shape=short.shape), gzip.compress(half))

    write_cut_short(os.path.join(folder, 'cut'))

    # Geometry that is not a number.
    short = ramp(np.int16)
    nan = nib.Nifti1Image(short, AFFINE)
    nan.header['pixdim'][1:4] = [float('nan'), 1.0, 1.0]
    nan.header.set_qform(None, code=0)
    nan.header.set_sform(None, code=0)
    nib.save(nan, path('nanspacing.nii'))
    with open(path('nanspacing.nii'), 'r+b') as f:
        # nibabel tidies pixdim on save; set it again in the written header.
        f.seek(80)
        f.write(np.array([float('nan')], dtype='<f4').tobytes())
    write_bytes(path('nanspacing.mha'), meta_header('MET_SHORT', 'LOCAL', spacing=('nan', 1, 1)), raw(short, '<i2'))
    write_bytes(path('nanspacing.nrrd'), nrrd_header('short', 'raw', spacing=('nan', 1, 1)), raw(short, '<i2'))
    write_bytes(path('nanorigin.mha'), meta_header('MET_SHORT', 'LOCAL', origin=('nan', 0, 0)), raw(short, '<i2'))


# Bytes cut off the end of whole volume files: within a gzip trailer, the
# whole trailer, into the data.
CUTS = (1, 2, 4, 8, 9, 100)


def write_cut_short(folder):
    """Whole volume files ("whole.nii", ...) that read, and each of them cut
    short by each of CUTS bytes ("whole-cut8.nii", ...): a raw file loses
    voxels, a compressed one the end of its stream."""
    os.makedirs(folder, exist_ok=True)
    path = lambda name: os.path.join(folder, name)
    values = ramp(np.int16, (20, 20, 20))
    data = raw(values, '<i2')
    nib.save(nib.Nifti1Image(values, AFFINE), path('whole.nii'))
    expect_from_nibabel(path('whole.nii'))
    nib.save(nib.Nifti1Image(values, AFFINE), path('whole.nii.gz'))
    expect_from_nibabel(path('whole.nii.gz'))
    write_bytes(path('whole.mha'), meta_header('MET_SHORT', 'LOCAL', shape=values.shape), data)
    write_bytes(path('whole.nrrd'), nrrd_header('short', 'raw', shape=values.shape), data)
    write_bytes(path('whole.gzip.nrrd'), nrrd_header('short', 'gzip', shape=values.shape), gzip.compress(data))
    write_bytes(path('whole.mhd'), meta_header('MET_SHORT', 'whole.raw', shape=values.shape))
    write_bytes(path('whole.raw'), data)
    for name in ('whole.mha', 'whole.nrrd', 'whole.gzip.nrrd', 'whole.mhd'):
        expect_written(path(name), values)
    for cut in CUTS:
        for name in ('whole.nii', 'whole.nii.gz', 'whole.mha', 'whole.nrrd', 'whole.gzip.nrrd'):
            with open(path(name), 'rb') as whole:
                content = whole.read()
            stem, ending = name.split('.', 1)
            write_bytes(path(f'{stem}-cut{cut}.{ending}'), content[:-cut])
        # A detached header whose data file is cut short.
        write_bytes(path(f'whole-cut{cut}.mhd'), meta_header('MET_SHORT', f'whole-cut{cut}.raw', shape=values.shape))
        write_bytes(path(f'whole-cut{cut}.raw'), data[:-cut])


def write_bench(folder):
    """A folder of 12 volumes as a scanned study might hold them."""
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(7)
    shape = (256, 256, 180)
    base = np.arange(np.prod(shape), dtype=np.int64).reshape(shape, order='F')
    for index in range(12):
        values = ((base * (index + 3)) % 2000 + rng.integers(0, 50, size=shape)).astype(np.int16)
        if index < 8:
            nib.save(nib.Nifti1Image(values, AFFINE), os.path.join(folder, f'volume{index:02}.nii.gz'))
        elif index < 10:
            write_bytes(os.path.join(folder, f'volume{index:02}.nrrd'),
                        nrrd_header('short', 'gzip', shape=shape), gzip.compress(raw(values, '<i2'), 6))
        else:
            write_bytes(os.path.join(folder, f'volume{index:02}.mha'),
                        meta_header('MET_SHORT', 'LOCAL', shape=shape), raw(values, '<i2'))


def nibabel_read(folder):
    """Prints the seconds nibabel takes to decode the folder's NIfTI files as
    float32, and its peak RSS in MB."""
    import resource
    import time
    names = sorted(n for n in os.listdir(folder) if n.endswith('.nii.gz'))
    start = time.perf_counter()
    for name in names:
        nib.load(os.path.join(folder, name)).get_fdata(dtype=np.float32)
    seconds = time.perf_counter() - start
    print(seconds, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024)


def main():
    if sys.argv[1] == '--bench':
        write_bench(sys.argv[2])
        return
    if sys.argv[1] == '--nibabel-read':
        nibabel_read(sys.argv[2])
        return
    root = sys.argv[1]
    for sub in ('readers', 'hostile'):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    write_nifti(os.path.join(root, 'readers'))
    write_meta_and_nrrd(os.path.join(root, 'readers'))
    write_hostile(os.path.join(root, 'hostile'))
    write_collection(root)


if __name__ == '__main__':
    main()

"""Independent reference of the per-voxel operation on two volumes that fill
the same box: first minus the second's voxel that holds each first voxel's
centre, computed in doubles with NumPy.

Reads from stdin: six little-endian int32 (x, y, z sizes of the first volume,
then of the second), the first volume's float32 voxels, the second's, x
fastest. Writes to stdout: the result as float32 voxels of the first's size,
then one float64, the smallest distance (in voxels of the second) of any
centre from a voxel edge: near 0 the voxel a float computation reads is not
pinned down.
"""
import sys

import numpy as np


def main():
    data = sys.stdin.buffer.read()
    sizes = np.frombuffer(data, dtype="<i4", count=6)
    d1, d2 = sizes[:3], sizes[3:]
    n1, n2 = int(np.prod(d1)), int(np.prod(d2))
    first = np.frombuffer(data, dtype="<f4", count=n1, offset=24)
    second = np.frombuffer(data, dtype="<f4", count=n2, offset=24 + 4 * n1)
    # Arrays indexed [z, y, x].
    first = first.reshape(d1[2], d1[1], d1[0])
    second = second.reshape(d2[2], d2[1], d2[0])
    edges = []
    indices = []
    for axis in range(3):
        centres = (np.arange(d1[axis], dtype=np.float64) + 0.5) / d1[axis] * d2[axis]
        indices.append(np.floor(centres).astype(np.int64))
        edges.append(np.min(np.abs(centres - np.round(centres))))
    qx, qy, qz = indices
    picked = second[np.ix_(qz, qy, qx)]
    result = (first.astype(np.float64) - picked.astype(np.float64)).astype("<f4")
    sys.stdout.buffer.write(result.tobytes())
    sys.stdout.buffer.write(np.array([min(edges)], dtype="<f8").tobytes())


if __name__ == "__main__":
    main()

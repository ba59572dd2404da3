"""Rasterises the analytic shapes of a body area into a scan volume of
intensity classes, so that the scans and the meshes show the same anatomy.

Voxel (i, j, k) samples the point (i * sx, j * sy, k * sz) of template space.
Each shape covers a voxel by a fraction taken from its signed distance,
clip(0.5 - d / h, 0, 1) with h the finest spacing: one voxel of partial-volume
blur at every edge, at the cost of one distance per voxel. Shapes are painted
over each other in order, each by its fraction, then seeded noise is added.
"""

import math

import numpy as np

from anatomy import AIR, FAT, SOFT_TISSUE

NOISE_SIGMA, NOISE_LIMIT = 2.0, 6.0  # grey levels; a voxel stays within 6 of its class
SKIN_FAT_MM = 6.0


class EllipticColumn:
    """The body's outline: an elliptic cylinder through every slice, whose
    distance depends on x and y only."""

    def __init__(self, centre_xy, radii_xy):
        self.centre = np.array(centre_xy, float)
        self.radii = np.array(radii_xy, float)

    def distance(self, x, y, _z):
        c, r = self.centre, self.radii
        return (np.sqrt(((x - c[0]) / r[0]) ** 2 + ((y - c[1]) / r[1]) ** 2) - 1.0) * r.min()


class Grid:
    """Voxel counts (x, y, z) and spacing (x, y, z) in mm."""

    def __init__(self, dims, spacing):
        self.dims = tuple(int(d) for d in dims)
        self.spacing = tuple(float(s) for s in spacing)

    def extent(self):
        return tuple(d * s for d, s in zip(self.dims, self.spacing))

    def index_range(self, lo, hi, axis):
        step, count = self.spacing[axis], self.dims[axis]
        first = max(0, int(math.floor(lo / step)))
        last = min(count, int(math.ceil(hi / step)) + 1)
        return first, last


def body_outline(grid):
    """Fat under the skin around soft tissue, centred on the area."""
    ex, ey, _ = grid.extent()
    centre, radii = (ex / 2, ey / 2), np.array([ex * 0.46, ey * 0.42])
    return [(EllipticColumn(centre, radii), FAT), (EllipticColumn(centre, radii - SKIN_FAT_MM), SOFT_TISSUE)]


def paint_order(structures):
    """Body outline first, then the open tubes, then the closed shapes from the
    largest to the smallest, so that an organ inside another stays visible."""
    tubes = [x for x in structures if x.shape.kind == "tube"]
    closed = sorted((x for x in structures if x.shape.kind != "tube"), key=lambda x: -x.shape.volume())
    return tubes + closed


def paint(volume, grid, shape, value, bounds=None):
    """Paints one shape over the volume (z, y, x) by its coverage fraction."""
    h = min(grid.spacing)
    if bounds is None:
        ranges = [(0, n) for n in grid.dims]
    else:
        lo, hi = bounds
        ranges = [grid.index_range(lo[a] - h, hi[a] + h, a) for a in range(3)]
    if any(first >= last for first, last in ranges):
        return
    (x0, x1), (y0, y1), (z0, z1) = ranges
    sx, sy, sz = grid.spacing
    x = (np.arange(x0, x1) * sx)[None, None, :]
    y = (np.arange(y0, y1) * sy)[None, :, None]
    z = (np.arange(z0, z1) * sz)[:, None, None]
    if isinstance(shape, EllipticColumn):  # one slice's coverage serves them all
        z = z[:1]
    fraction = np.clip(0.5 - shape.distance(x, y, z) / h, 0.0, 1.0).astype(np.float32)
    box = volume[z0:z1, y0:y1, x0:x1]
    box *= 1.0 - fraction
    box += np.float32(value) * fraction


def class_volume(grid, shapes_and_values, outline=True):
    """The noise-free scan: (z, y, x) float32 of the painted classes."""
    nx, ny, nz = grid.dims
    volume = np.full((nz, ny, nx), np.float32(AIR), dtype=np.float32)
    layers = body_outline(grid) if outline else []
    for shape, value in layers:
        paint(volume, grid, shape, value)
    for shape, value in shapes_and_values:
        paint(volume, grid, shape, value, shape.bounds())
    return volume


def with_noise(volume, seed, dtype):
    """Seeded, bounded noise, rounded and kept within 0-255 (the loaders scale
    by 1/255), slice by slice to keep the memory of large scans down."""
    rng = np.random.default_rng(seed)
    out = np.empty(volume.shape, dtype=dtype)
    for k in range(volume.shape[0]):
        noise = np.clip(rng.normal(0.0, NOISE_SIGMA, volume.shape[1:]), -NOISE_LIMIT, NOISE_LIMIT)
        out[k] = np.clip(np.rint(volume[k] + noise), 0, 255).astype(dtype)
    return out


def area_scan(grid, structures, seed, dtype):
    """The scan of an area's structures as stored voxels (z, y, x)."""
    ordered = paint_order(structures)
    return with_noise(class_volume(grid, [(x.shape, x.scan_class) for x in ordered]), seed, dtype)


def coverage(grid, shape, k):
    """The shape's coverage fraction (y, x) in slice k, without noise."""
    nx, ny, _ = grid.dims
    sx, sy, sz = grid.spacing
    x = (np.arange(nx) * sx)[None, None, :]
    y = (np.arange(ny) * sy)[None, :, None]
    z = np.array([k * sz])[:, None, None]
    return np.clip(0.5 - shape.distance(x, y, z) / min(grid.spacing), 0.0, 1.0)[0]

#!/usr/bin/python3
"""Reads an STL file (ASCII or binary) on its own, without the program's
code or VTK, and prints what a slicer would see of it, one fact a line:
  triangles N
  boundary_edges N        (edges of one triangle: the surface is open)
  non_manifold_edges N    (edges of more than two)
  piece TRIANGLES AREA SIGNED_VOLUME
one "piece" line per connected piece (triangles joined through shared
corners), largest volume first; a signed volume is positive when the piece
faces outward.

Usage: stl_check.py FILE
"""
import struct
import sys

import numpy as np


def read_triangles(path):
    data = open(path, 'rb').read()
    if len(data) >= 84:
        count = struct.unpack_from('<I', data, 80)[0]
        if 84 + 50 * count == len(data):
            records = np.frombuffer(data, dtype=np.dtype([('normal', '<f4', 3), ('corners', '<f4', (3, 3)),
                                                          ('attribute', '<u2')]), count=count, offset=84)
            return records['corners'].astype(np.float64)
    corners = []
    for line in data.decode('ascii', 'replace').splitlines():
        words = line.split()
        if len(words) == 4 and words[0] == 'vertex':
            corners.append([float(w) for w in words[1:]])
    if len(corners) % 3:
        raise ValueError('an ASCII triangle without three corners')
    return np.array(corners, dtype=np.float64).reshape(-1, 3, 3)


def find(parent, i):
    while parent[i] != i:
        parent[i] = parent[parent[i]]
        i = parent[i]
    return i


def check(path):
    triangles = read_triangles(path)
    n = len(triangles)
    # Corners welded where their coordinates are the same numbers.
    points, ids = np.unique(triangles.reshape(-1, 3), axis=0, return_inverse=True)
    ids = ids.reshape(-1, 3)
    edges = np.sort(np.concatenate([ids[:, [0, 1]], ids[:, [1, 2]], ids[:, [2, 0]]]), axis=1)
    _, uses = np.unique(edges, axis=0, return_counts=True)
    parent = list(range(len(points)))
    for a, b, c in ids:
        ra, rb, rc = find(parent, a), find(parent, b), find(parent, c)
        parent[rb] = ra
        parent[find(parent, rc)] = ra
    roots = np.array([find(parent, a) for a in ids[:, 0]], dtype=np.int64)
    a, b, c = triangles[:, 0], triangles[:, 1], triangles[:, 2]
    volumes = np.einsum('ij,ij->i', a, np.cross(b, c)) / 6.0
    areas = np.linalg.norm(np.cross(b - a, c - a), axis=1) / 2.0
    pieces = []
    for root in np.unique(roots):
        mine = roots == root
        pieces.append({'triangles': int(mine.sum()), 'area': float(areas[mine].sum()),
                       'signed_volume': float(volumes[mine].sum())})
    pieces.sort(key=lambda p: -abs(p['signed_volume']))
    return {'triangles': n, 'boundary_edges': int((uses == 1).sum()), 'non_manifold_edges': int((uses > 2).sum()),
            'signed_volume': float(volumes.sum()), 'pieces': pieces}


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    facts = check(sys.argv[1])
    print('triangles', facts['triangles'])
    print('boundary_edges', facts['boundary_edges'])
    print('non_manifold_edges', facts['non_manifold_edges'])
    for piece in facts['pieces']:
        print('piece', piece['triangles'], repr(piece['area']), repr(piece['signed_volume']))

"""Analytic shapes of the phantom's structures, in template space (mm).

Each closed shape gives an approximate signed distance (negative inside),
its exact volume and its bounds; meshes.py samples the distance on a grid and
extracts the zero surface, so a mesh's volume can be checked against the
shape's. Open structures (airways, spinal cord) are tubes along a polyline.
"""

import math

import numpy as np


class Ellipsoid:
    kind = "ellipsoid"

    def __init__(self, centre, radii):
        self.centre = np.array(centre, float)
        self.radii = np.array(radii, float)

    def distance(self, x, y, z):
        c, r = self.centre, self.radii
        scaled = np.sqrt(((x - c[0]) / r[0]) ** 2 + ((y - c[1]) / r[1]) ** 2 + ((z - c[2]) / r[2]) ** 2)
        return (scaled - 1.0) * r.min()

    def inside_point(self):
        return self.centre

    def volume(self):
        return 4.0 / 3.0 * math.pi * float(np.prod(self.radii))

    def area(self):
        a, b, c = self.radii
        p = 1.6075  # Knud Thomsen's approximation
        return 4.0 * math.pi * (((a * b) ** p + (a * c) ** p + (b * c) ** p) / 3.0) ** (1.0 / p)

    def bounds(self):
        return self.centre - self.radii, self.centre + self.radii


class Cylinder:
    """A solid cylinder along z from z0 to z1, closed by flat caps."""
    kind = "cylinder"

    def __init__(self, centre_xy, radius, z0, z1):
        self.centre = np.array(centre_xy, float)
        self.radius, self.z0, self.z1 = float(radius), float(z0), float(z1)

    def distance(self, x, y, z):
        radial = np.sqrt((x - self.centre[0]) ** 2 + (y - self.centre[1]) ** 2) - self.radius
        return np.maximum(radial, np.maximum(self.z0 - z, z - self.z1))

    def inside_point(self):
        return np.array([self.centre[0], self.centre[1], (self.z0 + self.z1) / 2])

    def volume(self):
        return math.pi * self.radius ** 2 * (self.z1 - self.z0)

    def area(self):
        return 2 * math.pi * self.radius * (self.z1 - self.z0 + self.radius)

    def bounds(self):
        lo = np.array([self.centre[0] - self.radius, self.centre[1] - self.radius, self.z0])
        hi = np.array([self.centre[0] + self.radius, self.centre[1] + self.radius, self.z1])
        return lo, hi


class TorusArc:
    """A rib-like arc: a torus about the z axis through centre, major radius
    R and minor radius r, kept between two angles (span below 180 degrees)
    and cut flat there."""
    kind = "torus arc"

    def __init__(self, centre, major, minor, start_degrees, end_degrees):
        self.centre = np.array(centre, float)
        self.major, self.minor = float(major), float(minor)
        self.a0, self.a1 = math.radians(start_degrees), math.radians(end_degrees)

    def distance(self, x, y, z):
        dx, dy, dz = x - self.centre[0], y - self.centre[1], z - self.centre[2]
        torus = np.sqrt((np.sqrt(dx ** 2 + dy ** 2) - self.major) ** 2 + dz ** 2) - self.minor
        # Inside the wedge: left of the start direction, right of the end one.
        start = -(dx * -math.sin(self.a0) + dy * math.cos(self.a0))
        end = dx * -math.sin(self.a1) + dy * math.cos(self.a1)
        return np.maximum(torus, np.maximum(start, end))

    def inside_point(self):
        """The middle of the arc's centre line."""
        middle = (self.a0 + self.a1) / 2
        return self.centre + self.major * np.array([math.cos(middle), math.sin(middle), 0.0])

    def volume(self):
        return (self.a1 - self.a0) * self.major * math.pi * self.minor ** 2

    def area(self):
        return (self.a1 - self.a0) * self.major * 2 * math.pi * self.minor + 2 * math.pi * self.minor ** 2

    def bounds(self):
        reach = self.major + self.minor
        lo = self.centre - np.array([reach, reach, self.minor])
        hi = self.centre + np.array([reach, reach, self.minor])
        return lo, hi


class Tube:
    """An open tube of the given radius along a polyline: no caps, no volume."""
    kind = "tube"

    def __init__(self, points, radius):
        self.points = [tuple(float(v) for v in p) for p in points]
        self.radius = float(radius)

    def distance(self, x, y, z):
        """Distance to the centre line less the radius: the scans fill the
        tube, whose mesh stays open."""
        nearest = None
        for a, b in zip(self.points, self.points[1:]):
            a, b = np.array(a), np.array(b)
            ab = b - a
            t = np.clip(((x - a[0]) * ab[0] + (y - a[1]) * ab[1] + (z - a[2]) * ab[2]) / float(ab @ ab), 0.0, 1.0)
            d = np.sqrt((x - a[0] - t * ab[0]) ** 2 + (y - a[1] - t * ab[1]) ** 2 + (z - a[2] - t * ab[2]) ** 2)
            nearest = d if nearest is None else np.minimum(nearest, d)
        return nearest - self.radius

    def volume(self):
        return None

    def bounds(self):
        array = np.array(self.points)
        return array.min(axis=0) - self.radius, array.max(axis=0) + self.radius

"""The entropy in bits of a histogram read from stdin (one value per line),
its values taken as weights: each divided by their sum. Prints it as "%f"."""
import sys

import numpy

values = numpy.array([float(line) for line in sys.stdin if line.strip()], dtype=numpy.float64)
total = values.sum()
if total <= 0:
    print("%f" % 0.0)
else:
    p = values[values > 0] / total
    print("%f" % float(-(p * numpy.log2(p)).sum()))

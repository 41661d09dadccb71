#!/usr/bin/python3
"""Prints how long scipy's distance_transform_edt takes on a grade mask (a 1-bit .bmp), best of
three: the yardstick of bench_grade's phases.

    grade_edt_time.py MASK.bmp
"""
import sys
import time

import numpy
from PIL import Image
from scipy import ndimage

mask = numpy.array(Image.open(sys.argv[1]).convert("L")) > 127
best = min((lambda t: (ndimage.distance_transform_edt(mask), time.perf_counter() - t)[1])(time.perf_counter())
           for _ in range(3))
print(f"{mask.shape[1]} x {mask.shape[0]}: distance_transform_edt {best:.3f} s")

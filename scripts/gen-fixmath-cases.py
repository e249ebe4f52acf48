#!/usr/bin/env python3
"""Writes gui/base/tests/data/FixMathCases.txt: vectors with their angle in the 16-bit unit
(65536 = a full turn) and their length, computed with Python's math, for the fixed-point
routines' error bounds.

    python3 scripts/gen-fixmath-cases.py

Each line: x y angle length. x and y are 16-bit values from a fixed pseudo-random sequence
(seed 25) plus the axes, the diagonals and the corners of the range; angle is
atan2(y, x) in units of 2*pi/65536 in [0, 65536), length sqrt(x*x + y*y), both to 3 decimals.
"""
import math
import os
import random

random.seed(25)
cases = [(1, 0), (0, 1), (-1, 0), (0, -1), (1, 1), (-1, -1), (300, 0), (0, -300),
         (32767, 32767), (-32768, -32768), (-32768, 32767), (32767, -32768), (3, 4)]
for _ in range(400):
    scale = random.choice([16, 256, 4096, 32768])
    x = random.randint(-scale, scale - 1)
    y = random.randint(-scale, scale - 1)
    if x or y:
        cases.append((x, y))

out = os.path.join(os.path.dirname(__file__), "..", "gui", "base", "tests", "data", "FixMathCases.txt")
with open(out, "w") as f:
    for x, y in cases:
        a = math.atan2(y, x) * 65536 / (2 * math.pi)
        if a < 0:
            a += 65536
        f.write(f"{x} {y} {a:.3f} {math.hypot(x, y):.3f}\n")

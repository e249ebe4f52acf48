#!/usr/bin/env python3
"""Writes gui/base/tests/data/MappingCases.txt: logic-to-pixel and pixel-to-logic conversions of
output devices, computed with Python's exact integers, at, below and above the 32-bit thresholds,
for every unit 0-12, at 96, 300 and 1 pixels per inch.

    python3 scripts/gen-mapping-cases.py

Each line: unit ppi origin scaleNum scaleDen axis kind input expected
(axis x or y; kind L for logic to pixel, P for pixel to logic). The font units use a system
font cell of 7 x 15 and an application font cell of 6 x 14, which the test sets.
"""
import os
from math import gcd

MAX = 0x7FFFFFFF
A = [1, 1, 5, 50, 1, 1, 1, 1, 1, 1, 1]
B = [2540, 254, 127, 127, 1000, 100, 10, 1, 72, 1440, 1]
SYS = (7, 15)
APP = (6, 14)


def tdiv(a, b):
    """Division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def rounded(t, d):
    """t / d with exact halves toward positive infinity, as the library rounds."""
    if t >= 0:
        t = t + tdiv(d, 2) if d >= 0 else t - tdiv(d + 1, 2)
    else:
        t = t - tdiv(d - 1, 2) if d >= 0 else t + tdiv(d, 2)
    return tdiv(t, d)


def reduce(n, d):
    if d < 0:
        n, d = -n, -d
    g = gcd(n, d) or 1
    return n // g, d // g


def factors(unit, ppi, axis, sn, sd):
    if unit <= 9:
        un, ud = A[unit], B[unit]
    elif unit == 10:
        un, ud = 1, ppi
    else:
        cell = SYS if unit == 11 else APP
        un = cell[0] if axis == 'x' else cell[1]
        ud = (4 if axis == 'x' else 8) * ppi
    return reduce(un * sn, ud * sd)


def thresholds(ppi, n, d):
    if MAX // ppi < abs(n):
        return 0, 0
    a = ppi * n
    logic = MAX if a == 0 else abs(tdiv(MAX - tdiv(d, 2), a))
    pixel = MAX if d == 0 else ((MAX - tdiv(a, 2)) & 0xFFFFFFFF) // d
    return logic, pixel


def fits(v):
    return -MAX - 1 <= v <= MAX


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_path = os.path.join(here, '..', 'gui', 'base', 'tests', 'data', 'MappingCases.txt')
    lines = []
    for unit in range(13):
        for ppi in (96, 300, 1):
            for origin, sn, sd in ((0, 1, 1), (5, 3, 7), (-9, 2, 1)):
                for axis in 'xy':
                    n, d = factors(unit, ppi, axis, sn, sd)
                    lt, pt = thresholds(ppi, n, d)
                    logic_values = {0, 1, -1, 14, -127, 2540, 12345}
                    for t in (lt, pt, MAX // 2, MAX):
                        for v in (t - 1, t, t + 1):
                            logic_values.update({v, -v})
                    for value in sorted(logic_values):
                        if not fits(value) or not fits(value + origin):
                            continue
                        v = value + origin
                        pixel = rounded(v * ppi * n, d)
                        if fits(pixel):
                            lines.append(f'{unit} {ppi} {origin} {sn} {sd} {axis} L {value} {pixel}')
                    pixel_values = {0, 1, -1, 96, -5, 77777}
                    for t in (pt, lt, MAX):
                        for v in (t - 1, t, t + 1):
                            pixel_values.update({v, -v})
                    for p in sorted(pixel_values):
                        if not fits(p):
                            continue
                        logic = rounded(p * d, ppi * n) - origin
                        if fits(logic):
                            lines.append(f'{unit} {ppi} {origin} {sn} {sd} {axis} P {p} {logic}')
    with open(out_path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()

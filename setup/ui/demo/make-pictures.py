#!/usr/bin/env python3
"""Draws the installer's pictures as 24-bit BMP files: the resource module's images and the demo
package's logo and slides.  make-pictures.py resources|demo OUTDIR"""
import os
import struct
import sys

GLYPHS = {  # 5 x 7, one string per row
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'L': ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'U': ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    'X': ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    'I': ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '2': ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    '3': ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    '4': ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    'C': ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'W': ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    ' ': ["00000"] * 7,
}


class Canvas:
    def __init__(self, w, h, rgb):
        self.w, self.h = w, h
        self.px = [[rgb] * w for _ in range(h)]  # top row first

    def rect(self, x0, y0, x1, y1, rgb):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = rgb

    def disc(self, cx, cy, r, rgb):
        for y in range(max(0, cy - r), min(self.h, cy + r + 1)):
            for x in range(max(0, cx - r), min(self.w, cx + r + 1)):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px[y][x] = rgb

    def text(self, x, y, s, scale, rgb):
        for ch in s:
            for gy, row in enumerate(GLYPHS[ch]):
                for gx, bit in enumerate(row):
                    if bit == '1':
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, rgb)
            x += 6 * scale

    def save(self, path):
        stride = (self.w * 3 + 3) & ~3
        pixels = bytearray()
        for row in reversed(self.px):  # BMP rows go bottom up
            line = bytearray()
            for r, g, b in row:
                line += bytes((b, g, r))
            line += b'\0' * (stride - len(line))
            pixels += line
        header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
        info = struct.pack('<IiiHHIIiiII', 40, self.w, self.h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        with open(path, 'wb') as f:
            f.write(header + info + pixels)


def gradient(c, top, bottom):
    for y in range(c.h):
        t = y / max(1, c.h - 1)
        c.rect(0, y, c.w, y + 1, tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))


def resources(out):
    # The picture at the main window's top left: a box with a disc on it.
    p = Canvas(80, 80, (0, 0, 160))
    p.rect(8, 30, 72, 76, (200, 160, 60))
    p.rect(8, 30, 72, 36, (150, 110, 30))
    p.disc(40, 22, 14, (250, 220, 40))
    p.save(os.path.join(out, 'picture.bmp'))
    # The exit button: a red X on grey.
    e = Canvas(32, 32, (192, 192, 192))
    e.text(3, 2, 'X', 4, (200, 0, 0))
    e.save(os.path.join(out, 'exit.bmp'))
    # The four choices of either page, each a coloured tile with its letter.
    for name, rgb, letter in (('choice1', (0, 128, 0), 'S'), ('choice2', (0, 96, 192), 'C'),
                              ('choice3', (192, 128, 0), 'M'), ('choice4', (128, 0, 128), 'W')):
        c = Canvas(40, 40, rgb)
        c.text(12, 6, letter, 4, (255, 255, 255))
        c.save(os.path.join(out, name + '.bmp'))
    # The drive list's images, 16 x 12 so that a row stays as tall as its text: a fixed disk
    # with its lamp, a network drive on its cable, a removable drive with its slot.
    for name in ('drivefix', 'drivenet', 'driverem'):
        d = Canvas(16, 12, (255, 255, 255))
        body_bottom = 8 if name == 'drivenet' else 11
        d.rect(0, 1, 16, body_bottom, (96, 96, 96))
        d.rect(1, 2, 15, body_bottom - 1, (192, 192, 192))
        if name == 'drivefix':
            d.rect(11, 7, 14, 9, (0, 200, 0))
        elif name == 'drivenet':
            d.rect(7, 8, 9, 11, (0, 0, 160))
            d.rect(2, 10, 14, 12, (0, 0, 160))
        else:
            d.rect(3, 5, 13, 7, (0, 0, 0))
        d.save(os.path.join(out, name + '.bmp'))
    # The module tree's check buttons, 14 x 14: a framed white box, empty (not installed, off),
    # with a green tick (will be installed), grey inside (partly), blue inside (installed, stays),
    # with a red cross (installed, will be removed).
    def box():
        b = Canvas(14, 14, (96, 96, 96))
        b.rect(1, 1, 13, 13, (255, 255, 255))
        return b
    b = box()
    b.save(os.path.join(out, 'module0.bmp'))
    b = box()
    for i, (x, y) in enumerate(((3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4))):
        b.rect(x, y, x + 1, y + 2, (0, 160, 0))
    b.save(os.path.join(out, 'module1.bmp'))
    b = box()
    b.rect(3, 3, 11, 11, (160, 160, 160))
    b.save(os.path.join(out, 'module2.bmp'))
    b = box()
    b.rect(3, 3, 11, 11, (0, 64, 200))
    b.save(os.path.join(out, 'module3.bmp'))
    b = box()
    for i in range(8):
        b.rect(3 + i, 3 + i, 4 + i, 4 + i, (200, 0, 0))
        b.rect(10 - i, 3 + i, 11 - i, 4 + i, (200, 0, 0))
    b.save(os.path.join(out, 'module4.bmp'))
    # The node buttons, 9 x 9: plus (collapsed) and minus (expanded).
    for name, plus in (('nodeplus', True), ('nodeminus', False)):
        n = Canvas(9, 9, (128, 128, 128))
        n.rect(1, 1, 8, 8, (255, 255, 255))
        n.rect(2, 4, 7, 5, (0, 0, 0))
        if plus:
            n.rect(4, 2, 5, 7, (0, 0, 0))
        n.save(os.path.join(out, name + '.bmp'))


def demo(out):
    # Pure blue is the logo's transparent colour.
    logo = Canvas(300, 60, (0, 0, 255))
    logo.text(4, 4, 'LUMORA DEMO', 4, (255, 255, 0))
    logo.save(os.path.join(out, 'logo.bmp'))
    colours = (((255, 200, 120), (200, 60, 0)), ((160, 230, 160), (0, 100, 40)),
               ((180, 200, 255), (30, 40, 160)), ((240, 180, 240), (110, 20, 110)))
    for i, (top, bottom) in enumerate(colours, 1):
        s = Canvas(240, 180, top)
        gradient(s, top, bottom)
        s.disc(60 + 30 * i, 70, 30, (255, 255, 255))
        s.text(20, 130, 'DEMO ' + str(i), 4, (255, 255, 255))
        s.save(os.path.join(out, 'pic%d.bmp' % i))


if __name__ == '__main__':
    os.makedirs(sys.argv[2], exist_ok=True)
    {'resources': resources, 'demo': demo}[sys.argv[1]](sys.argv[2])

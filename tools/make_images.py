#!/usr/bin/env python3
"""Draws the pictures of the file-system image and the USB logo, Python standard library only.

    python3 tools/make_images.py

Writes filesystem/vezi7v/media/splash.bmp, toggle0.bmp ... toggle3.bmp (16-bit BMP, RGB565 bit
fields, white background, black ink) and src/screen/usb_logo.cpp (the USB logo, run-length encoded).
Text in the pictures uses the X11 misc-fixed fonts through tools/pcf.py.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import pcf  # noqa: E402

TOP = os.path.normpath(os.path.join(HERE, '..'))
FONT_DIR = '/usr/share/fonts/X11/misc'


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0] * w for _ in range(h)]

    def set(self, x, y, v=1):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = v

    def rect(self, x, y, w, h, v=1):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.set(i, j, v)

    def frame(self, x, y, w, h, v=1):
        for i in range(x, x + w):
            self.set(i, y, v)
            self.set(i, y + h - 1, v)
        for j in range(y, y + h):
            self.set(x, j, v)
            self.set(x + w - 1, j, v)

    def line(self, x0, y0, x1, y1, v=1, thick=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(n + 1):
            x = x0 + (x1 - x0) * k / n
            y = y0 + (y1 - y0) * k / n
            for dx in range(thick):
                for dy in range(thick):
                    self.set(int(round(x)) + dx - thick // 2, int(round(y)) + dy - thick // 2, v)

    def disc(self, cx, cy, r, v=1):
        for j in range(-r, r + 1):
            for i in range(-r, r + 1):
                if i * i + j * j <= r * r + r // 2:
                    self.set(cx + i, cy + j, v)

    def ring(self, cx, cy, r, v=1):
        for j in range(-r - 1, r + 2):
            for i in range(-r - 1, r + 2):
                if abs((i * i + j * j) ** 0.5 - r) < 0.5:
                    self.set(cx + i, cy + j, v)

    def triangle(self, pts, v=1):
        ys = [p[1] for p in pts]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            for k in range(3):
                (xa, ya), (xb, yb) = pts[k], pts[(k + 1) % 3]
                if ya == yb:
                    if y == ya:
                        xs += [xa, xb]
                    continue
                if min(ya, yb) <= y <= max(ya, yb):
                    xs.append(xa + (xb - xa) * (y - ya) / (yb - ya))
            if xs:
                for x in range(int(round(min(xs))), int(round(max(xs))) + 1):
                    self.set(x, y, v)

    def text(self, font, x, y, s, scale=1, bold=False, v=1):
        """Draws s with its cell top at y; returns the x after the text (1 pixel gap, trimmed glyphs)."""
        for ch in s:
            g = font.glyphs[ord(ch)]
            cols = [c for c in range(g.width) if any(g.rows[r][c] for r in range(len(g.rows)))]
            if not cols:
                x += 3 * scale
                continue
            c0, c1 = cols[0], cols[-1]
            for r, row in enumerate(g.rows):
                for c in range(c0, c1 + 1):
                    if row[c]:
                        for b in range(2 if bold else 1):
                            self.rect(x + (c - c0 + b) * scale, y + r * scale, scale, scale, v)
            x += (c1 - c0 + 1 + (1 if bold else 0)) * scale + scale
        return x

    def text_width(self, font, s, scale=1, bold=False):
        probe = Canvas(1, 1)
        return probe.text(font, 0, 0, s, scale, bold) - scale


def write_bmp(path, canvas):
    """16-bit BMP, RGB565 bit fields, rows bottom-up and padded to 4 bytes; ink black, rest white."""
    w, h = canvas.w, canvas.h
    row = w * 2 + (2 if w & 1 else 0)
    pixels = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            pixels += struct.pack('<H', 0x0000 if canvas.px[y][x] else 0xFFFF)
        pixels += bytes(row - w * 2)
    header_size = 56
    offset = 14 + header_size
    data = b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset)
    data += struct.pack('<IiiHHIIiiII', header_size, w, h, 1, 16, 3, len(pixels), 2835, 2835, 0, 0)
    data += struct.pack('<IIII', 0xF800, 0x07E0, 0x001F, 0)
    with open(path, 'wb') as f:
        f.write(data + pixels)
    print('%s: %d x %d' % (os.path.relpath(path, TOP), w, h))


def rle(canvas):
    """Run-length bytes of the canvas, row by row: bit 7 ink, bits 0..6 the run length."""
    out = []
    cur, n = None, 0
    for row in canvas.px:
        for v in row:
            if v == cur and n < 127:
                n += 1
            else:
                if cur is not None:
                    out.append((0x80 if cur else 0) | n)
                cur, n = v, 1
    out.append((0x80 if cur else 0) | n)
    return out


def usb_logo(font):
    c = Canvas(119, 53)
    y = 17
    c.disc(9, y, 6)                             # the base
    c.rect(14, y - 1, 84, 3)                    # the shaft
    c.triangle([(96, y - 8), (96, y + 8), (116, y)])     # the arrow head
    c.line(30, y, 42, y - 11, thick=3)          # upper branch to the round end
    c.rect(42, y - 12, 16, 3)
    c.disc(61, y - 11, 4)
    c.line(48, y, 60, y + 11, thick=3)          # lower branch to the square end
    c.rect(60, y + 10, 12, 3)
    c.rect(71, y + 7, 8, 9)
    w = c.text_width(font, 'USB', scale=2, bold=True)
    c.text(font, (119 - w) // 2, 36, 'USB', scale=2, bold=True)
    return c


def write_logo(path, canvas):
    data = rle(canvas)
    head = [canvas.w >> 8, canvas.w & 255, canvas.h >> 8, canvas.h & 255, len(data) >> 8, len(data) & 255]
    body = head + data
    lines = []
    for i in range(0, len(body), 16):
        lines.append('    ' + ', '.join('0x%02x' % b for b in body[i:i + 16]) + ',')
    text = ('// The USB logo: a trident over the word USB, 119 x 53 pixels, drawn by tools/make_images.py.\n'
            '// Width, height and the length of the run-length data as big-endian u16, then the runs\n'
            '// (bit 7 ink, bits 0..6 the run length), row by row.\n'
            '#include "screen/usb_logo.h"\n\n'
            'const u8 usb_logo[] = {\n' + '\n'.join(lines) + '\n};\n')
    with open(path, 'w') as f:
        f.write(text)
    print('%s: %d bytes of runs' % (os.path.relpath(path, TOP), len(data)))


def splash(big, small):
    c = Canvas(120, 44)
    # A kestrel hovering: two swept wings, a body and a fanned tail.
    cx = 60
    c.line(cx, 10, cx - 14, 4, thick=2)
    c.line(cx - 14, 4, cx - 30, 8, thick=2)
    c.line(cx - 30, 8, cx - 40, 6)
    c.line(cx, 10, cx + 14, 4, thick=2)
    c.line(cx + 14, 4, cx + 30, 8, thick=2)
    c.line(cx + 30, 8, cx + 40, 6)
    c.disc(cx, 8, 2)
    c.rect(cx - 1, 8, 3, 8)
    c.triangle([(cx - 4, 20), (cx + 4, 20), (cx, 14)])
    w = c.text_width(big, 'KESTRELIX', bold=True)
    c.text(big, (120 - w) // 2, 22, 'KESTRELIX', bold=True)
    w = c.text_width(small, 'Vezi 7V')
    c.text(small, (120 - w) // 2, 37, 'Vezi 7V')
    return c


def toggle_strips(tiny):
    """Four strips of 8 x 11 icons."""
    def strip(n):
        return Canvas(8 * n, 11)

    # Strip 0: switch levers. Icon 0 stays blank (code 0 means no icon).
    s0 = strip(6)
    for k, pos in enumerate([None, 'up', 'mid', 'down', 'on', 'off']):
        x = 8 * k
        if pos in ('up', 'mid', 'down'):
            s0.frame(x + 1, 4, 6, 4)                      # the switch body
            end = {'up': 0, 'mid': 3, 'down': 10}[pos]
            if pos == 'mid':
                s0.rect(x + 2, 5, 4, 2)
            else:
                s0.line(x + 3, 4 if pos == 'up' else 7, x + 3, end)
                s0.line(x + 4, 4 if pos == 'up' else 7, x + 4, end)
        elif pos == 'on':
            s0.disc(x + 3, 5, 3)
        elif pos == 'off':
            s0.ring(x + 3, 5, 3)
    # Strip 1: short labels in the tiny font.
    labels = ['0', '1', '2', 'A', 'B', 'H', 'F', 'N', 'D', 'T', 'M', 'S']
    s1 = strip(len(labels))
    for k, t in enumerate(labels):
        w = s1.text_width(tiny, t)
        s1.frame(8 * k, 0, 8, 11)
        s1.text(tiny, 8 * k + (8 - w) // 2, 3, t)
    # Strip 2: flight symbols: gear, flaps, motor, bell, lock, arrows up/down.
    s2 = strip(7)
    x = 0
    s2.line(x + 1, 1, x + 4, 5), s2.line(x + 6, 1, x + 4, 5), s2.disc(x + 4, 8, 2)       # gear
    x = 8
    s2.rect(x + 0, 3, 6, 2), s2.line(x + 5, 5, x + 7, 9)                                  # flap
    x = 16
    s2.ring(x + 3, 5, 3), s2.line(x + 3, 2, x + 3, 8), s2.line(x, 5, x + 6, 5)            # motor
    x = 24
    s2.triangle([(x + 3, 1), (x + 0, 8), (x + 6, 8)]), s2.set(x + 3, 10)                 # bell
    x = 32
    s2.frame(x + 1, 5, 6, 5), s2.frame(x + 2, 1, 4, 5)                                    # lock
    x = 40
    s2.triangle([(x + 3, 1), (x + 0, 5), (x + 6, 5)]), s2.rect(x + 2, 5, 3, 5)           # up
    x = 48
    s2.triangle([(x + 3, 9), (x + 0, 5), (x + 6, 5)]), s2.rect(x + 2, 1, 3, 4)           # down
    # Strip 3: inverted digits 0-9 for positions and modes.
    s3 = strip(10)
    for k in range(10):
        s3.rect(8 * k, 0, 8, 11)
        w = s3.text_width(tiny, str(k))
        s3.text(tiny, 8 * k + (8 - w) // 2, 3, str(k), v=0)
    return [s0, s1, s2, s3]


def main():
    f5x8 = pcf.read(os.path.join(FONT_DIR, '5x8.pcf.gz'))
    f4x6 = pcf.read(os.path.join(FONT_DIR, '4x6.pcf.gz'))
    f9x15 = pcf.read(os.path.join(FONT_DIR, '9x15B.pcf.gz'))
    f5x7 = pcf.read(os.path.join(FONT_DIR, '5x7.pcf.gz'))
    media = os.path.join(TOP, 'filesystem', 'vezi7v', 'media')
    os.makedirs(media, exist_ok=True)
    write_logo(os.path.join(TOP, 'src', 'screen', 'usb_logo.cpp'), usb_logo(f5x8))
    write_bmp(os.path.join(media, 'splash.bmp'), splash(f9x15, f5x7))
    for k, s in enumerate(toggle_strips(f4x6)):
        write_bmp(os.path.join(media, 'toggle%d.bmp' % k), s)


if __name__ == '__main__':
    main()

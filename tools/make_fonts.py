#!/usr/bin/env python3
"""Builds the ".fon" bitmap fonts of the file-system image from the public-domain X11 misc-fixed fonts.

    python3 tools/make_fonts.py [--src /usr/share/fonts/X11/misc] [--out filesystem/vezi7v/media]

Each font is made proportional by trimming the empty columns on both sides of every glyph, covers
Latin-1 (32-126, 160-255) plus the four arrows U+2190-U+2193, and starts with U+FFFD (a copy of '?'
where the source has none), which the firmware draws for any character the font lacks.

.fon layout (little-endian): u8 height; u16 first, u16 last per range; 0, 0; one 24-bit offset per
glyph in range order plus one end offset; glyph data column by column, ((height - 1) / 8 + 1) bytes per
column, pixel row j in bit j % 8 of byte j / 8.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pcf  # noqa: E402

RANGES = [(0xFFFD, 0xFFFD), (32, 126), (160, 255), (0x2190, 0x2193)]


def columns(glyph):
    """The glyph as a list of columns (lists of 0/1, top row first)."""
    return [[glyph.rows[r][c] for r in range(len(glyph.rows))] for c in range(glyph.width)]


def trim(cols, blank_width):
    """Drops empty columns at both ends; an empty glyph keeps blank_width empty columns."""
    while cols and not any(cols[0]):
        cols = cols[1:]
    while cols and not any(cols[-1]):
        cols = cols[:-1]
    if not cols:
        return [[0] * 0 for _ in range(blank_width)]
    return cols


def embolden(cols):
    """Each ink pixel also inks its right neighbour: one column wider, strokes two pixels thick.

    A one-pixel gap between two strokes stays open, so the counters of small glyphs ('e', 'a', '@')
    and the gaps of 'm' are kept.
    """
    height = len(cols[0]) if cols else 0
    out = [list(c) for c in cols] + [[0] * height]
    for i, c in enumerate(cols):
        for j, bit in enumerate(c):
            closes_gap = i + 2 < len(cols) and not cols[i + 1][j] and cols[i + 2][j]
            if bit and not closes_gap:
                out[i + 1][j] = 1
    return out


def dedupe(cols):
    """Narrows a glyph by dropping columns equal to the one before them while it stays 3 wide
    (wide letters lose a column; '-', '=' and '_' keep a visible length)."""
    out = []
    left = len(cols)
    for c in cols:
        if out and c == out[-1] and any(c) and left > 3:
            left -= 1
            continue
        out.append(c)
    return out


def crop_rows(cols, top, height):
    """Keeps rows top..top+height-1. Ink below them moves up into the glyph: the whole glyph one row
    up per lost row while its top rows are empty (',', ';', '_'), else merged into the last kept row
    (the tail of 'Q'), so no character loses its mark."""
    rows = len(cols[0]) if cols else 0
    for _ in range(rows - top - height):
        if any(c[top + height] for c in cols) and not any(c[top] for c in cols):
            cols = [c[1:] + [0] for c in cols]
    out = []
    for c in cols:
        kept = c[top:top + height]
        if any(c[top + height:]):
            kept[-1] = 1
        out.append(kept)
    return out


class Spec:
    def __init__(self, name, source, blank, transform=None, top=0, height=None, upper=False):
        self.name = name            # file name without ".fon" (at most 8 characters)
        self.source = source        # misc-fixed file name
        self.blank = blank          # width of the space glyphs
        self.transform = transform
        self.top = top              # first cell row kept
        self.height = height        # rows kept (None: all)
        self.upper = upper          # lower-case letters drawn as capitals


FONTS = [
    Spec('regular', '5x8.pcf.gz', 3),
    Spec('bold', '5x8.pcf.gz', 3, transform=embolden),
    Spec('narrow', '5x8.pcf.gz', 2, transform=dedupe),
    Spec('small', '5x7.pcf.gz', 3),
    Spec('tiny', '4x6.pcf.gz', 2),
    Spec('micro', '4x6.pcf.gz', 2, height=5, upper=True),
    Spec('medium', '6x10.pcf.gz', 3),
    Spec('bigdigit', '9x15B.pcf.gz', 4),
]


def glyph_columns(font, spec, code, transform=True):
    src = code
    if spec.upper and ord('a') <= code <= ord('z'):
        src = code - 32
    if src == 0xFFFD and src not in font.glyphs:
        src = ord('?')
    g = font.glyphs.get(src)
    if g is None:
        g = font.glyphs[ord('?')]
    cols = columns(g)
    if spec.height is not None:
        cols = crop_rows(cols, spec.top, spec.height)
    cols = trim(cols, spec.blank)
    if transform and spec.transform and cols and any(any(c) for c in cols):
        cols = spec.transform(cols)
    return cols


def encode(height, glyphs):
    """The .fon bytes for a height and a list of (range, [columns per glyph])."""
    nbytes = (height - 1) // 8 + 1 if height else 1
    head = bytearray([height])
    for first, last in RANGES:
        head += first.to_bytes(2, 'little') + last.to_bytes(2, 'little')
    head += bytes(4)
    count = len(glyphs)
    data = bytearray()
    offsets = []
    base = len(head) + 3 * (count + 1)
    for cols in glyphs:
        offsets.append(base + len(data))
        for col in cols:
            v = 0
            for j, bit in enumerate(col):
                if bit:
                    v |= 1 << j
            data += v.to_bytes(nbytes, 'little')
    offsets.append(base + len(data))
    table = bytearray()
    for o in offsets:
        table += o.to_bytes(3, 'little')
    return bytes(head + table + data)


def build(spec, src_dir):
    font = pcf.read(os.path.join(src_dir, spec.source))
    height = spec.height if spec.height is not None else font.height
    glyphs = []
    seen = {}
    for first, last in RANGES:
        for code in range(first, last + 1):
            cols = glyph_columns(font, spec, code)
            # A transform that makes a character look like an earlier one ('O' narrowed to '0') is
            # not applied to it.
            key = tuple(map(tuple, cols))
            if spec.transform and key in seen and seen[key] != code:
                cols = glyph_columns(font, spec, code, transform=False)
                key = tuple(map(tuple, cols))
            seen.setdefault(key, code)
            glyphs.append(cols)
    return encode(height, glyphs)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--src', default='/usr/share/fonts/X11/misc')
    ap.add_argument('--out', default=os.path.join(here, '..', 'filesystem', 'vezi7v', 'media'))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for spec in FONTS:
        data = build(spec, args.src)
        path = os.path.join(args.out, spec.name + '.fon')
        with open(path, 'wb') as f:
            f.write(data)
        print('%s: %d bytes' % (path, len(data)))


if __name__ == '__main__':
    main()

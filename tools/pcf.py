"""Reader of X11 PCF bitmap fonts (.pcf or .pcf.gz), Python standard library only.

Gives, per code point, the glyph as rows of 0/1 pixels placed in the font's common cell
(font ascent + descent rows), with the glyph's advance width as its column count.
"""
import gzip
import struct

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_COMPRESSED_METRICS = 0x100


class Glyph:
    def __init__(self, width, rows):
        self.width = width      # advance width in pixels
        self.rows = rows        # list of lists of 0/1, one per cell row


class Font:
    def __init__(self, ascent, descent, glyphs, properties):
        self.ascent = ascent
        self.descent = descent
        self.height = ascent + descent
        self.glyphs = glyphs    # code point -> Glyph
        self.properties = properties


def _open(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] == b'\x1f\x8b':
        data = gzip.decompress(data)
    return data


class _Table:
    def __init__(self, data, offset):
        self.data = data
        self.fmt = struct.unpack_from('<I', data, offset)[0]
        self.pos = offset + 4
        self.big = bool(self.fmt & 4)

    def _u(self, code, size):
        v = struct.unpack_from(('>' if self.big else '<') + code, self.data, self.pos)[0]
        self.pos += size
        return v

    def u8(self):
        v = self.data[self.pos]
        self.pos += 1
        return v

    def s16(self):
        return self._u('h', 2)

    def u16(self):
        return self._u('H', 2)

    def s32(self):
        return self._u('i', 4)

    def u32(self):
        return self._u('I', 4)

    def metrics(self, compressed):
        if compressed:
            lsb, rsb, width, asc, desc = (self.u8() - 0x80 for _ in range(5))
        else:
            lsb, rsb, width, asc, desc = (self.s16() for _ in range(5))
            self.u16()
        return lsb, rsb, width, asc, desc


def read(path):
    data = _open(path)
    if data[:4] != b'\x01fcp':
        raise ValueError('%s: not a PCF font' % path)
    count = struct.unpack_from('<I', data, 4)[0]
    tables = {}
    for i in range(count):
        ttype, _fmt, _size, offset = struct.unpack_from('<IIII', data, 8 + 16 * i)
        tables[ttype] = offset

    # Properties (name/value pairs, for the licence notice and the font's own name).
    props = {}
    if PCF_PROPERTIES in tables:
        t = _Table(data, tables[PCF_PROPERTIES])
        n = t.u32()
        entries = []
        for _ in range(n):
            name_off = t.u32()
            is_str = t.u8()
            value = t.s32()
            entries.append((name_off, is_str, value))
        if n & 3:
            t.pos += 4 - (n & 3)
        t.u32()     # string area size
        base = t.pos

        def cstr(off):
            end = data.index(b'\0', base + off)
            return data[base + off:end].decode('latin-1')
        for name_off, is_str, value in entries:
            props[cstr(name_off)] = cstr(value) if is_str else value

    acc = tables.get(PCF_BDF_ACCELERATORS, tables.get(PCF_ACCELERATORS))
    t = _Table(data, acc)
    t.pos += 8
    ascent = t.s32()
    descent = t.s32()

    t = _Table(data, tables[PCF_METRICS])
    compressed = bool(t.fmt & PCF_COMPRESSED_METRICS)
    n = t.u16() if compressed else t.u32()
    metrics = [t.metrics(compressed) for _ in range(n)]

    t = _Table(data, tables[PCF_BITMAPS])
    pad = 1 << (t.fmt & 3)
    msbit = bool(t.fmt & 8)
    n = t.u32()
    offsets = [t.u32() for _ in range(n)]
    sizes = [t.u32() for _ in range(4)]
    bitmap_base = t.pos
    del sizes

    t = _Table(data, tables[PCF_BDF_ENCODINGS])
    min2, max2, min1, max1, _default = (t.u16() for _ in range(5))
    glyphs = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            index = t.u16()
            if index == 0xFFFF or index >= len(metrics):
                continue
            code = (b1 << 8) | b2
            lsb, rsb, width, asc, desc = metrics[index]
            bw = rsb - lsb
            stride = ((bw + 7) // 8 + pad - 1) // pad * pad
            off = bitmap_base + offsets[index]
            cell_w = max(width, 0)
            rows = [[0] * cell_w for _ in range(ascent + descent)]
            for r in range(asc + desc):
                cy = ascent - asc + r
                if cy < 0 or cy >= ascent + descent:
                    continue
                row = data[off + r * stride: off + (r + 1) * stride]
                for c in range(bw):
                    byte = row[c // 8]
                    bit = (byte >> (7 - c % 8)) & 1 if msbit else (byte >> (c % 8)) & 1
                    cx = lsb + c
                    if bit and 0 <= cx < cell_w:
                        rows[cy][cx] = 1
            glyphs[code] = Glyph(cell_w, rows)
    return Font(ascent, descent, glyphs, props)

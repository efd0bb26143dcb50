#!/usr/bin/env python3
"""Renders a screen of cells (code page 437 glyphs and PC colours) to a PNG
with the VGA console font, as the screen looks on a PC.

Input: 25 lines of 80 cells, each cell four hex digits: glyph byte,
foreground, background. Usage: render.py CELLS PNG [FONT]
"""
import gzip
import struct
import sys
import zlib

VGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
CONTROL = [0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
           0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
           0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]


def code_point(glyph):
    if glyph < 32:
        return CONTROL[glyph]
    if glyph == 0x7F:
        return 0x2302
    return ord(bytes([glyph]).decode('cp437'))


def read_psf(path):
    data = gzip.open(path).read() if path.endswith('.gz') else open(path, 'rb').read()
    if data[:2] == b'\x36\x04':  # version 1
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        width, offset, size = 8, 4, height
        glyphs = [data[offset + i * size: offset + (i + 1) * size] for i in range(count)]
        table = {}
        if mode & 2:
            at = offset + count * size
            for index in range(count):
                while True:
                    (value,) = struct.unpack_from('<H', data, at)
                    at += 2
                    if value == 0xFFFF:
                        break
                    if value != 0xFFFE:
                        table.setdefault(value, index)
        return width, height, glyphs, table
    raise SystemExit('only PSF 1 fonts are read here')


# The block glyphs, drawn as their shapes where the font has none.
BLOCKS = {0xDB: lambda x, y, w, h: True, 0xDC: lambda x, y, w, h: y >= h // 2,
          0xDD: lambda x, y, w, h: x < w // 2, 0xDE: lambda x, y, w, h: x >= w // 2,
          0xDF: lambda x, y, w, h: y < h // 2}


def glyph_row(glyph, y, width, height, glyphs, table):
    point = code_point(glyph)
    if point not in table and glyph in BLOCKS:
        inside = BLOCKS[glyph]
        return sum(0x80 >> x for x in range(width) if inside(x, y, width, height))
    return glyphs[table.get(point, table.get(0x3F, 0))][y]


def render(cells_path, png_path, font_path):
    width, height, glyphs, table = read_psf(font_path)
    rows = [line.strip() for line in open(cells_path) if line.strip()]
    pixels = []
    for row in rows:
        cells = [(int(row[i:i + 2], 16), int(row[i + 2], 16), int(row[i + 3], 16)) for i in range(0, len(row), 4)]
        for y in range(height):
            line = bytearray()
            for glyph, fg, bg in cells:
                bits = glyph_row(glyph, y, width, height, glyphs, table)
                for x in range(width):
                    colour = VGA[fg] if bits & (0x80 >> x) else VGA[bg]
                    line += bytes(((colour >> 16) & 255, (colour >> 8) & 255, colour & 255))
            pixels.append(bytes(line))
    w, h = width * 80, height * len(rows)
    raw = b''.join(b'\x00' + line for line in pixels)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(png_path, 'wb').write(png)


if __name__ == '__main__':
    render(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else '/usr/share/consolefonts/Uni2-VGA16.psf.gz')

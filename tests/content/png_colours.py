#!/usr/bin/env python3
"""Fails unless every PNG given shows a picture: decodes 8-bit RGB/RGBA PNGs
(the kind the game's screenshot command writes) and requires some variety of
colours, so a blank or single-colour capture is caught.
   png_colours.py FILE.png...
"""
import struct
import sys
import zlib

MIN_COLOURS = 16


def decode(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"unsupported PNG kind (depth {depth}, colour {colour})")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def main(paths):
    bad = 0
    for path in paths:
        try:
            width, height, bpp, rows = decode(path)
        except (OSError, ValueError, zlib.error, struct.error) as e:
            print(f"{path}: {e}")
            bad += 1
            continue
        colours = set()
        for row in rows[::4]:
            for x in range(0, width * bpp, bpp * 4):
                colours.add(row[x:x + 3])
        if width < 320 or height < 240 or len(colours) < MIN_COLOURS:
            print(f"{path}: {width}x{height} with {len(colours)} colours looks blank")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

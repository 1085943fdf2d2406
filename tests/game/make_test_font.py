# Writes the test game's one font picture (a white 8 x 12 block that every
# character of data/res/fonts.xml shows) into the copy of the game given:
# the name prompt takes only characters its font can show.
import struct
import sys
import zlib

w, h = 8, 12
rows = b"".join(b"\x00" + b"\xff\xff\xff\xff" * w for _ in range(h))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
with open(sys.argv[1] + "/data/fonts/tiny.png", "wb") as f:
    f.write(png)

"""Prints how many pixels of a PNG lie near each colour given.

Usage: png_colour_count.py FILE RRGGBB [RRGGBB ...]
Only 8-bit RGB or RGBA, non-interlaced images are read: what a browser screenshot is.
"""
import struct
import sys
import zlib

TOLERANCE = 60  # per channel, so that the inner pixels of anti-aliased shapes count


def chunks(data):
    """Yields (kind, body) of each chunk after the signature."""
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    """Returns the Paeth predictor of left, up and upper-left."""
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(raw, width, height, bpp):
    """Returns the rows of pixel bytes with the scanline filters undone."""
    stride = width * bpp
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
        rows.append(line)
        prev = line
    return rows


def main(argv):
    data = open(argv[1], "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG: " + argv[1])
    parts = dict(chunks(data))
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", parts[b"IHDR"])
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("unsupported PNG: " + argv[1])
    idat = b"".join(body for kind, body in chunks(data) if kind == b"IDAT")
    bpp = 3 if colour == 2 else 4
    rows = unfilter(zlib.decompress(idat), width, height, bpp)
    targets = [tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)) for c in argv[2:]]
    counts = [0] * len(targets)
    for row in rows:
        for x in range(0, len(row), bpp):
            pixel = row[x:x + 3]
            for k, t in enumerate(targets):
                if all(abs(pixel[j] - t[j]) <= TOLERANCE for j in range(3)):
                    counts[k] += 1
    print(" ".join(str(c) for c in counts))


if __name__ == "__main__":
    main(sys.argv)

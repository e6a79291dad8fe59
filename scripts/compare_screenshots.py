#!/usr/bin/env python3
"""Compares two folders of screenshots (as scripts/screenshots.sh writes them) picture by picture and
prints, for each picture that is not byte for byte the same, how many pixels differ.

    compare_screenshots.py BEFORE AFTER [--skip PATTERN]...

Exits 1 when a compared picture has differing pixels or is missing from AFTER."""
import argparse
import fnmatch
import os
import struct
import sys
import zlib


def read_png(path):
    """The pixels of an 8-bit PNG without interlacing, as (width, height, channels, rows)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit grey, RGB or RGBA pictures without interlacing are read")
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def differing_pixels(a, b):
    wa, ha, ca, ra = read_png(a)
    wb, hb, cb, rb = read_png(b)
    if (wa, ha, ca) != (wb, hb, cb):
        return wa * ha
    n = 0
    for la, lb in zip(ra, rb):
        if la != lb:
            n += sum(1 for x in range(0, len(la), ca) if la[x:x + ca] != lb[x:x + ca])
    return n


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--skip", action="append", default=[], help="pictures left out, e.g. '*/07-game-*'")
    args = ap.parse_args()
    compared = differ = 0
    for folder, _, files in sorted(os.walk(args.before)):
        for name in sorted(files):
            if not name.endswith(".png"):
                continue
            rel = os.path.relpath(os.path.join(folder, name), args.before)
            if any(fnmatch.fnmatch(rel, p) for p in args.skip):
                continue
            other = os.path.join(args.after, rel)
            compared += 1
            if not os.path.exists(other):
                print(f"{rel}: missing")
                differ += 1
                continue
            with open(os.path.join(args.before, rel), "rb") as f, open(other, "rb") as g:
                if f.read() == g.read():
                    continue
            n = differing_pixels(os.path.join(args.before, rel), other)
            if n:
                differ += 1
            print(f"{rel}: {n} pixels differ")
    print(f"{compared} pictures compared, {differ} with differing pixels")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Converts a window dump of xwd (24-bit TrueColor, 32 bits per pixel, the form an X server at depth
24 writes, or 24 bits per pixel) to a PNG, using nothing beyond the standard library.

    usage: xwd -id WINDOW -silent | xwd_to_png.py OUT.png
"""
import struct
import sys
import zlib


def parse_xwd(data):
    """The dump's size and layout: width, height, bytes per pixel, bytes per line, byte order
    ("<" or ">"), the red, green and blue shifts, and the pixels' bytes."""
    header_size, version = struct.unpack(">II", data[:8])
    if version != 7:
        raise ValueError("not an xwd version 7 dump")
    fields = struct.unpack(">25I", data[:100])
    (_, _, pixmap_format, depth, width, height, _, byte_order, _, _, _, bits_per_pixel,
     bytes_per_line, _, red_mask, green_mask, blue_mask, _, _, ncolors) = fields[:20]
    # A window partly covered by another window of the program comes as three bytes a pixel.
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported dump: format {pixmap_format}, {bits_per_pixel} bits per pixel")

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    return (width, height, bits_per_pixel // 8, bytes_per_line, "<" if byte_order == 0 else ">",
            [shift(m) for m in (red_mask, green_mask, blue_mask)], data[header_size + ncolors * 12:])


def xwd_pixel_reader(data):
    """Width, height and a function giving one pixel's (red, green, blue), for a few samples of a
    large dump without converting it all."""
    width, height, pixel_bytes, bytes_per_line, endian, shifts, pixels = parse_xwd(data)

    def pixel(x, y):
        at = y * bytes_per_line + x * pixel_bytes
        v = int.from_bytes(pixels[at:at + pixel_bytes], "little" if endian == "<" else "big")
        return tuple((v >> s) & 0xFF for s in shifts)

    return width, height, pixel


def read_xwd(data):
    width, height, pixel_bytes, bytes_per_line, endian, shifts, pixels = parse_xwd(data)
    rows = []
    for y in range(height):
        line = pixels[y * bytes_per_line: y * bytes_per_line + width * pixel_bytes]
        if pixel_bytes == 3:
            values = [int.from_bytes(line[3 * x:3 * x + 3], "little" if endian == "<" else "big")
                      for x in range(width)]
        else:
            values = struct.unpack(f"{endian}{width}I", line)
        row = bytearray(width * 3)
        for x, v in enumerate(values):
            row[3 * x] = (v >> shifts[0]) & 0xFF
            row[3 * x + 1] = (v >> shifts[1]) & 0xFF
            row[3 * x + 2] = (v >> shifts[2]) & 0xFF
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_png(sys.argv[1], *read_xwd(sys.stdin.buffer.read()))

#!/usr/bin/env python3
"""Converts a window dump of xwd (24-bit TrueColor, 32 bits per pixel, the form an X server at depth
24 writes for a program's window, or 24 packed bits per pixel, as a dump with the window manager's
frame may come) to a PNG, using nothing beyond the standard library.

    usage: xwd -id WINDOW -silent | xwd_to_png.py OUT.png
"""
import struct
import sys
import zlib


def read_xwd(data):
    header_size, version = struct.unpack(">II", data[:8])
    if version != 7:
        raise ValueError("not an xwd version 7 dump")
    fields = struct.unpack(">25I", data[:100])
    (_, _, pixmap_format, depth, width, height, _, byte_order, _, _, _, bits_per_pixel,
     bytes_per_line, _, red_mask, green_mask, blue_mask, _, _, ncolors) = fields[:20]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported dump: format {pixmap_format}, {bits_per_pixel} bits per pixel")
    pixels = data[header_size + ncolors * 12:]
    endian = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        if bits_per_pixel == 32:
            line = pixels[y * bytes_per_line: y * bytes_per_line + width * 4]
            values = struct.unpack(f"{endian}{width}I", line)
        else:  # packed 3-byte pixels, as a dump that includes a window manager's frame may be
            line = pixels[y * bytes_per_line: y * bytes_per_line + width * 3]
            order = "little" if byte_order == 0 else "big"
            values = [int.from_bytes(line[3 * x:3 * x + 3], order) for x in range(width)]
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

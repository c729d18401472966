#!/usr/bin/env python3
"""Writes the wait animation resources/appfolder/wait.gif (GIF89a, by hand).

A ring of twelve dots on white; a bright dot runs round with a fading tail.
Run from anywhere: python3 make_wait_gif.py [output path]
"""
import math
import os
import struct
import sys

SIZE = 48            # pixels
FRAMES = 12
DELAY_CS = 8         # frame delay in 1/100 s
DOTS = 12
LEVELS = 64          # palette: white to the accent blue
ACCENT = (0x15, 0x76, 0xC3)
SUPER = 4            # supersampling per axis


def palette():
    out = bytearray()
    for i in range(LEVELS):
        t = i / (LEVELS - 1)
        out += bytes(round(255 + (c - 255) * t) for c in ACCENT)
    return bytes(out)


def frame_pixels(frame):
    ring = SIZE * 0.36
    dot_r = SIZE * 0.075
    dots = []
    for d in range(DOTS):
        a = 2 * math.pi * d / DOTS - math.pi / 2
        age = (frame - d) % DOTS          # 0 = the leading dot
        strength = max(0.15, 1.0 - age / (DOTS * 0.75))
        dots.append((SIZE / 2 + ring * math.cos(a), SIZE / 2 + ring * math.sin(a), strength))
    pixels = bytearray()
    for y in range(SIZE):
        for x in range(SIZE):
            cover = 0.0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    px = x + (sx + 0.5) / SUPER
                    py = y + (sy + 0.5) / SUPER
                    best = 0.0
                    for cx, cy, s in dots:
                        if (px - cx) ** 2 + (py - cy) ** 2 <= dot_r * dot_r:
                            best = max(best, s)
                    cover += best
            cover /= SUPER * SUPER
            pixels.append(min(LEVELS - 1, round(cover * (LEVELS - 1))))
    return pixels


def lzw(pixels, min_size):
    clear = 1 << min_size
    end = clear + 1
    out = bytearray()
    bits = 0
    nbits = 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_size + 1

    table, next_code, size = reset()
    emit(clear, size)
    current = b""
    for p in pixels:
        candidate = current + bytes([p])
        if candidate in table:
            current = candidate
            continue
        emit(table[current], size)
        if next_code < 4096:
            table[candidate] = next_code
            if next_code == (1 << size) and size < 12:
                size += 1
            next_code += 1
        else:
            emit(clear, size)
            table, next_code, size = reset()
        current = bytes([p])
    if current:
        emit(table[current], size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "appfolder", "wait.gif")
    min_size = int(math.log2(LEVELS))
    gif = bytearray(b"GIF89a")
    # Logical screen: global colour table of 2^(N+1) entries, N = min_size - 1.
    gif += struct.pack("<HHBBB", SIZE, SIZE, 0x80 | 0x70 | (min_size - 1), 0, 0)
    gif += palette()
    # Loop for ever (NETSCAPE2.0 application extension).
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in range(FRAMES):
        gif += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, DELAY_CS, 0, 0)
        gif += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        gif.append(min_size)
        gif += sub_blocks(lzw(frame_pixels(f), min_size))
    gif.append(0x3B)
    with open(path, "wb") as fh:
        fh.write(gif)


if __name__ == "__main__":
    main()

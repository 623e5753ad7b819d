#!/usr/bin/python3
# Writes the hostile image and font files of the decoder tests into a folder: broken PNGs, BMP, TGA
# and JPEG files that declare more than they hold, a progressive JPEG of 3,000 scans and damaged
# TrueType fonts. `hostile_files.py <folder>`; cjpeg makes the JPEG files, DejaVu Sans the fonts.
import os
import struct
import subprocess
import sys
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


# --- PNG -----------------------------------------------------------------------------------------

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data, crc=None):
    c = zlib.crc32(kind + data) if crc is None else crc
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", c & 0xFFFFFFFF)


def ihdr(width=4, height=4, depth=8, colour=2, compression=0, filters=0, interlace=0):
    return struct.pack(">IIBBBBB", width, height, depth, colour, compression, filters, interlace)


def rows(width, height, channels, filter_byte=0):
    return b"".join(bytes([filter_byte]) + bytes((x * 40 + y * 7 + c * 90) % 256 for x in range(width)
                                                   for c in range(channels)) for y in range(height))


def png(header=None, idat=None, extra=b"", end=True, header_crc=None, idat_crc=None):
    header = ihdr() if header is None else header
    idat = zlib.compress(rows(4, 4, 3)) if idat is None else idat
    data = SIGNATURE + chunk(b"IHDR", header, header_crc) + extra + chunk(b"IDAT", idat, idat_crc)
    return data + (chunk(b"IEND", b"") if end else b"")


good = png()
write("good.png", good)
palette = chunk(b"PLTE", bytes(range(12)))
write("good_alpha.png", png(ihdr(colour=6), zlib.compress(rows(4, 4, 4))))
broken = {
    "cut_signature": good[:8],
    "cut_header": good[:20],
    "cut_after_header": good[:33],
    "cut_data": good[:45],
    "no_end": png(end=False),
    "crc_header": png(header_crc=1234),
    "crc_data": png(idat_crc=1234),
    "width_0": png(ihdr(width=0)),
    "height_0": png(ihdr(height=0)),
    "depth_3": png(ihdr(depth=3)),
    "colour_5": png(ihdr(colour=5)),
    "rgb_depth_4": png(ihdr(depth=4)),
    "compression_1": png(ihdr(compression=1)),
    "filter_method_1": png(ihdr(filters=1)),
    "interlace_2": png(ihdr(interlace=2)),
    "header_short": png(ihdr()[:12]),
    "palette_missing": png(ihdr(colour=3), zlib.compress(rows(4, 4, 1))),
    "palette_empty": png(ihdr(colour=3), zlib.compress(rows(4, 4, 1)), chunk(b"PLTE", b"")),
    "data_garbage": png(idat=b"\x78\x9c" + b"\xff" * 40),
    "data_short": png(idat=zlib.compress(rows(4, 2, 3))),
    "row_filter_7": png(idat=zlib.compress(rows(4, 4, 3, 7))),
}
for name, data in broken.items():
    write("broken_%s.png" % name, data)
write("huge.png", png(ihdr(width=100000, height=100000), zlib.compress(rows(4, 1, 3))))
# A text chunk declaring 771,751,973 bytes, of which the file holds a few.
write("chunk_beyond.png", SIGNATURE + chunk(b"IHDR", ihdr()) + struct.pack(">I", 771751973) + b"tEXtdate\0" +
      b"2026" + chunk(b"IEND", b""))
write("palette_ok.png", png(ihdr(colour=3), zlib.compress(rows(4, 4, 1)), palette))

# --- BMP and TGA ---------------------------------------------------------------------------------


def bmp_header(width, height, bits=24, file_size=None, offset=54, compression=0):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 0, 0, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 54 if file_size is None else file_size, 0, 0, offset) + info


write("wide_tall.bmp", bmp_header(18000, -18000))
# 18000 × 17520 pixels of three bytes: 946 MB of bitmap from 54 bytes.
write("bitmap_946mb.bmp", bmp_header(18000, 17520, file_size=54 + 18000 * 3 * 17520))
write("rows_beyond.bmp", bmp_header(4000, 4000, file_size=54 + 12000 * 4000))
write("rows_short.bmp", bmp_header(3, 3) + b"\x10\x20\x30" * 5)
write("rows_fit.bmp", bmp_header(3, 2) + (b"\x10\x20\x30" * 3 + b"\0\0\0") * 2)
write("icon_tall.bmp", bmp_header(1, 2**31 - 1) + b"\0" * 16)
write("icon_cut.bmp", bmp_header(100, 100, 32) + b"\0" * 100)
write("icon_good.bmp", bmp_header(4, 4, 32) + b"\x40\x80\xc0\xff" * 16)
write("icon_core_tall.bmp", struct.pack("<2sIHHIIHHHH", b"BM", 26, 0, 0, 26, 12, 60000, 60000, 1, 24))


def tga(kind, width, height, depth=24):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, kind, 0, 0, 0, 0, 0, width, height, depth, 0)


write("rows_beyond.tga", tga(2, 4000, 4000))
write("huge_runs.tga", tga(10, 65535, 65535) + b"\xff\0\0\0")
write("cut_runs.tga", tga(10, 1000, 1000) + b"\xff\0\0\0")
write("rows_fit.tga", tga(2, 2, 2) + b"\x10\x20\x30" * 4)

# --- JPEG ----------------------------------------------------------------------------------------


def ppm(width, height):
    return b"P6 %d %d 255\n" % (width, height) + bytes((i * 13) % 256 for i in range(width * height * 3))


def cjpeg(width, height, *options):
    return subprocess.run(["cjpeg", *options], input=ppm(width, height), stdout=subprocess.PIPE, check=True).stdout


def segments(data):
    """(start, end) of every marker segment and its entropy-coded data, in order."""
    at, found = 2, []
    while at < len(data):
        marker = data[at + 1]
        if marker == 0xD9:
            found.append((at, at + 2))
            break
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        end = at + 2 + length
        if marker == 0xDA:
            while not (data[end] == 0xFF and data[end + 1] not in (0x00,) and not 0xD0 <= data[end + 1] <= 0xD7):
                end += 1
        found.append((at, end))
        at = end
    return found


progressive = cjpeg(16, 16, "-progressive")
last_scan = [s for s in segments(progressive) if progressive[s[0] + 1] == 0xDA][-1]
scans = progressive[last_scan[0]:last_scan[1]]
count = sum(1 for s in segments(progressive) if progressive[s[0] + 1] == 0xDA)
write("scans_3000.jpg", progressive[:last_scan[1]] + scans * (3000 - count) + b"\xff\xd9")
write("scans_ok.jpg", progressive)


def declare(data, width, height):
    """The stream with its frame header saying width × height."""
    for start, end in segments(data):
        if data[start + 1] in (0xC0, 0xC1, 0xC2):
            return data[:start + 5] + struct.pack(">HH", height, width) + data[start + 9:]
    raise SystemExit("no frame header")


small = cjpeg(16, 16)
write("jpeg_ok.jpg", small)
write("declares_18000.jpg", declare(small, 18000, 18000))
write("declares_5000.jpg", declare(small, 5000, 5000))

# --- TrueType ------------------------------------------------------------------------------------

font = open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb").read()
tables = {}
for i in range(struct.unpack(">H", font[4:6])[0]):
    name, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
    tables[name] = (offset, length, 12 + 16 * i)


def patched(table, at, fmt, value):
    offset = tables[table][0] + at
    return font[:offset] + struct.pack(fmt, value) + font[offset + struct.calcsize(fmt):]


write("font_ok.ttf", font)
write("font_units_0.ttf", patched(b"head", 18, ">H", 0))
write("font_hmetrics_ffff.ttf", patched(b"hhea", 34, ">H", 0xFFFF))
write("font_glyphs_0.ttf", patched(b"maxp", 4, ">H", 0))
entry = tables[b"glyf"][2]
write("font_table_outside.ttf", font[:entry + 8] + struct.pack(">I", len(font) + 100) + font[entry + 12:])
long_loca = struct.unpack(">h", font[tables[b"head"][0] + 50:tables[b"head"][0] + 52])[0] == 1
write("font_loca_outside.ttf", patched(b"loca", 4 if long_loca else 2, ">I" if long_loca else ">H",
                                       0x7FFFFFFF if long_loca else 0xFFFF))
write("font_cut.ttf", font[:4000])
entry = tables[b"post"][2]
write("font_table_twice.ttf", font[:entry] + b"cmap" + font[entry + 4:])
# The first segment of the Windows Unicode character map sent far past its glyph index array.
cmap = tables[b"cmap"][0]
for i in range(struct.unpack(">H", font[cmap + 2:cmap + 4])[0]):
    platform, encoding, offset = struct.unpack(">HHI", font[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
    if (platform, encoding) == (3, 1):
        sub = cmap + offset
        segments_x2 = struct.unpack(">H", font[sub + 6:sub + 8])[0]
        at = sub + 16 + 3 * segments_x2
        write("font_cmap_outside.ttf", font[:at] + struct.pack(">H", 0xFFFE) + font[at + 2:])

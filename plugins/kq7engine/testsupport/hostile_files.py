#!/usr/bin/python3
"""The engine's hostile-file fixtures, made at test time by the script cases' setup.sh.

Usage: hostile_files.py KIND FOLDER
  models      .mesh and .skeleton files in OGRE's binary format: good ones, and one for each fault the
              engine refuses (the cases' messages.txt give the line of each).
  images      good textures, and images whose headers lie: sizes past imagemaxpixels, files too short.
  heightmaps  terrain height maps: a good one and lying ones.
  bigmesh     one mesh of 1.28 million triangles, long to reduce.
"""
import os
import random
import struct
import sys


def chunk(ident, payload, length=None):
    """An OGRE chunk: 16-bit id, 32-bit length counting its own six bytes, the payload."""
    return struct.pack("<HI", ident, 6 + len(payload) if length is None else length) + payload


def text(s):
    return s.encode() + b"\n"


def floats(*values):
    return struct.pack("<%df" % len(values), *values)


# --- meshes -------------------------------------------------------------------------------------

MESH_HEADER = struct.pack("<H", 0x1000) + text("[MeshSerializer_v1.100]")


def geometry(vertices, buffer_length=None):
    """Shared or own geometry: three-float positions in one buffer."""
    element = chunk(0x5110, struct.pack("<5H", 0, 2, 1, 0, 0))
    data = b"".join(floats(*v) for v in vertices)
    buffer = chunk(0x5200, struct.pack("<HH", 0, 12) + chunk(0x5210, data), buffer_length)
    return chunk(0x5000, struct.pack("<I", len(vertices)) + chunk(0x5100, element) + buffer)


def submesh(indices, vertices=None, shared=False, extra=b"", shared_flag=None):
    flag = struct.pack("<B", shared_flag if shared_flag is not None else int(shared))
    body = text("BaseWhite") + flag + struct.pack("<IB", len(indices), 0)
    body += struct.pack("<%dH" % len(indices), *indices)
    if not shared:
        body += geometry(vertices)
    body += chunk(0x4010, struct.pack("<H", 4)) + extra
    return chunk(0x4000, body)


def bounds(low, high):
    return chunk(0x9000, floats(*low, *high, 1.0))


def poses(target, vertex):
    pose = chunk(0xC100, text("smile") + struct.pack("<HB", target, 0) +
                 chunk(0xC111, struct.pack("<I", vertex) + floats(0.0, 0.1, 0.0)))
    return chunk(0xC000, pose)


def animation(target, pose_index):
    ref = chunk(0xD113, struct.pack("<H", pose_index) + floats(1.0))
    key = chunk(0xD112, floats(0.0) + ref)
    track = chunk(0xD110, struct.pack("<HH", 2, target) + key)
    return chunk(0xD000, chunk(0xD100, text("smile") + floats(1.0) + track))


TRIANGLE = [(-0.5, 0, 0), (0.5, 0, 0), (0, 1, 0)]


def mesh(*parts, length=None):
    return MESH_HEADER + chunk(0x3000, b"\x00" + b"".join(parts), length)


def good_mesh():
    return mesh(submesh([0, 1, 2], TRIANGLE), bounds((-0.5, 0, 0), (0.5, 1, 0)))


def skinned_mesh(bone):
    """A triangle whose vertices follow bone 0 and `bone` of the skeleton good.skeleton."""
    assignments = b"".join(chunk(0x4100, struct.pack("<IH", v, b) + floats(1.0)) for v, b in ((0, 0), (1, 0), (2, bone)))
    return mesh(submesh([0, 1, 2], TRIANGLE, extra=assignments), chunk(0x6000, text("good.skeleton")),
                bounds((-0.5, 0, 0), (0.5, 1, 0)))


# --- skeletons ----------------------------------------------------------------------------------

SKELETON_HEADER = struct.pack("<H", 0x1000) + text("[Serializer_v1.80]")


def bone(name, handle):
    # OGRE's writer leaves the name out of a bone's length.
    return chunk(0x2000, text(name) + struct.pack("<H", handle) + floats(0, 0, 0, 0, 0, 0, 1), 36)


def parent(child, of):
    return chunk(0x3000, struct.pack("<HH", child, of))


def skeleton_animation(handle):
    key = chunk(0x4110, floats(0.0, 0, 0, 0, 1, 0, 0, 0))
    return chunk(0x4000, text("wave") + floats(1.0) + chunk(0x4100, struct.pack("<H", handle) + key))


def skeleton(*parts):
    return SKELETON_HEADER + b"".join(parts)


def good_skeleton():
    return skeleton(bone("root", 0), bone("arm", 1), parent(1, 0), skeleton_animation(1))


def models(folder):
    good = good_mesh()
    cases = [
        ("truncated.mesh", good[:70]),
        ("past_file.mesh", mesh(submesh([0, 1, 2], TRIANGLE), length=100000)),
        ("past_parent.mesh", mesh(submesh([0, 1, 2], TRIANGLE), length=20)),
        ("huge_count.mesh", MESH_HEADER + chunk(0x3000, b"\x00" + chunk(0x4000, text("BaseWhite") +
                                                struct.pack("<BIB", 0, 0x7FFFFFFF, 0)))),
        ("face_past_vertices.mesh", mesh(submesh([0, 1, 100], TRIANGLE))),
        ("bounds_crossed.mesh", mesh(submesh([0, 1, 2], TRIANGLE), bounds((1, 0, 0), (-1, 1, 0)))),
        ("no_flag.mesh", mesh(submesh([0, 1, 2], TRIANGLE, shared_flag=2))),
        ("pose_past_vertices.mesh", mesh(submesh([0, 1, 2], TRIANGLE), poses(1, 100000), animation(1, 0))),
        ("pose_reference.mesh", mesh(submesh([0, 1, 2], TRIANGLE), poses(1, 1), animation(1, 5))),
        ("track_target.mesh", mesh(submesh([0, 1, 2], TRIANGLE), poses(1, 1), animation(7, 0))),
        ("shared_track.mesh", mesh(submesh([0, 1, 2], shared=True), geometry(TRIANGLE), poses(1, 1), animation(1, 0))),
        ("bone_past_skeleton.mesh", skinned_mesh(9)),
        ("truncated.skeleton", good_skeleton()[:50]),
        ("handle_past_most.skeleton", skeleton(bone("root", 300))),
        ("parent_unknown.skeleton", skeleton(bone("root", 0), bone("arm", 1), parent(1, 9))),
        ("parents_cycle.skeleton", skeleton(bone("root", 0), bone("arm", 1), parent(1, 0), parent(0, 1))),
        ("track_unknown.skeleton", skeleton(bone("root", 0), skeleton_animation(5))),
        ("handle_gap.skeleton", skeleton(bone("root", 0), bone("arm", 2))),
        ("past_file.skeleton", SKELETON_HEADER + chunk(0x4000, text("wave") + floats(1.0), 5000)),
    ]
    write(folder, "good.mesh", good)
    write(folder, "good.skeleton", good_skeleton())
    write(folder, "skinned.mesh", skinned_mesh(1))
    for name, data in cases:
        write(folder, name, data)


def bigmesh(folder):
    """A rough grid of 800 x 800 quads: 1.28 million triangles, whose level of detail takes OGRE seconds."""
    side = 801
    rough = random.Random(1)
    vertices = b"".join(floats(x * 0.01, rough.random() * 0.05, z * 0.01) for z in range(side) for x in range(side))
    indices = []
    for z in range(side - 1):
        for x in range(side - 1):
            a = z * side + x
            indices += [a, a + side, a + 1, a + 1, a + side, a + side + 1]
    element = chunk(0x5110, struct.pack("<5H", 0, 2, 1, 0, 0))
    buffer = chunk(0x5200, struct.pack("<HH", 0, 12) + chunk(0x5210, vertices))
    geo = chunk(0x5000, struct.pack("<I", side * side) + chunk(0x5100, element) + buffer)
    body = text("BaseWhite") + struct.pack("<BIB", 0, len(indices), 1) + struct.pack("<%dI" % len(indices), *indices)
    body += geo + chunk(0x4010, struct.pack("<H", 4))
    write(folder, "big.mesh", mesh(chunk(0x4000, body), bounds((0, 0, 0), (8, 0.05, 8))))


# --- images -------------------------------------------------------------------------------------

def tga(width, height, pixels=b""):
    return struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0) + pixels


def bmp(width, height, pixels=b""):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + info + pixels


def psd(width, height):
    header = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, height, width, 8, 3)
    return header + struct.pack(">III", 0, 0, 0) + struct.pack(">H", 0)


def hdr(width, height):
    return b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + ("-Y %d +X %d\n" % (height, width)).encode()


def dds(width, height):
    pixel_format = struct.pack("<8I", 32, 0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0)
    header = struct.pack("<7I", 124, 0x100F, height, width, width * 4, 0, 1) + b"\x00" * 44
    return b"DDS " + header + pixel_format + struct.pack("<5I", 0x1000, 0, 0, 0, 0)


def jpeg(width, height):
    """A baseline frame header, tables left out: nothing but the size it declares."""
    frame = struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1])
    body = b"\xff\xd8" + b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    body += b"\xff\xc0" + struct.pack(">H", 2 + len(frame)) + frame
    return body + b"\x00" * (218 - len(body))


def jpeg_table(counts):
    """A frame header after a Huffman table of these sixteen counts (and as many symbols)."""
    table = bytes([0x00]) + bytes(counts) + bytes(sum(counts))
    return b"\xff\xd8\xff\xc4" + struct.pack(">H", 2 + len(table)) + table + jpeg(8, 8)[2:]


def hdr_runs(width, height, runs):
    return hdr(width, height) + bytes([2, 2, width >> 8, width & 0xFF]) + runs


def png_signature_ihdr(width, height):
    import zlib
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + ihdr + struct.pack(">I", zlib.crc32(b"IHDR" + ihdr))


def pgm(width, height, samples=b""):
    return ("P5\n%d %d\n255\n" % (width, height)).encode() + samples


def images(folder):
    # A good texture of the formats the engine's textures come in: a grey 4 x 4 picture.
    write(folder, "good.tga", tga(4, 4, b"\x80" * 48))
    write(folder, "good.bmp", bmp(4, 4, b"\x80" * 48))
    cases = [
        ("huge.tga", tga(65535, 65535)),
        ("huge.hdr", hdr(30000, 30000)),
        ("huge.bmp", bmp(30000, 30000)),
        ("huge.psd", psd(30000, 30000)),
        ("huge.dds", dds(30000, 30000)),
        ("huge.jpg", jpeg(30000, 30000)),
        ("huge.png", png_signature_ihdr(30000, 30000)),
        ("short.tga", tga(2000, 2000)),
        ("short.bmp", bmp(2000, 2000)),
        ("short.dds", dds(2000, 2000)),
        ("short.jpg", jpeg(4000, 4000)),
        ("short.png", png_signature_ihdr(8000, 8000)),
        # stb_image writes past its table for more than 256 codes, and reads a run of no value for ever.
        ("tables.jpg", jpeg_table([0] * 14 + [200, 200])),
        ("runs.hdr", hdr_runs(16, 2, bytes([0]))),
    ]
    for name, data in cases:
        write(folder, name, data)


def heightmaps(folder):
    write(folder, "good.pgm", pgm(129, 129, bytes(range(129)) * 129))
    cases = [
        ("huge.pgm", pgm(16385, 16385)),
        ("larger.pgm", pgm(32769, 32769)),
        ("short.pgm", pgm(513, 513, b"\x00" * 100)),
        ("huge.png", png_signature_ihdr(1025, 1025)),
        # Within the terrain's bound, past an imagemaxpixels of 1000000.
        ("wide.pgm", pgm(1025, 1025, bytes(1025 * 1025))),
    ]
    for name, data in cases:
        write(folder, name, data)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


KINDS = {"models": models, "images": images, "heightmaps": heightmaps, "bigmesh": bigmesh}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    os.makedirs(sys.argv[2], exist_ok=True)
    KINDS[sys.argv[1]](sys.argv[2])

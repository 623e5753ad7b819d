// The image readers and writers on files written here: CMYK JPEG files, warnings of libjpeg, a
// save libjpeg refuses, TGA kinds that are refused, and every reader and codec native while each
// allocation collects (so that a stale heap reference shows at once).
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "alpha_bitmap.h"
#include "bitmap_fixture.h"
#include "image_files.h"
#include "jpeg_coder.h"
#include "lib2d/alpha_bitmap_record.h"
#include "machine.h"
#include "sys_values.h"

namespace {

// Owns one scratch directory for the length of a test. When mkdtemp fails, path stays empty, so
// each test asserts on it before writing anything.
struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zelm_images_XXXXXX";
    const char* dir = mkdtemp(pattern);
    path = dir ? dir : "";
  }
  ~TempDir() {
    // With an empty path there is no directory to remove, and the command is not run.
    if (!path.empty()) {
      EXPECT_EQ(system(("rm -rf '" + path + "'").c_str()), 0);
    }
  }
  // Names come in readdir's order, which is unspecified: sort them before comparing more than one.
  // A directory that can't be opened gives an empty list.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    DIR* d = opendir(path.c_str());
    for (dirent* e = d ? readdir(d) : nullptr; e; e = readdir(d)) {
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    }
    if (d) closedir(d);
    return out;
  }
};

void writeFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are on file before a
  // loader opens it. An existing file is truncated.
  std::ofstream(path, std::ios::binary) << bytes;
}
// A file that can't be opened reads as an empty string, the same as an empty one.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A JPEG of `components` samples a pixel (3 RGB or 4 CMYK) written by libjpeg itself.
std::string encode(int width, int height, int components, const std::vector<uint8_t>& samples) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  // The standard error manager ends the process on a fatal error, so encode and decode are only
  // for input that libjpeg accepts.
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  // Null and 0 make jpeg_mem_dest allocate the buffer itself and enlarge it as needed. It belongs
  // to the caller, who frees it once the bytes are copied.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = components;
  // The input colour space has to be set before jpeg_set_defaults, which derives the file's colour
  // space from it.
  c.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < height; y++) {
    JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(y) * width * components]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // out and size hold their final values only after jpeg_finish_compress; destroying the
  // compressor does not release this buffer.
  std::string bytes(reinterpret_cast<char*>(out), size);
  free(out);
  return bytes;
}

// What libjpeg decodes a stream to, in its own colour space.
std::vector<uint8_t> decode(const std::string& bytes, int* components) {
  jpeg_decompress_struct d;
  jpeg_error_mgr e;
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  *components = d.output_components;
  // The output sizes are final once jpeg_start_decompress has run, hence the allocation here and
  // not after the header.
  std::vector<uint8_t> out(size_t(d.output_width) * d.output_height * d.output_components);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &out[size_t(d.output_scanline) * d.output_width * d.output_components];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// A 1 × 1 RGBA PNG, pixel (10, 20, 30, 40).
std::string onePixelPng() {
  static const char png[] =
      "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\x0dIDAT"
      "\x78\x9c\x63\xe0\x12\x91\xd3\0\0\0\xcd\0\x65\x6a\x99\x84\x42\0\0\0\0IEND\xae\x42\x60\x82";
  // The explicit length keeps the zero bytes inside the data, where a plain C string would stop;
  // the 1 taken off is the literal's own final NUL.
  return std::string(png, sizeof png - 1);
}

// Calls the natives directly, with their arguments pushed on the machine's stack, and checks that
// each call leaves one result in their place. MMgetPP goes down by one for each word pushed.
class ImageFilesTest : public BitmapTest {
 protected:
  // A loader called as the interpreter calls it, on a host path: its result.
  int32_t load(int (*native)(Mmachine*), const std::string& path) {
    EXPECT_EQ(evaluate("chn"), 1);
    int32_t channel = result();
    // Read before the two arguments go on: they bring it to entry - 2, and one result in their
    // place must leave entry - 1.
    int32_t entry = ww->MMgetPP(m);
    // A failed push or a native that returns nonzero gives -2, kept apart from the NIL of a
    // refused file.
    if (ww->MMpush(m, channel) || Mpushstrbloc(m, path.c_str()) || native(m) != 0) return -2;
    // One result in place of the two arguments.
    EXPECT_EQ(ww->MMgetPP(m), entry - 1) << path;
    return ww->MMpull(m);
  }
  // _SAVEjpeg of the global b24.
  int32_t saveB24(const std::string& path, int quality) {
    if (evaluate("b24") != 1 || ww->MMpush(m, result()) || Mpushstrbloc(m, path.c_str()) ||
        ww->MMpush(m, ITOO(quality))) {
      return -2;
    }
    // Read after the three arguments here, unlike in load, so one result in their place means
    // entry + 2.
    int32_t entry = ww->MMgetPP(m);
    if (_SAVEjpeg(m) != 0) return -2;
    EXPECT_EQ(ww->MMgetPP(m), entry + 2) << path;
    return ww->MMpull(m);
  }
  // The bitmap of a value: pixel (x, y) as blue, green, red.
  static const uint8_t* pixelOf(const lib2d::BitmapFields& f, int x, int y) { return f.row(y) + 3 * x; }
};

TEST_F(ImageFilesTest, ACmykFileWithNoBlackLoadsWithItsInkAsTheColours) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const int W = 16, H = 8;
  std::vector<uint8_t> cmyk;
  for (int y = 0; y < H; y++) {
    // Cyan runs from 0 to 240, magenta from 0 to 224 and yellow from 200 down to 80, so that
    // swapped channels or rows show. The fourth sample stays at 255.
    for (int x = 0; x < W; x++) cmyk.insert(cmyk.end(), {uint8_t(x * 16), uint8_t(y * 32), uint8_t(200 - x * 8), 255});
  }
  std::string file = encode(W, H, 4, cmyk);
  writeFile(temp.path + "/cmyk.jpg", file);
  int components = 0;
  // JPEG is lossy, so the expected colours come from decoding the same stream and not from the
  // samples above.
  std::vector<uint8_t> stored = decode(file, &components);
  ASSERT_EQ(components, 4);
  int32_t bitmap = load(_LDjpeg, temp.path + "/cmyk.jpg");
  lib2d::BitmapFields f;
  ASSERT_TRUE(lib2d::readLiveBitmap(m, bitmap, f)) << log->text();
  for (int y = 0; y < H; y++) {
    for (int x = 0; x < W; x++) {
      const uint8_t* s = &stored[size_t(y * W + x) * 4];
      const uint8_t* p = pixelOf(f, x, y);
      // Blue, green, red = y, m, c scaled by k, which decodes at or near 255.
      EXPECT_EQ(p[0], uint8_t(s[2] * double(s[3]) / 255.0)) << x << "," << y;
      EXPECT_EQ(p[1], uint8_t(s[1] * double(s[3]) / 255.0)) << x << "," << y;
      EXPECT_EQ(p[2], uint8_t(s[0] * double(s[3]) / 255.0)) << x << "," << y;
      // At k = 255 the scaling changes nothing and the ink must come through exactly; at k = 254
      // an ink of 200 would give 199.2, cut to 199.
      if (s[3] == 255) {
        EXPECT_EQ(p[0], s[2]);
        EXPECT_EQ(p[2], s[0]);
      }
    }
  }
  // The codec converts a CMYK stream the same way.
  ASSERT_EQ(Mpushstrblocn(m, file.data(), int32_t(file.size())), 0);
  // _JDecomp takes four arguments but reads only the stream; these three fill the other places.
  for (int i = 0; i < 3; i++) ASSERT_EQ(ww->MMpush(m, ITOO(0)), 0);
  int32_t entry = ww->MMgetPP(m);
  ASSERT_EQ(_JDecomp(m), 0);
  EXPECT_EQ(ww->MMgetPP(m), entry + 3);
  std::string picture;
  ASSERT_TRUE(SCreadString(m, ww->MMpull(m), picture));
  ASSERT_EQ(picture.size(), size_t(f.byteSize()));
  // Only the 48 pixel bytes of each row are compared, whatever padding may follow them.
  for (int y = 0; y < H; y++) EXPECT_EQ(memcmp(picture.data() + y * f.bytesPerLine, f.row(y), 3 * W), 0) << y;
}

TEST_F(ImageFilesTest, TheCodecNativesLeaveOneResultInPlaceOfTheirArguments) {
  // Two rows of 8 bytes: 2 pixels take 6 bytes, padded to 8. That is just enough for 2 × 2, while
  // 2 × 3 needs 24 bytes and is refused.
  const std::string raw(size_t(8) * 2, '\x40');
  const struct {
    const char* name;
    int (*native)(Mmachine*);
    bool stream;                // a string of 16 bytes goes first
    std::vector<int32_t> rest;  // then these words
  } calls[] = {{"_JCompInit", _JCompInit, false, {ITOO(40)}},
               {"_JComp", _JComp, true, {ITOO(2), ITOO(2)}},
               {"_JComp of a short string", _JComp, true, {ITOO(2), ITOO(3)}},
               {"_JDecomp of no stream", _JDecomp, true, {ITOO(0), ITOO(0), ITOO(0)}}};
  for (const auto& c : calls) {
    // A marker under the arguments: a native that removes a word too many or too few leaves
    // something else on top at the end.
    ASSERT_EQ(ww->MMpush(m, ITOO(1234)), 0);
    int32_t entry = ww->MMgetPP(m);
    if (c.stream) {
      ASSERT_EQ(Mpushstrblocn(m, raw.data(), int32_t(raw.size())), 0);
    }
    for (int32_t w : c.rest) ASSERT_EQ(ww->MMpush(m, w), 0);
    ASSERT_EQ(c.native(m), 0) << c.name;
    EXPECT_EQ(ww->MMgetPP(m), entry - 1) << c.name;
    ww->MMpull(m);
    EXPECT_EQ(ww->MMpull(m), ITOO(1234)) << c.name;
  }
}

TEST_F(ImageFilesTest, ACutFileLoadsAndItsWarningGoesToTheLog) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  std::vector<uint8_t> rgb(size_t(64) * 64 * 3);
  // A changing pattern keeps the compressed data long, so that half the file still holds the whole
  // header. A cut inside the header would be an error and not a warning.
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = uint8_t(i * 7);
  std::string file = encode(64, 64, 3, rgb);
  writeFile(temp.path + "/cut.jpg", file.substr(0, file.size() / 2));
  lib2d::BitmapFields f;
  EXPECT_TRUE(lib2d::readLiveBitmap(m, load(_LDjpeg, temp.path + "/cut.jpg"), f));
  EXPECT_TRUE(logged("Premature end of JPEG file"));
  EXPECT_FALSE(logged("jpeg : error"));
}

TEST_F(ImageFilesTest, ASaveLibjpegRefusesLeavesThePreviousFileAndNoTemporary) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const std::string path = temp.path + "/wide.jpg";
  writeFile(path, "previous");
  // 70000 pixels are more than libjpeg's limit of 65500, yet the bitmap itself can be created, so
  // the refusal comes from the encoder.
  run("set b24 = _FILLbitmap _CRbitmap chn 70000 1 0; 0");
  EXPECT_EQ(saveB24(path, 75), NIL);
  EXPECT_TRUE(logged("jpeg : error"));
  EXPECT_TRUE(logged("Maximum supported image dimension is 65500 pixels"));
  EXPECT_EQ(readFile(path), "previous");
  // The directory listing shows that the failed save left no second file behind.
  EXPECT_EQ(temp.names(), std::vector<std::string>{"wide.jpg"});
  // A bitmap that libjpeg takes replaces it whole.
  run("set b24 = _FILLbitmap _CRbitmap chn 9 4 0x00FF00; 0");
  EXPECT_EQ(saveB24(path, 75), ITOO(0));
  // FF D8 is the marker that starts every JPEG stream.
  EXPECT_EQ(readFile(path).substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(temp.names(), std::vector<std::string>{"wide.jpg"});
  run("_DSbitmap b24");
  EXPECT_EQ(saveB24(path, 75), NIL);
  EXPECT_TRUE(logged("_SAVEjpeg : Bitmap already destroyed"));
}

TEST_F(ImageFilesTest, TgaKindsOtherThanTrueColourAreRefusedWithTheirThreeValues) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  const struct {
    uint8_t colourMap, type, depth;
    const char* line;
  } cases[] = {{0, 3, 24, "bad type 3 0 24\n"},  {0, 9, 24, "bad type 9 0 24\n"}, {0, 11, 32, "bad type 11 0 32\n"},
               {1, 2, 24, "bad type 2 1 24\n"},  {0, 2, 16, "bad type 2 0 16\n"}, {0, 10, 8, "bad type 10 0 8\n"}};
  for (const auto& c : cases) {
    // A TGA header is 18 bytes: colour map flag at 1, image type at 2, low bytes of width and
    // height at 12 and 14, depth at 16. The logged line gives type, colour map, depth, in that
    // order.
    std::string header(18, '\0');
    header[1] = char(c.colourMap);
    header[2] = char(c.type);
    header[12] = 2;
    header[14] = 2;
    header[16] = char(c.depth);
    // 64 bytes are more than a 2 × 2 picture needs even at 32 bits (16), so the refusal can't come
    // from missing data.
    writeFile(temp.path + "/t.tga", header + std::string(64, '\x10'));
    EXPECT_EQ(load(_LDtga, temp.path + "/t.tga"), NIL) << c.line;
    EXPECT_TRUE(logged(c.line)) << c.line;
  }
}

TEST_F(ImageFilesTest, BrokenPngFilesAnswerNilAndSayNothing) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  std::string good = onePixelPng();
  std::string badCrc = good;
  size_t idat = good.find("IDAT");
  // Past the 4 letters of the chunk's name and its 13 data bytes lies the first byte of its
  // checksum.
  badCrc[idat + 4 + 13] = char(badCrc[idat + 4 + 13] ^ 0xFF);
  // Fields of the header: width 0, and a width past what a bitmap may hold.
  std::string noWidth = good, tooWide = good;
  // The width sits at offset 16, after the 8-byte signature, the chunk's length and its name. The
  // explicit length 4 is needed because a bare literal of zeros would count as empty.
  noWidth.replace(16, 4, std::string("\0\0\0\0", 4));
  tooWide.replace(16, 4, "\x7f\xff\xff\xff");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"text.png", "no picture here"}, {"empty.png", ""}, {"cut.png", good.substr(0, good.size() / 2)},
               {"crc.png", badCrc},           {"nowidth.png", noWidth}, {"wide.png", tooWide}};
  for (const auto& c : cases) {
    writeFile(temp.path + "/" + c.name, c.bytes);
    EXPECT_EQ(load(_LDalphaBitmap, temp.path + "/" + c.name), NIL) << c.name;
  }
  EXPECT_EQ(load(_LDalphaBitmap, temp.path + "/missing.png"), NIL);
  // The loads compile their expressions; nothing else may speak.
  for (const char* word : {"png", "PNG", "IDAT", "CRC", "IHDR", "Buffer", "error"}) {
    EXPECT_FALSE(logged(word)) << word << "\n" << log->text();
  }
  lib2d::AlphaBitmapParts parts;
  writeFile(temp.path + "/good.png", good);
  // The undamaged file must load, which ties the refusals above to the damage.
  EXPECT_TRUE(lib2d::readAlphaBitmap(m, load(_LDalphaBitmap, temp.path + "/good.png"), parts));
}

TEST_F(ImageFilesTest, EveryReaderAndTheCodecHoldWhileEachAllocationCollects) {
  TempDir temp;
  ASSERT_FALSE(temp.path.empty());
  std::vector<uint8_t> rgb(size_t(5) * 3 * 3, 0x40);
  writeFile(temp.path + "/a.jpg", encode(5, 3, 3, rgb));
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = 2;
  tga[14] = 1;
  tga[16] = 24;
  writeFile(temp.path + "/a.tga", tga + "\1\2\3\4\5\6");
  // A 1 × 1 RGBA PNG, pixel (10, 20, 30, 40).
  writeFile(temp.path + "/a.png", onePixelPng());
  // From here until the flag is cleared nothing may use ASSERT: a failure would return early and
  // leave the flag set for later tests. Results go into locals and are checked afterwards.
  MMgcEveryAlloc = 1;
  int32_t jpeg = load(_LDjpeg, temp.path + "/a.jpg");
  lib2d::BitmapFields f;
  // load has already pulled the bitmap off the stack, so what is wanted from it is read before the
  // next load allocates and collects.
  bool jpegLive = lib2d::readLiveBitmap(m, jpeg, f);
  bool jpegRemembersFile = false;
  if (jpegLive) {
    std::string name;
    jpegRemembersFile = SCreadString(m, ww->MMfetch(m, OTOP(jpeg), lib2d::BMVALUE_FILE), name) &&
                        name == temp.path + "/a.jpg";
  }
  int32_t targa = load(_LDtga, temp.path + "/a.tga");
  bool tgaLive = lib2d::readLiveBitmap(m, targa, f);
  uint8_t tgaPixel[3] = {0, 0, 0};
  if (tgaLive) memcpy(tgaPixel, f.row(0) + 3, 3);
  int32_t alpha = load(_LDalphaBitmap, temp.path + "/a.png");
  lib2d::AlphaBitmapParts parts;
  bool pngLive = lib2d::readAlphaBitmap(m, alpha, parts) && parts.colourLive && parts.layerLive;
  run("_JDecomp (_JComp _GETbitmap _FILLbitmap _CRbitmap chn 7 5 0x336699 7 5) 0 0 0");
  std::string picture;
  bool decoded = SCreadString(m, result(), picture);
  MMgcEveryAlloc = 0;
  EXPECT_TRUE(jpegLive);
  EXPECT_TRUE(jpegRemembersFile);
  ASSERT_TRUE(tgaLive);
  // The second pixel of the only row.
  EXPECT_EQ(tgaPixel[0], 4);
  ASSERT_TRUE(pngLive) << log->text();
  EXPECT_EQ(parts.colour.pixels[0], 30);
  EXPECT_EQ(parts.colour.pixels[2], 10);
  EXPECT_EQ(parts.layer.pixels[0], 40);
  EXPECT_EQ(parts.background, ITOO(0));
  EXPECT_EQ(parts.transparency, NIL);
  ASSERT_TRUE(decoded);
  // 7 pixels take 21 bytes, padded to 24 a row, for 5 rows: 120 bytes.
  EXPECT_EQ(picture.size(), size_t(24 * 5));
}

}  // namespace

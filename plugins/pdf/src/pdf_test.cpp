// The PDF plugin through the real loader and interpreter: alignment and units, bitmaps (a stand-in
// for the 2D plugin makes bitmap records in its layout) rendered back by poppler, and every refusal:
// bad arguments, destroyed objects, libharu errors, and saves that fail without touching old files.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "bitmap_view.h"
#include "process_probes.h"
#include "objects.h"
#include "packages.h"
#include "pdf_document.h"
#include "pdf_natives.h"
#include "plugin_fixture.h"
#include "record_refusals.h"

namespace {

// Pixel memory of the stand-in bitmaps; it outlives every document that copies from it.
std::deque<std::vector<uint8_t>> standInPixels;
int standInType = -1;
intptr_t standInHandles = 0;

int noDestroy(Mmachine*, intptr_t, int32_t) { return 0; }

// _TESTbitmap channel width height bytesPerPixel kind: a bitmap as the 2D plugin makes it (kind 0),
// one that no object stands for (1), or one without the bitmap mark (2). Colour pixels are red,
// white, blue on row 0 and green below; grey pixels step from 0x20 to 0xE0. Rows are padded with
// 0x77 bytes that must never show.
int TESTbitmap(Mmachine* m) {
  int kind = OTOI(MMpull(m));
  int bytes = OTOI(MMpull(m));
  int height = OTOI(MMpull(m));
  int width = OTOI(MMpull(m));
  int line = (width * bytes + 3) / 4 * 4;
  std::vector<uint8_t>& pixels = standInPixels.emplace_back(static_cast<size_t>(line * height), 0x77);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      uint8_t* p = &pixels[static_cast<size_t>(y * line + x * bytes)];
      if (bytes == 1) {
        *p = static_cast<uint8_t>(0x20 + 0xC0 * x / (width > 1 ? width - 1 : 1));
        continue;
      }
      static const uint8_t bgr[4][3] = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
      const uint8_t* c = y > 0 ? bgr[3] : bgr[x % 3];
      std::memcpy(p, c, 3);
    }
  }
  int32_t record = MMmalloc(m, 16, TYPEBUF);
  if (record < 0 || MMpush(m, PTOO(record))) return -1;
  int32_t value = MMmalloc(m, 4, TYPETAB);
  if (value < 0) return -1;
  record = OTOP(MMpull(m));
  int32_t fields[16] = {0, 0, width, height, bytes * 8, bytes, line};
  std::memcpy(MMstart(m, record), fields, sizeof fields);
  const uint8_t* start = pixels.data();
  std::memcpy(reinterpret_cast<char*>(MMstart(m, record)) + 11 * sizeof(int32_t), &start, sizeof start);
  MMstore(m, value, 0, kind == 2 ? 23 : 22);
  MMstore(m, value, 1, NIL);
  MMstore(m, value, 2, PTOO(record));
  MMstore(m, value, 3, NIL);
  if (kind == 1) {
    MMset(m, 0, PTOO(value));
    return 0;
  }
  if (MMpush(m, PTOO(value))) return -1;
  return OBJcreate(m, standInType, ++standInHandles, -1, 0);
}

// _TESTread and _TESTwrite text: the text as a file, as the kernel's lookup would give it.
int TESTpath(Mmachine*) { return 0; }

// The fixture's machine has no channel; objects live on this stand-in, and go with it.
constexpr int32_t TEST_CHANNEL = ITOO(7);
int TESTchannel(Mmachine* m) { return MMpush(m, TEST_CHANNEL); }

const NativeDefinition standInRows[] = {
    {"_TESTbitmap", 5, "fun [Chn I I I I] ObjBitmap", NATIVE_FUNCTION(TESTbitmap)},
    {"_TESTread", 1, "fun [S] P", NATIVE_FUNCTION(TESTpath)},
    {"_TESTwrite", 1, "fun [S] W", NATIVE_FUNCTION(TESTpath)},
    {"_TESTchannel", 0, "fun [] Chn", NATIVE_FUNCTION(TESTchannel)},
};

// An RGB pixel of a binary PPM.
struct Rgb {
  int r, g, b;
};
Rgb pixelAt(const std::string& ppm, int x, int y) {
  int width, height, depth, offset;
  if (sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &offset) != 3) return {-1, -1, -1};
  size_t at = static_cast<size_t>(offset + 1 + (y * width + x) * 3);
  if (at + 3 > ppm.size()) return {-1, -1, -1};
  return {static_cast<uint8_t>(ppm[at]), static_cast<uint8_t>(ppm[at + 1]), static_cast<uint8_t>(ppm[at + 2])};
}

class PdfTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("spdf");
    standInType = OBJregister(0, 0, noDestroy, "OBJTYPBITMAP");
    // The stand-in's package goes in front of the environment the evaluations use.
    ASSERT_EQ(compile("var pdfTestReady = 1;;"), 0) << log->text();
    ASSERT_EQ(PKhardpak2(m, "pdftest.pkg", sizeof standInRows / sizeof standInRows[0], standInRows), 0) << log->text();
    ASSERT_EQ(compile("typeof doc = ObjPdfDoc;;\ntypeof page = ObjPdfPage;;\n"
                      "fun make(resolution) = set doc = _CRpdfDocument _TESTchannel \"T\" \"C\" \"A\" resolution;"
                      " set page = _AddPdfPage doc nil nil; 0;;\n"),
              0)
        << log->text();
    ASSERT_EQ(evaluate("make 72"), 1) << log->text();
    char pattern[] = "/tmp/zelm_pdf_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    OBJdelChn(m, TEST_CHANNEL);
    MMsetglobal(m, 0, NIL);
    shellOutput("rm -rf '" + dir + "'");
    PluginTest::TearDown();
  }

  // The expression's integer result, or -1000 for NIL.
  int value(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result() == NIL ? -1000 : resultInt();
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  std::string save(const std::string& name) { return "_SavePdfDocument doc _TESTwrite \"" + path(name) + "\""; }
  int errorLines() const {
    int n = 0;
    for (const auto& line : log->messages()) n += line.rfind("SPdfDoc ERROR: error_no=", 0) == 0;
    return n;
  }
  bool logged(const std::string& text) const { return log->text().find(text) != std::string::npos; }
  int refusals(const std::string& start) const {
    int n = 0;
    for (const auto& line : log->messages()) n += line.rfind(start, 0) == 0;
    return n;
  }
  void freshLog() {
    log.reset();
    log = std::make_unique<LogCapture>();
  }

  std::string dir;
};

TEST(PdfLayout, FlagsPlaceObjectsOnThePage) {
  struct {
    int flags;
    float x, y;
  } cases[] = {
      {0, 10, 10}, {PDF_ALIGN_RIGHT, 200, 10}, {PDF_ALIGN_CENTER, 105 + 10 - 10, 10}, {PDF_ALIGN_TOP, 10, 282},
      {PDF_ALIGN_BOTTOM, 10, 10}, {PDF_ALIGN_MIDDLE, 10, 148.5f - 2.5f - 10}, {PDF_ALIGN_RIGHT | PDF_ALIGN_TOP, 200, 282},
      {PDF_ALIGN_RIGHT | PDF_ALIGN_CENTER, 105 + 200 - 10, 10},
  };
  for (const auto& c : cases) {
    float x = 10, y = 10;
    AlignCoords(c.flags, 210, 297, 20, 5, x, y);
    EXPECT_FLOAT_EQ(x, c.x) << c.flags;
    EXPECT_FLOAT_EQ(y, c.y) << c.flags;
  }
  EXPECT_NEAR(MmtoDpi(210), 595.28f, 0.01f);
  EXPECT_NEAR(DpiToMm(842), 297.04f, 0.01f);
  float r, g, b;
  ConvertColor(0x336699, r, g, b);
  EXPECT_FLOAT_EQ(r, 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(g, 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(b, 0x33 / 255.0f);
}

TEST(PdfLayout, BitmapViewsThatCannotBePackedAreRefused) {
  static const uint8_t pixels[64] = {};
  BitmapView good{2, 2, 24, 3, 8, pixels};
  EXPECT_TRUE(bitmapViewValid(good));
  BitmapView cases[] = {
      {0, 2, 24, 3, 8, pixels},   {2, -1, 24, 3, 8, pixels},      {2, 2, 16, 2, 8, pixels},
      {2, 2, 24, 1, 8, pixels},   {2, 2, 8, 3, 8, pixels},        {2, 2, 24, 3, 5, pixels},
      {2, 2, 24, 3, 8, nullptr},  {40000, 40000, 24, 3, 120000, pixels},
  };
  for (const BitmapView& v : cases) {
    EXPECT_FALSE(bitmapViewValid(v)) << v.width << "x" << v.height << " " << v.bitsPerPixel << "/" << v.bytesPerPixel
                                     << " line " << v.bytesPerLine;
  }
}

// Every native of a document handed words that are none: NIL, and nothing read through them.
TEST_F(PdfTest, WordsThatAreNoDocumentAreRefused) {
  std::vector<RecordNative> natives = {
      {"_DSpdfDocument", DSpdfDocument, 1, 0, ""},           {"_SetPdfDocumentCharset", SetPdfDocumentCharset, 2, 0, ""},
      {"_SavePdfDocument", SavePdfDocument, 2, 0, ""},       {"_SetPdfPageMode", SetPdfPageMode, 2, 0, ""},
      {"_SetPdfLayoutMode", SetPdfLayoutMode, 2, 0, ""},     {"_LoadPdfTrueTypeFont", LoadPdfTrueTypeFont, 2, 0, ""},
      {"_GetPdfPageSize", GetPdfPageSize, 2, 0, ""},         {"_GetPdfPageTextWidth", GetPdfPageTextWidth, 5, 0, ""},
      {"_AddPdfPage", AddPdfPage, 3, 0, ""},                 {"_AddPdfPageText", AddPdfPageText, 8, 0, ""},
      {"_AddPdfPageBitmap", AddPdfPageBitmap, 6, 0, ""},     {"_AddPdfPageImage", AddPdfPageImage, 6, 0, ""},
      {"_AddPdfPageRectangle", AddPdfPageRectangle, 9, 0, ""}, {"_AddPdfPageEllipse", AddPdfPageEllipse, 9, 0, ""},
      {"_AddPdfPageLine", AddPdfPageLine, 6, 0, ""},
  };
  expectRecordsRefused(m, *log, natives);
}

TEST_F(PdfTest, BitmapsAreDrawnWithTheirColoursInPlace) {
  ASSERT_EQ(value("_AddPdfPageBitmap doc page (_TESTbitmap _TESTchannel 3 2 3 0) [0.0 0.0] [30.0 20.0] nil"), 0);
  ASSERT_EQ(value("let _AddPdfPage doc nil nil -> grey in _AddPdfPageBitmap doc grey (_TESTbitmap _TESTchannel 2 1 1 0)"
                  " [0.0 0.0] [20.0 10.0] nil"),
            0);
  ASSERT_EQ(value(save("bitmap.pdf")), 0);
  std::string images = shellOutput("pdfimages -list '" + path("bitmap.pdf") + "' | awk 'NR > 2 { print $4, $5, $6, $8 }'");
  EXPECT_EQ(images, "3 2 rgb 8\n2 1 gray 8\n");
  // One pixel per millimetre, the top left corner of each page.
  shellOutput("pdftoppm -r 25.4 -x 0 -y 0 -W 30 -H 20 '" + path("bitmap.pdf") + "' '" + path("page") + "'");
  std::string colour = fileBytes(path("page-1.ppm")), grey = fileBytes(path("page-2.ppm"));
  struct {
    int x, y;
    Rgb want;
  } colours[] = {{5, 5, {255, 0, 0}}, {15, 5, {255, 255, 255}}, {25, 5, {0, 0, 255}}, {15, 15, {0, 255, 0}}};
  for (const auto& c : colours) {
    Rgb got = pixelAt(colour, c.x, c.y);
    EXPECT_NEAR(got.r, c.want.r, 8) << c.x << "," << c.y;
    EXPECT_NEAR(got.g, c.want.g, 8) << c.x << "," << c.y;
    EXPECT_NEAR(got.b, c.want.b, 8) << c.x << "," << c.y;
  }
  EXPECT_NEAR(pixelAt(grey, 5, 5).g, 0x20, 8);
  EXPECT_NEAR(pixelAt(grey, 15, 5).g, 0xE0, 8);
  EXPECT_NEAR(pixelAt(grey, 15, 15).g, 255, 8);
}

TEST_F(PdfTest, ValuesThatAreNoLiveBitmapGiveNil) {
  for (const char* bitmap : {"nil", "(_TESTbitmap _TESTchannel 3 2 3 1)", "(_TESTbitmap _TESTchannel 3 2 3 2)"}) {
    EXPECT_EQ(value(std::string("_AddPdfPageBitmap doc page ") + bitmap + " nil nil nil"), -1000) << bitmap;
  }
  // A size NIL takes the bitmap's pixels as millimetres.
  EXPECT_EQ(value("_AddPdfPageBitmap doc page (_TESTbitmap _TESTchannel 3 2 3 0) nil nil nil"), 0);
}

TEST_F(PdfTest, TheResolutionChangesNothingInTheFile) {
  const char* drawing =
      "_AddPdfPageText doc page \"Zelm\" [10.0 10.0] 255 nil 5.0 nil;"
      " _AddPdfPageRectangle doc page [10.0 10.0] [20.0 5.0] (-.0.5) 0 nil nil 5;"
      " _AddPdfPageEllipse doc page [50.0 50.0] [10.0 5.0] 1.0 0 65280 1 nil;"
      " _AddPdfPageLine doc page [0.0 0.0] [10.0 20.0] nil nil";
  std::vector<std::string> contents;
  for (const char* resolution : {"72", "300", "0", "-300", "nil"}) {
    ASSERT_EQ(evaluate(std::string("make ") + resolution), 1);
    ASSERT_EQ(value(drawing), 0) << resolution;
    std::string name = std::string("r") + resolution + ".pdf";
    ASSERT_EQ(value(save(name)), 0);
    // The page transform differs; what it makes of the drawing in points must not.
    contents.push_back(shellOutput("qpdf --qdf --object-streams=disable '" + path(name) + "' - | /usr/bin/python3 -c '"
                             "import re,sys\n"
                             "d=sys.stdin.read()\n"
                             "s=[c for c in re.findall(r\"stream\\n(.*?)endstream\",d,re.S) if \" cm\" in c][0].split()\n"
                             "k=float(s[0])\n"
                             "o=[]\n"
                             "for i,t in enumerate(s):\n"
                             "  n={\"Td\":2,\"re\":4,\"m\":2,\"l\":2,\"c\":6,\"w\":1}.get(t)\n"
                             "  if n: o.append(\" \".join(\"%.2f\"%(float(v)*k) for v in s[i-n:i])+\" \"+t)\n"
                             "print(chr(10).join(o))'"));
  }
  for (size_t i = 1; i < contents.size(); i++) EXPECT_EQ(contents[i], contents[0]) << i;
  EXPECT_NE(contents[0].find("28.35 799.37 Td"), std::string::npos) << contents[0];
  EXPECT_NE(contents[0].find("1.42 w"), std::string::npos) << contents[0];
}

TEST_F(PdfTest, LibharuErrorsAreLoggedOnceAndGiveNil) {
  std::ofstream(path("text.ttf")) << "not a font";
  struct {
    std::string expression;
    int result;
    int lines;
  } cases[] = {
      {"_AddPdfPageText doc page \"x\" nil nil \"NoSuchFont\" nil nil", 0, 1},
      {"strlen _LoadPdfTrueTypeFont doc _TESTread \"" + path("missing.ttf") + "\"", -1000, 2},
      {"strlen _LoadPdfTrueTypeFont doc _TESTread \"" + path("text.ttf") + "\"", -1000, 1},
      {"_SetPdfPageMode doc PDF_PAGE_MODE_EOF", -1000, 1},
      {"_SetPdfLayoutMode doc 7", -1000, 1},
      {"_AddPdfPageText doc page \"x\" nil nil nil 0.0 nil", -1000, 1},
      {"_AddPdfPageRectangle doc page nil [1.0 1.0] nil nil nil nil nil", 0, 0},
      {"_SetPdfPageMode doc PDF_PAGE_MODE_OUTLINE", 0, 0},
  };
  for (const auto& c : cases) {
    freshLog();
    EXPECT_EQ(value(c.expression), c.result) << c.expression << "\n" << log->text();
    EXPECT_EQ(errorLines(), c.lines) << c.expression << "\n" << log->text();
  }
  // After all that the document and its page still take drawings and save.
  EXPECT_EQ(value(save("after_errors.pdf")), 0);
  EXPECT_NE(shellOutput("qpdf --check '" + path("after_errors.pdf") + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
}

// Image files reach libharu only as pixels our readers decoded: a file that does not decode, or
// declares more pixels or scans than the bounds, gives NIL with one line naming the native, and the
// document goes on.
TEST_F(PdfTest, ImageFilesThatDoNotDecodeAreRefusedWithALine) {
  ASSERT_EQ(shellOutput(std::string("/usr/bin/python3 " ZELM_HOSTILE_FILES " '") + dir + "' && echo made"), "made\n");
  std::ofstream(path("text.png")) << "not a picture";
  std::vector<std::pair<std::string, std::string>> refused = {
      {"missing.jpg", "cannot read"},
      {"text.png", "the file is no JPEG or PNG image"},
      {"huge.png", "an image of 100000 x 100000 pixels passes imagemaxpixels (67108864)"},
      {"declares_18000.jpg", "an image of 18000 x 18000 pixels passes imagemaxpixels (67108864)"},
      {"scans_3000.jpg", "a progressive JPEG of more than 1000 scans"},
      {"chunk_beyond.png", "the PNG file declares a chunk beyond its end"},
  };
  std::istringstream broken(shellOutput("cd '" + dir + "' && ls broken_*.png"));
  // A file cut inside a chunk declares more than it holds, which is found before libpng reads it.
  const std::set<std::string> cutInsideAChunk = {"broken_cut_header.png", "broken_cut_data.png"};
  for (std::string name; std::getline(broken, name);) {
    refused.push_back({name, cutInsideAChunk.count(name) ? "the PNG file declares a chunk beyond its end"
                                                         : "the PNG file does not decode: "});
  }
  EXPECT_EQ(refused.size(), 6u + 21u);
  for (const auto& c : refused) {
    freshLog();
    EXPECT_EQ(value("_AddPdfPageImage doc page _TESTread \"" + path(c.first) + "\" nil nil nil"), -1000) << c.first;
    EXPECT_EQ(errorLines(), 0) << c.first << "\n" << log->text();
    EXPECT_EQ(refusals("_AddPdfPageImage : refused, "), 1) << c.first << "\n" << log->text();
    EXPECT_TRUE(logged(c.second)) << c.first << "\n" << log->text();
  }
  for (const char* name : {"good.png", "good_alpha.png", "palette_ok.png", "jpeg_ok.jpg", "scans_ok.jpg"}) {
    EXPECT_EQ(value("_AddPdfPageImage doc page _TESTread \"" + path(name) + "\" [10.0 10.0] [8.0 8.0] nil"), 0)
        << name << "\n" << log->text();
  }
  ASSERT_EQ(value(save("images.pdf")), 0);
  // Decoded pixels, the PNG's alpha as a soft mask.
  std::string images =
      shellOutput("pdfimages -list '" + path("images.pdf") + "' | awk 'NR > 2 { print $3, $4, $5, $6 }'");
  EXPECT_EQ(images,
            "image 4 4 rgb\nimage 4 4 rgb\nsmask 4 4 gray\nimage 4 4 rgb\nimage 16 16 rgb\nimage 16 16 rgb\n");
}

// A JPEG goes into the document as it is (a DCT image) once our reader decoded it whole and without
// a warning and a PDF reader would decode it the same; any other JPEG goes in as the pixels our
// reader made. Either way poppler draws the picture's colour.
TEST_F(PdfTest, JpegFilesGoInAsTheyAreWhereReadersAgreeAndAsPixelsElsewhere) {
  ASSERT_EQ(shellOutput("cd '" + dir + "' && convert -size 16x16 'xc:#e08020' ppm:orange.ppm &&"
                        " cjpeg orange.ppm >baseline.jpg && cjpeg -progressive orange.ppm >progressive.jpg &&"
                        " cjpeg -grayscale orange.ppm >grey.jpg && cjpeg -rgb orange.ppm >rgb.jpg &&"
                        " cjpeg -arithmetic orange.ppm >arithmetic.jpg && convert orange.ppm -colorspace CMYK cmyk.jpg &&"
                        " echo made"),
            "made\n");
  // Without its end marker libjpeg reads the file with a warning; a fill byte before a marker it
  // reads silently, where libharu's walk of the segments would take the fill for a marker. Without
  // its Adobe marker an RGB file is RGB to libjpeg (its components are named R, G, B) and YCbCr to a
  // PDF reader that keeps to the format's default (poppler asks libjpeg, as we do).
  const std::string baseline = fileBytes(path("baseline.jpg"));
  std::ofstream(path("no_end.jpg"), std::ios::binary) << baseline.substr(0, baseline.size() - 2);
  std::ofstream(path("fill.jpg"), std::ios::binary) << baseline.substr(0, 2) + "\xff" + baseline.substr(2);
  const std::string rgb = fileBytes(path("rgb.jpg"));
  ASSERT_EQ(rgb.compare(2, 2, "\xff\xee"), 0) << "cjpeg -rgb writes the Adobe marker first";
  std::ofstream(path("rgb_no_adobe.jpg"), std::ios::binary) << rgb.substr(0, 2) + rgb.substr(4 + (uint8_t(rgb[4]) << 8 | uint8_t(rgb[5])));
  const struct {
    const char* file;
    const char* embedded;  // as pdfimages lists the image: its colour space and encoding
    Rgb colour;
  } cases[] = {
      {"baseline.jpg", "rgb jpeg", {0xe0, 0x80, 0x20}},   {"progressive.jpg", "rgb jpeg", {0xe0, 0x80, 0x20}},
      {"grey.jpg", "gray jpeg", {146, 146, 146}},        {"cmyk.jpg", "cmyk jpeg", {0xe0, 0x80, 0x20}},
      {"rgb.jpg", "rgb jpeg", {0xe0, 0x80, 0x20}},       {"rgb_no_adobe.jpg", "rgb image", {0xe0, 0x80, 0x20}},
      {"arithmetic.jpg", "rgb image", {0xe0, 0x80, 0x20}},
      {"no_end.jpg", "rgb image", {0xe0, 0x80, 0x20}},   {"fill.jpg", "rgb image", {0xe0, 0x80, 0x20}},
  };
  std::string expected;
  for (const auto& c : cases) {
    ASSERT_EQ(value("let _AddPdfPage doc nil nil -> p in _AddPdfPageImage doc p _TESTread \"" + path(c.file) +
                    "\" [0.0 0.0] [20.0 20.0] nil"),
              0)
        << c.file << "\n" << log->text();
    expected += std::string(c.embedded) + "\n";
  }
  ASSERT_EQ(value(save("jpegs.pdf")), 0);
  EXPECT_EQ(shellOutput("pdfimages -list '" + path("jpegs.pdf") + "' | awk 'NR > 2 { print $6, $9 }'"), expected);
  EXPECT_NE(shellOutput("qpdf --check '" + path("jpegs.pdf") + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
  shellOutput("pdftoppm -r 25.4 -x 0 -y 0 -W 20 -H 20 '" + path("jpegs.pdf") + "' '" + path("jpegs") + "'");
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    // The first page is the fixture's own; poppler numbers the ten pages in two digits.
    char page[16];
    snprintf(page, sizeof page, "jpegs-%02zu.ppm", i + 2);
    Rgb got = pixelAt(fileBytes(path(page)), 10, 10);
    EXPECT_NEAR(got.r, cases[i].colour.r, 12) << cases[i].file;
    EXPECT_NEAR(got.g, cases[i].colour.g, 12) << cases[i].file;
    EXPECT_NEAR(got.b, cases[i].colour.b, 12) << cases[i].file;
  }
}

TEST_F(PdfTest, DamagedFontsAreRefusedBeforeLibharuReadsThem) {
  ASSERT_EQ(shellOutput(std::string("/usr/bin/python3 " ZELM_HOSTILE_FILES " '") + dir + "' && echo made"), "made\n");
  struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"font_units_0.ttf", "the font's unitsPerEm is 0"},
      {"font_hmetrics_ffff.ttf", "the font's numberOfHMetrics is 0 or above numGlyphs"},
      {"font_glyphs_0.ttf", "the font's numGlyphs is 0"},
      {"font_table_outside.ttf", "a table of the font lies outside the file"},
      {"font_loca_outside.ttf", "the font's loca table points outside its glyf table"},
      {"font_cut.ttf", "a table of the font lies outside the file"},
      {"font_cmap_outside.ttf", "the font's cmap table points past its end"},
      {"font_table_twice.ttf", "the font names one of its tables twice"},
  };
  for (const auto& c : cases) {
    freshLog();
    EXPECT_EQ(value(std::string("strlen _LoadPdfTrueTypeFont doc _TESTread \"") + path(c.file) + "\""), -1000)
        << c.file;
    EXPECT_EQ(errorLines(), 0) << c.file << "\n" << log->text();
    EXPECT_EQ(refusals("_LoadPdfTrueTypeFont : refused, "), 1) << c.file << "\n" << log->text();
    EXPECT_TRUE(logged(c.reason)) << c.file << "\n" << log->text();
  }
  EXPECT_GT(value("strlen _LoadPdfTrueTypeFont doc _TESTread \"" + path("font_ok.ttf") + "\""), 0) << log->text();
  EXPECT_EQ(value(save("fonts.pdf")), 0);
}

TEST_F(PdfTest, BadArgumentsGiveNilWithoutALine) {
  const char* cases[] = {
      "_AddPdfPageText doc page nil nil nil nil nil nil",
      "_AddPdfPageText nil page \"x\" nil nil nil nil nil",
      "_AddPdfPageText doc nil \"x\" nil nil nil nil nil",
      "_AddPdfPageRectangle doc page nil nil nil nil nil nil nil",
      "_AddPdfPageLine doc page nil [1.0 1.0] nil nil",
      "_AddPdfPageImage doc page nil nil nil nil",
      "_SetPdfPageMode doc nil",
      "_SetPdfDocumentCharset doc nil",
      "_SavePdfDocument doc nil",
      "_DSpdfDocument nil",
      "if (_AddPdfPage doc PDF_PAGE_EOF nil) == nil then nil else 0",
      "if (_AddPdfPage doc nil 2) == nil then nil else 0",
      "if (_CRpdfDocument nil nil nil nil nil) == nil then nil else 0",
  };
  for (const char* expression : cases) {
    freshLog();
    EXPECT_EQ(value(expression), -1000) << expression;
    EXPECT_EQ(errorLines(), 0) << expression << "\n" << log->text();
  }
}

TEST_F(PdfTest, PagesAnswerOnlyWithTheirLiveDocument) {
  ASSERT_EQ(compile("typeof first = ObjPdfDoc;;\ntypeof firstPage = ObjPdfPage;;\n"
                    "fun keep() = set first = doc; set firstPage = page; make 72;;\n"),
            0);
  ASSERT_EQ(evaluate("keep"), 1);
  EXPECT_EQ(value("_AddPdfPageLine first page [0.0 0.0] [1.0 1.0] nil nil"), -1000);
  EXPECT_EQ(value("_AddPdfPageLine doc firstPage [0.0 0.0] [1.0 1.0] nil nil"), -1000);
  EXPECT_EQ(value("_AddPdfPageLine first firstPage [0.0 0.0] [1.0 1.0] nil nil"), 0);
  freshLog();
  EXPECT_EQ(value("_DSpdfDocument first"), 0);
  EXPECT_TRUE(logged("ObjPdfPage destroyed.\n")) << log->text();
  EXPECT_TRUE(logged("ObjPdfDoc destroyed.\n")) << log->text();
  EXPECT_EQ(value("_AddPdfPageLine first firstPage [0.0 0.0] [1.0 1.0] nil nil"), -1000);
  EXPECT_EQ(value("if (_GetPdfPageSize first firstPage) == nil then nil else 0"), -1000);
  EXPECT_EQ(value("_DSpdfDocument first"), -1000);
  EXPECT_EQ(value("let _GetPdfPageSize doc page -> [w h] in (ftoi (w *. 10.0)) + ((ftoi (h *. 10.0)) * 10000)"),
            2100 + 2970 * 10000);
  EXPECT_EQ(value("ftoi ((1000.0 *. _GetPdfPageTextWidth doc page \"Mid\" nil 5.0) +. 0.5)"), 8055);
}

TEST_F(PdfTest, AFailedSaveLeavesTheOldFileWhole) {
  std::ofstream(path("old.pdf")) << "the old file";
  std::ofstream(path("plain")) << "a file, not a folder";
  EXPECT_EQ(value("_SavePdfDocument doc _TESTwrite \"" + path("plain") + "/new.pdf\""), -1000);
  EXPECT_TRUE(logged("_SavePdfDocument : cannot write " + path("plain") + "/new.pdf : Not a directory\n"))
      << log->text();
  // A disk that fills up halfway: the file size limit stops the write.
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 512;
  setrlimit(RLIMIT_FSIZE, &small);
  ASSERT_EQ(evaluate(save("old.pdf")), 1);
  int32_t answered = result();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(answered, NIL);
  EXPECT_EQ(fileBytes(path("old.pdf")), "the old file");
  EXPECT_EQ(shellOutput("ls '" + dir + "'"), "old.pdf\nplain\n");
  EXPECT_EQ(value(save("old.pdf")), 0);
  EXPECT_EQ(fileBytes(path("old.pdf")).rfind("%PDF-1.3", 0), 0u);
}

}  // namespace

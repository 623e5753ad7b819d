// The alpha-bitmap rows (blend, copy, scale, save) and the masked buffer blend against the blends
// and copies they stand for, and image files refused without using up memory.
#include <fstream>
#include <string>
#include <zlib.h>

#include <opencv2/imgcodecs.hpp>

#include "toolkit_fixture.h"
#include "value_builders.h"

namespace {

// Runs the alpha-bitmap natives on four small bitmaps of random pixels and compares the result,
// byte for byte, with the same work done through ConversionTools::Blend or OpenCV on clones taken
// beforehand. SetUp makes the bitmaps, pushArgs puts a native's arguments on the stack, run calls
// it and pops the answer, and pixels gives live views for the comparison. A test must clone a view
// before the native runs, or the expected picture would change along with the actual one.
class AlphaRows : public ToolkitTest {
 protected:
  // The bitmaps are kept in script variables, so a later evaluation can name them and pixels can
  // find them again. The destinations are 40 × 30 and the sources 20 × 20, which lets a test
  // choose between a plain copy and a scaled one.
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_EQ(compile("typeof s24 = ObjBitmap;; typeof s8 = ObjBitmap8;; typeof nothing = I;;"), 0) << log->text();
    ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 40 30; set b8 = _CRbitmap8 _channel 40 30;"
                       "set s24 = _CRbitmap _channel 20 20; set s8 = _CRbitmap8 _channel 20 20; 0"),
              1);
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    cv::RNG rng(11);
    for (const char* b : {"b24", "b8", "s24", "s8"}) {
      cv::Mat v = pixels(b);
      // The matrix is a view, so filling it writes into the bitmap itself. The upper bound is
      // exclusive: bytes run from 0 to 255.
      rng.fill(v, cv::RNG::UNIFORM, 0, 256);
    }
  }
  // The matrix header outlives the local record because it points at the bitmap's own pixels, not
  // at the record. It shows later writes by a native, and it must not be used once the bitmap is
  // destroyed.
  cv::Mat pixels(const char* expression) {
    ObjBitmap b = bitmap(expression);
    return ConversionTools::ZelmBitmapToMat(&b);
  }
  // Pushes the fields of the tuple an expression makes, in order; where `kinds` holds 'A' the field is
  // a tuple [colour layer], pushed as the alpha bitmap [colour layer NIL NIL]. Evaluations need the
  // environment on top of the stack, so every value a native takes is made in one evaluation.
  void pushArgs(const std::string& tuple, const std::string& kinds) {
    // A failed assertion here leaves only this helper, so the calling test goes on.
    ASSERT_EQ(evaluate(tuple), 1) << tuple << "\n" << log->text();
    for (size_t i = 0; i < kinds.size(); i++) {
      // Each field already handled has left exactly one value above the tuple, so the tuple lies i
      // deep: for field 2, two values cover it. An 'A' field keeps this true because its four
      // pushes are folded back into one tuple.
      int32_t field = MMfetch(m, OTOP(MMget(m, int32_t(i))), int32_t(i));
      if (kinds[i] == 'A') {
        int32_t pair = OTOP(field);
        for (int32_t w : {MMfetch(m, pair, 0), MMfetch(m, pair, 1), NIL, NIL}) ASSERT_EQ(MMpush(m, w), 0);
        ASSERT_EQ(zelm::pushTuple(m, 4), 0);
      } else {
        ASSERT_EQ(MMpush(m, field), 0);
      }
    }
  }
  // Runs a native on the `arity` values pushed last; its answer, popped (the evaluation's tuple stays).
  int32_t run(const char* name, int arity) {
    // The stack pointer falls with a push and rises with a pop. A native that replaces five
    // arguments by one answer must therefore raise it by 4, and any other change means it lost or
    // left values.
    int32_t pp = MMgetPP(m);
    EXPECT_EQ(native(name)(m), 0);
    EXPECT_EQ(MMgetPP(m), pp + arity - 1);
    return MMpull(m);
  }
};

// The largest absolute difference of any channel, so 0 means identical pictures. OpenCV throws
// when the sizes or types differ.
double difference(const cv::Mat& a, const cv::Mat& b) { return cv::norm(a, b, cv::NORM_INF); }

// The expected picture is blended through 20 × 20 regions of the clones, which share the clones'
// memory. Comparing the whole pictures afterwards also proves that nothing outside the rectangle
// at (5, 5) was written.
TEST_F(AlphaRows, ANilOpacityBlendsAlphaBitmapsAtOneHalf) {
  cv::Mat colour = pixels("b24").clone(), layer = pixels("b8").clone();
  cv::Mat dc = colour(cv::Rect(5, 5, 20, 20)), da = layer(cv::Rect(5, 5, 20, 20));
  ConversionTools::Blend(dc, da, pixels("s24"), pixels("s8"), 0.5f);
  pushArgs("[[b24 b8] [5 5 20 20] [s24 s8] [0 0 20 20] nothing]", "A.A..");
  EXPECT_NE(run("_BTBLENDalphaBitmaps", 5), NIL);
  EXPECT_EQ(difference(pixels("b24"), colour), 0);
  EXPECT_EQ(difference(pixels("b8"), layer), 0);
  // A missing layer is refused with its message.
  pushArgs("[[b24 noLayer] [5 5 20 20] [s24 s8] [0 0 20 20] nothing]", "A.A..");
  EXPECT_EQ(run("_BTBLENDalphaBitmaps", 5), NIL);
  EXPECT_TRUE(logged("_BTBLENDalphaBitmaps error: AlphaBitmaps miscreated or alpha part is missing"));
}

// A nil source layer is no error for the copy, unlike for the blend: the colour is written and the
// destination's layer must stay as it was.
TEST_F(AlphaRows, ACopyWithoutASourceLayerCopiesTheColourOnly) {
  cv::Mat colour = pixels("b24").clone(), layer = pixels("b8").clone(), source = pixels("s24").clone();
  pushArgs("[[b24 b8] [10 10 5 5] [s24 noLayer] [0 0 5 5]]", "A.A.");
  EXPECT_NE(run("_BTCPalphaBitmapRect", 4), NIL);
  source(cv::Rect(0, 0, 5, 5)).copyTo(colour(cv::Rect(10, 10, 5, 5)));
  EXPECT_EQ(difference(pixels("b24"), colour), 0);
  EXPECT_EQ(difference(pixels("b8"), layer), 0);
  // With both layers the alpha follows, scaled with INTER_AREA like the colour.
  cv::Mat sourceLayer = pixels("s8").clone();
  // The rectangle covers the whole destination, so what the first copy left there has no part in
  // the expected result. The 20 × 20 source grows by 2 across and by 1.5 down.
  pushArgs("[[b24 b8] [0 0 40 30] [s24 s8] [0 0 20 20]]", "A.A.");
  EXPECT_NE(run("_BTCPalphaBitmapRect", 4), NIL);
  cv::Mat scaledColour, scaledLayer;
  cv::resize(source, scaledColour, cv::Size(40, 30), 0, 0, cv::INTER_AREA);
  cv::resize(sourceLayer, scaledLayer, cv::Size(40, 30), 0, 0, cv::INTER_AREA);
  EXPECT_EQ(difference(pixels("b24"), scaledColour), 0);
  EXPECT_EQ(difference(pixels("b8"), scaledLayer), 0);
}

// The last argument picks the interpolation: 2 is OpenCV's INTER_CUBIC, and nil is expected to
// give INTER_LINEAR. With a nil source layer the destination's layer must keep its bytes.
TEST_F(AlphaRows, ScalingWithoutASourceLayerScalesTheColourOnly) {
  cv::Mat layer = pixels("b8").clone(), scaled;
  cv::resize(pixels("s24"), scaled, cv::Size(40, 30), 0, 0, cv::INTER_CUBIC);
  pushArgs("[[b24 b8] [s24 noLayer] 2]", "AA.");
  EXPECT_NE(run("_BTSCALEalphaBitmap", 3), NIL);
  EXPECT_EQ(difference(pixels("b24"), scaled), 0);
  EXPECT_EQ(difference(pixels("b8"), layer), 0);
  cv::Mat sourceLayer = pixels("s8").clone();
  pushArgs("[[b24 b8] [s24 s8] nothing]", "AA.");
  EXPECT_NE(run("_BTSCALEalphaBitmap", 3), NIL);
  cv::resize(sourceLayer, scaled, cv::Size(40, 30), 0, 0, cv::INTER_LINEAR);
  EXPECT_EQ(difference(pixels("b8"), scaled), 0);
}

TEST_F(AlphaRows, AMaskedBufferBlendBlendsThroughTheMask) {
  // The destination is b24's memory (40 × 30, 3 bytes padded), the source s24's, the mask s8's.
  ASSERT_EQ(evaluate("set t = _BTGETbitmapBufferExt b24; set u = _BTGETbitmapBufferExt s24;"
                     "set buf = _BTGETbitmapBuffer8 s8; 0"),
            1);
  cv::Mat destination = pixels("b24").clone();
  // The rectangle [30 20 20 20] reaches past the 40 × 30 destination, which leaves 40 − 30 = 10
  // columns and 30 − 20 = 10 rows. Source and mask must be cut to the same 10 × 10 corner.
  cv::Mat part = destination(cv::Rect(30, 20, 10, 10));
  ConversionTools::Blend(part, pixels("s24")(cv::Rect(0, 0, 10, 10)), pixels("s8")(cv::Rect(0, 0, 10, 10)), 0.75f);
  ASSERT_EQ(evaluate("let t -> [d dw dh dp] in let u -> [s sw sh sp] in "
                     "_BTBLENDalphaBitmapsBuffer d dw dh dp [30 20 20 20] s sw sh sp [0 0 20 20] buf 0.75"),
            1);
  EXPECT_NE(result(), NIL);
  EXPECT_EQ(difference(pixels("b24"), destination), 0);
  // Nothing left after the cut: NIL without a message.
  size_t before = log->messages().size();
  // A rectangle starting at x = 40 lies wholly outside a picture 40 wide, so the cut leaves no
  // columns.
  ASSERT_EQ(evaluate("let t -> [d dw dh dp] in let u -> [s sw sh sp] in "
                     "_BTBLENDalphaBitmapsBuffer d dw dh dp [40 0 20 20] s sw sh sp [0 0 20 20] buf 0.75"),
            1);
  EXPECT_EQ(result(), NIL);
  // The search starts at the message count taken before the call, so earlier messages cannot
  // match.
  EXPECT_EQ(messageIndex("_BTBLENDalphaBitmapsBuffer", int(before)), -1);
}

// The file name is checked as well as the answer, since a refusal must come before anything is
// written.
TEST_F(AlphaRows, SavingWithoutALayerIsRefused) {
  pushArgs("[[b24 noLayer] \"" + testing::TempDir() + "zelm_alpha_refused.png\"]", "A.");
  EXPECT_EQ(run("_BTSAVEalphaBitmap", 2), NIL);
  EXPECT_FALSE(std::ifstream(testing::TempDir() + "zelm_alpha_refused.png").good());
}

TEST_F(AlphaRows, ASaveThatCannotBeWrittenIsLoggedAndAnswersNil) {
  pushArgs("[b24 \"/nonexistent-folder/zelm.png\"]", "..");
  EXPECT_EQ(run("_BTSAVEbitmap", 2), NIL);
  EXPECT_TRUE(logged("_BTSAVEbitmap Exception writing image in /nonexistent-folder/zelm.png : ")) << log->text();
  std::string path = testing::TempDir() + "zelm_saved.png";
  pushArgs("[b24 \"" + path + "\"]", "..");
  int32_t answer = run("_BTSAVEbitmap", 2);
  ASSERT_NE(answer, NIL);
  // A successful save answers the path as a string. It is read by its stored size and not up to a
  // terminator.
  EXPECT_EQ(std::string(MMstartstr(m, OTOP(answer)), size_t(MMsizestr(m, OTOP(answer)))), path);
  // PNG loses nothing and IMREAD_UNCHANGED keeps the stored channels, so the reloaded pixels can
  // be compared exactly.
  cv::Mat saved = cv::imread(path, cv::IMREAD_UNCHANGED);
  EXPECT_EQ(difference(saved, pixels("b24")), 0);
}

// The resident size of this process, in bytes.
int64_t residentBytes() {
  // The first two numbers of statm are the total and the resident size, both counted in pages.
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

// PNG takes a chunk's checksum over its kind and data, without the length field.
uint32_t crcOf(const std::string& kind, const std::string& data) {
  std::string all = kind + data;
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(all.data()), uInt(all.size())));
}

// Builds one chunk: length, kind, data, checksum. PNG wants its numbers with the high byte first,
// so a length of 13 becomes the bytes 0, 0, 0, 13.
std::string pngChunk(const std::string& kind, const std::string& data) {
  auto word = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  return word(uint32_t(data.size())) + kind + data + word(crcOf(kind, data));
}

// The huge file has valid chunks but hardly any pixel data, so a loader that trusts its header
// would reserve memory for the whole picture. The test therefore watches the memory used as well
// as the answer.
TEST_F(AlphaRows, LoadingRefusesMissingBrokenAndHugeFilesQuickly) {
  std::string dir = testing::TempDir();
  std::string header = "\x89PNG\r\n\x1a\n";
  // The length is given explicitly because the literal starts with a zero byte: without it the
  // string would be empty.
  std::string ihdr = std::string("\0\0\x75\x30\0\0\x75\x30\x08\x02\0\0\0", 13);
  std::string row(31, '\x10');
  // PNG starts each row with a filter byte, and 0 means no filter.
  row[0] = 0;
  uLongf packedSize = compressBound(uLong(row.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(row.data()),
           uLong(row.size()));
  // compress has replaced the upper bound in packedSize by the real size. Without this cut the
  // chunk would carry unused bytes after the data.
  packed.resize(packedSize);
  std::ofstream(dir + "zelm_huge.png", std::ios::binary)
      << header << pngChunk("IHDR", ihdr) << pngChunk("IDAT", packed) << pngChunk("IEND", "");
  std::vector<uchar> red;
  cv::imencode(".png", cv::Mat(64, 64, CV_8UC3, cv::Scalar(0, 0, 255)), red);
  // Sixty bytes hold the signature and the header chunk (8 + 25 = 33) and break off soon after, so
  // the file is recognised as a PNG but cannot be read to its end.
  std::ofstream(dir + "zelm_truncated.png", std::ios::binary).write(reinterpret_cast<char*>(red.data()), 60);
  // Measured after the files are made, so building them does not count towards the growth.
  int64_t before = residentBytes();
  for (const char* name : {"zelm_missing.png", "zelm_truncated.png", "zelm_huge.png"}) {
    SCOPED_TRACE(name);
    pushArgs("[_channel \"" + dir + name + "\"]", "..");
    EXPECT_EQ(run("_BTLOADbitmap", 2), NIL);
    // At 32 bits the huge picture's pixels cannot even be allocated: OpenCV's error is the refusal.
    bool refused = logged(std::string("_BTLOADbitmap : Could not read the image file > ") + dir + name) ||
                   (sizeof(void*) == 4 && std::string(name) == "zelm_huge.png" && logged("_BTLOADbitmap error"));
    EXPECT_TRUE(refused) << log->text();
  }
  // The limit is 100 × 2^20 bytes for the three loads together.
  EXPECT_LT(residentBytes() - before, int64_t(100) << 20);
  pushArgs("[_channel (_checkpack nil)]", "..");
  EXPECT_EQ(run("_BTLOADbitmap", 2), NIL);
}

}  // namespace

// The edge cases of the image natives on small pictures: scaling modes, the normal map of a uniform
// picture, grey scale of red, brightness without pixel memory, motion, JPEG strings, rectangle
// copies and blends against OpenCV, and buffers refused once stale or too small.
#include <opencv2/imgcodecs.hpp>

#include "image_natives.h"
#include "motion.h"
#include "toolkit_fixture.h"

namespace {

// Compiled by SetUp before a test body runs, so that `set s24`, `set s8` and `set jpeg` store into
// variables of a fixed type. Those types also stop a script from passing an 8-bit bitmap where a
// 24-bit one is expected, which is why some calls below are made from C++.
const char* globals = R"(
typeof s24 = ObjBitmap;;
typeof s8 = ObjBitmap8;;
typeof jpeg = S;;
typeof pair = AlphaBitmap;;
)";

// Works on live bitmaps through two doors: scripts run the natives by expression, and pixels()
// opens the same memory to OpenCV, so a test can fill a picture, run a row and compare the outcome
// with a reference computed here.
class ImageEdges : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without these declarations.
    ASSERT_EQ(compile(globals), 0) << log->text();
  }
  // The matrix over a bitmap's pixels.
  cv::Mat pixels(const char* expression) {
    ObjBitmap b = bitmap(expression);
    // The matrix shares the bitmap's memory and does not copy it: setTo() or copyTo() on it
    // changes the bitmap, and a later native changes what it shows. Clone it wherever the earlier
    // pixels are needed for comparison.
    return ConversionTools::ZelmBitmapToMat(&b);
  }
  void random(const char* expression, int seed) {
    // The generator is seeded anew on each call, so the same seed on a bitmap of the same size
    // gives the same pixels again. The rectangle test relies on this to restore s24.
    cv::RNG rng(seed);
    cv::Mat v = pixels(expression);
    // The upper bound is exclusive, so the values cover 0 to 255.
    rng.fill(v, cv::RNG::UNIFORM, 0, 256);
  }
  bool nilAnswer(const std::string& expression) {
    // An EXPECT and not an ASSERT, because the fatal form needs a function returning void. A
    // failed evaluation is reported and the result is still read.
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result() == NIL;
  }
  // Takes the message count from before the call under test, so an equal message logged by an
  // earlier case cannot satisfy the check.
  bool loggedSince(const char* text, size_t before) { return messageIndex(text, int(before)) >= 0; }
};

// The largest absolute difference of a single channel value, so 0 means identical pictures.
// cv::norm throws when the sizes or types differ.
double difference(const cv::Mat& a, const cv::Mat& b) { return cv::norm(a, b, cv::NORM_INF); }

TEST_F(ImageEdges, ScalingFillsTheDestinationByTheModesInterpolation) {
  ASSERT_EQ(evaluate("set s24 = _CRbitmap _channel 10 10; set b24 = _CRbitmap _channel 100 50; 0"), 1);
  random("s24", 1);
  cv::Mat source = pixels("s24").clone();
  struct Case {
    int mode;
    int interpolation;
  };
  // Mode 9 stands for a number outside the known modes and is expected to scale like mode 1,
  // linearly.
  for (Case c : {Case{0, cv::INTER_NEAREST}, Case{1, cv::INTER_LINEAR}, Case{2, cv::INTER_CUBIC},
                 Case{3, cv::INTER_AREA}, Case{4, cv::INTER_LANCZOS4}, Case{9, cv::INTER_LINEAR}}) {
    SCOPED_TRACE(c.mode);
    // A flat 7 wipes the previous mode's result, so a call that wrote nothing could not pass on
    // leftovers.
    pixels("b24").setTo(cv::Scalar::all(7));
    EXPECT_FALSE(nilAnswer("_BTSCALEbitmap b24 s24 " + std::to_string(c.mode)));
    cv::Mat expected;
    cv::resize(source, expected, cv::Size(100, 50), 0, 0, c.interpolation);
    EXPECT_EQ(difference(pixels("b24"), expected), 0);
    EXPECT_EQ(difference(pixels("s24"), source), 0);
  }
  // Mode 0 copies source pixels only.
  ASSERT_FALSE(nilAnswer("_BTSCALEbitmap b24 s24 0"));
  cv::Mat scaled = pixels("b24");
  for (int y = 0; y < 50; y++) {
    // The enlargement is 10 times across and 5 times down, so integer division finds the source
    // pixel: destination x 47, y 23 comes from source x 4, y 4.
    for (int x = 0; x < 100; x++) ASSERT_EQ(scaled.at<cv::Vec3b>(y, x), source.at<cv::Vec3b>(y / 5, x / 10));
  }
  // Modes 5 and 6 name flags OpenCV refuses: logged, destination kept.
  for (const char* mode : {"5", "6"}) {
    size_t before = log->messages().size();
    cv::Mat kept = pixels("b24").clone();
    EXPECT_FALSE(nilAnswer(std::string("_BTSCALEbitmap b24 s24 ") + mode));
    EXPECT_TRUE(loggedSince("_BTSCALEbitmap error", before)) << log->text();
    EXPECT_EQ(difference(pixels("b24"), kept), 0);
  }
  EXPECT_TRUE(nilAnswer("_BTSCALEbitmap b24 nil 0"));
  // A 1-channel source leaves a 3-channel destination as it was.
  ASSERT_EQ(evaluate("set s8 = _CRbitmap8 _channel 10 10; s8"), 1);
  cv::Mat kept = pixels("b24").clone();
  ASSERT_EQ(evaluate("b24"), 1);
  int32_t destination = MMpull(m);
  ASSERT_EQ(evaluate("s8"), 1);
  // Called from C++ because the script's types would not let s8 stand beside b24. The answer is
  // not NIL even though the picture stays unchanged.
  EXPECT_NE(call(native("_BTSCALEbitmap"), {destination, MMpull(m), ITOO(1)}), NIL);
  MMpull(m);
  EXPECT_EQ(difference(pixels("b24"), kept), 0);
}

TEST_F(ImageEdges, TheNormalMapOfAUniformPictureFacesTheViewer) {
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 33 17; set b8 = _CRbitmap8 _channel 33 17; 0"), 1);
  pixels("b24").setTo(cv::Scalar(90, 40, 200));
  EXPECT_FALSE(nilAnswer("_BTNORMALbitmap b24 nil nil nil"));
  // A flat picture has no slope, so the two sideways components sit at the middle value 128 and
  // the one towards the viewer at 255. In OpenCV's blue, green, red order that last component is
  // the blue channel.
  EXPECT_EQ(difference(pixels("b24"), cv::Mat(17, 33, CV_8UC3, cv::Scalar(255, 128, 128))), 0);
  // Smoothing and sharpening keep a uniform map uniform.
  for (const char* detail : {"0.5", "(-.0.5)"}) {
    pixels("b24").setTo(cv::Scalar(90, 40, 200));
    EXPECT_FALSE(nilAnswer(std::string("_BTNORMALbitmap b24 1.0 nil ") + detail));
    EXPECT_EQ(difference(pixels("b24"), cv::Mat(17, 33, CV_8UC3, cv::Scalar(255, 128, 128))), 0) << detail;
  }
  // An 8-bit bitmap gets its map in new memory and keeps its pixels.
  pixels("b8").setTo(cv::Scalar(9));
  ASSERT_EQ(evaluate("b8"), 1);
  EXPECT_NE(call(native("_BTNORMALbitmap"), {MMpull(m), NIL, NIL, NIL}), NIL);
  MMpull(m);
  // The comparison yields a mask that is non-zero where a pixel differs from 9, so a count of 0
  // means that no pixel changed.
  EXPECT_EQ(cv::countNonZero(pixels("b8") != 9), 0);
}

TEST_F(ImageEdges, GreyScaleOfRedGivesThreeEqualChannels) {
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 5 3; 0"), 1);
  pixels("b24").setTo(cv::Scalar(0, 0, 255));
  EXPECT_FALSE(nilAnswer("_BTGRAYSCALEbitmap b24"));
  // Red weighs 0.299 in the grey formula: 0.299 × 255 = 76.2, rounded to 76. Red is the third
  // channel of the scalar above.
  EXPECT_EQ(difference(pixels("b24"), cv::Mat(3, 5, CV_8UC3, cv::Scalar::all(76))), 0);
  ASSERT_EQ(evaluate("set b8 = _CRbitmap8 _channel 5 3; b8"), 1);
  pixels("b8").setTo(cv::Scalar(200));
  EXPECT_NE(call(native("_BTGRAYSCALEbitmap"), {MMpull(m)}), NIL);
  MMpull(m);
  EXPECT_EQ(cv::countNonZero(pixels("b8") != 200), 0);
}

TEST_F(ImageEdges, BrightnessThatChangesNothingDoesNotLookAtTheImage) {
  // Destroying the bitmap takes its pixels away but leaves b24 itself non-NIL, so an answer other
  // than NIL shows that the row returned before it needed the pixels.
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 5 3; _DSbitmap b24; 0"), 1);
  // The pairs are a factor and an offset where NIL means no change; an offset as small as 0.004
  // counts as no change too.
  for (const char* args : {"nil nil", "1.0 0.0", "1.0 0.004"}) {
    EXPECT_FALSE(nilAnswer(std::string("_BTBRIGHTNESSbitmap b24 ") + args)) << args;
  }
  // A factor of 0.5 needs the pixels, so the destroyed bitmap is refused. A NIL bitmap is refused
  // even when nothing would change.
  EXPECT_TRUE(nilAnswer("_BTBRIGHTNESSbitmap b24 0.5 nil"));
  EXPECT_TRUE(nilAnswer("_BTBRIGHTNESSbitmap nil nil nil"));
}

TEST(MotionRules, TheLimitFallsWithTheSensitivity) {
  struct Case {
    int sensitivity;
    float limit;
  };
  // The first three cases lie on a straight line, 15 − 0.35 × sensitivity: 10 gives 11.5 and 20
  // gives 8. The pairs 20/21 and 79/80 pin both sides of the places where the rule changes, so
  // moving a boundary by one fails here.
  for (Case c : {Case{0, 15}, Case{10, 11.5f}, Case{20, 8}, Case{21, 7.098f}, Case{50, 2.526f}, Case{79, 0.899f},
                 Case{80, 0.477f}, Case{100, 0.234f}}) {
    EXPECT_NEAR(motionLimit(c.sensitivity), c.limit, 0.001) << c.sensitivity;
  }
  // Thresholds below 25 are raised to 25; from there on they pass unchanged.
  EXPECT_EQ(motionThreshold(10), 25);
  EXPECT_EQ(motionThreshold(25), 25);
  EXPECT_EQ(motionThreshold(40), 40);
}

TEST_F(ImageEdges, MotionIsAMovedBlockNotAnUnchangedPicture) {
  // s24 is 40 rows shorter than the other two, for the size mismatch tested below.
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 320 240; set c24 = _CRbitmap _channel 320 240;"
                     "set s24 = _CRbitmap _channel 320 200; 0"),
            1);
  for (const char* b : {"b24", "c24", "s24"}) pixels(b).setTo(cv::Scalar::all(0));
  cv::rectangle(pixels("b24"), cv::Rect(20, 40, 100, 50), cv::Scalar::all(255), cv::FILLED);
  cv::rectangle(pixels("c24"), cv::Rect(20, 40, 100, 50), cv::Scalar::all(255), cv::FILLED);
  // Sensitivities above 100 are included: equal pictures must give 0 there as well, whatever limit
  // results.
  for (int s : {0, 20, 21, 100, 500, 1000}) {
    ASSERT_EQ(evaluate("_BTMOTIONdetect b24 c24 10 " + std::to_string(s)), 1);
    EXPECT_EQ(resultInt(), 0) << s;
  }
  pixels("c24").setTo(cv::Scalar::all(0));
  // The block moves from columns 20-119, rows 40-89 to columns 180-279, rows 140-189. The two
  // places do not overlap, so both blocks differ in full, 5000 pixels each.
  cv::rectangle(pixels("c24"), cv::Rect(180, 140, 100, 50), cv::Scalar::all(255), cv::FILLED);
  ASSERT_EQ(evaluate("_BTMOTIONdetect b24 c24 10 20"), 1);
  EXPECT_EQ(resultInt(), 1);
  EXPECT_TRUE(nilAnswer("_BTMOTIONdetect b24 s24 10 20"));
  EXPECT_TRUE(nilAnswer("_BTMOTIONdetect b24 c24 nil 20"));
  // A change of 30 grey levels passes the threshold 10 (raised to 25), not 40.
  cv::Mat second = pixels("c24");
  // The size and type already match, so copyTo writes into c24's own memory instead of allocating
  // a new matrix; the addition below then reaches the bitmap too.
  pixels("b24").copyTo(second);
  // The addition saturates: the white block stays at 255 and the black background rises to 30, so
  // the background alone makes the difference.
  second += cv::Scalar::all(30);
  ASSERT_EQ(evaluate("_BTMOTIONdetect b24 c24 10 20"), 1);
  EXPECT_EQ(resultInt(), 1);
  ASSERT_EQ(evaluate("_BTMOTIONdetect b24 c24 40 20"), 1);
  EXPECT_EQ(resultInt(), 0);
  // The buffer row logs its NIL arguments.
  EXPECT_TRUE(nilAnswer("_BTMOTIONdetectBuffer nil 1 1 3 nil 1 1 3 10 20"));
  EXPECT_TRUE(logged("_BTMOTIONdetectBuffer error: some arguments are NIL"));
}

TEST_F(ImageEdges, JpegStringsHoldTheEncodersFileAndRefillABitmap) {
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 65 48; set s24 = _CRbitmap _channel 10 10; 0"), 1);
  cv::Mat original(48, 65, CV_8UC3);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 65; x++) original.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 3, y * 5, 128);
  original.copyTo(pixels("b24"));
  for (const char* quality : {"nil", "0", "90", "100", "1000"}) {
    SCOPED_TRACE(quality);
    ASSERT_EQ(evaluate(std::string("set jpeg = _BTCompBitmap b24 ") + quality + "; jpeg"), 1);
    std::string bytes = resultString();
    ASSERT_GT(bytes.size(), 2u);
    // 255 and 216 are the bytes FF D8, the marker that starts a JPEG file.
    EXPECT_EQ(uint8_t(bytes[0]), 255);
    EXPECT_EQ(uint8_t(bytes[1]), 216);
    // The quality the row is expected to use: NIL and 0 become 1, 1000 is cut to 100, and 90 stays
    // 90.
    int q = std::string(quality) == "nil" || std::string(quality) == "0" ? 1 : std::min(100, std::stoi(quality));
    std::vector<uchar> reference;
    cv::imencode(".jpg", original, reference, {cv::IMWRITE_JPEG_QUALITY, q});
    cv::Mat ours = cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_COLOR);
    // Decoded pictures are compared, not file bytes, so the two files may differ as long as they
    // give the same pixels.
    EXPECT_EQ(difference(ours, cv::imdecode(reference, cv::IMREAD_COLOR)), 0);
  }
  ASSERT_EQ(evaluate("set jpeg = _BTCompBitmap b24 90; 0"), 1);
  pixels("b24").setTo(cv::Scalar::all(0));
  EXPECT_FALSE(nilAnswer("_BTUnCompBitmap jpeg b24"));
  // The mean error per channel value: the sum of absolute differences over 65 × 48 pixels and 3
  // channels, 9360 values, must stay below 3 grey levels on average.
  EXPECT_LT(cv::norm(pixels("b24"), original, cv::NORM_L1) / original.total() / 3, 3.0);
  // Another size, random bytes: the bitmap keeps its pixels and is the answer.
  random("s24", 3);
  cv::Mat kept = pixels("s24").clone();
  // The string holds a 65 × 48 picture and s24 is 10 × 10. Neither this nor undecodable bytes turn
  // the answer into NIL.
  EXPECT_FALSE(nilAnswer("_BTUnCompBitmap jpeg s24"));
  EXPECT_FALSE(nilAnswer("_BTUnCompBitmap \"not a picture at all\" s24"));
  EXPECT_EQ(difference(pixels("s24"), kept), 0);
  EXPECT_TRUE(nilAnswer("_BTUnCompBitmap \"\" s24"));
  EXPECT_TRUE(logged("_BTUnCompBitmap error"));
  EXPECT_TRUE(nilAnswer("_BTUnCompBitmap nil s24"));
}

TEST_F(ImageEdges, ARectangleCopyIsCutScaledAndCheckedForItsFormat) {
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 100 100; set s24 = _CRbitmap _channel 40 40; 0"), 1);
  random("s24", 5);
  cv::Mat source = pixels("s24").clone();
  pixels("b24").setTo(cv::Scalar::all(0));
  // The destination rectangle reaches 10 pixels past the right and bottom edges, so 10 × 10 pixels
  // remain. The source is cut by the same amount and nothing is scaled.
  EXPECT_FALSE(nilAnswer("_BTCPbitmapRect b24 [90 90 20 20] s24 [0 0 20 20]"));
  cv::Mat expected(100, 100, CV_8UC3, cv::Scalar::all(0));
  source(cv::Rect(0, 0, 10, 10)).copyTo(expected(cv::Rect(90, 90, 10, 10)));
  EXPECT_EQ(difference(pixels("b24"), expected), 0);
  // Scaled five times with bicubic interpolation; the source stays as it was.
  EXPECT_FALSE(nilAnswer("_BTCPbitmapRect b24 [0 0 50 50] s24 [0 0 10 10]"));
  // The target region already has the size and type of the result, so resize writes into
  // `expected` itself. The corner copied before stays in it, as it does in b24.
  cv::resize(source(cv::Rect(0, 0, 10, 10)), expected(cv::Rect(0, 0, 50, 50)), cv::Size(50, 50), 0, 0,
             cv::INTER_CUBIC);
  EXPECT_EQ(difference(pixels("b24"), expected), 0);
  EXPECT_EQ(difference(pixels("s24"), source), 0);
  // A copy within one bitmap reads the source as it was.
  EXPECT_FALSE(nilAnswer("_BTCPbitmapRect s24 [5 5 20 20] s24 [0 0 20 20]"));
  cv::Mat within = source.clone();
  source(cv::Rect(0, 0, 20, 20)).copyTo(within(cv::Rect(5, 5, 20, 20)));
  EXPECT_EQ(difference(pixels("s24"), within), 0);
  // The blend scales the same way into new memory, then blends at full opacity.
  random("s24", 5);
  pixels("b24").setTo(cv::Scalar::all(0));
  // An opacity of 1.5 acts as 1.0: the result equals the scaled source.
  EXPECT_FALSE(nilAnswer("_BTBLENDbitmaps b24 [0 0 50 50] s24 [0 0 10 10] 1.5"));
  // Compared inside the rectangle alone, because b24 was cleared while `expected` still holds the
  // corner copied earlier.
  EXPECT_EQ(difference(pixels("b24")(cv::Rect(0, 0, 50, 50)), expected(cv::Rect(0, 0, 50, 50))), 0);
  cv::Mat before = pixels("b24").clone();
  EXPECT_FALSE(nilAnswer("_BTBLENDbitmaps b24 [0 0 50 50] s24 [20 20 10 10] 0.0"));
  EXPECT_EQ(difference(pixels("b24"), before), 0);

  struct Refusal {
    const char* expression;
    const char* message;
  };
  // In the last case the destination starts at column 200 of a bitmap 100 wide. Cutting leaves
  // nothing, and since the source is cut along with it, the message speaks of the source
  // rectangle.
  for (const Refusal& r : {Refusal{"_BTCPbitmapRect b24 [0 0 10 10] s24 [0 0 0 10]",
                                   "_BTCPbitmapRect error: src rect size <= 0"},
                           Refusal{"_BTCPbitmapRect b24 [0 nil 10 10] s24 [0 0 5 10]",
                                   "_BTCPbitmapRect error: some dest rect parameters are NIL"},
                           Refusal{"_BTCPbitmapRect b24 [0 0 10 10] s24 [0 0 5 nil]",
                                   "_BTCPbitmapRect error: some src rect parameters are NIL"},
                           Refusal{"_BTCPbitmapRect b24 [0 0 10 10] nil [0 0 5 5]",
                                   "_BTCPbitmapRect error: some arguments are NIL"},
                           Refusal{"_BTBLENDbitmaps b24 [0 0 10 10] s24 [0 0 5 5] nil",
                                   "_BTBLENDbitmaps error: some arguments are NIL"},
                           Refusal{"_BTBLENDbitmaps b24 [200 0 10 10] s24 [0 0 5 5] 0.5",
                                   "_BTBLENDbitmaps error: src rect size <= 0"}}) {
    size_t n = log->messages().size();
    EXPECT_TRUE(nilAnswer(r.expression)) << r.expression;
    EXPECT_TRUE(loggedSince(r.message, n)) << r.expression << "\n" << log->text();
  }
  // An 8-bit bitmap into a 24-bit one: refused, nothing written.
  before = pixels("b24").clone();
  // The script's types keep the two kinds of bitmap apart, so the call is made here. Its arguments
  // come from one tuple that stays on the stack while they are pushed, each read after the last
  // push: a push may collect, and a collection moves the blocks they name.
  ASSERT_EQ(evaluate("set s8 = _CRbitmap8 _channel 10 10; [b24 [0 0 10 10] s8]"), 1);
  int pushed = 0;
  // The tuple starts on top of the stack and sinks by one with each push, so the number of values
  // pushed is also its depth: for the third argument it is read at depth 2. Field 1 is used twice,
  // as destination and as source rectangle.
  for (int field : {0, 1, 2, 1}) ASSERT_EQ(MMpush(m, MMfetch(m, OTOP(MMget(m, pushed++)), field)), 0);
  native("_BTCPbitmapRect")(m);
  EXPECT_EQ(MMpull(m), NIL);
  // The first pull took the native's answer, which replaced its four arguments; this one drops the
  // tuple that lay beneath them.
  MMpull(m);
  EXPECT_TRUE(logged("_BTCPbitmapRect error: images of different formats")) << log->text();
  EXPECT_EQ(difference(pixels("b24"), before), 0);
}

TEST_F(ImageEdges, BufferCopiesConvertTheirChannels) {
  // The buffers lie in bitmaps large enough for 4 × 2 pixels of 4, 3 or 1 bytes.
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 6 2; set c24 = _CRbitmap _channel 6 2;"
                     "set b8 = _CRbitmap8 _channel 16 2;"
                     "set t = _BTGETbitmapBufferExt b24; set u = _BTGETbitmapBufferExt c24; 0"),
            1);
  ObjBitmap from = bitmap("b24"), into = bitmap("c24"), grey = bitmap("b8");
  // No row step is given, so OpenCV takes the rows as packed: 4 pixels of 4 bytes make 16 bytes a
  // row, whatever the row length of the bitmap that lends the memory.
  cv::Mat four(2, 4, CV_8UC4, from.pixels);
  cv::randu(four, 0, 256);
  cv::Mat three(2, 4, CV_8UC3, into.pixels);
  three.setTo(cv::Scalar::all(0));
  EXPECT_FALSE(nilAnswer("let t -> [b _ _ _] in let u -> [c _ _ _] in "
                         "_BTCPbitmapBufferRect c 4 2 3 [0 0 4 2] b 4 2 132 [0 0 4 2]"));
  cv::Mat dropped;
  // Going from four channels to three drops the fourth and keeps the order of the others.
  cv::cvtColor(four, dropped, cv::COLOR_BGRA2BGR);
  EXPECT_EQ(difference(three, dropped), 0);
  // From here t names the 8-bit bitmap's buffer, while u still names c24's, which holds the
  // three-channel result of the first copy and serves as the next source.
  ASSERT_EQ(evaluate("set t = _BTGETbitmapBuffer8Ext b8; 0"), 1);
  cv::Mat plane(2, 4, CV_8UC1, grey.pixels);
  EXPECT_FALSE(nilAnswer("let t -> [g _ _ _] in let u -> [c _ _ _] in "
                         "_BTCPbitmapBufferRect g 4 2 1 [0 0 4 2] c 4 2 3 [0 0 4 2]"));
  cv::Mat greyed;
  // This conversion gives the weight 0.299 to the first channel, whereas the grey scale row tested
  // above gives it to the third.
  cv::cvtColor(three, greyed, cv::COLOR_RGB2GRAY);
  EXPECT_EQ(difference(plane, greyed), 0);
  // One byte into three stays one byte: refused.
  EXPECT_TRUE(nilAnswer("let t -> [g _ _ _] in let u -> [c _ _ _] in "
                        "_BTCPbitmapBufferRect c 4 2 3 [0 0 4 2] g 4 2 1 [0 0 4 2]"));
  EXPECT_TRUE(logged("_BTCPbitmapBufferRect error: images of different formats"));
}

// Every buffer row, given a buffer of a destroyed bitmap and then one too small for its layout.
TEST_F(ImageEdges, EveryBufferRowRefusesAStaleOrOversizedBuffer) {
  // The sign @ marks where a buffer and its layout go; rows that take two images have it twice and
  // get the same text in both places.
  const char* rows[] = {
      "_BTBLURbitmapBuffer @ 3 3",
      "_BTFILTERbitmapBuffer @ listtotab (listtotab 1.0::nil)::nil",
      "_BTBRIGHTNESSbitmapBuffer @ 0.5 nil",
      "_BTGRAYSCALEbitmapBuffer @",
      "_BTLAPLACEbitmapBuffer @ 0 3",
      "_BTFLIPbuffer @",
      "_BTINVERTbuffer @",
      "_BTNORMALbitmapBuffer @ nil nil nil",
      "_BTDRAWcircleBuffer @ [1 1] 1 255 1 1 255",
      "_BTDRAWrectBuffer @ [0 0 1 1] 255 1 1 255",
      "_BTDRAWlineBuffer @ [0 0] [1 1] 255 1",
      "_BTDRAWpathBuffer @ [0 0]::[1 1]::nil 255 1",
      "_BTDRAWfloodFillBuffer @ [0 0] 255",
      "_BTCompBitmapBuffer @ 90",
      "_BTMOTIONdetectBuffer @ @ 10 20",
      "_BTSCALEbitmapBuffer @ @ 1",
      "_BTBLENDbitmapsBuffer @ [0 0 2 2] @ [0 0 2 2] 0.5",
      "_BTBLENDalphaBitmapsBuffer @ [0 0 2 2] @ [0 0 2 2] buf 0.5",
      "_BTCPbitmapBufferRect @ [0 0 2 2] @ [0 0 2 2]",
  };
  // The first layout fits the 5 × 3 bitmap and fails because the bitmap is destroyed. The second
  // asks for one row too many, and the third for far more than the memory holds.
  for (const char* layout : {"buf 5 3 3", "buf 5 4 3", "buf 64 64 132"}) {
    bool stale = std::string(layout) == "buf 5 3 3";
    // Made afresh for each layout, since the stale case destroys its bitmap.
    ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 5 3; set buf = _BTGETbitmapBuffer b24; 0"), 1);
    if (stale) {
      ASSERT_EQ(evaluate("_DSbitmap b24"), 1);
    }
    for (const char* row : rows) {
      std::string expression = row;
      // Replaces until no @ is left; this ends because the layouts contain none themselves.
      for (size_t at; (at = expression.find('@')) != std::string::npos;) expression.replace(at, 1, layout);
      SCOPED_TRACE(expression);
      size_t before = log->messages().size();
      EXPECT_TRUE(nilAnswer(expression));
      std::string name = expression.substr(0, expression.find(' '));
      // The text up to the first space is the native's name, so the flip row must log
      // "_BTFLIPbuffer : invalid ObjBuff". A NIL answer for some other reason would not pass.
      EXPECT_TRUE(loggedSince((name + " : invalid ObjBuff").c_str(), before)) << log->text();
    }
  }
}

}  // namespace

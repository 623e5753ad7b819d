// Times every image native of the toolkit plugin on a 1920 × 1080 24-bit bitmap of a booted machine
// (the natives called straight on the stack) against the raw OpenCV calls doing the same work on a
// matrix over the same pixels, in alternate rounds of the same run, and prints the ratios (target
// 1.1: the natives add only argument reading and a matrix header). Run: bench/image_natives/run
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "brightness_table.h"
#include "motion.h"
#include "normal_map.h"
#include "toolkit_fixture.h"
#include "value_builders.h"

namespace {

// Boots a machine through the test fixture, fills its bitmaps with noise, then walks a table that
// pairs a native and its script arguments with a lambda doing the same work in OpenCV. Both sides
// work on the same pixel memory, and the fastest of the rounds is kept for each, which filters out
// interruptions. The cases run in table order and many write into b24, so a later case sees the
// picture left by earlier ones. A failed assertion ends the table early and shows in the exit
// code.
constexpr int ROUNDS = 9;
constexpr int W = 1920, H = 1080;

// `native` is looked up by name in the machine, and `arguments` is script source that is evaluated
// once per case. It is a bare pointer, so a string built at run time, such as savePath, must
// outlive the table.
struct Case {
  const char* native;
  const char* arguments;  // a tuple of the native's arguments
  std::function<void(cv::Mat&, cv::Mat&)> raw;  // the image, a second image of the same size
};

// Derives from the test fixture to get its machine and helpers, but is driven by hand from main
// instead of the test runner.
class Bench : public ToolkitTest {
 public:
  void run() {
    SetUp();
    // A failed ASSERT only returns from TestBody, so TearDown still runs.
    TestBody();
    TearDown();
  }
  void TestBody() override {
    ASSERT_EQ(compile("typeof s24 = ObjBitmap;; typeof small = ObjBitmap;; typeof jpeg = S;;"), 0);
    ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 1920 1080; set c24 = _CRbitmap _channel 1920 1080;"
                       "set s24 = _CRbitmap _channel 1920 1080; set small = _CRbitmap _channel 960 540; 0"),
              1);
    // The fixed seed gives the same noise in every run. The upper bound is exclusive, so bytes
    // range from 0 to 255.
    cv::RNG rng(3);
    for (const char* b : {"b24", "c24", "s24", "small"}) {
      ObjBitmap f = bitmap(b);
      cv::Mat v = ConversionTools::ZelmBitmapToMat(&f);
      rng.fill(v, cv::RNG::UNIFORM, 0, 256);
    }
    // Compressed after the fill, so the decoding case works on a noisy picture and not on an empty
    // one.
    ASSERT_EQ(evaluate("set jpeg = _BTCompBitmap b24 90; 0"), 1);
    ObjBitmap image = bitmap("b24"), other = bitmap("c24"), small = bitmap("small");
    cv::Mat smallMat = ConversionTools::ZelmBitmapToMat(&small);
    ASSERT_EQ(evaluate("jpeg"), 1);
    std::string encoded = resultString();
    // A copy of the machine's own JPEG string, so that both decoders read identical bytes.
    std::vector<uchar> encodedBytes(encoded.begin(), encoded.end());
    std::string dir = testing::TempDir();
    std::string savePath = "[b24 \"" + dir + "zelm_bench_ours.png\"]";
    // The same kernel as the nested lists of the _BTFILTERbitmap case. Its weights add up to 5 - 4
    // = 1, which keeps flat areas unchanged. kernel3 refers to this array without copying it, so
    // the array must live as long as the cases run.
    const float sharpen[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    cv::Mat kernel3(3, 3, CV_32F, const_cast<float*>(sharpen));
    cv::Mat ellipse = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7));
    std::vector<Case> cases = {
        {"_BTBLURbitmap", "[b24 5 5]", [](cv::Mat& a, cv::Mat&) { cv::blur(a, a, cv::Size(5, 5)); }},
        {"_BTFILTERbitmap",
         "[b24 listtotab (listtotab 0.0::(-.1.0)::0.0::nil)::(listtotab (-.1.0)::5.0::(-.1.0)::nil)::"
         "(listtotab 0.0::(-.1.0)::0.0::nil)::nil]",
         [&](cv::Mat& a, cv::Mat&) { cv::filter2D(a, a, -1, kernel3); }},
        {"_BTBRIGHTNESSbitmap", "[b24 1.25 0.1]", [](cv::Mat& a, cv::Mat&) { a.convertTo(a, -1, 1.25, 10); }},
        {"_BTGRAYSCALEbitmap", "[b24]",
         [](cv::Mat& a, cv::Mat&) {
           // The grey plane is repeated three times because the target has to stay a 24-bit image.
           cv::Mat g;
           cv::cvtColor(a, g, cv::COLOR_BGR2GRAY);
           cv::merge(std::vector<cv::Mat>{g, g, g}, a);
         }},
        {"_BTLAPLACEbitmap", "[b24 0 3]", [](cv::Mat& a, cv::Mat&) { cv::Laplacian(a, a, 0, 3); }},
        {"_BTFLIPbitmap", "[b24]", [](cv::Mat& a, cv::Mat&) { cv::flip(a, a, 1); }},
        {"_BTINVERTbitmap", "[b24]", [](cv::Mat& a, cv::Mat&) { cv::bitwise_not(a, a); }},
        {"_BTNORMALbitmap", "[b24 1.0 7.0 0.0]", [](cv::Mat& a, cv::Mat&) { normalMap(a, {}).copyTo(a); }},
        {"_BTSCALEbitmap", "[b24 small 2]",
         [&](cv::Mat& a, cv::Mat&) { cv::resize(smallMat, a, a.size(), 0, 0, cv::INTER_CUBIC); }},
        {"_BTDRAWcircle", "[b24 [960 540] 400 255 3 1 65280]",
         [](cv::Mat& a, cv::Mat&) {
           // The script's colours carry red in the low byte, while OpenCV orders blue, green, red:
           // 65280 is 0x00FF00, the green filling, and 255 is the red outline. The filling comes
           // first so that the outline stays on top.
           cv::circle(a, {960, 540}, 400, cv::Scalar(0, 255, 0, 255), cv::FILLED);
           cv::circle(a, {960, 540}, 400, cv::Scalar(0, 0, 255, 255), 3);
         }},
        {"_BTDRAWrect", "[b24 [100 100 1500 800] 255 3 1 65280]",
         [](cv::Mat& a, cv::Mat&) {
           cv::rectangle(a, cv::Rect(100, 100, 1500, 800), cv::Scalar(0, 255, 0, 255), cv::FILLED);
           cv::rectangle(a, cv::Rect(100, 100, 1500, 800), cv::Scalar(0, 0, 255, 255), 3);
         }},
        {"_BTDRAWline", "[b24 [0 0] [1919 1079] 255 5]",
         [](cv::Mat& a, cv::Mat&) { cv::line(a, {0, 0}, {1919, 1079}, cv::Scalar(0, 0, 255, 255), 5); }},
        {"_BTDRAWpath", "[b24 [0 0]::[1919 0]::[0 1079]::[1919 1079]::nil 255 5]",
         [](cv::Mat& a, cv::Mat&) {
           // The points match the script's list; `false` leaves the path open, so no line joins
           // the last point to the first.
           std::vector<cv::Point> p{{0, 0}, {1919, 0}, {0, 1079}, {1919, 1079}};
           cv::polylines(a, p, false, cv::Scalar(0, 0, 255, 255), 5);
         }},
        {"_BTDRAWfloodFill", "[b24 [5 5] 255]",
         [](cv::Mat& a, cv::Mat&) { cv::floodFill(a, {5, 5}, cv::Scalar(0, 0, 255, 255), nullptr, {}, {}, 4); }},
        {"_BTBLENDbitmaps", "[b24 [0 0 1920 1080] c24 [0 0 1920 1080] 0.5]",
         [](cv::Mat& a, cv::Mat& b) { ConversionTools::Blend(a, b, 0.5f); }},
        {"_BTCPbitmapRect", "[b24 [0 0 1920 1080] c24 [0 0 1920 1080]]", [](cv::Mat& a, cv::Mat& b) { b.copyTo(a); }},
        {"_BTMOTIONdetect", "[b24 c24 25 20]", [](cv::Mat& a, cv::Mat& b) { (void)changedShare(a, b, 25); }},
        {"_BTCompBitmap", "[b24 90]",
         [](cv::Mat& a, cv::Mat&) {
           std::vector<uchar> bytes;
           cv::imencode(".jpg", a, bytes, {cv::IMWRITE_JPEG_QUALITY, 90});
         }},
        {"_BTUnCompBitmap", "[jpeg b24]",
         [&](cv::Mat& a, cv::Mat&) { cv::imdecode(encodedBytes, cv::IMREAD_COLOR, &a); }},
        {"_BTSAVEbitmap", savePath.c_str(),
         [&](cv::Mat& a, cv::Mat&) { cv::imwrite(dir + "zelm_bench_raw.png", a); }},
    };
    // Headers over the pixels of b24 and c24, the bitmaps that the script arguments name.
    cv::Mat a = ConversionTools::ZelmBitmapToMat(&image), b = ConversionTools::ZelmBitmapToMat(&other);
    std::printf("OpenCV threads: %d\n%-22s %10s %10s %7s\n", cv::getNumThreads(), "native", "ours ms", "raw ms",
                "ratio");
    for (const Case& c : cases) {
      ASSERT_EQ(evaluate(c.arguments), 1) << c.arguments << "\n" << log->text();
      // evaluate leaves the argument tuple on top of the stack, where it stays for all rounds of
      // the case.
      int32_t tuple = OTOP(MMget(m, 0));
      int32_t arity = MMsize(m, tuple);
      NativeFunction f = native(c.native);
      auto ours = [&] {
        // Each push moves the tuple one place deeper, so before push i it lies at depth i. For
        // [b24 5 5] it is found at 0, 1 and 2 while the three arguments go on.
        for (int32_t i = 0; i < arity; i++) MMpush(m, MMfetch(m, OTOP(MMget(m, i)), i));
        f(m);
        // Removes the native's result, which brings the tuple back to the top; otherwise the next
        // round would read the wrong word.
        MMpull(m);
      };
      auto raw = [&] { c.raw(a, b); };
      // Starts above any real time, so the first round replaces it. Index 0 is the native, index 1
      // the OpenCV call.
      double best[2] = {1e30, 1e30};
      for (int round = 0; round < ROUNDS; round++) {
        int k = 0;
        // Both sides run within each round, so a slow change in the machine's speed affects them
        // alike.
        for (const std::function<void()>& work : {std::function<void()>(ours), std::function<void()>(raw)}) {
          auto start = std::chrono::steady_clock::now();
          work();
          double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          if (ms < best[k]) best[k] = ms;
          k++;
        }
      }
      // A ratio above 1 means the native is slower: 2.2 ms against 2.0 ms prints 1.10.
      std::printf("%-22s %10.3f %10.3f %7.2f\n", c.native, best[0], best[1], best[0] / best[1]);
    }
  }
};

}  // namespace

int main() {
  Bench bench;
  bench.run();
  // Assertions made outside a test run are recorded too, so a failure in TestBody gives exit code
  // 1.
  return testing::Test::HasFailure() ? 1 : 0;
}

// The image natives' fixture (see image_test_fixture.h); part of the plugin's test program.
#include "image_test_fixture.h"

#include "lib2d/bitmap_record.h"

namespace {

// SetUp compiles these declarations on top of the base fixture, creates the images with one
// evaluated expression and has refill put noise in them. After that, view gives C++ the pixels of
// a form, and words names the same image inside a test's expression.
const char* images = R"(
typeof backing = ObjBitmap;;
typeof s24 = ObjBitmap;;
typeof s8 = ObjBitmap8;;
typeof sbuf = ObjBuff;;
typeof sbacking = ObjBitmap;;
)";

}  // namespace

const char* formName(Form form) {
  switch (form) {
    case Form::Bitmap24:
      return "24-bit bitmap";
    case Form::Bitmap8:
      return "8-bit bitmap";
    default:
      return "4-byte buffer";
  }
}

void ImageNativesTest::SetUp() {
  ToolkitTest::SetUp();
  ASSERT_EQ(compile(images), 0) << log->text();
  // 2562 pixels of 3 bytes make rows of 7688 bytes, enough for 1921 packed pixels of 4 bytes.
  ASSERT_EQ(evaluate("set b24 = _CRbitmap _channel 1921 1081; set b8 = _CRbitmap8 _channel 1921 1081;"
                     "set backing = _CRbitmap _channel 2562 1081;"
                     "set buf = let _BTGETbitmapBufferExt backing -> [b _ _ _] in b; 0"),
            1)
      << log->text();
  refill();
}

cv::Mat ImageNativesTest::view(Form form) {
  if (form == Form::Buffer4) {
    // The bitmap's own rows are ignored here: the matrix has rows of 1921 * 4 = 7684 bytes, so row
    // y starts at 7684 * y from the first pixel.
    ObjBitmap backing = bitmap("backing");
    return cv::Mat(H, W, CV_8UC4, backing.pixels);
  }
  ObjBitmap b = bitmap(form == Form::Bitmap24 ? "b24" : "b8");
  return ConversionTools::ZelmBitmapToMat(&b);
}

void ImageNativesTest::refill() {
  // The fixed seed and order of forms give the same bytes at each call, so a test can restore the
  // pictures. The bound 256 is exclusive.
  cv::RNG rng(47);
  for (Form form : {Form::Bitmap24, Form::Bitmap8, Form::Buffer4}) {
    cv::Mat v = view(form);
    rng.fill(v, cv::RNG::UNIFORM, 0, 256);
  }
}

std::string ImageNativesTest::words(Form form) {
  switch (form) {
    case Form::Bitmap24:
      return "b24";
    case Form::Bitmap8:
      return "b8";
    default:
      return "buf 1921 1081 132";
  }
}

cv::Scalar drawnColour(int word, Form form) {
  // The word 0x102030 gives 0x30 = 48 in each channel here, and (16, 32, 48, 255) for the other
  // forms.
  if (form == Form::Bitmap8) return cv::Scalar::all(word & 255);
  return cv::Scalar((word >> 16) & 255, (word >> 8) & 255, word & 255, 255);
}

// ConversionTools (see conversion_tools.h): the views, copies, merges, clipping and blends.
#include "conversion_tools.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "conversion_bodies.h"

namespace {

// Tests bitmaps and matrices before touching their bytes, then wraps, copies, merges, clips or
// blends them. A bitmap must pass IsViewable before its pixels are used, and the copy-backs and
// blends add tests of size and type; a failed test ends the call early. Row work goes to the
// parallel bodies, which rely on these tests. No state is kept between calls, and views share the
// memory they were made from.
bool knownBytesPerPixel(int bytesPerPixel) { return bytesPerPixel == 1 || bytesPerPixel == 3 || bytesPerPixel == 4; }

// The blends' opacity: NaN counts as 1, the rest is clamped to [0, 1].
float clampOpacity(float opacity) {
  // NaN compares false with both bounds and would pass through the clamp unchanged, so it is
  // caught first.
  if (std::isnan(opacity)) return 1.0f;
  return opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
}

bool sameShape(const cv::Mat& a, const cv::Mat& b) { return a.rows == b.rows && a.cols == b.cols; }

// The alpha pair a merge or split works on: both viewable, of one size, 3 bytes of colour, 1 of alpha.
bool alphaPair(const ObjBitmap* colour, const ObjBitmap* alpha, cv::Mat& colourView, cv::Mat& alphaView) {
  // Both pointers are tested first because the rest of the function reads through them.
  if (!colour || !alpha || colour->bytesPerPixel != 3 || alpha->bytesPerPixel != 1) return false;
  if (colour->width != alpha->width || colour->height != alpha->height) return false;
  colourView = ConversionTools::ZelmBitmapToMat(colour);
  alphaView = ConversionTools::ZelmBitmapToMat(alpha);
  return !colourView.empty() && !alphaView.empty();
}

// From-to pairs for mixChannels, which numbers channels across all its matrices in order: 0 to 2
// are the colour bytes and 3 is the alpha layer. As each index maps to itself, one table serves
// the merge and the split.
const int rgbaPairs[] = {0, 0, 1, 1, 2, 2, 3, 3};

// Copy-back stripes: a copy is bound by memory, and waking OpenCV's workers costs more than copying
// a few megabytes, so each stripe takes at least this many bytes and a full-HD image is copied on
// the calling thread.
constexpr double COPY_BYTES_PER_STRIPE = 8.0 * 1024 * 1024;

void copyRows(const ObjBitmap* bitmap, const bitmapToMat& body) {
  // Multiplied as doubles, so a large image cannot overflow int. At 1920 × 1080 with 3 bytes per
  // pixel, 5760 × 1080 = 6,220,800 bytes make about 0.74 of a stripe, and the body runs directly.
  double stripes = double(bitmap->bytesPerLine) * double(bitmap->height) / COPY_BYTES_PER_STRIPE;
  if (stripes <= 1.0) {
    body(cv::Range(0, bitmap->height));
  } else {
    cv::parallel_for_(cv::Range(0, bitmap->height), body, stripes);
  }
}

// The checks a copy-back relies on: a viewable bitmap and a matrix of its size and channels.
bool copyable(const cv::Mat& matrix, const ObjBitmap* bitmap) {
  return ConversionTools::IsViewable(bitmap) && matrix.type() == CV_8UC(bitmap->bytesPerPixel) &&
         matrix.cols == bitmap->width && matrix.rows == bitmap->height;
}

// One axis of the paired clipping, in 64 bits: steps 2 and 3 (destination start), 4 and 5 (source
// start) of the cut. False when a start lies past its image.
bool clipStarts(int64_t& sp, int64_t& sl, int64_t sourceSize, int64_t& dp, int64_t& dl, int64_t destinationSize) {
  // Both rectangles lose the same strip. With dp = -3, sp = 5 and lengths of 10, sp becomes 8,
  // both lengths 7 and dp 0.
  if (dp < 0) {
    sp -= dp;
    sl += dp;
    dl += dp;
    dp = 0;
  } else if (dp >= destinationSize) {
    return false;
  }
  // Runs on the source start as the first cut left it. With sp = -10, dp = 0 and lengths of 50, dp
  // becomes 10 and both lengths 40. This may push dp past the destination's end; clipEnds then
  // finds no length left.
  if (sp < 0) {
    dp -= sp;
    dl += sp;
    sl += sp;
    sp = 0;
  } else if (sp >= sourceSize) {
    return false;
  }
  return true;
}

// The ends of one axis: the source's first, then the destination's.
bool clipEnds(int64_t sp, int64_t& sl, int64_t sourceSize, int64_t dp, int64_t& dl, int64_t destinationSize) {
  if (sp + sl > sourceSize) {
    int64_t excess = sp + sl - sourceSize;
    sl = sourceSize - sp;
    dl -= excess;
    if (sl <= 0 || dl <= 0) return false;
  }
  // With dp = 10, dl = 100 and a destination of 60, the excess is 50 and 50 remains. This cut only
  // shortens the source, so the source's end stays inside.
  if (dp + dl > destinationSize) {
    int64_t excess = dp + dl - destinationSize;
    dl = destinationSize - dp;
    sl -= excess;
    if (sl <= 0 || dl <= 0) return false;
  }
  return true;
}

// Saturates instead of wrapping, so an oversized value keeps its sign.
int toInt(int64_t v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v)); }

}  // namespace

int ConversionTools::GetZelmBitmapAlignment(int width, int bytesPerPixel) {
  // Adding 3 and clearing the two low bits rounds up: 9 becomes 12, while 12 gives 15 and falls
  // back to 12. The product is formed in 64 bits so that it cannot overflow int.
  int64_t padded = (int64_t(width) * bytesPerPixel + 3) & ~int64_t(3);
  return toInt(padded);
}

bool ConversionTools::IsViewable(const ObjBitmap* bitmap) {
  return bitmap && bitmap->pixels && bitmap->width > 0 && bitmap->height > 0 &&
         knownBytesPerPixel(bitmap->bytesPerPixel) &&
         bitmap->bytesPerLine >= GetZelmBitmapAlignment(bitmap->width, bitmap->bytesPerPixel);
}

cv::Mat ConversionTools::ZelmBitmapToMat(const ObjBitmap* bitmap) {
  if (!IsViewable(bitmap)) return cv::Mat();
  // The matrix does not own this memory: it neither frees the pixels nor keeps them alive, so the
  // bitmap must outlive the view.
  return cv::Mat(bitmap->height, bitmap->width, CV_8UC(bitmap->bytesPerPixel), bitmap->pixels,
                 size_t(GetZelmBitmapAlignment(bitmap->width, bitmap->bytesPerPixel)));
}

void ConversionTools::ZelmBitmapToMatRGB(const ObjBitmap* bitmap, cv::Mat& out) {
  // A null bitmap leaves `out` as it was, while one that cannot be viewed replaces it with an
  // empty matrix.
  if (bitmap) out = ZelmBitmapToMat(bitmap);
}

cv::Mat ConversionTools::ZelmBitmapBufferToMat(void* pixels, int width, int height, int bytesPerPixel, bool aligned) {
  if (!pixels || width < 1 || height < 1 || !knownBytesPerPixel(bytesPerPixel)) return cv::Mat();
  size_t step = aligned ? size_t(GetZelmBitmapAlignment(width, bytesPerPixel)) : size_t(width) * size_t(bytesPerPixel);
  return cv::Mat(height, width, CV_8UC(bytesPerPixel), pixels, step);
}

void ConversionTools::ZelmBitmapToMatRGBA(const ObjBitmap* colour, const ObjBitmap* alpha, cv::Mat& out) {
  cv::Mat views[2];
  if (!alphaPair(colour, alpha, views[0], views[1])) return;
  // mixChannels does not allocate its outputs, so `out` needs its size and type beforehand.
  out.create(colour->height, colour->width, CV_8UC4);
  cv::mixChannels(views, 2, &out, 1, rgbaPairs, 4);
}

void ConversionTools::MatToZelmBitmapRGBA(cv::Mat matrix, const ObjBitmap* colour, const ObjBitmap* alpha) {
  cv::Mat views[2];
  if (!alphaPair(colour, alpha, views[0], views[1])) return;
  if (matrix.type() != CV_8UC4 || !sameShape(matrix, views[0])) return;
  cv::mixChannels(&matrix, 1, views, 2, rgbaPairs, 4);
}

void ConversionTools::MatToZelmBitmapRGB(cv::Mat matrix, const ObjBitmap* bitmap) {
  if (!copyable(matrix, bitmap)) return;
  const size_t rowBytes = size_t(bitmap->width) * size_t(bitmap->bytesPerPixel);
  // Without padding in the bitmap or gaps between matrix rows, as with 4 pixels of 3 bytes, the
  // image is one block. Otherwise a single copy would shift the rows or overwrite padding.
  if (size_t(bitmap->bytesPerLine) == rowBytes && matrix.isContinuous()) {
    memcpy(bitmap->pixels, matrix.data, rowBytes * size_t(bitmap->height));
    return;
  }
  copyRows(bitmap, bitmapToMat(matrix.data, bitmap->pixels, bitmap->width, bitmap->height, matrix.step[0],
                               size_t(bitmap->bytesPerLine), bitmap->bytesPerPixel));
}

void ConversionTools::MatToZelmBitmapBGR(cv::Mat matrix, const ObjBitmap* bitmap) {
  if (!copyable(matrix, bitmap)) return;
  copyRows(bitmap, bitmapToMatBGR(matrix.data, bitmap->pixels, bitmap->width, bitmap->height, matrix.step[0],
                                  size_t(bitmap->bytesPerLine), bitmap->bytesPerPixel));
}

bool ConversionTools::ClipBitmapRect(const cv::Mat& source, cv::Rect& sourceRect, const cv::Mat& destination,
                                     cv::Rect& destinationRect) {
  if (source.cols == 0 || source.rows == 0 || destination.cols == 0 || destination.rows == 0) return false;
  // Widened because the sum of a start and a length, or a start moved by the other's offset, can
  // exceed int.
  int64_t sx = sourceRect.x, sy = sourceRect.y, sw = sourceRect.width, sh = sourceRect.height;
  int64_t dx = destinationRect.x, dy = destinationRect.y, dw = destinationRect.width, dh = destinationRect.height;
  // The lengths are tested before clipEnds because it looks at them only when it cuts; a zero or
  // negative length inside the image would otherwise pass.
  bool inside = clipStarts(sx, sw, source.cols, dx, dw, destination.cols) &&
                clipStarts(sy, sh, source.rows, dy, dh, destination.rows) && sw > 0 && dw > 0 &&
                clipEnds(sx, sw, source.cols, dx, dw, destination.cols) && sh > 0 && dh > 0 &&
                clipEnds(sy, sh, source.rows, dy, dh, destination.rows);
  // Written back even when the result is false, so the rectangles may then be partly cut and only
  // the return value tells whether to use them.
  sourceRect = cv::Rect(toInt(sx), toInt(sy), toInt(sw), toInt(sh));
  destinationRect = cv::Rect(toInt(dx), toInt(dy), toInt(dw), toInt(dh));
  return inside;
}

void ConversionTools::Blend(cv::Mat& destination, const cv::Mat& source, float opacity) {
  if (destination.empty() || destination.depth() != CV_8U || !sameShape(destination, source) ||
      source.type() != destination.type()) {
    return;
  }
  // parallel_for_ returns after all stripes are done, so passing the destination's address is
  // enough.
  cv::parallel_for_(cv::Range(0, destination.rows), blenderRGBA(&destination, source, clampOpacity(opacity)));
}

void ConversionTools::Blend(cv::Mat& destination, cv::Mat& destinationAlpha, const cv::Mat& source,
                            const cv::Mat& sourceAlpha, float opacity) {
  if (destination.empty() || (destination.type() != CV_8UC3 && destination.type() != CV_8UC4) ||
      source.type() != destination.type() || !sameShape(destination, source)) {
    return;
  }
  if (destinationAlpha.type() != CV_8UC1 || sourceAlpha.type() != CV_8UC1 ||
      !sameShape(destinationAlpha, destination) || !sameShape(sourceAlpha, destination)) {
    return;
  }
  cv::parallel_for_(cv::Range(0, destination.rows),
                    blenderRGBASep(&destination, &destinationAlpha, source, sourceAlpha, clampOpacity(opacity)));
}

void ConversionTools::Blend(cv::Mat& destination, const cv::Mat& source, const cv::Mat& sourceAlpha, float opacity) {
  if (destination.empty()) return;
  // The three-plane blend needs somewhere to write the result's alpha. This temporary plane takes
  // it and is dropped, so the fourth byte of a 4-channel destination stays as it was.
  cv::Mat opaque(destination.rows, destination.cols, CV_8UC1, cv::Scalar(255));
  Blend(destination, opaque, source, sourceAlpha, opacity);
}

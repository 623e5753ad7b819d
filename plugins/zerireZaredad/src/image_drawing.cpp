// The drawing rows of "ZerireZaredadEngine": circles, rectangles, lines, open paths and flood fills
// drawn with OpenCV straight into a bitmap's or a buffer's pixels. Errors of each drawing call are
// logged at level 16 and the result stays the image.
#include <vector>

#include "image_forms.h"
#include "image_natives.h"
#include "lib2d/bitmap_record.h"

namespace {

// The colour word in the image's channel order: bits 16-23, 8-15, 0-7 and 255; on one channel bits
// 0-7 everywhere; NIL is 0 in every channel.
cv::Scalar colourOf(int32_t word, int channels) {
  if (word == NIL) return cv::Scalar(0, 0, 0, 0);
  int32_t c = OTOI(word);
  if (channels == 1) return cv::Scalar(c & 255, c & 255, c & 255, 255);
  return cv::Scalar((c >> 16) & 255, (c >> 8) & 255, c & 255, 255);
}

int thicknessOf(int32_t word) { return word == NIL ? 1 : OTOI(word); }

// The matrix a drawing row draws on. A bitmap that has lost its pixels gives an empty matrix (the
// drawing calls then refuse it, logged), except for the circle rows (`needPixels`), which refuse it
// with NIL; anything that is no bitmap is refused.
template <bool Buffer>
bool drawingTarget(Mmachine* m, const char* native, const int32_t* words, bool needPixels, cv::Mat& out) {
  ImageArg image;
  if (reachImage<Buffer>(m, native, words, image)) {
    out = image.matrix;
    return true;
  }
  if (Buffer || needPixels || lib2d::bitmapRecordBlock(m, words[0]) < 0) return false;
  out = cv::Mat();
  return true;
}

// Runs one drawing call; an OpenCV error is logged with `format` and its description (or the full
// text when `fullText`), any other exception with its text.
template <typename Draw>
void drawLogged(const char* format, bool fullText, Draw&& draw) {
  try {
    draw();
  } catch (const cv::Exception& e) {
    ww->MMechostr(16, format, fullText ? e.what() : e.err.c_str());
  } catch (const std::exception& e) {
    ww->MMechostr(16, format, e.what());
  }
}

constexpr int32_t MAX_PATH_POINTS = 1000000;

// The points of a list of [x y]; false for a NIL element or coordinate, or a list too long.
bool readPath(Mmachine* m, int32_t list, std::vector<cv::Point>& points) {
  for (int32_t node = list; node != NIL; node = lib2d::tupleField(m, node, 1)) {
    if (int32_t(points.size()) >= MAX_PATH_POINTS) return false;
    cv::Point p;
    if (!readPoint(m, lib2d::tupleField(m, node, 0), p)) return false;
    points.push_back(p);
  }
  return true;
}

template <bool Buffer>
int circle(Mmachine* m, const char* native, const char* outlineFormat) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 6>(m, "%s", [&](const int32_t* a) {
    if (a[0] == NIL || a[W] == NIL || a[W + 1] == NIL) return ImageAnswer::Nil;
    cv::Mat image;
    cv::Point centre;
    if (!drawingTarget<Buffer>(m, native, a, true, image) || !readPoint(m, a[W], centre)) return ImageAnswer::Nil;
    int radius = OTOI(a[W + 1]), thickness = thicknessOf(a[W + 3]);
    cv::Scalar colour = colourOf(a[W + 2], image.channels());
    if (a[W + 4] != NIL && OTOI(a[W + 4]) != 0) {
      cv::Scalar fill = colourOf(a[W + 5], image.channels());
      drawLogged("%s", false, [&] { cv::circle(image, centre, radius, fill, cv::FILLED, cv::LINE_8, 0); });
    }
    drawLogged(outlineFormat, true, [&] { cv::circle(image, centre, radius, colour, thickness, cv::LINE_8, 0); });
    return ImageAnswer::Image;
  });
}

template <bool Buffer>
int rectangle(Mmachine* m, const char* native) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 5>(m, "%s", [&](const int32_t* a) {
    if (a[0] == NIL || a[W] == NIL) return ImageAnswer::Nil;
    cv::Mat image;
    cv::Rect rect;
    if (!drawingTarget<Buffer>(m, native, a, false, image) || !readRect(m, a[W], rect)) return ImageAnswer::Nil;
    int thickness = thicknessOf(a[W + 2]);
    cv::Scalar colour = colourOf(a[W + 1], image.channels());
    if (a[W + 3] != NIL && OTOI(a[W + 3]) != 0) {
      cv::Scalar fill = colourOf(a[W + 4], image.channels());
      drawLogged("%s", false, [&] { cv::rectangle(image, rect, fill, cv::FILLED, cv::LINE_8, 0); });
    }
    drawLogged("%s", false, [&] { cv::rectangle(image, rect, colour, thickness, cv::LINE_8, 0); });
    return ImageAnswer::Image;
  });
}

template <bool Buffer>
int line(Mmachine* m, const char* native) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 4>(m, "%s", [&](const int32_t* a) {
    if (a[0] == NIL || a[W] == NIL || a[W + 1] == NIL) return ImageAnswer::Nil;
    cv::Mat image;
    cv::Point first, second;
    if (!drawingTarget<Buffer>(m, native, a, false, image) || !readPoint(m, a[W], first) ||
        !readPoint(m, a[W + 1], second)) {
      return ImageAnswer::Nil;
    }
    cv::Scalar colour = colourOf(a[W + 2], image.channels());
    int thickness = thicknessOf(a[W + 3]);
    drawLogged("%s", false, [&] { cv::line(image, first, second, colour, thickness, cv::LINE_8, 0); });
    return ImageAnswer::Image;
  });
}

template <bool Buffer>
int path(Mmachine* m, const char* native) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 3>(m, "%s", [&](const int32_t* a) {
    if (a[0] == NIL || a[W] == NIL) return ImageAnswer::Nil;
    cv::Mat image;
    std::vector<cv::Point> points;
    if (!drawingTarget<Buffer>(m, native, a, false, image) || !readPath(m, a[W], points)) return ImageAnswer::Nil;
    cv::Scalar colour = colourOf(a[W + 1], image.channels());
    int thickness = thicknessOf(a[W + 2]);
    drawLogged("%s", false, [&] { cv::polylines(image, points, false, colour, thickness, cv::LINE_8, 0); });
    return ImageAnswer::Image;
  });
}

template <bool Buffer>
int floodFill(Mmachine* m, const char* native) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 2>(m, "%s", [&](const int32_t* a) {
    if (a[0] == NIL || a[W] == NIL) return ImageAnswer::Nil;
    cv::Mat image;
    cv::Point seed;
    if (!drawingTarget<Buffer>(m, native, a, false, image) || !readPoint(m, a[W], seed)) return ImageAnswer::Nil;
    cv::Scalar colour = colourOf(a[W + 1], image.channels());
    drawLogged("%s", false,
               [&] { cv::floodFill(image, seed, colour, nullptr, cv::Scalar(), cv::Scalar(), 4); });
    return ImageAnswer::Image;
  });
}

}  // namespace

int BTDRAWcircle(Mmachine* m) { return circle<false>(m, "_BTDRAWcircle", "_BTDRAWcircle error %s\n"); }
int BTDRAWcircleBuffer(Mmachine* m) {
  return circle<true>(m, "_BTDRAWcircleBuffer", "_BTDRAWcircleBuffer error %s\n");
}
int BTDRAWrect(Mmachine* m) { return rectangle<false>(m, "_BTDRAWrect"); }
int BTDRAWrectBuffer(Mmachine* m) { return rectangle<true>(m, "_BTDRAWrectBuffer"); }
int BTDRAWline(Mmachine* m) { return line<false>(m, "_BTDRAWline"); }
int BTDRAWlineBuffer(Mmachine* m) { return line<true>(m, "_BTDRAWlineBuffer"); }
int BTDRAWpath(Mmachine* m) { return path<false>(m, "_BTDRAWpath"); }
int BTDRAWpathBuffer(Mmachine* m) { return path<true>(m, "_BTDRAWpathBuffer"); }
int BTDRAWfloodFill(Mmachine* m) { return floodFill<false>(m, "_BTDRAWfloodFill"); }
int BTDRAWfloodFillBuffer(Mmachine* m) { return floodFill<true>(m, "_BTDRAWfloodFillBuffer"); }

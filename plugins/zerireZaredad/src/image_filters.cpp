// The filter rows of "ZerireZaredadEngine": box blur, convolution, brightness and contrast, grey
// scale, Laplacian, mirror and inversion, each in its bitmap form (24 and 8 bits through one native)
// and its buffer form, working in place on the image's pixels.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "brightness_table.h"
#include "image_forms.h"
#include "image_natives.h"

namespace {

constexpr const char* TOO_LARGE = "kernel too large";

// A kernel side made odd: kept when its remainder by 2 (with its sign) is 1, else one more.
int oddKernelSide(int32_t word) {
  int k = word == NIL ? -1 : OTOI(word);
  return k % 2 == 1 ? k : k + 1;
}

template <bool Buffer>
int blur(Mmachine* m, const char* name, const char* errorFormat) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 2>(m, errorFormat, [&](const int32_t* a) {
    if (a[0] == NIL || (a[W] == NIL && a[W + 1] == NIL)) return ImageAnswer::Nil;
    int width = oddKernelSide(a[W]), height = oddKernelSide(a[W + 1]);
    ImageArg image;
    if (!reachImage<Buffer>(m, name, a, image)) return ImageAnswer::Nil;
    // OpenCV sizes its row buffers by the window before it looks at the image.
    int64_t largest = 2 * int64_t(std::max(image.matrix.cols, image.matrix.rows)) + 1;
    if (width > largest || height > largest) {
      ww->MMechostr(16, errorFormat, TOO_LARGE);
      return ImageAnswer::Image;
    }
    cv::blur(image.matrix, image.matrix, cv::Size(width, height), cv::Point(-1, -1), cv::BORDER_DEFAULT);
    return ImageAnswer::Image;
  });
}

constexpr int32_t MAX_KERNEL_ROWS = 255;

// The n × n kernel of an array of n rows of floats; entries the rows do not reach keep 1 / n².
cv::Mat convolutionKernel(Mmachine* m, int32_t rows, int n) {
  cv::Mat kernel(n, n, CV_32F, cv::Scalar(1.0 / (double(n) * n)));
  for (int i = 0; i < n; i++) {
    int32_t row = ww->MMfetch(m, OTOP(rows), i);
    if (row == NIL) continue;
    int length = std::min(ww->MMsize(m, OTOP(row)), n);
    for (int j = 0; j < length; j++) kernel.at<float>(i, j) = floatOr(ww->MMfetch(m, OTOP(row), j), 0.0f);
  }
  return kernel;
}

template <bool Buffer>
int convolve(Mmachine* m, const char* name, const char* errorFormat) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 1>(m, errorFormat, [&](const int32_t* a) {
    if (a[0] == NIL || a[W] == NIL) return ImageAnswer::Nil;
    if constexpr (Buffer) {
      if (a[1] == NIL || a[2] == NIL || a[3] == NIL) return ImageAnswer::Nil;
    }
    int n = ww->MMsize(m, OTOP(a[W]));
    if (n > MAX_KERNEL_ROWS) {
      ww->MMechostr(16, errorFormat, TOO_LARGE);
      return ImageAnswer::Image;
    }
    cv::Mat kernel = convolutionKernel(m, a[W], n);
    ImageArg image;
    if (!reachImage<Buffer>(m, name, a, image)) return ImageAnswer::Nil;
    cv::filter2D(image.matrix, image.matrix, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_DEFAULT);
    return ImageAnswer::Image;
  });
}

// The brightness offset: 0 for NIL or 0.0, else the brightness × 100 (double) toward zero, held
// within the integers (any offset beyond them saturates every byte alike).
int32_t brightnessOffset(int32_t word) {
  if (word == NIL || OTOF(word) == 0.0f) return 0;
  double v = double(OTOF(word)) * 100.0;
  if (std::isnan(v)) return 0;
  v = std::clamp(v, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
  return int32_t(std::trunc(v));
}

template <bool Buffer>
int brightness(Mmachine* m, const char* name, const char* errorFormat) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 2>(m, errorFormat, [&](const int32_t* a) {
    if (a[0] == NIL) return ImageAnswer::Nil;
    if constexpr (Buffer) {
      if (a[1] == NIL || a[2] == NIL || a[3] == NIL) return ImageAnswer::Nil;
    }
    float factor = floatOr(a[W], 1.0f);
    int32_t offset = brightnessOffset(a[W + 1]);
    if (factor == 1.0f && offset == 0) return ImageAnswer::Image;
    ImageArg image;
    if (!reachImage<Buffer>(m, name, a, image)) return ImageAnswer::Nil;
    cv::LUT(image.matrix, brightnessTable(factor, offset), image.matrix);
    return ImageAnswer::Image;
  });
}

template <bool Buffer>
int greyScale(Mmachine* m, const char* name, const char* errorFormat) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W>(m, errorFormat, [&](const int32_t* a) {
    ImageArg image;
    if (!reachImage<Buffer>(m, name, a, image)) return ImageAnswer::Nil;
    if (image.matrix.channels() == 1) return ImageAnswer::Image;
    cv::Mat grey;
    cv::cvtColor(image.matrix, grey, cv::COLOR_BGR2GRAY);
    // Three planes: a 4-byte buffer gets a 3-channel result in new memory and keeps its pixels.
    std::vector<cv::Mat> planes{grey, grey, grey};
    cv::merge(planes, image.matrix);
    return ImageAnswer::Image;
  });
}

template <bool Buffer>
int laplace(Mmachine* m, const char* name, const char* errorFormat) {
  constexpr int W = imageWords<Buffer>;
  return runImageNative<W + 2>(m, errorFormat, [&](const int32_t* a) {
    if (a[W] == NIL || a[W + 1] == NIL) return ImageAnswer::Nil;
    ImageArg image;
    if (!reachImage<Buffer>(m, name, a, image)) return ImageAnswer::Nil;
    cv::Laplacian(image.matrix, image.matrix, OTOI(a[W]), OTOI(a[W + 1]), 1.0, 0.0, cv::BORDER_DEFAULT);
    return ImageAnswer::Image;
  });
}

// An operation of the image alone.
template <bool Buffer, typename Op>
int alone(Mmachine* m, const char* name, const char* errorFormat, Op&& op) {
  return runImageNative<imageWords<Buffer>>(m, errorFormat, [&](const int32_t* a) {
    ImageArg image;
    if (!reachImage<Buffer>(m, name, a, image)) return ImageAnswer::Nil;
    op(image.matrix);
    return ImageAnswer::Image;
  });
}

void mirror(cv::Mat& image) { cv::flip(image, image, 1); }
void invert(cv::Mat& image) { cv::bitwise_not(image, image); }

}  // namespace

int BTBLURbitmap(Mmachine* m) { return blur<false>(m, "_BTBLURbitmap", "_BTBLURbitmap error %s\n"); }
int BTBLURbitmapBuffer(Mmachine* m) {
  return blur<true>(m, "_BTBLURbitmapBuffer", "_BTBLURbitmapBuffer error %s\n");
}
int BTFILTERbitmap(Mmachine* m) { return convolve<false>(m, "_BTFILTERbitmap", "_BTFILTERbitmap error %s\n"); }
int BTFILTERbitmapBuffer(Mmachine* m) {
  return convolve<true>(m, "_BTFILTERbitmapBuffer", "_BTFILTERbitmapBuffer error %s\n");
}
int BTBRIGHTNESSbitmap(Mmachine* m) {
  return brightness<false>(m, "_BTBRIGHTNESSbitmap", "_BTBRIGHTNESSbitmap error %s\n");
}
int BTBRIGHTNESSbitmapBuffer(Mmachine* m) {
  return brightness<true>(m, "_BTBRIGHTNESSbitmapBuffer", "_BTBRIGHTNESSbitmapBuffer error %s\n");
}
int BTGRAYSCALEbitmap(Mmachine* m) {
  return greyScale<false>(m, "_BTGRAYSCALEbitmap", "_BTGRAYSCALEbitmap error %s\n");
}
int BTGRAYSCALEbitmapBuffer(Mmachine* m) {
  return greyScale<true>(m, "_BTGRAYSCALEbitmapBuffer", "_BTGRAYSCALEbitmapBuffer error %s\n");
}
int BTLAPLACEbitmap(Mmachine* m) { return laplace<false>(m, "_BTLAPLACEbitmap", "_BTLAPLACEbitmap error %s\n"); }
int BTLAPLACEbitmapBuffer(Mmachine* m) {
  return laplace<true>(m, "_BTLAPLACEbitmapBuffer", "_BTLAPLACEbitmapBuffer error %s\n");
}
int BTFLIPbitmap(Mmachine* m) { return alone<false>(m, "_BTFLIPbitmap", "_BTFLIPbitmap error %s\n", mirror); }
int BTFLIPbuffer(Mmachine* m) { return alone<true>(m, "_BTFLIPbuffer", "_BTFLIPbuffer error %s\n", mirror); }
int BTINVERTbitmap(Mmachine* m) { return alone<false>(m, "_BTINVERTbitmap", "_BTINVERTbitmap error %s\n", invert); }
int BTINVERTbuffer(Mmachine* m) { return alone<true>(m, "_BTINVERTbuffer", "_BTINVERTbuffer error %s\n", invert); }

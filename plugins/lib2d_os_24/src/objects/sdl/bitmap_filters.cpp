// "bitmap.pkg" natives that make images from images: a recursive Gaussian blur of a rectangle,
// a linear gradient at an angle, and a red and cyan stereo picture.
#include <algorithm>
#include <cmath>
#include <vector>

#include "bitmap.h"
#include "bitmap_natives.h"

using lib2d::BitmapFields;

namespace {

// x into 0..size-1, then a length not negative and cut at the edge.
void clampRectangle(int32_t width, int32_t height, int64_t& x, int64_t& y, int64_t& w, int64_t& h) {
  // The origin is moved first because the lengths are cut against it. Unlike ClipSimple, moving it
  // does not shorten the rectangle: for a width of 100, x = -5 and w = 20 give 0 and 20, while x =
  // 120 gives 99 and at most one column.
  x = x < 0 ? 0 : (x > width - 1 ? width - 1 : x);
  y = y < 0 ? 0 : (y > height - 1 ? height - 1 : y);
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  if (x + w > width) w = width - x;
  if (y + h > height) h = height - y;
}

// Index k is a distance in pixels. The n terms weigh input pixels, the d terms weigh sums already
// made, and the bd terms stand in for sums beyond the edge. Names with _p serve the pass from
// first to last pixel, those with _m the pass back.
struct Coefficients {
  double n_p[5], n_m[5], d_p[5], d_m[5], bd_p[5], bd_m[5];
};

// Work memory of one blur call: the causal and anticausal sums and the line, three channels
// interleaved so that the three recursions run side by side.
struct LineWork {
  std::vector<double> p, q, s;
  // n must be at least the pixel count of the longest line filtered, as filterLine does not resize
  // these.
  explicit LineWork(size_t n) : p(3 * n), q(3 * n), s(3 * n) {}
};

// Filters the three channels of a line of `count` pixels (3 bytes apart) into `out`. The first and
// last four sums carry the edge terms; the ones between use the four previous values only.
void filterLine(const Coefficients& c, const uint8_t* in, uint8_t* out, int count, LineWork& w) {
  // Adds a forward pass p and a backward pass q over the same line. count must be at least 1,
  // since the first and last pixels are read as edge values.
  double *p = w.p.data(), *q = w.q.data(), *s = w.s.data();
  for (int i = 0; i < 3 * count; i++) s[i] = in[i];
  // For 10 pixels, the edge loops handle 0 to 3 forward and 9 to 6 backward. Below 4 pixels they
  // cover the whole line and the two long loops do not run.
  int head = count < 4 ? count : 4;
  int tail = count - 4 > 0 ? count - 4 : 0;
  for (int ch = 0; ch < 3; ch++) {
    double first = s[ch], last = s[3 * (count - 1) + ch];
    for (int i = 0; i < head; i++) {
      double sum = 0;
      // d_p[0] is 0: the sum being made takes no part in itself.
      for (int k = 0; k <= i; k++) sum += c.n_p[k] * s[3 * (i - k) + ch] - (k ? c.d_p[k] * p[3 * (i - k) + ch] : 0.0);
      // Terms reaching before the line act as if the first pixel went on for ever: n_p weighs that
      // pixel, and bd_p the sum the recursion would have settled at. This keeps the borders from
      // darkening.
      for (int k = i + 1; k <= 4; k++) sum += (c.n_p[k] - c.bd_p[k]) * first;
      p[3 * i + ch] = sum;
    }
    for (int i = count - 1; i >= tail; i--) {
      int t = count - 1 - i;
      double sum = 0;
      for (int k = 0; k <= t; k++) sum += c.n_m[k] * s[3 * (i + k) + ch] - (k ? c.d_m[k] * q[3 * (i + k) + ch] : 0.0);
      for (int k = t + 1; k <= 4; k++) sum += (c.n_m[k] - c.bd_m[k]) * last;
      q[3 * i + ch] = sum;
    }
  }
  // Index 12 is the first byte of pixel 4, the first with four predecessors. Stepping back by 3
  // stays in the same channel. The order matters, because each sum needs those before it.
  for (int j = 12; j < 3 * count; j++) {
    p[j] = c.n_p[0] * s[j] + c.n_p[1] * s[j - 3] + c.n_p[2] * s[j - 6] + c.n_p[3] * s[j - 9] + c.n_p[4] * s[j - 12] -
           c.d_p[1] * p[j - 3] - c.d_p[2] * p[j - 6] - c.d_p[3] * p[j - 9] - c.d_p[4] * p[j - 12];
  }
  // The same recursion run downwards, so the four sums to the right must exist already; the edge
  // loop made them.
  for (int j = 3 * tail - 1; j >= 0; j--) {
    q[j] = c.n_m[0] * s[j] + c.n_m[1] * s[j + 3] + c.n_m[2] * s[j + 6] + c.n_m[3] * s[j + 9] + c.n_m[4] * s[j + 12] -
           c.d_m[1] * q[j + 3] - c.d_m[2] * q[j + 6] - c.d_m[3] * q[j + 9] - c.d_m[4] * q[j + 12];
  }
  for (int j = 0; j < 3 * count; j++) {
    double v = p[j] + q[j];
    // Clamped before the conversion, which drops the fraction: 254.9 becomes 254.
    out[j] = v > 255 ? 255 : (v < 0 ? 0 : uint8_t(v));
  }
}

}  // namespace

// Fills six arrays of five coefficients for a recursion that approximates a Gaussian. Its cost per
// pixel therefore does not depend on sigma, which must not be 0 because it divides.
void find_constants(double* n_p, double* n_m, double* d_p, double* d_m, double* bd_p, double* bd_m, double sigma) {
  double div = 2.5065913109240605 * sigma;
  double x0 = -1.783 / sigma, x1 = -1.723 / sigma, x2 = 0.6318 / sigma, x3 = 1.997 / sigma;
  double x4 = 1.6803 / div, x5 = 3.735 / div, x6 = -0.6803 / div, x7 = -0.2598 / div;
  n_p[0] = x4 + x6;
  n_p[1] = std::exp(x1) * (x7 * std::sin(x3) - (x6 + 2 * x4) * std::cos(x3)) +
           std::exp(x0) * (x5 * std::sin(x2) - (2 * x6 + x4) * std::cos(x2));
  n_p[2] = 2 * std::exp(x0 + x1) *
               ((x4 + x6) * std::cos(x3) * std::cos(x2) - x5 * std::cos(x3) * std::sin(x2) -
                x7 * std::cos(x2) * std::sin(x3)) +
           x6 * std::exp(2 * x0) + x4 * std::exp(2 * x1);
  n_p[3] = std::exp(x1 + 2 * x0) * (x7 * std::sin(x3) - x6 * std::cos(x3)) +
           std::exp(x0 + 2 * x1) * (x5 * std::sin(x2) - x4 * std::cos(x2));
  n_p[4] = 0;
  d_p[0] = 0;
  d_p[1] = -2 * std::exp(x1) * std::cos(x3) - 2 * std::exp(x0) * std::cos(x2);
  d_p[2] = 4 * std::cos(x3) * std::cos(x2) * std::exp(x0 + x1) + std::exp(2 * x1) + std::exp(2 * x0);
  d_p[3] = -2 * std::cos(x2) * std::exp(x0 + 2 * x1) - 2 * std::cos(x3) * std::exp(x1 + 2 * x0);
  d_p[4] = std::exp(2 * x0 + 2 * x1);
  for (int i = 0; i < 5; i++) d_m[i] = d_p[i];
  // The backward pass gives the pixel itself no weight, as the forward pass has already counted
  // it.
  n_m[0] = 0;
  for (int i = 1; i < 5; i++) n_m[i] = n_p[i] - d_p[i] * n_p[0];
  double sumNp = 0, sumNm = 0, sumD = 0;
  for (int i = 0; i < 5; i++) {
    sumNp += n_p[i];
    sumNm += n_m[i];
    sumD += d_p[i];
  }
  // On a constant input v, the forward recursion settles where p * (1 + sumD) = v * sumNp, so a is
  // its gain, and b is that of the backward pass. Multiplied into the d terms, they give the edge
  // terms filterLine uses.
  double a = sumNp / (1 + sumD), b = sumNm / (1 + sumD);
  for (int i = 0; i < 5; i++) {
    bd_p[i] = d_p[i] * a;
    bd_m[i] = d_m[i] * b;
  }
}

// Blurs columns, then rows, in place, so the second pass works on the result of the first. A
// radius below 1 skips its direction. The rectangle must already lie inside the bitmap, as nothing
// is clipped here.
void gauss_iir(const BitmapFields& f, int x, int y, int width, int height, double horizontal, double vertical) {
  if ((horizontal < 1 && vertical < 1) || width < 1 || height < 1) return;
  int longest = width > height ? width : height;
  // Work memory for the whole call: two lines of sums and two lines of bytes.
  LineWork work(static_cast<size_t>(longest));
  std::vector<uint8_t> in(3 * size_t(longest)), out(3 * size_t(longest));
  // Amounts to (r + 1) / 3.329: a radius of 1 gives about 0.60 and a radius of 10 about 3.30.
  auto sigmaOf = [](double r) { return std::sqrt((std::fabs(r) + 1) * (std::fabs(r) + 1) / 11.082527090316852); };
  Coefficients c;
  if (vertical >= 1) {
    find_constants(c.n_p, c.n_m, c.d_p, c.d_m, c.bd_p, c.bd_m, sigmaOf(vertical));
    for (int col = x; col < x + width; col++) {
      // The column is gathered into a contiguous line because filterLine expects neighbouring
      // pixels 3 bytes apart.
      for (int j = 0; j < height; j++) std::copy_n(f.row(y + j) + 3 * col, 3, &in[3 * size_t(j)]);
      filterLine(c, in.data(), out.data(), height, work);
      for (int j = 0; j < height; j++) std::copy_n(&out[3 * size_t(j)], 3, f.row(y + j) + 3 * col);
    }
  }
  if (horizontal >= 1) {
    // Both passes share c, so it has to be computed anew for this radius.
    find_constants(c.n_p, c.n_m, c.d_p, c.d_m, c.bd_p, c.bd_m, sigmaOf(horizontal));
    for (int row = y; row < y + height; row++) {
      uint8_t* line = f.row(row) + 3 * x;
      std::copy_n(line, 3 * size_t(width), in.begin());
      filterLine(c, in.data(), out.data(), width, work);
      std::copy_n(out.begin(), 3 * size_t(width), line);
    }
  }
}

int _BLURbitmap(Mmachine* m) {
  constexpr int ARITY = 7;
  int32_t bitmap = arg(m, ARITY, 0);
  // A NIL position or size reads as -1, which clampRectangle turns into 0. A NIL width or height
  // therefore means no blur.
  int64_t x = intArg(arg(m, ARITY, 1)), y = intArg(arg(m, ARITY, 2));
  int64_t w = intArg(arg(m, ARITY, 3)), h = intArg(arg(m, ARITY, 4));
  int32_t horizontal = intArg(arg(m, ARITY, 5), 0), vertical = intArg(arg(m, ARITY, 6), 0);
  BitmapFields f;
  BitmapState state = lookupBitmap(m, bitmap, f);
  if (state == BitmapState::Nil) {
    ww->MMechostr(1, "_BLURimage : Bitmap object is NIL\n");
    return answer(m, ARITY, NIL);
  }
  // A destroyed bitmap or one of another depth is handed back unchanged, without a log line.
  if (state == BitmapState::Live && f.bitsPerPixel == 24) {
    clampRectangle(f.width, f.height, x, y, w, h);
    gauss_iir(f, int(x), int(y), int(w), int(h), horizontal, vertical);
  }
  return answer(m, ARITY, bitmap);
}

int _DRAWgradient(Mmachine* m) {
  constexpr int ARITY = 8;
  int32_t bitmap = arg(m, ARITY, 0);
  int64_t x = intArg(arg(m, ARITY, 1)), y = intArg(arg(m, ARITY, 2));
  int64_t w = intArg(arg(m, ARITY, 3)), h = intArg(arg(m, ARITY, 4));
  int32_t start = intArg(arg(m, ARITY, 5), 0), end = intArg(arg(m, ARITY, 6), 0), angle = intArg(arg(m, ARITY, 7), 0);
  BitmapFields f;
  BitmapState state = lookupBitmap(m, bitmap, f);
  if (state == BitmapState::Nil) {
    ww->MMechostr(1, "_DRAWgradient : Bitmap object is NIL\n");
    return answer(m, ARITY, NIL);
  }
  if (state != BitmapState::Live || f.bitsPerPixel != 24) return answer(m, ARITY, bitmap);
  clampRectangle(f.width, f.height, x, y, w, h);
  // Also keeps the steps below from dividing by zero.
  if (w < 1 || h < 1) return answer(m, ARITY, bitmap);
  // The remainder keeps the sign of the angle in C++: -30 stays -30 and becomes 330 here.
  int a = angle % 360;
  if (a < 0) a += 360;
  // The angle is split into two directions and a slope between 0 and 90. 135 gives right to left,
  // top to bottom and a slope of 45, so fraction is 0.5. At 0 only the columns count, at 90 only
  // the rows.
  bool leftToRight = a < 90 || a >= 270, topToBottom = a < 180;
  int folded = a < 90 ? a : a < 180 ? 180 - a : a < 270 ? a - 180 : 360 - a;
  float fraction = float(folded) / 90.0f;
  for (int channel = 0; channel < 3; channel++) {
    // Blue from bits 16 to 23 into byte 0, green into byte 1, red from bits 0 to 7 into byte 2.
    int shift = 16 - 8 * channel;
    int from = (start >> shift) & 0xFF, to = (end >> shift) & 0xFF;
    double delta = to - from, columnStep = delta / double(w), rowStep = delta / double(h);
    double columnSum = 0;
    // The step is the difference over the full width, so the end colour is approached but not
    // reached: 0 to 200 over 4 columns gives 0, 50, 100, 150.
    for (int64_t i = 0; i < w; i++, columnSum += columnStep) {
      int64_t column = leftToRight ? x + i : x + w - 1 - i;
      double rowSum = 0;
      for (int64_t j = 0; j < h; j++, rowSum += rowStep) {
        int64_t row = topToBottom ? y + j : y + h - 1 - j;
        // Blends the row and column ramps by the slope. Halfway across the columns in the first
        // row, 0 to 200 at fraction 0.5 gives 0 * 0.5 + 100 * 0.5 = 50.
        double v = (from + rowSum) * fraction + (from + columnSum) * (1 - fraction);
        f.row(int32_t(row))[3 * column + channel] = uint8_t(int(v));
      }
    }
  }
  return answer(m, ARITY, bitmap);
}

int _STEREObitmap(Mmachine* m) {
  int32_t second = ww->MMget(m, 0), first = ww->MMget(m, 1), destination = ww->MMget(m, 2);
  if (second == NIL) {
    ww->MMechostr(8, "\n_STEREObitmap  : second source bitmap is NIL!\n");
    return answer(m, 3, NIL);
  }
  if (first == NIL) {
    ww->MMechostr(8, "\n_STEREObitmap  : first source bitmap is NIL!\n");
    return answer(m, 3, NIL);
  }
  if (destination == NIL) {
    ww->MMechostr(8, "\n_STEREObitmap  : destination bitmap is NIL!\n");
    return answer(m, 3, NIL);
  }
  BitmapFields d, a, b;
  BitmapState states[3] = {lookupBitmap(m, destination, d), lookupBitmap(m, first, a), lookupBitmap(m, second, b)};
  // Sizes are compared before the states, so a destroyed bitmap whose size differs gets the size
  // message and not the destroyed one.
  if (d.width != a.width || d.width != b.width || d.height != a.height || d.height != b.height) {
    ww->MMechostr(8,
                  "\n_STEREObitmap  error : all bitmap objects must have the same size!!\nsizes : (%d x %d) (%d x %d) "
                  "(%d x %d)\n",
                  d.width, d.height, a.width, a.height, b.width, b.height);
    return answer(m, 3, NIL);
  }
  for (int i = 0; i < 3; i++) {
    if (states[i] != BitmapState::Live) {
      ww->MMechostr(8, "_STEREObitmap : Bitmap already destroyed %x\n", hexHandle(i == 0 ? d : i == 1 ? a : b));
      return answer(m, 3, NIL);
    }
  }
  if (d.bitsPerPixel != 24 || a.bitsPerPixel != 24 || b.bitsPerPixel != 24) return answer(m, 3, NIL);
  for (int32_t y = 0; y < d.height; y++) {
    uint8_t* out = d.row(y);
    const uint8_t *left = a.row(y), *right = b.row(y);
    for (int32_t x = 0; x < d.width; x++) {
      // Bytes 0 and 1, blue and green, come from the first source and byte 2, red, from the
      // second. Each byte is read at the position it is written to, so the destination may also be
      // one of the sources.
      out[3 * x] = left[3 * x];
      out[3 * x + 1] = left[3 * x + 1];
      out[3 * x + 2] = right[3 * x + 2];
    }
  }
  return answer(m, 3, destination);
}

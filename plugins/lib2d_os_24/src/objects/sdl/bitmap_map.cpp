// "_MAPbitmap": maps a source rectangle onto a quadrilateral of the destination, walking the two
// edge chains that leave the top vertex one scanline at a time.
#include <cstdlib>

#include "bitmap.h"
#include "bitmap_natives.h"
#include "blit_kernels.h"

using lib2d::BitmapFields;

namespace {

struct Vertex {
  int64_t x, y, u, v;
};

// One coordinate moving along an edge by accumulated steps.
struct Stepper {
  int64_t value = 0, acc = 0, delta = 0, sign = 0;
  void start(int64_t from, int64_t to) {
    value = from;
    acc = 0;
    delta = std::llabs(to - from);
    sign = to > from ? 1 : (to < from ? -1 : 0);
  }
  // Along an edge: whole multiples of the height move the value, the rest stays.
  void step(int64_t height) {
    acc += delta;
    if (height > 0 && acc >= height) {
      int64_t k = acc / height;
      acc -= k * height;
      value += sign * k;
    }
  }
  // Across a span: the accumulator is kept at most `span` (strictly beyond it moves the value),
  // after `n` pixels at once.
  void spanStep(uint64_t n, int64_t span) {
    if (span <= 0) return;
    uint64_t total = uint64_t(acc) + n * uint64_t(delta);
    uint64_t k = total > uint64_t(span) ? (total - 1) / uint64_t(span) : 0;
    acc = int64_t(total - k * uint64_t(span));
    value += sign * int64_t(k);
  }
};

struct Chain {
  int from = 0, to = 0;
  int direction = 1;  // +1 walks to increasing indices, -1 to decreasing
  int64_t height = 0, remaining = 0;
  Stepper x, u, v;
  void begin(const Vertex* p, int start) {
    from = start;
    to = (start + direction + 4) % 4;
    height = p[to].y - p[from].y;
    remaining = height;
    x.start(p[from].x, p[to].x);
    u.start(p[from].u, p[to].u);
    v.start(p[from].v, p[to].v);
  }
  int64_t row(const Vertex* p) const { return p[to].y - remaining; }
};

struct Mapper {
  const Vertex* p;
  int counter = 3;

  // Moves the chain to its next edge; false when the mapping ends.
  bool changeEdge(Chain& c, bool isA) {
    if (counter == 1) return false;
    counter--;
    c.begin(p, c.to);
    if (c.height == 0) {
      if (counter == 1) return false;
      counter = 1;
      c.begin(p, c.to);
    }
    if (c.height < 0) {
      if (isA) {
        ww->MMechostr(1, "Polygone concave  ys %d ye %d \n", int(p[c.from].y), int(p[c.to].y));
      } else {
        ww->MMechostr(1, "Polygone concave yds %d yde %d\n", int(p[c.from].y), int(p[c.to].y));
      }
      return false;
    }
    return true;
  }

  bool stepChain(Chain& c, bool isA) {
    if (c.remaining == 0 && !changeEdge(c, isA)) return false;
    c.remaining--;
    c.x.step(c.height);
    c.u.step(c.height);
    c.v.step(c.height);
    return true;
  }
};

void drawSpan(const BitmapFields& d, const BitmapFields& s, int64_t y, const Chain& a, const Chain& b,
              int transparency) {
  int64_t span = std::llabs(b.x.value - a.x.value);
  int64_t xStep = b.x.value > a.x.value ? 1 : -1;
  // Only the pixels with 0 < x < width can be written: the source walk jumps over the others.
  int64_t first = 0, last = span;
  if (xStep > 0) {
    if (a.x.value < 1) first = 1 - a.x.value;
    if (d.width - a.x.value < last) last = d.width - a.x.value;
  } else {
    if (a.x.value > d.width - 1) first = a.x.value - (d.width - 1);
    if (a.x.value < last) last = a.x.value;
  }
  if (first >= last) return;
  Stepper u, v;
  u.start(a.u.value, b.u.value);
  v.start(a.v.value, b.v.value);
  u.spanStep(uint64_t(first), span);
  v.spanStep(uint64_t(first), span);
  uint8_t* row = d.row(int32_t(y));
  int64_t x = a.x.value + xStep * first;
  for (int64_t i = first; i < last; i++, x += xStep) {
    if (u.value > 0 && u.value < s.width && v.value > 0 && v.value < s.height) {
      const uint8_t* in = s.row(int32_t(v.value)) + 3 * u.value;
      if (pixelColour(in) != transparency) {
        uint8_t* out = row + 3 * x;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
    u.spanStep(1, span);
    v.spanStep(1, span);
  }
}

}  // namespace

int GRMapBitmap(Mmachine* m) {
  constexpr int ARITY = 15;
  auto arg = [&](int i) { return ww->MMget(m, ARITY - 1 - i); };
  int32_t destination = arg(0), source = arg(9);
  int64_t sx1 = intArg(arg(10)), sy1 = intArg(arg(11)), sx2 = intArg(arg(12)), sy2 = intArg(arg(13));
  Vertex p[4] = {{intArg(arg(1)), intArg(arg(2)), sx1, sy1},
                 {intArg(arg(3)), intArg(arg(4)), sx1, sy2},
                 {intArg(arg(5)), intArg(arg(6)), sx2, sy2},
                 {intArg(arg(7)), intArg(arg(8)), sx2, sy1}};
  int32_t transparency = intArg(arg(14));
  dropValues(m, ARITY - 1);
  BitmapFields d, s;
  BitmapState ds = lookupBitmap(m, destination, d), ss = lookupBitmap(m, source, s);
  if (ds == BitmapState::Nil || ss == BitmapState::Nil) {
    ww->MMechostr(1, "Source or Destination bitmap is NIL\n");
    return 0;
  }
  if (ss == BitmapState::Destroyed || ds == BitmapState::Destroyed) {
    bool src = ss == BitmapState::Destroyed;
    ww->MMechostr(8, src ? "STRETCHbitmap : Source Bitmap already destroyed %x\n"
                         : "STRETCHbitmap : Dest Bitmap already destroyed %x\n",
                  hexHandle(src ? s : d));
    ww->MMset(m, 0, NIL);
    return 0;
  }
  if (d.bitsPerPixel != 24 || s.bitsPerPixel != 24) return 0;
  int top = 0;
  for (int i = 1; i < 4; i++) {
    if (p[i].y < p[top].y) top = i;
  }
  Mapper mapper{p};
  Chain a, b;
  a.direction = -1;
  b.direction = 1;
  a.begin(p, top);
  b.begin(p, top);
  if (a.height < 0 || b.height < 0) {
    ww->MMechostr(1, "Polygone concave \n");
    return 0;
  }
  for (int64_t y = p[top].y; y < d.height; y++) {
    if (y > 0) drawSpan(d, s, y, a, b, transparency);
    if (!mapper.stepChain(a, true) || !mapper.stepChain(b, false)) break;
    if (a.row(p) != b.row(p)) {
      ww->MMechostr(1, "Y not synchro LEFT %d RIGHT %d\n", int(a.row(p)), int(b.row(p)));
      break;
    }
  }
  return 0;
}

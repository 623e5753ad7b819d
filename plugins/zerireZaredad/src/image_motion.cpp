// The motion rows of "ZerireZaredadEngine": 1 when enough of the picture changed between two images
// of one size, 0 when not, NIL for unusable arguments or an OpenCV error.
#include "image_forms.h"
#include "image_natives.h"
#include "motion.h"

namespace {

template <bool Buffer>
int detect(Mmachine* m, const char* native) {
  constexpr int W = imageWords<Buffer>;
  constexpr int Arity = 2 * W + 2;
  int32_t entry = ww->MMgetPP(m);
  int32_t answer = bt::catching(
      [&]() -> int32_t {
        int32_t a[Arity];
        for (int i = 0; i < Arity; i++) a[i] = ww->MMget(m, Arity - 1 - i);
        for (int32_t word : a) {
          if (word != NIL) continue;
          if (Buffer) ww->MMechostr(2, "%s error: some arguments are NIL\n", native);
          return NIL;
        }
        ImageArg first, second;
        if (!reachImage<Buffer>(m, native, a, first) || !reachImage<Buffer>(m, native, a + W, second) ||
            first.matrix.size() != second.matrix.size()) {
          return NIL;
        }
        float share = changedShare(first.matrix, second.matrix, motionThreshold(OTOI(a[2 * W])));
        return ITOO(share >= motionLimit(OTOI(a[2 * W + 1])) ? 1 : 0);
      },
      [&](const char* what) -> int32_t {
        ww->MMechostr(16, "_BTMOTIONdetect error %s\n", what);
        return NIL;
      });
  ww->MMsetPP(m, entry + Arity - 1);
  ww->MMset(m, 0, answer);
  return 0;
}

}  // namespace

int BTMOTIONdetect(Mmachine* m) { return detect<false>(m, "_BTMOTIONdetect"); }
int BTMOTIONdetectBuffer(Mmachine* m) { return detect<true>(m, "_BTMOTIONdetectBuffer"); }

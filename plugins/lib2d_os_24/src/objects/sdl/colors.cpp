// The colour natives of "types.pkg": packed colours with and without alpha, and the free words of
// the machine (_FRED).
#include "packages.h"
#include "value_builders.h"

// The stack pointer counts back from the end of the tape; the words between it and the heap top are free.
int GRDebug(Mmachine* m) { return ww->MMpush(m, ITOO(m->tapeSize + ww->MMgetPP(m) - m->heapTop)); }

int CSTmakeRGB(Mmachine* m) {
  // NIL is not tested: it counts as -1, as the untagged word reads.
  int32_t blue = OTOI(ww->MMpull(m)), green = OTOI(ww->MMpull(m));
  int32_t red = OTOI(ww->MMget(m, 0));
  uint32_t packed = static_cast<uint32_t>(red) + static_cast<uint32_t>(green) * 256u + static_cast<uint32_t>(blue) * 65536u;
  ww->MMset(m, 0, ITOO(static_cast<int32_t>(packed)));
  return 0;
}

int CSTmakeRGBA(Mmachine* m) {
  int32_t a = ww->MMpull(m), b = ww->MMpull(m), g = ww->MMpull(m), r = ww->MMget(m, 0);
  if (r == NIL || g == NIL || b == NIL || a == NIL) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  uint32_t packed = (static_cast<uint32_t>(OTOI(r)) << 23) | ((static_cast<uint32_t>(OTOI(g)) & 255u) << 15) |
                    ((static_cast<uint32_t>(OTOI(b)) & 255u) << 7) | (static_cast<uint32_t>(OTOI(a)) & 126u);
  ww->MMset(m, 0, ITOO(static_cast<int32_t>(packed)));
  return 0;
}

int CSTgetRGBA(Mmachine* m) {
  int32_t value = ww->MMpull(m);
  if (value == NIL) return ww->MMpush(m, NIL);
  uint32_t v = static_cast<uint32_t>(OTOI(value));
  for (uint32_t field : {(v >> 23) & 255u, (v >> 15) & 255u, (v >> 7) & 255u, v & 126u}) {
    if (ww->MMpush(m, ITOO(static_cast<int32_t>(field)))) return -1;
  }
  if (zelm::pushTuple(m, 4)) {
    ww->MMpush(m, NIL);
    return -1;
  }
  return 0;
}

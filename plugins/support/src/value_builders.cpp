// Tuple, list and string builders over the callback table (see value_builders.h).
#include "value_builders.h"

namespace zelm {

int pushTuple(Mmachine* m, int fields) {
  if (ww->MMpush(m, ITOO(fields))) return -1;
  return ww->MBdeftab(m);
}

int pushList(Mmachine* m, size_t count, const std::function<int(size_t)>& pushElement) {
  int32_t entry = ww->MMgetPP(m);
  // All the heads first, then the last tail, then one [head tail] cell per head from the end.
  for (size_t i = 0; i < count; i++) {
    int k = pushElement(i);
    if (k) {
      ww->MMsetPP(m, entry);
      return k;
    }
  }
  if (ww->MMpush(m, NIL)) {
    ww->MMsetPP(m, entry);
    return -1;
  }
  for (size_t i = 0; i < count; i++) {
    if (pushTuple(m, 2)) {
      ww->MMsetPP(m, entry);
      return -1;
    }
  }
  return 0;
}

int pushString(Mmachine* m, const std::string& bytes) {
  return ww->Mpushstrblocn(m, bytes.data(), static_cast<int>(bytes.size()));
}

int pushInteger(Mmachine* m, int64_t value) {
  constexpr int64_t limit = int64_t(1) << 30;
  return ww->MMpush(m, value >= -limit && value < limit ? ITOO(static_cast<int32_t>(value)) : NIL);
}

bool stringArg(Mmachine* m, int32_t value, std::string& out) {
  if (!ISREF(value)) return false;
  int32_t block = OTOP(value);
  if (ww->MMtype(m, block) != 0) return false;
  // A raw block that is no string (a pointer block) must not be read past its end.
  int32_t size = ww->MMsizestr(m, block);
  if (size < 0 || size > (ww->MMsize(m, block) - 1) * 4) return false;
  out.assign(ww->MMstartstr(m, block), static_cast<size_t>(size));
  return true;
}

}  // namespace zelm

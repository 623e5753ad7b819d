// The bitmap that an image reader fills (see image_files.h).
#include "image_files.h"

#include "bitmap.h"
#include "lib2d.h"

int pushLoadedBitmap(Mmachine* m, int64_t width, int64_t height, lib2d::BitmapFields& out, int32_t& handle) {
  handle = 0;
  // Sizes beyond 32 bits become 0 here, which the creation refuses.
  auto size = [](int64_t v) { return v > 0 && v <= INT32_MAX ? static_cast<int32_t>(v) : 0; };
  if (ww->MMpush(m, ww->MMget(m, 1))) return -1;
  int k = newBitmapOnChannel(m, 24, size(width), size(height));
  if (k) return k;
  lib2d::BitmapFields f;
  if (!lib2d::readLiveBitmap(m, ww->MMget(m, 0), f)) {
    ww->MMpull(m);
    return 0;
  }
  ww->MMstore(m, OTOP(ww->MMget(m, 0)), lib2d::BMVALUE_FILE, ww->MMget(m, 1));
  out = f;
  handle = f.handle;
  return 0;
}

int finishLoadedBitmap(Mmachine* m, int arity, bool filled, int32_t handle) {
  int32_t bitmap = ww->MMpull(m);
  if (filled) return answer(m, arity, bitmap);
  ww->OBJdelTH(m, OBJTYPBITMAP, handle);
  return answer(m, arity, NIL);
}

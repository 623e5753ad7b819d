// The font objects "ObjBTFont": their destroy callback and the natives that make built-in and file
// fonts and destroy them.
#include <memory>

#include "bitmap_natives.h"
#include "bt_guard.h"
#include "mm_pointer.h"
#include "text_fonts.h"
#include "value_builders.h"

// Makes font objects from built-in or file fonts and takes them away again. Both constructors pop
// the request and then the name, which leaves the channel on top for answerFont to turn into an
// object of type SObjBTFont. _DSBTfont only asks the kernel to delete the object; the C++ font
// itself is freed in destroyCVFont.
int SObjBTFont = -1;

int destroyCVFont(Mmachine* m, intptr_t, int32_t value) {
  return bt::guardCall("destroyCVFont", 0, [&] {
    delete zelm::objectOf<ObjBTFont>(m, value);
    zelm::clearPointer(m, value);
    ww->MMechostr(16, "ObjBTFont destroyed.\n");
    return 0;
  });
}

namespace {

// Pops the spacing, the flags and the size (NIL gives the defaults).
FontRequest popRequest(Mmachine* m) {
  // The last argument lies on top of the stack, so this order of pulls is the reverse of the
  // argument order.
  FontRequest request;
  int32_t spacing = ww->MMpull(m);
  int32_t flags = ww->MMpull(m);
  int32_t size = ww->MMpull(m);
  if (size != NIL) request.size = OTOI(size);
  if (flags != NIL) request.flags = OTOI(flags);
  if (spacing != NIL) {
    request.hasSpacing = true;
    request.spacing = OTOF(spacing);
  }
  return request;
}

// The channel is on top: the font becomes its object, or the result is NIL (-1 when the heap is out).
int answerFont(Mmachine* m, std::unique_ptr<ObjBTFont> font) {
  if (MMpushPointer(m, font.get())) {
    ww->MMset(m, 0, NIL);
    return -1;
  }
  auto handle = reinterpret_cast<intptr_t>(font.get());
  int k = ww->OBJcreate(m, SObjBTFont, handle, -1, 0);
  // Once an object holds the handle, destroyCVFont frees the font, so the unique_ptr must let go,
  // even when OBJcreate reported an error. Otherwise the font would be freed twice.
  if (k == 0 || ww->OBJfindTH(m, SObjBTFont, handle) >= 0) font.release();
  return k;
}

bool sizeInRange(Mmachine* m, const char* name, const FontRequest& request) {
  if (request.size <= maxFontSize) return true;
  ww->MMechostr(16, "%s : font size out of range\n", name);
  ww->MMset(m, 0, NIL);
  return false;
}

}  // namespace

int CRBTfont(Mmachine* m) {
  return bt::guardNative(m, "_CRBTfont", 5, [&] {
    FontRequest request = popRequest(m);
    // Pulled before the size check, because sizeInRange writes NIL to the top slot, which must be
    // the channel's by then.
    int32_t nameValue = ww->MMpull(m);
    if (!sizeInRange(m, "_CRBTfont", request)) return 0;
    std::string name;
    if (nameValue != NIL) zelm::stringArg(m, nameValue, name);
    return answerFont(m, makeBuiltinFont(name, request));
  });
}

int CRBTfontFromFile(Mmachine* m) {
  return bt::guardNative(m, "_CRBTfontFromFile", 5, [&] {
    FontRequest request = popRequest(m);
    int32_t fileValue = ww->MMpull(m);
    std::string file;
    if (fileValue == NIL || !zelm::stringArg(m, fileValue, file)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    if (!sizeInRange(m, "_CRBTfontFromFile", request)) return 0;
    std::string chosen = fontVariantPath(file, request.flags);
    std::unique_ptr<ObjBTFont> font = makeFileFont(chosen, request);
    if (!font) {
      ww->MMechostr(16, "Warning on _CRBTfontFromFile : %s, not found", chosen.c_str());
      ww->MMset(m, 0, NIL);
      return 0;
    }
    return answerFont(m, std::move(font));
  });
}

int DSBTfont(Mmachine* m) {
  return bt::guardNative(m, "_DSBTfont", 1, [&] {
    int32_t object = ww->MMget(m, 0);
    // NIL or an object without a font answers NIL and never reaches the deletion.
    if (!zelm::objectOf<ObjBTFont>(m, object)) {
      ww->MMset(m, 0, NIL);
      return 0;
    }
    ww->OBJdelTM(m, SObjBTFont, object);
    ww->MMset(m, 0, ITOO(0));
    return 0;
  });
}

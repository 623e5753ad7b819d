// The natives of "mPDFDOC.pkg-1.0": they read their arguments (NIL and destroyed objects give NIL),
// fill in the defaults and call SPdfDoc; a libharu failure, already logged, gives NIL.
#include "pdf_natives.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "bitmap_view.h"
#include "guards.h"
#include "pdf_document.h"
#include "value_builders.h"

// Exposes the PDF document class to scripts as natives that read their arguments from the
// machine's stack and leave one result there, NIL for a refusal. Call does the stack arithmetic,
// and onPage and shapeNative hold the checks shared by the natives that work on a page. A document
// object owns its SPdfDoc, which destroyPdfObj deletes; a page object only borrows a pointer from
// its document. A script therefore creates a document, adds pages through it and draws on them
// before saving.
int OBJ_PDFDOC_ZELM = -1;
int OBJ_PDFPAGE_ZELM = -1;

namespace {

constexpr int DEFAULT_RESOLUTION = 72;
constexpr float DEFAULT_TEXT_SIZE = 10.0f;
constexpr float DEFAULT_LINE_WIDTH = 1.0f;
const char* const DEFAULT_FONT = "Helvetica";

// The arguments of one native call, the first deepest.
struct Call {
  Mmachine* m;
  int arity;
  // With arity 5, arg(0) reads depth 4 and arg(4) the top of the stack. The indices hold only
  // while the stack is as the native found it, so arguments must be read before anything is pushed
  // or pulled.
  int32_t arg(int i) const { return ww->MMget(m, arity - 1 - i); }
  // Replaces the arguments by one word.
  int answer(int32_t word) const {
    // Pulls all but one argument and overwrites the last: with arity 5, four pulls and one set.
    // The return value is 0 even for NIL, so a refusal reaches the script as a value and not as a
    // machine error.
    for (int i = 1; i < arity; i++) ww->MMpull(m);
    ww->MMset(m, 0, word);
    return 0;
  }
  int nil() const { return answer(NIL); }
  // Success is the integer 0 and failure is NIL, so a script has to compare with NIL rather than
  // test for zero.
  int done(bool ok) const { return answer(ok ? ITOO(0) : NIL); }
  // Drops the arguments, for results built by pushing.
  void drop() const {
    // Leaves no slot for the result, so the caller has to push exactly one value afterwards.
    for (int i = 0; i < arity; i++) ww->MMpull(m);
  }
};

// A float argument: NIL gives the default, NaN and 0.0 give 0.
float floatOr(int32_t word, float fallback) {
  // NIL is tested on the raw word, before the conversion to a float.
  if (word == NIL) return fallback;
  float f = OTOF(word);
  return std::isnan(f) ? 0.0f : f;
}

// An explicit 0 is kept and differs from NIL: for the alignment flags, 0 means left and bottom,
// while NIL gives the callers' default of top.
int intOr(int32_t word, int fallback) { return word == NIL ? fallback : OTOI(word); }

// A pair [F F]; false for NIL or a value that is no tuple of two.
bool pairArg(Mmachine* m, int32_t word, float& a, float& b) {
  const int32_t block = zelm::tupleBlock(m, word, 2);
  if (block < 0) return false;
  // A NIL inside the pair counts as 0 and does not make the pair invalid.
  a = floatOr(ww->MMfetch(m, block, 0), 0.0f);
  b = floatOr(ww->MMfetch(m, block, 1), 0.0f);
  return true;
}

void pairOr(Mmachine* m, int32_t word, float& a, float& b, float fa, float fb) {
  // The fallbacks are taken together or not at all: NIL instead of a pair gives (fa, fb), but [50
  // NIL] gives (50, 0) whatever fb is.
  if (!pairArg(m, word, a, b)) {
    a = fa;
    b = fb;
  }
}

// A text argument as libharu takes it: up to its first NUL byte.
bool textArg(Mmachine* m, int32_t word, std::string& out) {
  if (!zelm::stringArg(m, word, out)) return false;
  // "ab", a NUL and "cd" become "ab". Cutting here also means that a path starting with a NUL is
  // seen as empty by the callers that test for it.
  out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
  return true;
}

std::string textOr(Mmachine* m, int32_t word, const char* fallback) {
  std::string text;
  return textArg(m, word, text) ? text : std::string(fallback);
}

SPdfDoc* docArg(Mmachine* m, int32_t word, const char* native) { return zelm::objectArg<SPdfDoc>(m, word, native); }

// A page of this document; null for NIL, a destroyed page or a page of another document.
HPDF_Page pageArg(Mmachine* m, SPdfDoc* doc, int32_t word) {
  // The pointer is only looked up in the document's set of pages, not followed, until it is known
  // to belong there. A null `doc` gives null as well, which lets onPage test the page alone.
  auto page = static_cast<HPDF_Page>(zelm::pointerOf(m, word));
  return doc && page && doc->owns(page) ? page : nullptr;
}

float lineWidthOr(int32_t word) { return word == NIL ? DEFAULT_LINE_WIDTH : std::fabs(floatOr(word, 0.0f)); }

// The body shared by the natives that draw on a page: `draw(doc, page)` answers success.
template <typename Draw>
int onPage(Mmachine* m, const char* name, int arity, Draw&& draw) {
  // `draw` runs only with a live document and one of its own pages, and it has to leave the result
  // on the stack itself, through Call or by dropping and pushing.
  return zelm::runGuarded(m, name, arity, [&]() -> int {
    Call c{m, arity};
    SPdfDoc* doc = docArg(m, c.arg(0), name);
    HPDF_Page page = pageArg(m, doc, c.arg(1));
    if (!page) return c.nil();
    return draw(c, *doc, page);
  });
}

// Rectangles and ellipses take the same arguments.
template <typename Shape>
int shapeNative(Mmachine* m, const char* name, Shape&& shape) {
  // The arguments are document, page, position, size, line width, line colour, fill colour, filled
  // and flags. The size is required; the others after the page have defaults, with the position
  // falling back to (0, 0).
  return onPage(m, name, 9, [&](const Call& c, SPdfDoc& doc, HPDF_Page page) {
    float x, y, w, h;
    if (!pairArg(m, c.arg(3), w, h)) return c.nil();
    pairOr(m, c.arg(2), x, y, 0, 0);
    float lineWidth = lineWidthOr(c.arg(4));
    int lineColour = intOr(c.arg(5), 0), fillColour = intOr(c.arg(6), 0);
    // Any number from 1 up fills the shape; NIL, 0 and negative numbers leave it unfilled.
    bool filled = intOr(c.arg(7), 0) >= 1;
    int flags = intOr(c.arg(8), PDF_ALIGN_TOP);
    return c.done(shape(doc, page, x, y, w, h, lineWidth, lineColour, fillColour, filled, flags));
  });
}

}  // namespace

int destroyPdfObj(Mmachine* m, intptr_t, int32_t value) {
  // The delete finds the document through `value`, so it has to come before the pointer is
  // cleared. It also frees the document's pages.
  delete zelm::objectOf<SPdfDoc>(m, value);
  zelm::clearPointer(m, value);
  ww->MMechostr(16, "ObjPdfDoc destroyed.\n");
  return 0;
}

int destroyPdfPageObj(Mmachine* m, intptr_t, int32_t value) {
  // The page belongs to its document.
  zelm::clearPointer(m, value);
  ww->MMechostr(16, "ObjPdfPage destroyed.\n");
  return 0;
}

int CRpdfDocument(Mmachine* m) {
  return zelm::runGuarded(m, "_CRpdfDocument", 5, [&]() -> int {
    Call c{m, 5};
    if (c.arg(0) == NIL) {
      ww->MMechostr(16, "_CRpdfDocument : Channel NIL\n");
      return c.nil();
    }
    // The sign is ignored, so -144 counts as 144.
    int resolution = c.arg(4) == NIL ? DEFAULT_RESOLUTION : std::abs(OTOI(c.arg(4)));
    // 72 / resolution scales every page.
    if (resolution == 0) resolution = DEFAULT_RESOLUTION;
    // The unique_ptr keeps the document until the machine has taken it over, so every early return
    // below frees it.
    auto doc = std::make_unique<SPdfDoc>(textOr(m, c.arg(1), ""), textOr(m, c.arg(2), ""), textOr(m, c.arg(3), ""),
                                         static_cast<unsigned>(resolution));
    if (!doc->valid()) return c.nil();
    // Leaves the channel, the first argument, on the stack, with the object's pointer pushed above
    // it for OBJcreate.
    for (int i = 1; i < 5; i++) ww->MMpull(m);
    if (int k = zelm::pushPointer(m, doc.get())) {
      // The remaining slot becomes NIL, so the native still leaves one value when the push fails.
      ww->MMset(m, 0, NIL);
      return k;
    }
    int k = ww->OBJcreate(m, OBJ_PDFDOC_ZELM, reinterpret_cast<intptr_t>(doc.get()), -1, 0);
    // Ownership passes to the object only when OBJcreate answers 0; releasing earlier would leak
    // the document on failure.
    if (k == 0) doc.release();
    return k;
  });
}

int DSpdfDocument(Mmachine* m) {
  Call c{m, 1};
  // Ensures that OBJdelTM is called only for a value that still holds a document; a second
  // destruction answers NIL.
  if (!docArg(m, c.arg(0), "_DSpdfDocument")) return c.nil();
  ww->OBJdelTM(m, OBJ_PDFDOC_ZELM, c.arg(0));
  return c.answer(ITOO(0));
}

int SetPdfDocumentCharset(Mmachine* m) {
  return zelm::runGuarded(m, "_SetPdfDocumentCharset", 2, [&]() -> int {
    Call c{m, 2};
    SPdfDoc* doc = docArg(m, c.arg(0), "_SetPdfDocumentCharset");
    std::string name;
    if (!doc || !textArg(m, c.arg(1), name)) return c.nil();
    // The name is stored without a check, so this succeeds even for an encoding libharu does not
    // know; the text natives then answer NIL.
    doc->SetCharset(name);
    return c.done(true);
  });
}

int SavePdfDocument(Mmachine* m) {
  return zelm::runGuarded(m, "_SavePdfDocument", 2, [&]() -> int {
    Call c{m, 2};
    SPdfDoc* doc = docArg(m, c.arg(0), "_SavePdfDocument");
    std::string path, error;
    if (!doc || !textArg(m, c.arg(1), path) || path.empty()) return c.nil();
    if (doc->SaveToFile(path, error)) return c.done(true);
    // Needed beside the document's own error log, because a failure to write the file comes back
    // only in `error`.
    ww->MMechostr(2, "_SavePdfDocument : cannot write %s : %s\n", path.c_str(), error.c_str());
    return c.nil();
  });
}

int SetPdfPageMode(Mmachine* m) {
  return zelm::runGuarded(m, "_SetPdfPageMode", 2, [&]() -> int {
    Call c{m, 2};
    SPdfDoc* doc = docArg(m, c.arg(0), "_SetPdfPageMode");
    // The mode has no default: NIL is refused here instead of being replaced.
    if (!doc || c.arg(1) == NIL) return c.nil();
    return c.done(doc->SetPageMode(OTOI(c.arg(1))));
  });
}

int SetPdfLayoutMode(Mmachine* m) {
  return zelm::runGuarded(m, "_SetPdfLayoutMode", 2, [&]() -> int {
    Call c{m, 2};
    SPdfDoc* doc = docArg(m, c.arg(0), "_SetPdfLayoutMode");
    if (!doc || c.arg(1) == NIL) return c.nil();
    return c.done(doc->SetPageLayout(OTOI(c.arg(1))));
  });
}

int LoadPdfTrueTypeFont(Mmachine* m) {
  return zelm::runGuarded(m, "_LoadPdfTrueTypeFont", 2, [&]() -> int {
    Call c{m, 2};
    SPdfDoc* doc = docArg(m, c.arg(0), "_LoadPdfTrueTypeFont");
    std::string path, name;
    if (!doc || !textArg(m, c.arg(1), path) || !doc->LoadFontTTF(path, name)) return c.nil();
    // `path` and `name` are copies, so the arguments can go before the name is pushed as the
    // result.
    c.drop();
    return zelm::pushString(m, name);
  });
}

int GetPdfPageSize(Mmachine* m) {
  return onPage(m, "_GetPdfPageSize", 2, [&](const Call& c, SPdfDoc& doc, HPDF_Page page) -> int {
    float width = doc.GetPageWidth(page), height = doc.GetPageHeight(page);
    c.drop();
    // Pushed in this order, the values form the pair [width height] in millimetres. A failed push
    // ends the chain and is returned as -1.
    if (ww->MMpush(m, FTOO(width)) || ww->MMpush(m, FTOO(height)) || zelm::pushTuple(m, 2)) return -1;
    return 0;
  });
}

int GetPdfPageTextWidth(Mmachine* m) {
  return onPage(m, "_GetPdfPageTextWidth", 5, [&](const Call& c, SPdfDoc& doc, HPDF_Page page) {
    std::string text;
    if (!textArg(m, c.arg(2), text)) return c.nil();
    float width = 0;
    // Nothing is drawn, but a page is needed because libharu measures text with a page's current
    // font. The size is in millimetres, 10 when NIL.
    bool ok = doc.GetTextWidth(page, text, textOr(m, c.arg(3), DEFAULT_FONT), floatOr(c.arg(4), DEFAULT_TEXT_SIZE),
                               width);
    return c.answer(ok ? FTOO(width) : NIL);
  });
}

int AddPdfPage(Mmachine* m) {
  return zelm::runGuarded(m, "_AddPdfPage", 3, [&]() -> int {
    Call c{m, 3};
    SPdfDoc* doc = docArg(m, c.arg(0), "_AddPdfPage");
    if (!doc) return c.nil();
    HPDF_Page page = doc->AddPage(intOr(c.arg(1), HPDF_PAGE_SIZE_A4), intOr(c.arg(2), HPDF_PAGE_PORTRAIT));
    // Finds the document's own object record, from which the channel is read below; a negative
    // index means there is none.
    int32_t record = page ? ww->OBJfindTH(m, OBJ_PDFDOC_ZELM, reinterpret_cast<intptr_t>(doc)) : -1;
    if (record < 0) return c.nil();
    // The page lives on its document's channel.
    c.answer(ww->MMfetch(m, record, 1));
    if (int k = zelm::pushPointer(m, page)) {
      ww->MMset(m, 0, NIL);
      return k;
    }
    // The record is created with the type and pointer of the document, tying the page to it. On
    // failure there is nothing to free, since the page belongs to the document.
    return ww->OBJcreate(m, OBJ_PDFPAGE_ZELM, reinterpret_cast<intptr_t>(page), OBJ_PDFDOC_ZELM,
                         reinterpret_cast<intptr_t>(doc));
  });
}

int AddPdfPageText(Mmachine* m) {
  return onPage(m, "_AddPdfPageText", 8, [&](const Call& c, SPdfDoc& doc, HPDF_Page page) {
    std::string text;
    if (!textArg(m, c.arg(2), text)) return c.nil();
    float x, y;
    pairOr(m, c.arg(3), x, y, 0, 0);
    // NIL gives black for the colour, Helvetica for the font, 10 mm for the size and top for the
    // alignment.
    return c.done(doc.AddPageText(page, text, x, y, intOr(c.arg(4), 0), textOr(m, c.arg(5), DEFAULT_FONT),
                                  floatOr(c.arg(6), DEFAULT_TEXT_SIZE), intOr(c.arg(7), PDF_ALIGN_TOP)));
  });
}

int AddPdfPageBitmap(Mmachine* m) {
  return onPage(m, "_AddPdfPageBitmap", 6, [&](const Call& c, SPdfDoc& doc, HPDF_Page page) {
    BitmapView bitmap;
    if (!readBitmap(m, c.arg(2), bitmap)) return c.nil();
    float x, y, w, h;
    pairOr(m, c.arg(3), x, y, 0, 0);
    // Pixels read as millimetres.
    pairOr(m, c.arg(4), w, h, static_cast<float>(bitmap.width), static_cast<float>(bitmap.height));
    return c.done(doc.AddPageBitmap(page, bitmap, x, y, w, h, intOr(c.arg(5), PDF_ALIGN_TOP)));
  });
}

int AddPdfPageImage(Mmachine* m) {
  return onPage(m, "_AddPdfPageImage", 6, [&](const Call& c, SPdfDoc& doc, HPDF_Page page) {
    std::string path;
    if (!textArg(m, c.arg(2), path)) return c.nil();
    float x, y, w, h;
    pairOr(m, c.arg(3), x, y, 0, 0);
    // The image's size is not known before decoding, so zeros are passed on and drawImage replaces
    // them with the pixel counts.
    pairOr(m, c.arg(4), w, h, 0, 0);
    return c.done(doc.AddPageImage(page, path, x, y, w, h, intOr(c.arg(5), PDF_ALIGN_TOP)));
  });
}

int AddPdfPageRectangle(Mmachine* m) {
  // `values` arrive in the order in which shapeNative passes them, which has to match the
  // parameters of the method. The two colours are both ints, so swapping them would still compile.
  return shapeNative(m, "_AddPdfPageRectangle", [](SPdfDoc& doc, HPDF_Page page, auto... values) {
    return doc.AddPageRectangle(page, values...);
  });
}

int AddPdfPageEllipse(Mmachine* m) {
  // The size pair is passed on as the two radii, not as a bounding box: [20 10] draws an ellipse
  // 40 mm wide and 20 mm high.
  return shapeNative(m, "_AddPdfPageEllipse", [](SPdfDoc& doc, HPDF_Page page, auto... values) {
    return doc.AddPageEllipse(page, values...);
  });
}

int AddPdfPageLine(Mmachine* m) {
  return onPage(m, "_AddPdfPageLine", 6, [&](const Call& c, SPdfDoc& doc, HPDF_Page page) {
    float x1, y1, x2, y2;
    // Both ends are required, with no fallback to the origin, and they are plain page positions
    // measured from the left and the top.
    if (!pairArg(m, c.arg(2), x1, y1) || !pairArg(m, c.arg(3), x2, y2)) return c.nil();
    return c.done(doc.AddPageLine(page, x1, y1, x2, y2, lineWidthOr(c.arg(4)), intOr(c.arg(5), 0)));
  });
}

// FreeTypeFontImpl: the font renderer of the file fonts (see freetype_font.h). FreeType and HarfBuzz
// are called only on the calling thread; OpenCV's workers only read glyph bitmaps and write pixels.
#include "freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <climits>
#include <cmath>
#include <vector>

#include "plugin_kernel.h"

#ifndef CV_AA
// Shapes a string with HarfBuzz, fetches the glyphs from FreeType's image cache and draws or
// measures them. A negative thickness leads to putTextBitmap, which keeps the cached glyphs
// referenced while parallel stripes copy their pixels; any other leads to putTextOutline, where
// FreeType's decomposition calls mvFn, lnFn, coFn and cuFn to gather points for cv::polylines. A
// font must be loaded first, and setPixelSize comes before shaping and lookup. Face, shaping
// buffer and cache are shared by all calls on one instance, so those calls must not overlap.
#define CV_AA 16
#endif

namespace bt::freetype {

namespace {

// Bytes of the UTF-8 sequence starting at text[i], or 0 when none starts there.
size_t sequenceLength(const std::string& text, size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  // Lead bytes 0xC0 and 0xC1 are refused because they could only spell ASCII in two bytes, and
  // those from 0xF5 up because they lie beyond U+10FFFF.
  size_t length = b < 0x80 ? 1 : b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
  // The length is checked before the loop below reads the following bytes, so a sequence cut off
  // by the end of the text gives 0.
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; k++) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

// Returns text that is UTF-8 throughout as it is, the empty text included. A single byte that fits
// no sequence makes the whole text count as Latin-1, so multi-byte sequences elsewhere in it are
// widened byte by byte too.
std::string shapingText(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t length = sequenceLength(text, i);
    if (length == 0) break;
    i += length;
  }
  if (i == text.size()) return text;
  std::string out;
  for (unsigned char b : text) {
    if (b < 0x80) {
      out += char(b);
    } else {
      // The byte 0xE9 becomes 0xC3 0xA9: its top two bits go into the lead byte, its low six into
      // the second.
      out += char(0xC0 | (b >> 6));
      out += char(0x80 | (b & 0x3F));
    }
  }
  return out;
}

namespace {

// One glyph of the bitmap modes: its bitmap (the cached one, or a conversion that `owned` holds), the
// pen position on the baseline, and the cache node the lookup referenced.
struct drawGlyph {
  // Belongs to the cache and stays valid only while anode is referenced.
  FT_Glyph glyph = nullptr;
  FT_Glyph owned = nullptr;
  cv::Point pos;
  FTC_Node anode = nullptr;
  // Prefers the conversion and gives null when neither glyph is a bitmap. left() and top() cast
  // without this check, so they may only be called once bitmap() has given a result.
  const FT_Bitmap* bitmap() const {
    FT_Glyph g = owned ? owned : glyph;
    return g && g->format == FT_GLYPH_FORMAT_BITMAP ? &reinterpret_cast<FT_BitmapGlyph>(g)->bitmap : nullptr;
  }
  int left() const { return reinterpret_cast<FT_BitmapGlyph>(owned ? owned : glyph)->left; }
  int top() const { return reinterpret_cast<FT_BitmapGlyph>(owned ? owned : glyph)->top; }
};

struct OutlineUserData {
  cv::Mat image;
  cv::Scalar color;
  int thickness;
  int lineType;
  // Kept in 26.6 units and not as a pixel, so that a curve starts from the exact point and
  // rounding does not add up.
  FT_Vector prevPoint;
  int splitNumber;
  std::vector<cv::Point> points;
};

// The glyphs' pixels in one stripe of image rows, glyph after glyph in text order, so that stripes
// never share a pixel and the result is the sequential one.
class GlyphBlit : public cv::ParallelLoopBody {
 public:
  GlyphBlit(cv::Mat image, const std::vector<drawGlyph>& glyphs, cv::Scalar color)
      : image_(image), glyphs_(glyphs), color_(color) {}

  void operator()(const cv::Range& rows) const override {
    for (const drawGlyph& g : glyphs_) {
      const FT_Bitmap* bitmap = g.bitmap();
      // Glyphs without pixels, such as a space, end here.
      if (!bitmap || !bitmap->buffer || bitmap->pitch <= 0) continue;
      // FreeType counts top upwards from the baseline while image rows grow downwards, hence the
      // subtraction.
      int x = g.pos.x + g.left(), y = g.pos.y - g.top();
      for (int r = 0; r < int(bitmap->rows); r++) {
        int row = y + r;
        // Rows above the stripe are skipped and the first one below it ends the glyph. As the
        // stripes together span just the image's rows, this also clips at the top and bottom
        // edges.
        if (row < rows.start) continue;
        if (row >= rows.end) break;
        blitRow(bitmap->buffer + size_t(r) * size_t(bitmap->pitch), bitmap->pitch, x, row);
      }
    }
  }

 protected:
  virtual void blitRow(const uint8_t* source, int pitch, int x, int row) const = 0;
  // Cuts the fraction off instead of rounding: 127.9 is stored as 127.
  void put(uint8_t* pixel, int k, double value) const { pixel[k] = static_cast<uint8_t>(static_cast<int>(value)); }
  // Mutable because operator() is const, and a const Mat would give out only const pixel pointers.
  mutable cv::Mat image_;
  // A reference, so the vector must live until parallel_for_ has returned.
  const std::vector<drawGlyph>& glyphs_;
  cv::Scalar color_;
};

class blitBlend : public GlyphBlit {
 public:
  using GlyphBlit::GlyphBlit;

 private:
  void blitRow(const uint8_t* source, int pitch, int x, int row) const override {
    const int channels = image_.channels();
    uint8_t* line = image_.ptr<uint8_t>(row);
    for (int c = 0; c < pitch; c++) {
      int v = source[c];
      int column = x + c;
      if (v == 0 || column < 0) continue;
      if (column >= image_.cols) break;
      // Coverage 51 gives alpha 0.2, so colour 200 over a pixel of 100 becomes 40 + 80 = 120.
      double alpha = v / 255.0;
      uint8_t* pixel = line + size_t(column) * size_t(channels);
      // With three channels all are written, with any other count only the first.
      for (int k = 0; k < (channels == 3 ? 3 : 1); k++) put(pixel, k, alpha * color_[k] + pixel[k] * (1.0 - alpha));
    }
  }
};

class blitMono : public GlyphBlit {
 public:
  using GlyphBlit::GlyphBlit;

 private:
  void blitRow(const uint8_t* source, int pitch, int x, int row) const override {
    const int channels = image_.channels();
    uint8_t* line = image_.ptr<uint8_t>(row);
    for (int c = 0; c < pitch; c++) {
      int b = source[c];
      if (b == 0) continue;
      for (int bit = 7; bit >= 0; bit--) {
        // One bit is one pixel, the highest bit leftmost: bit 5 of byte 1 falls on x + 8 + 2.
        int column = x + 8 * c + (7 - bit);
        if (column < 0) continue;
        if (column >= image_.cols) break;
        if (!((b >> bit) & 1)) continue;
        uint8_t* pixel = line + size_t(column) * size_t(channels);
        for (int k = 0; k < (channels == 3 ? 3 : 1); k++) put(pixel, k, color_[k]);
      }
    }
  }
};

// An outline coordinate in 26.6 to a pixel, rounded to the nearest (halves upwards).
int toPixel(double v) { return static_cast<int>(std::floor((v + 32.0) / 64.0)); }
// An x of 96 (1.5 pixels) becomes 2 and -96 becomes -1: floor keeps halves going upwards left of
// and above the image as well, where a plain cast would not.
cv::Point toPixel(const FT_Vector& v) { return {toPixel(double(v.x)), toPixel(double(v.y))}; }

// Drawn as an open line, because FreeType ends each contour with a segment back to its start.
// Clearing the points keeps the next contour from being joined to this one.
void flush(OutlineUserData* d) {
  if (d->points.empty()) return;
  cv::polylines(d->image, std::vector<std::vector<cv::Point>>{d->points}, false, d->color, d->thickness, d->lineType, 0);
  d->points.clear();
}

// A move begins a new contour, so the finished one is drawn first. A result other than 0 stops the
// decomposition and fails the assertion in drawOutline.
int mvFn(const FT_Vector* to, void* user) {
  auto* d = static_cast<OutlineUserData*>(user);
  if (!d) return 1;
  flush(d);
  if (!to) return 1;
  d->points.push_back(toPixel(*to));
  d->prevPoint = *to;
  return 0;
}

int lnFn(const FT_Vector* to, void* user) {
  auto* d = static_cast<OutlineUserData*>(user);
  if (!d || !to) return 1;
  d->points.push_back(toPixel(*to));
  d->prevPoint = *to;
  return 0;
}

// The points of a Bézier curve from the previous point through `controls` to `to`, cut into
// splitNumber segments, both ends included.
int curve(OutlineUserData* d, std::initializer_list<const FT_Vector*> controls, const FT_Vector* to) {
  std::vector<FT_Vector> p{d->prevPoint};
  for (const FT_Vector* c : controls) p.push_back(*c);
  p.push_back(*to);
  // Must be above 0, which setSplitNumber sees to, as it divides below. The default of 16 gives 17
  // points per curve.
  const int n = d->splitNumber;
  for (int j = 0; j <= n; j++) {
    double t = double(j) / n, u = 1.0 - t;
    double x, y;
    // Three points make a quadratic curve, four a cubic one. Halfway along a quadratic the weights
    // are 0.25, 0.5 and 0.25.
    if (p.size() == 3) {
      x = u * u * p[0].x + 2 * t * u * p[1].x + t * t * p[2].x;
      y = u * u * p[0].y + 2 * t * u * p[1].y + t * t * p[2].y;
    } else {
      x = u * u * u * p[0].x + 3 * t * u * u * p[1].x + 3 * t * t * u * p[2].x + t * t * t * p[3].x;
      y = u * u * u * p[0].y + 3 * t * u * u * p[1].y + 3 * t * t * u * p[2].y + t * t * t * p[3].y;
    }
    d->points.push_back({toPixel(std::floor(x)), toPixel(std::floor(y))});
  }
  d->prevPoint = *to;
  return 0;
}

int coFn(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<OutlineUserData*>(user);
  if (!d || !control || !to) return 1;
  return curve(d, {control}, to);
}

int cuFn(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  auto* d = static_cast<OutlineUserData*>(user);
  if (!d || !control1 || !control2 || !to) return 1;
  return curve(d, {control1, control2}, to);
}

class FreeTypeFontImpl : public FreeTypeFont {
 public:
  // The order is fixed: the cache needs the manager, which needs the library. The manager keeps
  // this object's address for Face_Requester. Its limit is one face, and the zeros leave the size
  // and byte limits at FreeType's defaults.
  FreeTypeFontImpl() {
    FT_Init_FreeType(&mLibrary);
    mHbBuffer = hb_buffer_create();
    mFn.move_to = mvFn;
    mFn.line_to = lnFn;
    mFn.conic_to = coFn;
    mFn.cubic_to = cuFn;
    mFn.shift = 0;
    mFn.delta = 0;
    FTC_Manager_New(mLibrary, 1, 0, 0, Face_Requester, this, &mCacheManager);
    FTC_ImageCache_New(mCacheManager, &mImageCache);
  }

  ~FreeTypeFontImpl() override {
    hb_buffer_destroy(mHbBuffer);
    // The cache holds its own reference on the face (see Face_Requester), so closing it leaves ours.
    FTC_Manager_Done(mCacheManager);
    // The face has to go before the library, since FT_Done_FreeType discards faces still open and
    // closing one afterwards would touch freed memory.
    bool closed = closeFace();
    bool shut = FT_Done_FreeType(mLibrary) == 0;
    // Nothing to log to before the plugin is loaded (the renderer's own tests).
    if (!ww) return;
    if (!closed) ww->MMechostr(16, "FreeTypeFont : the font face did not close\n");
    if (!shut) ww->MMechostr(16, "FreeTypeFont : the font library did not shut down\n");
  }

  bool loadFontData(cv::String fontFileName, int idx) override {
    return openFace([&] { return FT_New_Face(mLibrary, fontFileName.c_str(), idx, &mFace); });
  }

  // FreeType does not copy the buffer, so the caller must keep it alive as long as this font is
  // loaded.
  bool loadFontData(const char* pBuf, size_t bufSize, int idx) override {
    return openFace([&] {
      return FT_New_Memory_Face(mLibrary, reinterpret_cast<const FT_Byte*>(pBuf), FT_Long(bufSize), idx, &mFace);
    });
  }

  void setSplitNumber(int num) override {
    CV_Assert(num > 0);
    mSplitNumber = num;
  }

  void putText(cv::InputOutputArray _img, const cv::String& _text, cv::Point _org, int _fontHeight, cv::Scalar _color,
               int _thickness, int _line_type, bool _bottomLeftOrigin) override {
    CV_Assert(mIsFaceAvailable == true);
    CV_Assert((_img.empty() == false) && (_img.isMat() == true) && (_img.depth() == CV_8U) && (_img.dims() == 2));
    CV_Assert((_line_type == CV_AA) || (_line_type == 4) || (_line_type == 8));
    CV_Assert(_fontHeight >= 0);
    if (_text.empty() || _fontHeight == 0) return;
    setPixelSize(_fontHeight);
    cv::Mat image = _img.getMat();
    std::string text = shapingText(_text);
    // The sign picks the mode: 0 still draws outlines, and only negative values use bitmaps, where
    // the line type merely decides between blended and one-bit pixels.
    if (_thickness >= 0) {
      putTextOutline(image, text, _org, _fontHeight, _color, _thickness, _line_type, _bottomLeftOrigin);
    } else {
      putTextBitmap(image, text, _org, _fontHeight, _color, _thickness, _line_type == CV_AA, _bottomLeftOrigin);
    }
  }

  cv::Size getTextSize(const cv::String& _text, int _fontHeight, int _thickness, int* _baseLine) override {
    // Empty text returns before a font is needed and leaves *_baseLine untouched.
    if (_text.empty()) return {0, 0};
    CV_Assert(_fontHeight >= 0);
    if (_fontHeight == 0) return {0, 0};
    setPixelSize(_fontHeight);
    unsigned int count = 0;
    hb_glyph_info_t* info = shape(shapingText(_text), count);
    CV_Assert(info != NULL);
    mImageType = {faceId(), FT_UInt(_fontHeight), FT_UInt(_fontHeight), FT_LOAD_RENDER};
    // Starting at -_fontHeight makes the baseline result relative to the text's bottom. At height
    // 20, a glyph with left 1, top 14, 14 rows and pitch 10 spans x 1 to 11 and y -34 to -20.
    // *_baseLine is then -34, and the size is 11 x 15, or 14 x 16 at thickness 2.
    cv::Point pen(0, -_fontHeight);
    int xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
    for (unsigned int i = 0; i < count; i++) {
      FT_Glyph glyph = nullptr;
      // No node is asked for, so the glyph holds only until the next lookup; it is fully used
      // before that.
      CV_Assert(!FTC_ImageCache_Lookup(mImageCache, &mImageType, info[i].codepoint, &glyph, nullptr));
      FT_Glyph rendered = glyph;
      // The conversion replaces and frees the glyph it is given, so it works on a copy and the
      // cache's glyph stays whole.
      if (glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Glyph_Copy(glyph, &rendered) == 0) {
        FT_Glyph_To_Bitmap(&rendered, FT_RENDER_MODE_NORMAL, nullptr, 1);
      }
      // A glyph that cannot be rendered is left out here as it is left out of drawing.
      if (rendered->format == FT_GLYPH_FORMAT_BITMAP) {
        auto* bm = reinterpret_cast<FT_BitmapGlyph>(rendered);
        int left = pen.x + bm->left, top = pen.y - bm->top;
        yMin = std::min(yMin, top);
        yMax = std::max(yMax, top + int(bm->bitmap.rows));
        xMin = std::min(xMin, left);
        xMax = std::max(xMax, left + bm->bitmap.pitch);
      }
      if (rendered != glyph) FT_Done_Glyph(rendered);
      // Advances are 16.16 fixed point; the shift keeps whole pixels, the same step as in drawing.
      pen.x += int(glyph->advance.x >> 16);
      pen.y += int(glyph->advance.y >> 16);
    }
    // Still at their start values when no glyph gave a bitmap, which would make the differences
    // below overflow.
    if (xMin > xMax) return {0, 0};
    if (_baseLine) *_baseLine = yMin;
    int w = xMax - xMin, h = yMax - yMin;
    if (_thickness > 0) return {w + 2 * _thickness, h + _thickness};
    return {w + 1, h + 1};
  }

  // Back at 0 after each putText, because Release takes off every node that was counted.
  int heldCacheNodes() const override { return mHeldNodes; }

 private:
  static FT_Error Face_Requester(FTC_FaceID, FT_Library, FT_Pointer request, FT_Face* face) {
    auto* self = static_cast<FreeTypeFontImpl*>(request);
    // The cache closes the faces it was given; it gets a reference of its own, so that closing our
    // face stays ours to do.
    if (!self->mFace) return FT_Err_Invalid_Handle;
    FT_Reference_Face(self->mFace);
    *face = self->mFace;
    return 0;
  }

  // Face identifiers are never 0 (the cache reads 0 as none); one face is cached at a time.
  static FTC_FaceID faceId() { return reinterpret_cast<FTC_FaceID>(intptr_t(1)); }

  template <typename Open>
  bool openFace(Open&& open) {
    // No glyph of the face being closed may be handed out again under the same identifier.
    FTC_Manager_Reset(mCacheManager);
    // The old font goes before the new one is tried, so a failed load leaves none and putText
    // stops at its first assertion.
    bool closed = closeFace();
    mIsFaceAvailable = false;
    if (!closed) cv::error(cv::Error::StsAssert, "!FT_Done_Face(mFace)", CV_Func, __FILE__, __LINE__);
    if (open()) {
      mFace = nullptr;
      mHbFont = nullptr;
      return false;
    }
    mHbFont = hb_ft_font_create(mFace, nullptr);
    mIsFaceAvailable = mHbFont != nullptr;
    return mIsFaceAvailable;
  }

  // False when the library refused to close the face.
  bool closeFace() {
    // The HarfBuzz font uses the face without holding a reference on it, so it must be destroyed
    // first.
    if (mHbFont) hb_font_destroy(mHbFont);
    mHbFont = nullptr;
    if (!mFace) return true;
    FT_Face face = mFace;
    mFace = nullptr;
    return FT_Done_Face(face) == 0;
  }

  // The face's sizes belong to the cache: the cache's size of this height is made the active one
  // first, so that setting the pixel size never changes a size the cache keeps for another height.
  void setPixelSize(int _fontHeight) {
    if (mFace) {
      // The 1 marks width and height as pixels rather than points.
      FTC_ScalerRec scaler{faceId(), FT_UInt(_fontHeight), FT_UInt(_fontHeight), 1, 0, 0};
      FT_Size size = nullptr;
      FTC_Manager_LookupSize(mCacheManager, &scaler, &size);
    }
    // Without a face this call fails, and the assertion is what stops getTextSize, which does not
    // check mIsFaceAvailable.
    CV_Assert(!FT_Set_Pixel_Sizes(mFace, _fontHeight, _fontHeight));
  }

  // After shaping, codepoint holds a glyph index, not a character. Callers use only these indices
  // and move the pen by the cached glyph's advance, not by HarfBuzz's positions. The array belongs
  // to the buffer and is lost at the next call.
  hb_glyph_info_t* shape(const std::string& text, unsigned int& count) {
    hb_buffer_reset(mHbBuffer);
    hb_buffer_guess_segment_properties(mHbBuffer);
    hb_buffer_add_utf8(mHbBuffer, text.c_str(), -1, 0, -1);
    hb_shape(mHbFont, mHbBuffer, nullptr, 0);
    return hb_buffer_get_glyph_infos(mHbBuffer, &count);
  }

  void putTextOutline(cv::Mat& image, const std::string& text, cv::Point origin, int _fontHeight, cv::Scalar color,
                      int thickness, int lineType, bool bottomLeft) {
    unsigned int count = 0;
    hb_glyph_info_t* info = shape(text, count);
    CV_Assert(info != NULL);
    // drawOutline adds the height again. At y = 100 and height 20 the baseline is 100 with a
    // bottom left origin and 120 otherwise.
    if (bottomLeft) origin.y -= _fontHeight;
    OutlineUserData data{image, color, thickness, lineType, {0, 0}, mSplitNumber, {}};
    OutlineUserData* userData = &data;
    mImageType = {faceId(), FT_UInt(_fontHeight), FT_UInt(_fontHeight), 0};
    for (unsigned int i = 0; i < count; i++) {
      FT_Glyph glyph = nullptr;
      CV_Assert(!FTC_ImageCache_Lookup(mImageCache, &mImageType, info[i].codepoint, &glyph, nullptr));
      if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) drawOutline(reinterpret_cast<FT_OutlineGlyph>(glyph), origin,
                                                                _fontHeight, userData);
      origin.x += int(glyph->advance.x >> 16);
      origin.y += int(glyph->advance.y >> 16);
    }
  }

  void drawOutline(FT_OutlineGlyph outlineglyph, cv::Point origin, int fontHeight, OutlineUserData* userData) {
    // A private copy, because the flip and the shift would otherwise alter the outline kept in the
    // cache for later calls.
    FT_Outline outline;
    CV_Assert(!FT_Outline_New(mLibrary, outlineglyph->outline.n_points, outlineglyph->outline.n_contours, &outline));
    struct Done {
      FT_Library library;
      FT_Outline* outline;
      // Frees the copy also when one of the assertions below throws.
      ~Done() { FT_Outline_Done(library, outline); }
    } done{mLibrary, &outline};
    CV_Assert(!FT_Outline_Copy(&outlineglyph->outline, &outline));
    FT_Matrix flip{0x10000, 0, 0, -0x10000};
    // Turns y downwards as in the image. It must come before the translation, which would be
    // mirrored too.
    FT_Outline_Transform(&outline, &flip);
    FT_Outline_Translate(&outline, FT_Pos(origin.x) * 64, FT_Pos(origin.y + fontHeight) * 64);
    CV_Assert(!FT_Outline_Decompose(&outline, &mFn, (void*)userData));
    // The last contour has no move after it that would draw it.
    flush(userData);
  }

  void putTextBitmap(cv::Mat& image, const std::string& text, cv::Point origin, int _fontHeight, cv::Scalar color,
                     int _thickness, bool blend, bool bottomLeft) {
    CV_Assert(_thickness < 0);
    unsigned int count = 0;
    hb_glyph_info_t* info = shape(text, count);
    CV_Assert(info != NULL);
    if (!bottomLeft) origin.y += _fontHeight;
    mImageType = {faceId(), FT_UInt(_fontHeight), FT_UInt(_fontHeight), blend ? 4 : 0x20004};
    std::vector<drawGlyph> glyphs;
    // With room for all glyphs, push_back cannot fail between a node being referenced and being
    // recorded for Release.
    glyphs.reserve(count);
    // Every node referenced is released, whatever happens after its lookup.
    struct Release {
      std::vector<drawGlyph>& glyphs;
      int& held;
      FTC_Manager manager;
      ~Release() {
        for (drawGlyph& g : glyphs) {
          if (g.owned) FT_Done_Glyph(g.owned);
          if (g.anode) FTC_Node_Unref(g.anode, manager);
          if (g.anode) held--;
        }
      }
    } release{glyphs, mHeldNodes, mCacheManager};
    for (unsigned int i = 0; i < count; i++) {
      drawGlyph dGlyph;
      dGlyph.pos = origin;
      CV_Assert(!FTC_ImageCache_Lookup(mImageCache, &mImageType, info[i].codepoint, &dGlyph.glyph, &dGlyph.anode));
      if (dGlyph.anode) mHeldNodes++;
      glyphs.push_back(dGlyph);
      drawGlyph& g = glyphs.back();
      // If copying or converting fails, owned stays null and the glyph is not drawn, but the pen
      // still moves on by its advance.
      if (g.glyph->format != FT_GLYPH_FORMAT_BITMAP) {
        FT_Glyph copy = nullptr;
        if (FT_Glyph_Copy(g.glyph, &copy) == 0) {
          if (FT_Glyph_To_Bitmap(&copy, blend ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO, nullptr, 1) == 0) {
            g.owned = copy;
          } else {
            FT_Done_Glyph(copy);
          }
        }
      }
      origin.x += int(g.glyph->advance.x >> 16);
      origin.y += int(g.glyph->advance.y >> 16);
    }
    // These entries share their pointers with glyphs, which alone releases them, after
    // parallel_for_ has finished with all stripes.
    std::vector<drawGlyph> drawable;
    for (const drawGlyph& g : glyphs) {
      if (g.bitmap()) drawable.push_back(g);
    }
    if (blend) {
      cv::parallel_for_(cv::Range(0, image.rows), blitBlend(image, drawable, color));
    } else {
      cv::parallel_for_(cv::Range(0, image.rows), blitMono(image, drawable, color));
    }
  }

  FT_Library mLibrary = nullptr;
  FTC_Manager mCacheManager = nullptr;
  FTC_ImageCache mImageCache = nullptr;
  FTC_ImageTypeRec mImageType{};
  FT_Face mFace = nullptr;
  FT_Outline_Funcs mFn{};
  hb_buffer_t* mHbBuffer = nullptr;
  bool mIsFaceAvailable = false;
  int mSplitNumber = 16;
  hb_font_t* mHbFont = nullptr;
  int mHeldNodes = 0;
};

}  // namespace

std::shared_ptr<FreeTypeFont> createFreeTypeFont() { return std::make_shared<FreeTypeFontImpl>(); }

}  // namespace bt::freetype

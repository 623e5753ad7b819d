// SPdfDoc on libharu (see pdf_document.h). libharu reports errors through a C callback that must
// return into the library, so the handler only records the error; each operation checks it after
// every call that can fail.
#include "pdf_document.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "font_file.h"
#include "guards.h"
#include "image_file.h"
#include "image_limits.h"
#include "plugin_files.h"

// Wraps one libharu document, turning drawing calls given in millimetres into page operations.
// Callers add a page, draw on it and finally save; text picks its font and image files are decoded
// before anything is placed. Positions are resolved by AlignCoords in millimetres and only then
// converted by units(), whose scale matches the matrix that AddPage puts on each page it returns.
// Errors travel through one shared field: ErrorHandler sets it and failed() reads and clears it,
// so a skipped check would blame the next operation. A drawing that fails midway goes through
// closePage, which brings the page back to a state that accepts more drawing.
float MmtoDpi(float v) { return v / 25.4f * 72.0f; }
// Fixed at 72 points to the inch, whatever the document's resolution, because libharu gives page
// sizes in points: 72 points give 25.4 mm.
float DpiToMm(float v) { return v / 72.0f * 25.4f; }

// Red sits in the lowest byte, so 0x0080FF gives red 1.0, green 128/255 (about 0.502) and blue 0.
// Bits above the lowest 24 are ignored.
void ConvertColor(int colour, float& red, float& green, float& blue) {
  red = static_cast<float>(colour & 0xFF) / 255.0f;
  green = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  blue = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
}

// The result is in PDF coordinates, where y grows upwards and is the lower edge of the object.
// With top alignment on a page 297 high, an object 20 high at y 10 lands at 297 - 10 - 20 = 267.
// Without a flag for an axis, that coordinate stays as given, from the left or from the bottom.
void AlignCoords(int flags, float W, float H, float w, float h, float& x, float& y) {
  if (flags & PDF_ALIGN_RIGHT) x = W - x;
  if (flags & PDF_ALIGN_CENTER) x = W / 2 + x - w / 2;
  if (flags & PDF_ALIGN_TOP) y = H - y - h;
  if (flags & PDF_ALIGN_MIDDLE) y = H / 2 - h / 2 - y;
}

namespace {

// libharu's page sizes run from letter to the No. 10 envelope; its own check lets the end marker
// through and then reads past its table.
constexpr int PAGE_SIZES = HPDF_PAGE_SIZE_EOF;

}  // namespace

SPdfDoc::SPdfDoc(const std::string& title, const std::string& creator, const std::string& author,
                 unsigned resolution)
    : resolution_(resolution) {
  document_ = HPDF_New(ErrorHandler, this);
  // Leaves valid() false; the other methods pass document_ on without testing it, so the caller
  // has to check first.
  if (!document_) return;
  HPDF_SetInfoAttr(document_, HPDF_INFO_TITLE, title.c_str());
  HPDF_SetInfoAttr(document_, HPDF_INFO_CREATOR, creator.c_str());
  HPDF_SetInfoAttr(document_, HPDF_INFO_AUTHOR, author.c_str());
  HPDF_SetCompressionMode(document_, HPDF_COMP_ALL);
  // Drops an error from the settings above, so that the first real operation is not reported as
  // failed because of it.
  failed();
}

// Frees the pages, fonts and images too, so no HPDF_Page of this document may be used afterwards.
SPdfDoc::~SPdfDoc() {
  if (document_) HPDF_Free(document_);
}

void HPDF_STDCALL SPdfDoc::ErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  zelm::guardCallback("libharu", 0, [&] {
    ww->MMechostr(2, "SPdfDoc ERROR: error_no=%04X, detail_no=%u\n", static_cast<unsigned>(error),
                  static_cast<unsigned>(detail));
    // Only the latest error is kept; a second one before the next failed() overwrites the first,
    // though both are logged.
    if (user) static_cast<SPdfDoc*>(user)->error_ = error;
    return 0;
  });
}

bool SPdfDoc::failed() {
  if (error_ == HPDF_OK) return false;
  error_ = HPDF_OK;
  // libharu keeps its own error state as well and refuses further work while it is set, so
  // clearing error_ alone would not be enough.
  HPDF_ResetError(document_);
  return true;
}

void SPdfDoc::closePage(HPDF_Page page) {
  // The mode is read once, before anything is ended, and decides which of the two calls applies.
  // In page mode neither runs. The closing failed() swallows an error from the ending itself,
  // since the caller is already reporting failure.
  HPDF_UINT16 mode = HPDF_Page_GetGMode(page);
  if (mode == HPDF_GMODE_TEXT_OBJECT) HPDF_Page_EndText(page);
  if (mode == HPDF_GMODE_PATH_OBJECT) HPDF_Page_EndPath(page);
  failed();
}

HPDF_Page SPdfDoc::AddPage(int size, int direction) {
  // Checked before HPDF_AddPage, so a bad size or direction leaves no page behind in the document.
  if (size < 0 || size >= PAGE_SIZES || (direction != HPDF_PAGE_PORTRAIT && direction != HPDF_PAGE_LANDSCAPE)) {
    return nullptr;
  }
  HPDF_Page page = HPDF_AddPage(document_);
  if (failed() || !page) return nullptr;
  // Recorded so that owns() can recognise the page by its pointer alone.
  pages_.insert(page);
  float scale = 72.0f / static_cast<float>(resolution_);
  HPDF_Page_SetSize(page, static_cast<HPDF_PageSizes>(size), static_cast<HPDF_PageDirection>(direction));
  if (failed()) return nullptr;
  // Makes one user unit 1/resolution inch for everything drawn later. At resolution 144 the scale
  // is 0.5: units(25.4) gives 144 units, which the matrix turns back into 72 points, one inch.
  // Changing this without units() would misplace every drawing.
  HPDF_Page_Concat(page, scale, 0, 0, scale, 0, 0);
  return failed() ? nullptr : page;
}

float SPdfDoc::GetPageWidth(HPDF_Page page) { return DpiToMm(HPDF_Page_GetWidth(page)); }
float SPdfDoc::GetPageHeight(HPDF_Page page) { return DpiToMm(HPDF_Page_GetHeight(page)); }

bool SPdfDoc::SetPageMode(int mode) {
  // The number is cast without a range check here; the answer tells only whether libharu reported
  // an error.
  HPDF_SetPageMode(document_, static_cast<HPDF_PageMode>(mode));
  return !failed();
}

bool SPdfDoc::SetPageLayout(int layout) {
  HPDF_SetPageLayout(document_, static_cast<HPDF_PageLayout>(layout));
  return !failed();
}

bool SPdfDoc::LoadFontTTF(const std::string& path, std::string& name) {
  // A missing file is left to libharu, which reports it as such; a file that is no TrueType font
  // gets libharu's own error, a damaged one the refusal's line.
  std::string reason;
  if (std::ifstream(path).good()) {
    switch (checkTrueTypeFile(path, reason)) {
      case FontCheck::Sound:
        break;
      case FontCheck::NotTrueType:
        // Called directly so that the refusal is logged like an error from libharu; the failed()
        // after it clears the recorded error, which would otherwise spoil the next operation.
        ErrorHandler(HPDF_TTF_INVALID_FOMAT, 0, this);
        failed();
        return false;
      case FontCheck::Damaged:
        zelm::logRefusal("_LoadPdfTrueTypeFont", reason.c_str());
        return false;
    }
  }
  // HPDF_TRUE embeds the font in the document, so a reader needs no copy of its own.
  const char* loaded = HPDF_LoadTTFontFromFile(document_, path.c_str(), HPDF_TRUE);
  if (failed() || !loaded) {
    // The first font of a collection.
    loaded = HPDF_LoadTTFontFromFile2(document_, path.c_str(), 0, HPDF_TRUE);
    if (failed() || !loaded) return false;
  }
  // Set only on success. The string is libharu's name for the font, which callers then pass as
  // `font` to the text methods.
  name = loaded;
  return true;
}

HPDF_Font SPdfDoc::chooseFont(const std::string& name) {
  HPDF_Font font = HPDF_GetFont(document_, name.c_str(), encoding_.c_str());
  // An unknown font name is not a failure: the text is set in Helvetica with the same encoding,
  // after the handler has logged the miss. Null comes back only when Helvetica fails too, which is
  // where an encoding name that SetCharset stored unchecked shows up.
  if (failed() || !font) {
    font = HPDF_GetFont(document_, "Helvetica", encoding_.c_str());
    if (failed()) return nullptr;
  }
  return font;
}

bool SPdfDoc::GetTextWidth(HPDF_Page page, const std::string& text, const std::string& font, float size,
                           float& width) {
  HPDF_Font chosen = chooseFont(font);
  if (!chosen) return false;
  // Size and result go through points, so the width does not depend on the resolution: 10 mm is
  // set as about 28.35 points. The page keeps this font afterwards, which is harmless to
  // AddPageText because it sets its own.
  HPDF_Page_SetFontAndSize(page, chosen, MmtoDpi(size));
  if (failed()) return false;
  width = DpiToMm(HPDF_Page_TextWidth(page, text.c_str()));
  return !failed();
}

bool SPdfDoc::AddPageText(HPDF_Page page, const std::string& text, float x, float y, int colour,
                          const std::string& font, float size, int flags) {
  // Chosen before BeginText, so a missing font can return at once with no text object to close.
  HPDF_Font chosen = chooseFont(font);
  if (!chosen) return false;
  float red, green, blue;
  ConvertColor(colour, red, green, blue);
  HPDF_Page_BeginText(page);
  // From here each step has the form (call, !failed()): the call runs, then its error is checked.
  // Once ok is false the remaining calls are skipped and control falls to closePage.
  bool ok = !failed();
  // The width is measured at the size in millimetres, so it comes out in millimetres.
  ok = ok && (HPDF_Page_SetFontAndSize(page, chosen, size), !failed());
  ok = ok && (HPDF_Page_SetRGBFill(page, red, green, blue), !failed());
  float t = ok ? HPDF_Page_TextWidth(page, text.c_str()) : 0;
  ok = ok && !failed();
  if (ok) {
    float W = GetPageWidth(page), H = GetPageHeight(page);
    // The font size stands in for the height of the text. On a page 297 high, top alignment with y
    // 10 and size 10 puts the baseline at 277.
    AlignCoords(flags, W, H, t, size, x, y);
    // Sets the font a second time, now in page units, since the first size served only for
    // measuring.
    ok = (HPDF_Page_SetFontAndSize(page, chosen, units(size)), !failed());
    ok = ok && (HPDF_Page_TextOut(page, units(x), units(y), text.c_str()), !failed());
    ok = ok && (HPDF_Page_EndText(page), !failed());
  }
  if (!ok) closePage(page);
  return ok;
}

bool SPdfDoc::drawImage(HPDF_Page page, HPDF_Image image, float x, float y, float w, float h, int flags) {
  // Zero means the image's own size, one millimetre per pixel, and each side is decided
  // separately: w 100 and h 0 on an image 300 pixels high gives 100 x 300 mm, not a proportional
  // height.
  if (w == 0) w = static_cast<float>(HPDF_Image_GetWidth(image));
  if (h == 0) h = static_cast<float>(HPDF_Image_GetHeight(image));
  if (failed()) return false;
  AlignCoords(flags, GetPageWidth(page), GetPageHeight(page), w, h, x, y);
  HPDF_Page_DrawImage(page, image, units(x), units(y), units(w), units(h));
  if (!failed()) return true;
  closePage(page);
  return false;
}

bool SPdfDoc::AddPageImage(HPDF_Page page, const std::string& path, float x, float y, float w, float h, int flags) {
  DecodedImage picture;
  std::string reason;
  // Decoding comes first, so a refused file never reaches libharu and leaves the document
  // unchanged.
  if (!decodeImageFile(path, picture, reason)) {
    zelm::logRefusal("_AddPdfPageImage", reason.c_str());
    return false;
  }
  // A JPEG that can go in as it is keeps its own compression; any other picture goes in as pixels.
  HPDF_Image image = picture.jpeg.empty()
                         ? HPDF_LoadRawImageFromMem(document_, picture.rgb.data(), picture.width, picture.height,
                                                    HPDF_CS_DEVICE_RGB, 8)
                         : HPDF_LoadJpegImageFromMem(document_, picture.jpeg.data(),
                                                     static_cast<HPDF_UINT>(picture.jpeg.size()));
  if (failed() || !image) return false;
  if (!picture.alpha.empty()) {
    HPDF_Image mask = HPDF_LoadRawImageFromMem(document_, picture.alpha.data(), picture.width, picture.height,
                                               HPDF_CS_DEVICE_GRAY, 8);
    if (failed() || !mask) return false;
    // The opacities become a soft mask, a separate grey image of the same dimensions in which 0 is
    // transparent and 255 opaque. It has to be attached before the image is used with transparency
    // on the page.
    HPDF_Image_AddSMask(image, mask);
    if (failed()) return false;
  }
  return drawImage(page, image, x, y, w, h, flags);
}

bool SPdfDoc::AddPageBitmap(HPDF_Page page, const BitmapView& bitmap, float x, float y, float w, float h,
                            int flags) {
  // Has to come before the sizes below are computed, because the copying loop relies on the view's
  // dimensions and strides without further tests.
  if (!bitmapViewValid(bitmap)) return false;
  const size_t pixel = static_cast<size_t>(bitmap.bytesPerPixel);
  const size_t row = static_cast<size_t>(bitmap.width) * pixel;
  // libharu takes rows without padding, while the bitmap's rows start bytesPerLine apart. Five
  // pixels of 3 bytes take 15 bytes here even if the source row occupies 16.
  std::unique_ptr<HPDF_BYTE[]> packed(new HPDF_BYTE[row * static_cast<size_t>(bitmap.height)]);
  for (size_t line = 0; line < static_cast<size_t>(bitmap.height); line++) {
    const uint8_t* from = bitmap.pixels + line * static_cast<size_t>(bitmap.bytesPerLine);
    HPDF_BYTE* to = packed.get() + line * row;
    if (pixel == 1) {
      std::copy(from, from + row, to);
      continue;
    }
    // Blue, green, red in the bitmap; red, green, blue in the PDF.
    for (size_t i = 0; i < row; i += 3) {
      to[i] = from[i + 2];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i];
    }
  }
  // The last argument is bits per colour component, not per pixel: 24 bits over 3 bytes gives 8.
  HPDF_Image image = HPDF_LoadRawImageFromMem(document_, packed.get(), static_cast<HPDF_UINT>(bitmap.width),
                                              static_cast<HPDF_UINT>(bitmap.height),
                                              pixel == 3 ? HPDF_CS_DEVICE_RGB : HPDF_CS_DEVICE_GRAY,
                                              static_cast<HPDF_UINT>(bitmap.bitsPerPixel / bitmap.bytesPerPixel));
  if (failed() || !image) return false;
  return drawImage(page, image, x, y, w, h, flags);
}

// `shape` is the libharu function that builds the path, and a to d are its arguments, already in
// page units. Fill goes first so that the outline lies on top of it. With no fill and a line width
// of 0 nothing is drawn and the answer is true.
bool SPdfDoc::fillAndStroke(HPDF_Page page, bool filled, int fillColour, float lineWidth, int lineColour,
                            HPDF_STATUS (*shape)(HPDF_Page, float, float, float, float), float a, float b, float c,
                            float d) {
  float red, green, blue;
  bool ok = true;
  if (filled) {
    ConvertColor(fillColour, red, green, blue);
    ok = (HPDF_Page_SetRGBFill(page, red, green, blue), !failed());
    ok = ok && (shape(page, a, b, c, d), !failed());
    ok = ok && (HPDF_Page_Fill(page), !failed());
  }
  if (ok && lineWidth > 0) {
    ConvertColor(lineColour, red, green, blue);
    ok = (HPDF_Page_SetLineWidth(page, units(lineWidth)), !failed());
    ok = ok && (HPDF_Page_SetRGBStroke(page, red, green, blue), !failed());
    // The path is built again because Fill has consumed the first one; Stroke would otherwise have
    // nothing to paint.
    ok = ok && (shape(page, a, b, c, d), !failed());
    ok = ok && (HPDF_Page_Stroke(page), !failed());
  }
  if (!ok) closePage(page);
  return ok;
}

bool SPdfDoc::AddPageRectangle(HPDF_Page page, float x, float y, float w, float h, float lineWidth, int lineColour,
                               int fillColour, bool filled, int flags) {
  // Aligned in millimetres and converted afterwards; page size and coordinates must share a unit
  // here.
  AlignCoords(flags, GetPageWidth(page), GetPageHeight(page), w, h, x, y);
  return fillAndStroke(page, filled, fillColour, lineWidth, lineColour, HPDF_Page_Rectangle, units(x), units(y),
                       units(w), units(h));
}

bool SPdfDoc::AddPageEllipse(HPDF_Page page, float x, float y, float rx, float ry, float lineWidth, int lineColour,
                             int fillColour, bool filled, int flags) {
  // The centre is placed; the radii take no part in the alignment.
  AlignCoords(flags, GetPageWidth(page), GetPageHeight(page), 0, 0, x, y);
  return fillAndStroke(page, filled, fillColour, lineWidth, lineColour, HPDF_Page_Ellipse, units(x), units(y),
                       units(rx), units(ry));
}

bool SPdfDoc::AddPageLine(HPDF_Page page, float x1, float y1, float x2, float y2, float lineWidth, int colour) {
  float red, green, blue;
  ConvertColor(colour, red, green, blue);
  // There are no alignment flags: y is measured down from the top, so y1 = 10 on a page 297 high
  // becomes 287 from the bottom.
  float H = GetPageHeight(page);
  bool ok = (HPDF_Page_SetLineWidth(page, units(lineWidth)), !failed());
  ok = ok && (HPDF_Page_SetRGBStroke(page, red, green, blue), !failed());
  ok = ok && (HPDF_Page_MoveTo(page, units(x1), units(H - y1)), !failed());
  ok = ok && (HPDF_Page_LineTo(page, units(x2), units(H - y2)), !failed());
  ok = ok && (HPDF_Page_Stroke(page), !failed());
  // MoveTo opens a path, so a failure after it would leave the page refusing other drawing until
  // the path is ended.
  if (!ok) closePage(page);
  return ok;
}

bool SPdfDoc::SaveToFile(const std::string& path, std::string& error) {
  HPDF_SaveToStream(document_);
  if (failed()) {
    error = "libharu could not write the document";
    return false;
  }
  HPDF_UINT32 size = HPDF_GetStreamSize(document_);
  std::string bytes(size, '\0');
  // Rewinds the stream, so that the read starts at the document's first byte.
  HPDF_ResetStream(document_);
  // Exactly the stream's size: asking for more reports the stream's end as an error.
  if (size) HPDF_ReadFromStream(document_, reinterpret_cast<HPDF_BYTE*>(&bytes[0]), &size);
  // The read replaces `size` with the number of bytes delivered, so comparing it with the buffer
  // catches a short read. An empty document is refused too, before the target file is touched.
  if (failed() || size != bytes.size() || size == 0) {
    error = "libharu could not read the document back";
    return false;
  }
  return zelm::writeFileAtomically(path, bytes, error);
}

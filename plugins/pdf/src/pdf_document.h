// SPdfDoc: one libharu document whose pages scripts draw on in millimetres. Every operation answers
// false (or null) when libharu reported an error during it; the error is logged once by the
// document's handler and cleared, so the document stays usable. The PDF natives call these.
#pragma once

#include <hpdf.h>

#include <string>
#include <unordered_set>

#include "bitmap_view.h"

// Alignment flags of the drawing operations; 0 is left, measured from the bottom.
enum PdfAlign { PDF_ALIGN_RIGHT = 1, PDF_ALIGN_CENTER = 2, PDF_ALIGN_TOP = 4, PDF_ALIGN_BOTTOM = 8, PDF_ALIGN_MIDDLE = 16 };

float MmtoDpi(float v);
float DpiToMm(float v);
// A colour 0xBBGGRR as red, green and blue in 0..1.
void ConvertColor(int colour, float& red, float& green, float& blue);
// Resolves the flags for an object of w x h at (x, y) on a page of W x H, all in millimetres.
void AlignCoords(int flags, float W, float H, float w, float h, float& x, float& y);

class SPdfDoc {
 public:
  SPdfDoc(const std::string& title, const std::string& creator, const std::string& author, unsigned resolution);
  ~SPdfDoc();
  SPdfDoc(const SPdfDoc&) = delete;
  SPdfDoc& operator=(const SPdfDoc&) = delete;

  // False when libharu could not make the document.
  bool valid() const { return document_ != nullptr; }
  // True for pages that this document made.
  bool owns(HPDF_Page page) const { return pages_.count(page) != 0; }

  HPDF_Page AddPage(int size, int direction);
  float GetPageWidth(HPDF_Page page);
  float GetPageHeight(HPDF_Page page);
  void SetCharset(const std::string& name) { encoding_ = name; }
  bool SetPageMode(int mode);
  bool SetPageLayout(int layout);
  // The name under which the embedded font is then chosen; false when the file is no font.
  bool LoadFontTTF(const std::string& path, std::string& name);
  bool GetTextWidth(HPDF_Page page, const std::string& text, const std::string& font, float size, float& width);
  bool AddPageText(HPDF_Page page, const std::string& text, float x, float y, int colour, const std::string& font,
                   float size, int flags);
  bool AddPageImage(HPDF_Page page, const std::string& path, float x, float y, float w, float h, int flags);
  bool AddPageBitmap(HPDF_Page page, const BitmapView& bitmap, float x, float y, float w, float h, int flags);
  bool AddPageRectangle(HPDF_Page page, float x, float y, float w, float h, float lineWidth, int lineColour,
                        int fillColour, bool filled, int flags);
  bool AddPageEllipse(HPDF_Page page, float x, float y, float rx, float ry, float lineWidth, int lineColour,
                      int fillColour, bool filled, int flags);
  bool AddPageLine(HPDF_Page page, float x1, float y1, float x2, float y2, float lineWidth, int colour);
  // Writes the whole document to the path, or leaves whatever stood there; `error` says why not.
  bool SaveToFile(const std::string& path, std::string& error);

  static void HPDF_STDCALL ErrorHandler(HPDF_STATUS error, HPDF_STATUS detail, void* user);

 private:
  // True (and the error cleared) when libharu reported an error since the last check.
  bool failed();
  // After a failure: ends an open text or path so that the page takes the next drawing.
  void closePage(HPDF_Page page);
  HPDF_Font chooseFont(const std::string& name);
  // Millimetres to page units.
  float units(float mm) const { return mm * static_cast<float>(resolution_) / 25.4f; }
  bool drawImage(HPDF_Page page, HPDF_Image image, float x, float y, float w, float h, int flags);
  bool fillAndStroke(HPDF_Page page, bool filled, int fillColour, float lineWidth, int lineColour,
                     HPDF_STATUS (*shape)(HPDF_Page, float, float, float, float), float a, float b, float c, float d);

  HPDF_Doc document_ = nullptr;
  std::string encoding_ = "StandardEncoding";
  unsigned resolution_;
  HPDF_STATUS error_ = HPDF_OK;
  std::unordered_set<HPDF_Page> pages_;
};

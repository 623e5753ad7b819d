// The renderer of TrueType and OpenType fonts: one face shaped with HarfBuzz, glyphs from FreeType's
// cache, drawn into 8-bit matrices as outlines, 1-bit or blended bitmaps. File fonts own one each.
#pragma once

#include <memory>

#include "opencv_pch.h"

namespace bt::freetype {

class FreeTypeFont : public cv::Algorithm {
 public:
  // Opens face `idx` of a font file, or of a font image in memory that the caller keeps alive while
  // it is loaded; false when it cannot be opened (the renderer is then without a face).
  virtual bool loadFontData(cv::String fontFileName, int idx) = 0;
  virtual bool loadFontData(const char* pBuf, size_t bufSize, int idx) = 0;
  // Segments each curve of an outline is cut into in outline mode (above 0).
  virtual void setSplitNumber(int num) = 0;
  // Draws one line. Thickness >= 0 draws outlines, below 0 filled glyphs (blended with line type 16,
  // solid with 4 or 8). Without `bottomLeftOrigin` the origin is the top left of a line one font
  // height tall, with it the left end of the baseline. The text is UTF-8 when it is valid UTF-8,
  // else ISO 8859-1, as in getTextSize.
  virtual void putText(cv::InputOutputArray img, const cv::String& text, cv::Point org, int fontHeight,
                       cv::Scalar color, int thickness, int line_type, bool bottomLeftOrigin) = 0;
  virtual cv::Size getTextSize(const cv::String& text, int fontHeight, int thickness, int* baseLine) = 0;
  // Cache nodes still held by drawing; 0 between calls.
  virtual int heldCacheNodes() const = 0;
};

std::shared_ptr<FreeTypeFont> createFreeTypeFont();

// The text as UTF-8: itself when valid UTF-8, else each byte read as one ISO 8859-1 character.
std::string shapingText(const std::string& text);

}  // namespace bt::freetype

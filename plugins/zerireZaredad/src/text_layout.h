// The geometry of the text natives: measuring with either kind of font, line breaks, word wrapping,
// block sizes, area heights, the placing of lines in an area and the anchor of a line at a point.
#pragma once

#include <string>
#include <vector>

#include "text_fonts.h"

enum : int32_t {
  BT_TEXT_HORIZ_MASK = 3,
  BT_TEXT_HORIZ_LEFT = 0,
  BT_TEXT_HORIZ_RIGHT = 1,
  BT_TEXT_HORIZ_CENTERED = 2,
  BT_TEXT_HORIZ_JUSTIFIED = 3,
  BT_TEXT_VERT_MASK = 12,
  BT_TEXT_VERT_TOP = 0,
  BT_TEXT_VERT_CENTER = 4,
  BT_TEXT_VERT_BOTTOM = 8,
  BT_TEXT_WORD_WRAP = 16,
};

// The size of one line in the font; may throw cv::Exception.
cv::Size measureText(const ObjBTFont& font, const std::string& text);
// Draws one line with its baseline's left end at `origin`; may throw cv::Exception.
void drawTextLine(cv::Mat& surface, const ObjBTFont& font, const std::string& text, cv::Point origin,
                  const cv::Scalar& colour);

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
// The fields of `text` between `separator` bytes, as a stream reads delimited fields.
std::vector<std::string> splitFields(const std::string& text, char separator);
std::vector<std::string> word_wrap(std::string text, const ObjBTFont& font, int maxWidth, int wrap);

cv::Size textBlockSize(const ObjBTFont& font, const std::string& text);
int textAreaHeight(const ObjBTFont& font, const std::string& text, int areaWidth, int flags);

struct PlacedLine {
  std::string text;
  cv::Point origin;
};
// The lines to draw in an area of `areaSize`, with their origins in the area's coordinates.
std::vector<PlacedLine> layoutTextArea(const ObjBTFont& font, const std::string& text, cv::Size areaSize,
                                       cv::Point offset, int flags);
// The line drawn at a point, its breaks turned into spaces, and its origin.
PlacedLine anchorTextLine(const ObjBTFont& font, const std::string& text, cv::Point point, int flags);

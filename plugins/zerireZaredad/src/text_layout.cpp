// The text geometry of the text natives (see text_layout.h).
#include "text_layout.h"

// The extent below the baseline is not reported: one branch passes nullptr for it, the other drops
// it in a local. Heights therefore suit placing a baseline, not boxing descenders.
cv::Size measureText(const ObjBTFont& font, const std::string& text) {
  if (font.isFreeType) return font.renderer->getTextSize(text, font.fontHeight, font.thickness, nullptr);
  int baseline = 0;
  return cv::getTextSize(text, font.face, double(font.scale), font.thickness, &baseline);
}

// Both branches take the origin as the left end of the baseline, yet their last flags differ: true
// asks the FreeType renderer for that origin, while true in cv::putText would turn the text upside
// down.
void drawTextLine(cv::Mat& surface, const ObjBTFont& font, const std::string& text, cv::Point origin,
                  const cv::Scalar& colour) {
  if (font.isFreeType) {
    font.renderer->putText(surface, text, origin, font.fontHeight, colour, font.thickness, font.lineType, true);
  } else {
    cv::putText(surface, text, origin, font.face, double(font.scale), colour, font.thickness, font.lineType, false);
  }
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Stepping past the inserted text keeps a `to` that contains `from` from matching again: "aaa"
    // with "a" to "aa" ends at six letters instead of growing forever.
    at += to.size();
  }
  return text;
}

std::vector<std::string> splitFields(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  // A separator at the very end leaves `start` at the size and ends the loop, so "a\n" gives one
  // field, "\n" one empty field and "" none.
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

namespace {

// "\r\n" must go first; replacing "\r" first would turn one Windows break into two. Lone "\n"
// bytes pass through untouched.
std::string unifyBreaks(const std::string& text, const std::string& to) {
  return ReplaceAll(ReplaceAll(text, "\r\n", to), "\r", to);
}

// A line that cannot be measured counts as width 0, which passes the fit test in word_wrap, whose
// width is at least 1.
int widthOrFits(const ObjBTFont& font, const std::string& line) {
  try {
    return measureText(font, line).width;
  } catch (const cv::Exception&) {
    return 0;
  }
}

std::string joined(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string line;
  for (size_t i = from; i < to; i++) line += (i > from ? " " : "") + words[i];
  return line;
}

}  // namespace

// Each paragraph is filled greedily: words are added until the line is too wide, then the last one
// moves to the next line. With `wrap` zero a paragraph stays one line, however wide.
std::vector<std::string> word_wrap(std::string text, const ObjBTFont& font, int maxWidth, int wrap) {
  text = unifyBreaks(text, "\n");
  const int width = maxWidth < 1 ? 1 : maxWidth;
  std::vector<std::string> lines;
  for (const std::string& paragraph : splitFields(text, '\n')) {
    std::vector<std::string> words = splitFields(paragraph, ' ');
    // Tabs are widened after the split at spaces, so a tab never becomes a place to break.
    for (std::string& word : words) word = ReplaceAll(word, "\t", "  ");
    const size_t n = words.size();
    if (!wrap) {
      lines.push_back(joined(words, 0, n));
      continue;
    }
    size_t start = 0;
    for (;;) {
      size_t j = start, count = 0;
      std::string line;
      bool ended = false;
      for (;;) {
        // Reached when the words run out. An empty paragraph has n = 0 and lands here at once,
        // giving its empty line.
        if (j == n) {
          lines.push_back(line);
          ended = true;
          break;
        }
        line += (count > 0 ? " " : "") + words[j];
        j++;
        count++;
        if (widthOrFits(font, line) <= width) continue;
        if (count > 1) {
          // The word just added is too much. For three words where two fit, j and count are 3:
          // words 0 and 1 are pushed and the next line starts at word 2.
          start = j - 1;
          lines.push_back(joined(words, j - count, j - 1));
        } else if (n == 1) {
          lines.push_back(line);
          ended = true;
        } else {
          // A single word too wide stays whole. If it was the last of several, `start` equals n
          // and the next round pushes an empty line.
          start = j;
          lines.push_back(line);
        }
        break;
      }
      if (ended) break;
    }
  }
  return lines;
}

cv::Size textBlockSize(const ObjBTFont& font, const std::string& text) {
  std::vector<std::string> lines = splitFields(unifyBreaks(text, "\n"), '\n');
  int maxWidth = 0;
  for (const std::string& line : lines) {
    // Empty lines add no width but still count in the height below.
    if (!line.empty()) maxWidth = std::max(maxWidth, widthOrFits(font, line));
  }
  return {maxWidth + 2 * font.margin, int(lines.size()) * font.lineHeight() + 2 * font.margin};
}

int textAreaHeight(const ObjBTFont& font, const std::string& text, int areaWidth, int flags) {
  if (text.empty()) return font.lineHeight();
  const int wrap = flags & BT_TEXT_WORD_WRAP;
  std::vector<std::string> lines = word_wrap(text, font, areaWidth - 2 * font.margin, wrap);
  // Without wrapping the height covers one line, matching layoutTextArea, which then places no
  // more than the first.
  return 2 * font.margin + (wrap ? int(lines.size()) : 1) * font.lineHeight();
}

std::vector<PlacedLine> layoutTextArea(const ObjBTFont& font, const std::string& text, cv::Size areaSize,
                                       cv::Point offset, int flags) {
  const int wrap = flags & BT_TEXT_WORD_WRAP;
  std::vector<std::string> lines = word_wrap(text, font, areaSize.width - 2 * font.margin, wrap);
  const int lh = font.lineHeight(), refH = font.refSize.height, m = font.margin;
  const int total = int(lines.size()) * lh;
  int d = 0;
  switch (flags & BT_TEXT_VERT_MASK) {
    case BT_TEXT_VERT_TOP:
      d = refH + m;
      break;
    case BT_TEXT_VERT_CENTER:
      // The result is a baseline, hence refH. For a height of 200, lh 20, refH 14 and two lines:
      // 100 + 14 - 20 = 94.
      d = total < areaSize.height ? areaSize.height / 2 + refH - total / 2 : lh;
      break;
    case BT_TEXT_VERT_BOTTOM:
      d = total < areaSize.height ? refH + areaSize.height - m - total : lh;
      break;
    default:
      d = 0;
  }
  std::vector<PlacedLine> placed;
  const size_t considered = wrap ? lines.size() : std::min<size_t>(lines.size(), 1);
  for (size_t i = 0; i < considered; i++) {
    const std::string& line = lines[i];
    // The index counts skipped empty lines too, so a blank line keeps its gap.
    int y = offset.y + d + int(i) * lh;
    if (line.empty() || y >= areaSize.height) continue;
    int w = 10;
    try {
      w = measureText(font, line).width;
    } catch (const cv::Exception&) {
    }
    int x = m;
    if ((flags & BT_TEXT_HORIZ_MASK) == BT_TEXT_HORIZ_RIGHT) x = areaSize.width - w - m;
    // Justified text matches neither test and stays at the left margin here, whereas
    // anchorTextLine centres it.
    if ((flags & BT_TEXT_HORIZ_MASK) == BT_TEXT_HORIZ_CENTERED) x = areaSize.width / 2 - w / 2;
    placed.push_back({line, {x + offset.x, y}});
  }
  return placed;
}

PlacedLine anchorTextLine(const ObjBTFont& font, const std::string& text, cv::Point point, int flags) {
  std::string line = ReplaceAll(unifyBreaks(text, " "), "\n", " ");
  // These values stand in when measuring throws, so the line still gets an origin.
  cv::Size size(10, 10);
  try {
    size = measureText(font, line);
  } catch (const cv::Exception&) {
  }
  int x = point.x;
  int horizontal = flags & BT_TEXT_HORIZ_MASK;
  if (horizontal == BT_TEXT_HORIZ_RIGHT) x = point.x - size.width;
  if (horizontal == BT_TEXT_HORIZ_CENTERED || horizontal == BT_TEXT_HORIZ_JUSTIFIED) x = point.x - size.width / 2;
  int vertical = flags & BT_TEXT_VERT_MASK;
  // The point is the top edge by default, so the baseline lies one text height lower; with bottom
  // alignment the point is the baseline itself.
  int y = point.y + size.height;
  if (vertical == BT_TEXT_VERT_CENTER) y = point.y + size.height / 2;
  if (vertical == BT_TEXT_VERT_BOTTOM) y = point.y;
  return {line, {x, y}};
}

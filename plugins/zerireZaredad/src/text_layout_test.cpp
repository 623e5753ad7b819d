// The text geometry: replacing, splitting, word wrapping, block sizes, area heights, the placing of
// lines in an area and the anchor of a line at a point, measured with a built-in font.
#include "text_layout.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

class TextLayout : public testing::Test {
 protected:
  std::unique_ptr<ObjBTFont> font = makeBuiltinFont("arial", FontRequest{});
  int width(const std::string& text) const { return measureText(*font, text).width; }
};

TEST_F(TextLayout, ReplaceAllNeverRescansWhatItInserted) {
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  EXPECT_EQ(ReplaceAll("a\r\n\r\nb", "\r\n", "\n"), "a\n\nb");
  EXPECT_EQ(ReplaceAll("x\ty", "\t", "  "), "x  y");
  EXPECT_EQ(ReplaceAll("none", "z", "zz"), "none");
}

TEST_F(TextLayout, SplittingReadsFieldsAsAStreamDoes) {
  struct Case {
    std::string text;
    Lines fields;
  } cases[] = {{"", {}}, {"\n", {""}}, {"a", {"a"}}, {"a\n", {"a"}}, {"a\n\nb", {"a", "", "b"}}, {"\na", {"", "a"}}};
  for (const Case& c : cases) EXPECT_EQ(splitFields(c.text, '\n'), c.fields) << c.text;
}

TEST_F(TextLayout, WordWrapWithoutWrappingKeepsParagraphsAndSpaces) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"word\n", {"word"}},
      {"one\r\n\r\ntwo", {"one", "", "two"}},
      {"old\rmac", {"old", "mac"}},
      {"two  spaces", {"two  spaces"}},
      {"trailing ", {"trailing"}},
      {" leading", {" leading"}},
      {"tab\tbed", {"tab  bed"}},
  };
  for (const Case& c : cases) EXPECT_EQ(word_wrap(c.text, *font, 1000, 0), c.lines) << c.text;
}

TEST_F(TextLayout, WordWrapFillsLinesGreedily) {
  const int twoWords = width("word word");
  // Room for two words but not three.
  EXPECT_EQ(word_wrap("word word word word word", *font, twoWords + 2, 1), (Lines{"word word", "word word", "word"}));
  EXPECT_EQ(word_wrap("alpha beta\ngamma", *font, 10000, 1), (Lines{"alpha beta", "gamma"}));
  EXPECT_EQ(word_wrap("", *font, 100, 1), Lines{});
  EXPECT_EQ(word_wrap("\n", *font, 100, 1), Lines{""});
  // A word wider than the width stays whole; as a paragraph's last of several, an empty line follows.
  EXPECT_EQ(word_wrap("extraordinarily", *font, 20, 1), Lines{"extraordinarily"});
  EXPECT_EQ(word_wrap("ab extraordinarily", *font, width("ab") + 2, 1), (Lines{"ab", "extraordinarily", ""}));
  // Width 0 counts as 1: every word on its own line, an empty line closing the paragraph.
  EXPECT_EQ(word_wrap("a b c", *font, 0, 1), (Lines{"a", "b", "c", ""}));
  EXPECT_EQ(word_wrap("a b c", *font, -5, 1), (Lines{"a", "b", "c", ""}));
  // Two spaces leave an empty word, which costs one space where it lands.
  EXPECT_EQ(word_wrap("a  b", *font, 10000, 1), Lines{"a  b"});
  EXPECT_EQ(word_wrap("tab\tbed x", *font, 10000, 1), Lines{"tab  bed x"});
}

TEST_F(TextLayout, BlockSizesCountLinesAndTheWidestLine) {
  const int m = font->margin, lh = font->lineHeight();
  EXPECT_EQ(textBlockSize(*font, "Hello"), cv::Size(width("Hello") + 2 * m, lh + 2 * m));
  EXPECT_EQ(textBlockSize(*font, ""), cv::Size(2 * m, 2 * m));
  EXPECT_EQ(textBlockSize(*font, "word\n\nword").height, 3 * lh + 2 * m);
  EXPECT_EQ(textBlockSize(*font, "a\r\nwider line").width, width("wider line") + 2 * m);
  EXPECT_EQ(lh, std::abs(font->thickness) + int(float(font->refSize.height) * font->lineSpacing));
}

TEST_F(TextLayout, AreaHeightsCountWrappedLinesOrOnlyTheFirst) {
  const int m = font->margin, lh = font->lineHeight();
  EXPECT_EQ(textAreaHeight(*font, "", 100, BT_TEXT_WORD_WRAP), lh);
  EXPECT_EQ(textAreaHeight(*font, "one\ntwo\nthree", 1000, 0), 2 * m + lh);
  EXPECT_EQ(textAreaHeight(*font, "one\ntwo\nthree", 1000, BT_TEXT_WORD_WRAP), 2 * m + 3 * lh);
  const int twoWords = width("word word");
  EXPECT_EQ(textAreaHeight(*font, "word word word word", twoWords + 2 * m + 2, BT_TEXT_WORD_WRAP), 2 * m + 2 * lh);
}

TEST_F(TextLayout, AreaLinesStartAtTheBaselineOfTheirVerticalPlace) {
  const int m = font->margin, lh = font->lineHeight(), refH = font->refSize.height;
  const cv::Size area(300, 200);
  const cv::Point offset(5, -3);
  const int wrap = BT_TEXT_WORD_WRAP;
  struct Case {
    int flags;
    int firstBaseline;
  } cases[] = {
      {BT_TEXT_VERT_TOP, refH + m},
      {BT_TEXT_VERT_CENTER, 200 / 2 + refH - 2 * lh / 2},
      {BT_TEXT_VERT_BOTTOM, refH + 200 - m - 2 * lh},
      {BT_TEXT_VERT_MASK, 0},
  };
  for (const Case& c : cases) {
    std::vector<PlacedLine> lines = layoutTextArea(*font, "first\nsecond", area, offset, c.flags | wrap);
    ASSERT_EQ(lines.size(), 2u) << c.flags;
    EXPECT_EQ(lines[0].origin, cv::Point(m + 5, c.firstBaseline - 3)) << c.flags;
    EXPECT_EQ(lines[1].origin.y, lines[0].origin.y + lh);
  }
  // A text taller than the area starts one line height down, centred or at the bottom alike.
  const std::string tall = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12";
  for (int vertical : {BT_TEXT_VERT_CENTER, BT_TEXT_VERT_BOTTOM}) {
    std::vector<PlacedLine> lines = layoutTextArea(*font, tall, {100, 3 * lh}, {0, 0}, vertical | wrap);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].origin.y, lh);
    // Lines whose baseline falls below the area are left out.
    for (const PlacedLine& line : lines) EXPECT_LT(line.origin.y, 3 * lh);
  }
}

TEST_F(TextLayout, AreaLinesAreAlignedAndEmptyOnesSkipped) {
  const int m = font->margin;
  const cv::Size area(300, 200);
  const int w = width("line");
  struct Case {
    int flags;
    int x;
  } cases[] = {{BT_TEXT_HORIZ_LEFT, m},
               {BT_TEXT_HORIZ_RIGHT, 300 - w - m},
               {BT_TEXT_HORIZ_CENTERED, 150 - w / 2},
               {BT_TEXT_HORIZ_JUSTIFIED, m}};
  for (const Case& c : cases) {
    std::vector<PlacedLine> lines = layoutTextArea(*font, "line\n\nline", area, {0, 0}, c.flags | BT_TEXT_WORD_WRAP);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].origin.x, c.x) << c.flags;
    EXPECT_EQ(lines[1].origin.y - lines[0].origin.y, 2 * font->lineHeight());
  }
  // Without wrapping only the first line is laid out.
  std::vector<PlacedLine> first = layoutTextArea(*font, "one\ntwo", area, {0, 0}, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].text, "one");
}

TEST_F(TextLayout, ALineAtAPointIsAnchoredByTheFlags) {
  const cv::Size size = measureText(*font, "a b c");
  const cv::Point p(100, 50);
  struct Case {
    int flags;
    cv::Point origin;
  } cases[] = {
      {0, {100, 50 + size.height}},
      {BT_TEXT_HORIZ_RIGHT | BT_TEXT_VERT_BOTTOM, {100 - size.width, 50}},
      {BT_TEXT_HORIZ_CENTERED | BT_TEXT_VERT_CENTER, {100 - size.width / 2, 50 + size.height / 2}},
      {BT_TEXT_HORIZ_JUSTIFIED | BT_TEXT_VERT_MASK, {100 - size.width / 2, 50 + size.height}},
  };
  for (const Case& c : cases) {
    PlacedLine line = anchorTextLine(*font, "a\r\nb\nc", p, c.flags);
    EXPECT_EQ(line.text, "a b c");
    EXPECT_EQ(line.origin, c.origin) << c.flags;
  }
}

}  // namespace

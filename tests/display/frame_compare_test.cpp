// Tests of framesMatch on pictures written here: sizes, the fuzz and the share of differing pixels,
// missing or unreadable files, the kept difference image, and rewriting references.
#include "frame_compare.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks framesMatch against small pictures painted into a temporary folder that is made for each
// test and removed after it. SetUp writes a red 100x100 reference, then a test writes its own
// picture, compares the two and looks at the result and its message. ZELM_UPDATE_FRAMES belongs to
// the whole process and turns comparing into rewriting, so it is cleared on both sides of a test.
struct Rgb {
  uint8_t r, g, b;
};
// The right and bottom edges are excluded, so {0, 0, 4, 5} covers 20 pixels. It must lie within
// the picture, as its pixels are indexed without a bounds check.
struct Rect {
  int x, y, w, h;
  Rgb colour;
};

// A binary PPM of one colour with rectangles painted over it.
void writeImage(const std::string& path, int width, int height, Rgb base, const std::vector<Rect>& rects = {}) {
  std::vector<Rgb> pixels(static_cast<size_t>(width) * height, base);
  // Painted in order, so a later rectangle covers an earlier one.
  for (const Rect& rect : rects) {
    for (int y = rect.y; y < rect.y + rect.h; y++) {
      for (int x = rect.x; x < rect.x + rect.w; x++) pixels[static_cast<size_t>(y) * width + x] = rect.colour;
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  // The pixels go out as they lie in memory: Rgb is three single bytes without padding, the layout
  // P6 expects. A 100x100 picture is 30000 bytes.
  out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * sizeof(Rgb)));
}

constexpr Rgb RED{255, 0, 0};
// Red is 10 of 255 lower, about 3.9 %, so a fuzz of 5 % accepts it while the default one is
// expected to refuse it.
constexpr Rgb DARKER_RED{245, 0, 0};
constexpr Rgb BLUE{0, 0, 255};

class FrameCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value inherited from the shell would make the comparisons overwrite their reference and
    // pass.
    unsetenv("ZELM_UPDATE_FRAMES");
    // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/zelm-frames-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    writeImage(path("reference.ppm"), 100, 100, RED);
  }
  void TearDown() override {
    unsetenv("ZELM_UPDATE_FRAMES");
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::string dir;
};

// The height is 100 for each row, so at width 100 one pixel is 0.01 % of the picture.
struct Row {
  const char* what;
  int width;
  std::vector<Rect> rects;
  Rgb base;
  FrameTolerance tolerance;
  const char* failure;  // a part of the failure's message, or null for a match
};

TEST_F(FrameCompareTest, ComparesSizesThenTheShareOfPixelsBeyondTheFuzz) {
  // One pixel is 0.01 %, under the default 0.1 %. Twenty are 0.2 %, which fails by default and
  // passes once 0.5 % is allowed.
  const std::vector<Row> rows = {
      {"the same pixels", 100, {}, RED, {}, nullptr},
      {"one pixel of 10000", 100, {{5, 5, 1, 1, BLUE}}, RED, {}, nullptr},
      {"twenty pixels", 100, {{0, 0, 4, 5, BLUE}}, RED, {}, "20 of 10000 pixels differ (0.200 %, above 0.1 %)"},
      {"twenty pixels, half a percent allowed", 100, {{0, 0, 4, 5, BLUE}}, RED, {2, 0.5}, nullptr},
      {"a slightly darker colour", 100, {}, DARKER_RED, {}, "10000 of 10000 pixels differ"},
      {"a slightly darker colour within 5 %", 100, {}, DARKER_RED, {5, 0.1}, nullptr},
      {"one column more", 101, {}, RED, {}, "size 101x100, expected 100x100"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    writeImage(path("picture.ppm"), row.width, 100, row.base, row.rects);
    ::testing::AssertionResult result = framesMatch(path("picture.ppm"), path("reference.ppm"), row.tolerance);
    if (row.failure) {
      EXPECT_FALSE(result);
      EXPECT_NE(std::string(result.message()).find(row.failure), std::string::npos) << result.message();
    } else {
      EXPECT_TRUE(result);
    }
  }
}

TEST_F(FrameCompareTest, AFailedComparisonKeepsTheDifferenceImage) {
  writeImage(path("picture.ppm"), 100, 100, BLUE);
  EXPECT_FALSE(framesMatch(path("picture.ppm"), path("reference.ppm"), {}, path("kept.png")));
  EXPECT_EQ(access(path("kept.png").c_str(), R_OK), 0);
  // Without a path for it, the difference image lands beside the picture, under the picture's name
  // with .diff.png added.
  EXPECT_FALSE(framesMatch(path("picture.ppm"), path("reference.ppm")));
  EXPECT_EQ(access(path("picture.ppm.diff.png").c_str(), R_OK), 0);
}

TEST_F(FrameCompareTest, MissingOrUnreadableFilesFailSayingWhich) {
  writeImage(path("picture.ppm"), 100, 100, RED);
  // The unnamed stream closes at the end of the statement, so the text is on disk before the file
  // is compared.
  std::ofstream(path("text.ppm")) << "not a picture";
  const struct {
    std::string picture, reference, failure;
  } rows[] = {
      {path("missing.ppm"), path("reference.ppm"), "no picture was taken"},
      {path("picture.ppm"), path("missing.ppm"), "no reference (ZELM_UPDATE_FRAMES=1 writes it)"},
      {path("text.ppm"), path("reference.ppm"), "text.ppm: not an image"},
      {path("picture.ppm"), path("text.ppm"), "text.ppm: not an image"},
  };
  for (const auto& row : rows) {
    ::testing::AssertionResult result = framesMatch(row.picture, row.reference);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(row.failure), std::string::npos) << result.message();
  }
}

TEST_F(FrameCompareTest, UpdatingRewritesTheReferenceFromThePicture) {
  // Differs from the red reference in size and colour, so a match with it can only come from
  // rewriting it.
  writeImage(path("picture.ppm"), 120, 80, BLUE);
  setenv("ZELM_UPDATE_FRAMES", "1", 1);
  EXPECT_TRUE(framesMatch(path("picture.ppm"), path("new.png")));
  EXPECT_TRUE(framesMatch(path("picture.ppm"), path("reference.ppm")));
  unsetenv("ZELM_UPDATE_FRAMES");
  // With the variable cleared these are real comparisons, and zero tolerance shows that both
  // references now hold the picture's exact pixels.
  EXPECT_TRUE(framesMatch(path("picture.ppm"), path("new.png"), {0, 0}));
  EXPECT_TRUE(framesMatch(path("picture.ppm"), path("reference.ppm"), {0, 0}));
}

}  // namespace

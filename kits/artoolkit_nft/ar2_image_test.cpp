// Tests of the image pyramids: training levels, levels computed from level 0, and the ".iset"
// writer read back by the data-set reader in both of its forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ar2_image.h"
#include "ar2_jpeg.h"
#include "nft_data_loader.h"
#include "testsupport/temp_folder.h"

namespace {

// A smooth texture, so that JPEG keeps it close.
std::vector<ARUint8> texture(int w, int h) {
  // The values lie between 18 and 238, which is 128 less or plus 60 + 50, so the cast to a byte
  // does not wrap.
  std::vector<ARUint8> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      p[static_cast<size_t>(y) * w + x] = static_cast<ARUint8>(128 + 60 * std::sin(x * 0.05) + 50 * std::cos(y * 0.07));
  return p;
}

// Puts the lowest byte first on any host: 2 becomes the bytes 2, 0, 0, 0.
std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}

std::string f32(float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  return le32(v);
}

// A file that cannot be opened gives an empty string, which then fails the caller's comparison.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The image borrows the vector's pixels, which is enough because the encoder is done with them
// before the return.
std::string greyJpeg(int w, int h, float dpi) {
  std::vector<ARUint8> p = texture(w, h);
  AR2ImageT image{p.data(), w, h, dpi};
  std::string out;
  EXPECT_TRUE(ar2AppendJpeg(image, 90, out));
  return out;
}

// Builds a 12-byte header of width, height and dpi, then w x h bytes of fill. A size of 0 or less
// gets no pixels, so such a case consists of its header alone.
std::string rawLevel(int32_t w, int32_t h, float dpi, ARUint8 fill) {
  return le32(static_cast<uint32_t>(w)) + le32(static_cast<uint32_t>(h)) + f32(dpi) +
         std::string(static_cast<size_t>(w > 0 && h > 0 ? w * h : 0), static_cast<char>(fill));
}

}  // namespace

TEST(Ar2ImageSet, TrainingLevelsFollowTheirDpi) {
  std::vector<ARUint8> picture = texture(240, 180);
  float dpis[] = {60.96f, 45.72f, 34.29f};
  AR2ImageSetT* set = ar2GenImageSet(picture.data(), 240, 180, 1, 60.96f, dpis, 3);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->num, 3);
  EXPECT_EQ(set->scale[0]->xsize, 240);
  EXPECT_EQ(memcmp(set->scale[0]->imgBW, picture.data(), picture.size()), 0);
  EXPECT_FLOAT_EQ(set->scale[0]->dpi, 60.96f);
  EXPECT_EQ(set->scale[1]->xsize, 180);
  EXPECT_EQ(set->scale[1]->ysize, 135);
  EXPECT_EQ(set->scale[2]->xsize, 135);
  EXPECT_FLOAT_EQ(set->scale[2]->dpi, 34.29f);
  EXPECT_EQ(ar2FreeImageSet(&set), 0);
  EXPECT_EQ(set, nullptr);
}

TEST(Ar2ImageSet, BadTrainingArgumentsGiveNone) {
  std::vector<ARUint8> picture = texture(16, 16);
  float dpis[] = {10, 5};
  // Level 0 can be made at 10 dpi but the second level cannot at 0, so this reaches the path that
  // frees a half-built set.
  float zero[] = {10, 0};
  EXPECT_EQ(ar2GenImageSet(nullptr, 16, 16, 1, 10, dpis, 2), nullptr);
  EXPECT_EQ(ar2GenImageSet(picture.data(), 16, 16, 3, 10, dpis, 2), nullptr);
  EXPECT_EQ(ar2GenImageSet(picture.data(), 16, 16, 1, 10, dpis, 0), nullptr);
  EXPECT_EQ(ar2GenImageSet(picture.data(), 0, 16, 1, 10, dpis, 2), nullptr);
  EXPECT_EQ(ar2GenImageSet(picture.data(), 16, 16, 1, NAN, dpis, 2), nullptr);
  EXPECT_EQ(ar2GenImageSet(picture.data(), 16, 16, 1, 10, zero, 2), nullptr);
  EXPECT_EQ(ar2FreeImageSet(nullptr), -1);
}

TEST(Ar2ImageSet, HalfTheDpiAveragesTwoByTwoBoxes) {
  cv::Mat pixels(500, 1000, CV_8UC1);
  // The upper bound is exclusive, so the noise covers 0 to 255.
  cv::randu(pixels, 0, 256);
  // A newly created matrix has no gaps between its rows, so its data can serve directly as a 1000
  // x 500 level.
  AR2ImageT level0{pixels.data, 1000, 500, 100};
  AR2ImageT* level = NFTDataLoader().GetImageLayer(&level0, 50);
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->xsize, 500);
  ASSERT_EQ(level->ysize, 250);
  EXPECT_EQ(level->dpi, 50);
  // Mismatches are counted so that a broken average gives one failure and not up to 125000 of
  // them.
  int wrong = 0;
  for (int j = 0; j < 250; j++)
    for (int i = 0; i < 500; i++) {
      // At half the dpi, output pixel i covers source columns 2i and 2i + 1, and rows likewise.
      int sum = pixels.at<uchar>(2 * j, 2 * i) + pixels.at<uchar>(2 * j, 2 * i + 1) +
                pixels.at<uchar>(2 * j + 1, 2 * i) + pixels.at<uchar>(2 * j + 1, 2 * i + 1);
      wrong += level->imgBW[j * 500 + i] != sum / 4;
    }
  EXPECT_EQ(wrong, 0);
  ar2FreeImage(level);
  for (float dpi : {0.0f, -1.0f, NAN, std::numeric_limits<float>::infinity()})
    EXPECT_EQ(NFTDataLoader().GetImageLayer(&level0, dpi), nullptr) << dpi;
}

TEST(Ar2ImageSet, WrittenSetReadsBackBesideADottedStem) {
  TempFolder folder;
  std::vector<ARUint8> picture = texture(320, 200);
  float dpis[] = {81.28f, 60.96f, 45.72f};
  AR2ImageSetT* set = ar2GenImageSet(picture.data(), 320, 200, 1, 81.28f, dpis, 3);
  ASSERT_NE(set, nullptr);
  std::string stem = folder.at("a.b");
  ASSERT_EQ(ar2WriteImageSet(stem.c_str(), set), 0);
  AR2ImageSetT* back = NFTDataLoader().GetImageSet(stem);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->num, 3);
  // The density field holds whole dots per inch.
  EXPECT_EQ(back->scale[0]->dpi, 81);
  // These levels' dpi are stored as floats, so they come back exactly.
  for (int i = 1; i < 3; i++) EXPECT_EQ(back->scale[i]->dpi, set->scale[i]->dpi);
  EXPECT_EQ(back->scale[0]->xsize, 320);
  EXPECT_EQ(back->scale[0]->ysize, 200);
  // The reader computes level 1 from the stored 81 dpi and not from 81.28: 320 x 60.96 / 81 =
  // 240.8, rounded to 241, where the training made 240.
  EXPECT_EQ(back->scale[1]->xsize, static_cast<int>(std::lround(320 * 60.96f / 81.0f)));
  cv::Mat a(200, 320, CV_8UC1, set->scale[0]->imgBW), b(200, 320, CV_8UC1, back->scale[0]->imgBW);
  double maxDiff;
  cv::minMaxLoc(cv::abs(a - b) + cv::abs(b - a), nullptr, &maxDiff);
  // JPEG is lossy, so the pixels only have to be close.
  EXPECT_LT(maxDiff, 12);
  ar2FreeImageSet(&back);

  // The JPEG inside is one a standard decoder reads as a grey image of level 0's size.
  std::string bytes = readAll(stem + ".iset");
  // Guards the subtraction below, which would wrap for a shorter file.
  ASSERT_GT(bytes.size(), 12u);
  // The JPEG lies between the 4-byte level count and the two 4-byte dpi values, so 12 bytes in all
  // are not part of it.
  std::ofstream(folder.at("level0.jpg"), std::ios::binary) << bytes.substr(4, bytes.size() - 12);
  // Needs the djpeg program on the search path; without it the next assertion fails.
  std::string command = "djpeg -pnm '" + folder.at("level0.jpg") + "' > '" + folder.at("level0.pgm") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // P5 marks a binary grey image, and with the size line the header's start is 11 characters long.
  EXPECT_EQ(readAll(folder.at("level0.pgm")).substr(0, 11), "P5\n320 200\n");

  // A later write replaces the set; one that cannot be written reports it.
  set->num = 1;
  // With num lowered to 1 the writer stores level 0 alone, though the other two levels are still
  // allocated.
  ASSERT_EQ(ar2WriteImageSet(stem.c_str(), set), 0);
  back = NFTDataLoader().GetImageSet(stem);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->num, 1);
  ar2FreeImageSet(&back);
  EXPECT_EQ(ar2WriteImageSet(folder.at("missing/pic").c_str(), set), -1);
  EXPECT_EQ(ar2WriteImageSet(stem.c_str(), nullptr), -1);
  // The full count has to be back before the freeing, or levels 1 and 2 would leak.
  set->num = 3;
  ar2FreeImageSet(&set);
}

TEST(Ar2ImageSet, RawFormLoadsEveryStoredLevel) {
  TempFolder folder;
  // In the raw form each level brings its own header and pixels: 12 + 12 bytes for 4 x 3, then 12
  // + 2 for 2 x 1.
  folder.write("pic.iset", le32(2) + rawLevel(4, 3, 20, 7) + rawLevel(2, 1, 10, 9));
  AR2ImageSetT* set = NFTDataLoader().GetImageSet(folder.at("pic"));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->num, 2);
  EXPECT_EQ(set->scale[0]->xsize, 4);
  EXPECT_EQ(set->scale[0]->ysize, 3);
  // Index 11 is the last of the 4 x 3 pixels, so the level was read to its end.
  EXPECT_EQ(set->scale[0]->imgBW[11], 7);
  EXPECT_EQ(set->scale[1]->dpi, 10);
  EXPECT_EQ(set->scale[1]->imgBW[1], 9);
  ar2FreeImageSet(&set);
}

TEST(Ar2ImageSet, BadFilesFailCleanly) {
  std::string jpeg = greyJpeg(40, 30, 100);
  std::vector<uchar> colour;
  cv::imencode(".jpg", cv::Mat(30, 40, CV_8UC3, cv::Scalar(10, 200, 30)), colour);
  std::string colourJpeg(colour.begin(), colour.end());
  // Most cases spoil one thing in an otherwise valid file. The 2^20 wide one announces about a
  // million pixels but holds 64, and the short one has 28 of its 64 pixels, as 12 of the 40 bytes
  // kept are header.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"three bytes", "abc"},
      {"level count 0", le32(0) + jpeg},
      {"negative level count", le32(static_cast<uint32_t>(-3)) + jpeg},
      {"huge level count", le32(0x7fffffff) + jpeg + f32(50)},
      {"three-channel level 0", le32(1) + colourJpeg},
      {"truncated JPEG", le32(1) + jpeg.substr(0, jpeg.size() / 2)},
      {"second dpi 0", le32(2) + jpeg + f32(0)},
      {"second dpi NaN", le32(2) + jpeg + f32(NAN)},
      {"second dpi above level 0", le32(2) + jpeg + f32(1e6f)},
      {"raw huge level count", le32(0x7fffffff) + rawLevel(1, 1, 1, 0)},
      {"raw width 0", le32(1) + rawLevel(0, 4, 10, 0)},
      {"raw width 2^20", le32(1) + rawLevel(1 << 20, 1, 10, 0).substr(0, 12) + std::string(64, 0)},
      {"raw negative height", le32(1) + rawLevel(4, -4, 10, 0)},
      {"raw dpi 0", le32(1) + rawLevel(2, 2, 0, 0)},
      {"raw dpi NaN", le32(1) + rawLevel(2, 2, NAN, 0)},
      {"raw short pixels", le32(1) + rawLevel(8, 8, 10, 0).substr(0, 40)},
      {"raw second level missing", le32(2) + rawLevel(2, 2, 10, 0)},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    folder.write("bad.iset", c.bytes);
    EXPECT_EQ(NFTDataLoader().GetImageSet(folder.at("bad")), nullptr) << c.what;
  }
  EXPECT_EQ(NFTDataLoader().GetImageSet(folder.at("absent")), nullptr);
  EXPECT_EQ(NFTDataLoader().GetImageSet(""), nullptr);
  // The good JPEG itself loads, so the cases above fail for what they change.
  folder.write("good.iset", le32(2) + jpeg + f32(50));
  AR2ImageSetT* set = NFTDataLoader().GetImageSet(folder.at("good"));
  ASSERT_NE(set, nullptr);
  // 40 pixels at 100 dpi give 20 at 50.
  EXPECT_EQ(set->scale[1]->xsize, 20);
  ar2FreeImageSet(&set);
}

TEST(Ar2Jpeg, ReaderGivesNoneForWhatIsNotAJpeg) {
  TempFolder folder;
  folder.write("x", std::string(100, 'x'));
  FILE* f = fopen(folder.at("x").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ar2ReadJpegImage2(f), nullptr);
  // The reader leaves the file open even when it fails, so closing it is up to the caller.
  fclose(f);
  EXPECT_EQ(ar2ReadJpegImage2(nullptr), nullptr);
}

// Tests of the reference-data writer and the data-set reader's ".fset3" loading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kpm.h"
#include "nft_data_loader.h"
#include "testsupport/temp_folder.h"

namespace {

// The four bytes of a number in the machine's own order, which matches the file where the lowest
// byte comes first.
std::string i32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A point of 132 bytes: 124 of filler for coordinates and feature, then the page number and image
// number 0.
std::string pointRecord(int32_t page) { return std::string(16 + 108, '\x01') + i32(page) + i32(0); }

// Writes the image count as given but at most eight records. A huge count thus stays a small file
// that claims more than it holds, and a negative one gets no records.
std::string pageRecord(int32_t number, int32_t images) {
  std::string s = i32(number) + i32(images);
  for (int32_t i = 0; i < images && i < 8; i++) s += i32(640) + i32(480) + i32(i);
  return s;
}

// Builds a point whose coordinates and descriptor depend on x, so that swapped or shifted records
// would differ. For x = 10 the position is (10, 5) and the descriptor starts 10, 17, 24. Bytes
// from 32 on stay zero.
KpmRefData point(float x, int page, int image) {
  KpmRefData p{};
  p.coord2D = {x, x / 2};
  p.pageCoord = {x * 0.1f, -x};
  for (int i = 0; i < 32; i++) p.featureVec.v[i] = static_cast<unsigned char>(i * 7 + x);
  p.featureVec.angle = 33.5f;
  p.featureVec.scale = 31;
  p.featureVec.response = 0.001f;
  p.pageNo = page;
  p.refImageNo = image;
  return p;
}

}  // namespace

TEST(KpmRefDataSet, SavedSetReadsBackEqual) {
  std::vector<KpmRefData> points = {point(10, 1, 0), point(20, 1, 1), point(30, 2, 0)};
  std::vector<KpmImageInfo> images1 = {{640, 480, 0}, {480, 360, 1}}, images2 = {{100, 50, 0}};
  std::vector<KpmPageInfo> pages = {{images1.data(), 2, 1}, {images2.data(), 1, 2}};
  // The set borrows the vectors' memory, so it must not be passed to kpmDeleteRefDataSet; only the
  // set read back is.
  KpmRefDataSet set{points.data(), 3, pages.data(), 2};
  TempFolder folder;
  // The second name has a dot of its own, which must not be taken for an extension: the file has
  // to be "a.b.fset3".
  for (const char* name : {"pic", "a.b"}) {
    std::string stem = folder.at(name);
    ASSERT_EQ(kpmSaveRefDataSet(stem.c_str(), "fset3", &set), 0);
    EXPECT_TRUE(std::ifstream(stem + ".fset3").good());
    KpmRefDataSet* back = nullptr;
    ASSERT_TRUE(NFTDataLoader().LoadRefDataSet(stem, &back));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->num, 3);
    // Compares whole records, so a field lost or exchanged between writer and reader shows up
    // whichever it is.
    for (int i = 0; i < 3; i++) EXPECT_EQ(memcmp(&back->refPoint[i], &points[i], sizeof(KpmRefData)), 0) << i;
    ASSERT_EQ(back->pageNum, 2);
    EXPECT_EQ(back->pageInfo[0].pageNo, 1);
    ASSERT_EQ(back->pageInfo[0].imageNum, 2);
    EXPECT_EQ(back->pageInfo[0].imageInfo[1].height, 360);
    EXPECT_EQ(back->pageInfo[1].imageInfo[0].width, 100);
    EXPECT_EQ(kpmDeleteRefDataSet(&back), 0);
    EXPECT_EQ(back, nullptr);
  }
  // The folder "missing" was never made, so the set is valid but the file cannot be written.
  EXPECT_EQ(kpmSaveRefDataSet(folder.at("missing/pic").c_str(), "fset3", &set), -1);
  EXPECT_EQ(kpmSaveRefDataSet(folder.at("pic").c_str(), "fset3", nullptr), -1);
  EXPECT_EQ(kpmDeleteRefDataSet(nullptr), -1);
}

TEST(KpmRefDataSet, BadFilesFailLeavingTheOutputAlone) {
  // Two points and one page with one image: 4 + 264 + 4 + 20 = 292 bytes. Some of the cases below
  // cut this string short.
  std::string good = i32(2) + pointRecord(1) + pointRecord(1) + i32(1) + pageRecord(1, 1);
  // Each case breaks one count or ends too early. The cut at 4 + 132 + 60 stops 60 bytes into the
  // second point, and dropping the last 4 bytes takes away the image number of the only image
  // record.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"three bytes", "abc"},
      {"point count 0", i32(0) + i32(1) + pageRecord(1, 1)},
      {"negative point count", i32(-5) + pointRecord(1) + i32(1) + pageRecord(1, 1)},
      {"huge point count", i32(0x7fffffff) + pointRecord(1) + i32(1) + pageRecord(1, 1)},
      {"truncated inside a point", good.substr(0, 4 + 132 + 60)},
      {"page count missing", good.substr(0, 4 + 2 * 132)},
      {"page count 0", i32(1) + pointRecord(1) + i32(0)},
      {"negative page count", i32(1) + pointRecord(1) + i32(-1) + pageRecord(1, 1)},
      {"huge page count", i32(1) + pointRecord(1) + i32(0x7fffffff) + pageRecord(1, 1)},
      {"negative image count", i32(1) + pointRecord(1) + i32(1) + pageRecord(1, -1)},
      {"huge image count", i32(1) + pointRecord(1) + i32(1) + i32(1) + i32(0x7fffffff) + i32(1)},
      {"short image records", good.substr(0, good.size() - 4)},
      {"second page missing", i32(1) + pointRecord(1) + i32(2) + pageRecord(1, 1)},
  };
  TempFolder folder;
  // `out` starts at this object and must still point to it after a failure. It lives on the stack,
  // so the reader may not free what it finds there either.
  KpmRefDataSet marker{};
  for (const Case& c : cases) {
    folder.write("bad.fset3", c.bytes);
    KpmRefDataSet* out = &marker;
    EXPECT_FALSE(NFTDataLoader().LoadRefDataSet(folder.at("bad"), &out)) << c.what;
    EXPECT_EQ(out, &marker) << c.what;
  }
  KpmRefDataSet* out = nullptr;
  EXPECT_FALSE(NFTDataLoader().LoadRefDataSet(folder.at("absent"), &out));
  EXPECT_FALSE(NFTDataLoader().LoadRefDataSet("", &out));
  folder.write("good.fset3", good);
  // The file itself is valid here, so only the null output can be the reason for failing.
  EXPECT_FALSE(NFTDataLoader().LoadRefDataSet(folder.at("good"), nullptr));
  // Reads the uncut string, which shows that the cases above failed through their damage and not
  // through the way the helpers build a file.
  ASSERT_TRUE(NFTDataLoader().LoadRefDataSet(folder.at("good"), &out));
  EXPECT_EQ(out->num, 2);
  EXPECT_EQ(out->pageInfo[0].imageInfo[0].width, 640);
  kpmDeleteRefDataSet(&out);
}

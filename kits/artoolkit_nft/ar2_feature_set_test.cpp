// Tests of the feature-set writer and the data-set reader's ".fset" loading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ar2_feature_set.h"
#include "nft_data_loader.h"
#include "testsupport/temp_folder.h"

namespace {

// Checks the feature-set writer by reading its output back, and the reader by feeding it byte
// strings built by hand. The helpers copy a value's four bytes as they lie in memory and join them
// into level headers and points. The tests give the reader a path without ".fset", and what it
// returns is released through ar2FreeFeatureSet.
std::string word(const void* v) { return std::string(static_cast<const char*>(v), 4); }
std::string i32(int32_t v) { return word(&v); }
std::string f32(float v) { return word(&v); }

// Gives the 16 bytes that stand before a level's points; count is free to disagree with the points
// that follow.
std::string levelHeader(int32_t scale, float maxdpi, float mindpi, int32_t count) {
  return i32(scale) + f32(maxdpi) + f32(mindpi) + i32(count);
}

// Gives one 20-byte point, its last three fields fixed.
std::string point(int32_t x, int32_t y) { return i32(x) + i32(y) + f32(1.5f) + f32(-2.5f) + f32(0.7f); }

}  // namespace

TEST(Ar2FeatureSet, SavedSetReadsBackEqual) {
  std::vector<AR2FeatureCoordT> first = {{10, 20, 1.5f, 2.5f, 0.9f}, {300, 7, 99.25f, 3.0f, 0.45f}};
  std::vector<AR2FeatureCoordT> second = {{4, 5, 0.25f, 0.5f, 0.6f}};
  // The points stay owned by the vectors, so this set must not go to ar2FreeFeatureSet. The third
  // level shows that a null coord is accepted when num is 0.
  AR2FeaturePointsT levels[3] = {{first.data(), 2, 0, 81.28f, 60.96f},
                                 {second.data(), 1, 1, 60.96f, 45.72f},
                                 {nullptr, 0, 2, 45.72f, 22.86f}};
  AR2FeatureSetT set{levels, 3};
  TempFolder folder;
  // The dot in the stem shows that the extension is appended and does not replace ".b".
  std::string stem = folder.at("a.b");
  ASSERT_EQ(ar2SaveFeatureSet(stem.c_str(), "fset", &set), 0);
  EXPECT_EQ(std::ifstream(folder.at("a.b.fset")).good(), true);
  // The loader is a temporary that ends with this statement, while the set lives on until it is
  // freed below.
  AR2FeatureSetT* back = NFTDataLoader().ReadFeatureSet(stem);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->num, 3);
  for (int i = 0; i < 3; i++) {
    const AR2FeaturePointsT &a = levels[i], &b = back->list[i];
    EXPECT_EQ(b.scale, a.scale);
    EXPECT_EQ(b.maxdpi, a.maxdpi);
    EXPECT_EQ(b.mindpi, a.mindpi);
    ASSERT_EQ(b.num, a.num);
    // Comparing raw bytes works because the struct is five 4-byte fields without padding.
    for (int j = 0; j < a.num; j++) EXPECT_EQ(memcmp(&b.coord[j], &a.coord[j], sizeof(AR2FeatureCoordT)), 0);
  }
  EXPECT_EQ(ar2FreeFeatureSet(&back), 0);
  EXPECT_EQ(back, nullptr);
  // The folder "missing" does not exist, so the write itself fails.
  EXPECT_EQ(ar2SaveFeatureSet(folder.at("missing/pic").c_str(), "fset", &set), -1);
  EXPECT_EQ(ar2SaveFeatureSet(stem.c_str(), "fset", nullptr), -1);
  EXPECT_EQ(ar2FreeFeatureSet(nullptr), -1);
}

TEST(Ar2FeatureSet, LevelCountOfZeroOrLessGivesASetWithoutLevels) {
  TempFolder folder;
  for (int32_t count : {0, -1, INT32_MIN}) {
    folder.write("pic.fset", i32(count));
    AR2FeatureSetT* set = NFTDataLoader().ReadFeatureSet(folder.at("pic"));
    ASSERT_NE(set, nullptr) << count;
    EXPECT_EQ(set->num, 0);
    EXPECT_EQ(set->list, nullptr);
    ar2FreeFeatureSet(&set);
  }
}

TEST(Ar2FeatureSet, BadFilesFailCleanly) {
  // The whole file is 4 + 16 + 40 + 16 + 20 = 96 bytes. The cuts below leave 89 bytes (13 of the
  // last point's 20), 66 (6 of the second header's 16) and 60 (the first level alone).
  std::string good = i32(2) + levelHeader(0, 80, 60, 2) + point(1, 2) + point(3, 4) + levelHeader(1, 60, 40, 1) +
                     point(5, 6);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"three bytes", "abc"},
      {"empty", ""},
      {"huge level count", i32(0x7fffffff) + levelHeader(0, 80, 60, 0)},
      {"huge point count", i32(1) + levelHeader(0, 80, 60, 0x7fffffff) + point(1, 2)},
      {"negative point count", i32(1) + levelHeader(0, 80, 60, -1)},
      {"truncated in a point", good.substr(0, good.size() - 7)},
      {"truncated in a level header", good.substr(0, 4 + 16 + 40 + 6)},
      {"second level missing", good.substr(0, 4 + 16 + 40)},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    folder.write("bad.fset", c.bytes);
    EXPECT_EQ(NFTDataLoader().ReadFeatureSet(folder.at("bad")), nullptr) << c.what;
  }
  EXPECT_EQ(NFTDataLoader().ReadFeatureSet(folder.at("absent")), nullptr);
  EXPECT_EQ(NFTDataLoader().ReadFeatureSet(""), nullptr);
  // The undamaged bytes load, which ties the failures above to the damage.
  folder.write("good.fset", good);
  AR2FeatureSetT* set = NFTDataLoader().ReadFeatureSet(folder.at("good"));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->list[1].coord[0].x, 5);
  EXPECT_EQ(set->list[0].coord[1].maxSim, 0.7f);
  ar2FreeFeatureSet(&set);
}

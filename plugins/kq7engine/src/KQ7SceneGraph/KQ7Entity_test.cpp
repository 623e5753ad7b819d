// The levels of detail an entity asks OGRE's generator for: distance 2 / j^4 and reduction
// j * 0.7 / count for j from 2 to count + 1.
#include "KQ7Entity.h"

#include <gtest/gtest.h>

namespace {

TEST(EntityLodSettings, DistancesAndReductionsPerCount) {
  struct Row {
    int count;
    std::vector<std::pair<float, float>> levels;
  };
  const Row rows[] = {
      {0, {}},
      {-2, {}},
      {1, {{0.125f, 1.4f}}},
      {3, {{0.125f, 0.46667f}, {0.024691f, 0.7f}, {0.0078125f, 0.93333f}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    const auto levels = KQ7::SEntity::LodLevelSettings(row.count);
    ASSERT_EQ(levels.size(), row.levels.size());
    for (size_t i = 0; i < levels.size(); i++) {
      EXPECT_NEAR(levels[i].first, row.levels[i].first, 1e-5f);
      EXPECT_NEAR(levels[i].second, row.levels[i].second, 1e-4f);
    }
  }
}

}  // namespace

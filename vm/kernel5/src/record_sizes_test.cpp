// Record sizes in normal and developer mode.
#include "record_sizes.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings.h"

// Sizes follow ZELM_DEVELOPER only when MMsetRecordSizes runs, so each write is followed by a
// call; finishing on 0 leaves the normal sizes for later tests.
TEST(RecordSizes, FollowDeveloperMode) {
  ZELM_DEVELOPER = 1;
  MMsetRecordSizes();
  EXPECT_EQ((std::vector<int32_t>{SIZEVAR, SIZEPAK, SIZEPROG, FRAMESIZE, PKGNAM, PKGNOD}),
            (std::vector<int32_t>{8, 5, 8, 8, -6, -7}));
  ZELM_DEVELOPER = 0;
  MMsetRecordSizes();
  EXPECT_EQ((std::vector<int32_t>{SIZEVAR, SIZEPAK, SIZEPROG, FRAMESIZE, PKGNAM, PKGNOD}),
            (std::vector<int32_t>{6, 3, 5, 6, -5, -6}));
}

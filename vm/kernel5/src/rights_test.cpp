// Tests of the rights mask: the letter table and the check that guarded natives use.
#include <gtest/gtest.h>

#include <string>

#include "rights.h"

namespace {

TEST(RightsTest, LettersFollowTheBitsInWritingOrder) {
  std::string letters;
  uint32_t expectedBit = 1;
  for (const RightLetter& row : RightLetters) {
    EXPECT_EQ(row.bit, expectedBit) << row.letter;
    expectedBit <<= 1;
    letters += row.letter;
  }
  EXPECT_EQ(letters, "CSDMRWKX");
}

TEST(RightsTest, ACheckNeedsEveryBitAsked) {
  uint32_t saved = ZelmRights;
  EXPECT_TRUE(SChasRights(X_RIGHT));
  ZelmRights &= ~X_RIGHT;
  EXPECT_FALSE(SChasRights(X_RIGHT));
  EXPECT_FALSE(SChasRights(X_RIGHT | C_RIGHT));
  EXPECT_TRUE(SChasRights(C_RIGHT | K_RIGHT));
  EXPECT_TRUE(SChasRights(0));
  ZelmRights = saved;
}

}  // namespace

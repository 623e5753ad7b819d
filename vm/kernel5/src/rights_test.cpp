// Tests of the rights mask: the letter table and the check that guarded natives use.
#include <gtest/gtest.h>

#include <string>

#include "rights.h"
#include "testsupport/machine_fixture.h"

namespace {

// Checks the mask at two levels: the plain functions directly, and the two natives through a
// machine's stack. Doubling expectedBit on each row pins row i to bit 1 << i, so a reordered table
// fails here.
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
  // The mask is global to the process, so it is put back at the end for the tests that follow.
  uint32_t saved = ZelmRights;
  EXPECT_TRUE(SChasRights(X_RIGHT));
  ZelmRights &= ~X_RIGHT;
  EXPECT_FALSE(SChasRights(X_RIGHT));
  EXPECT_FALSE(SChasRights(X_RIGHT | C_RIGHT));
  EXPECT_TRUE(SChasRights(C_RIGHT | K_RIGHT));
  EXPECT_TRUE(SChasRights(0));
  ZelmRights = saved;
}

TEST(RightsTest, EncodedRightsFollowTheWritingOrder) {
  char text[RIGHTS_TEXT_SIZE];
  SCendcodeRights(text, 0x7F);
  EXPECT_STREQ(text, "CSDMRWK");
  // 0x14 is 0x10 + 0x04; D comes first because the table's order decides, giving "DR".
  SCendcodeRights(text, 0x14);
  EXPECT_STREQ(text, "DR");
  SCendcodeRights(text, 0);
  EXPECT_STREQ(text, "");
  SCendcodeRights(text, 0xFFFFFFFFu);
  EXPECT_STREQ(text, "CSDMRWK");
}

// Restores the mask by assignment, since _setrights could not give back the bits a test removes.
class RightsNativesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    saved_ = ZelmRights;
  }
  void TearDown() override {
    ZelmRights = saved_;
    MachineTest::TearDown();
  }
  // The native overwrites its argument in place, so one pull both reads the result and empties the
  // slot pushed here.
  int32_t setRights(int32_t w) {
    EXPECT_EQ(MMpush(&m, w), 0);
    EXPECT_EQ(_setrights(&m), 0);
    return MMpull(&m);
  }
  int32_t getRights() {
    EXPECT_EQ(_getrights(&m), 0);
    return MMpull(&m);
  }
  uint32_t saved_ = 0;
};

TEST_F(RightsNativesTest, RightsCanOnlyBeTakenAway) {
  ZelmRights = 0x7F;
  EXPECT_EQ(setRights(ITOO(0x35)), ITOO(0x35));
  EXPECT_EQ(setRights(NIL), NIL);
  EXPECT_EQ(getRights(), ITOO(0x35));
  EXPECT_EQ(setRights(ITOO(0)), ITOO(0));
  // -1 has every bit set, yet 0 AND -1 stays 0: a lost right cannot be asked back.
  EXPECT_EQ(setRights(ITOO(-1)), ITOO(0));
  EXPECT_EQ(getRights(), ITOO(0));
}

TEST(RightsTest, TheConstantsHoldTheirBits) {
  const char* names[] = {"C_Rights", "S_Rights", "D_Rights", "M_Rights", "R_Rights", "W_Rights", "K_Rights"};
  for (int i = 0; i < 7; i++) {
    EXPECT_STREQ(RightsRows[i].name, names[i]);
    EXPECT_EQ(RightsRows[i].value, ITOO(1 << i));
  }
}

}  // namespace

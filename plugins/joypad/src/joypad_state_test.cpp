// The sample rules: axis scaling, the direction pad's hat and rumble motor values.
#include "joypad_state.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the pure sample rules with tables of inputs and expected results, with no controller or
// SDL needed. The rows sit on the edges where truncation or clamping shows: 32 * 1000 / 32767 is
// 0.98 and gives 0, while 33 gives 1. Each test stands alone and shares no state with the others.
TEST(JoypadState, AxesScaleToAThousandTruncatedTowardZero) {
  const struct {
    int16_t sdl;
    int32_t scaled;
  } rows[] = {{-32768, -1000}, {-32767, -1000}, {-16384, -500}, {-33, -1}, {-32, 0}, {0, 0},
              {32, 0},         {33, 1},         {16384, 500},   {32766, 999}, {32767, 1000}};
  for (const auto& row : rows) EXPECT_EQ(normalizeAxis(row.sdl), row.scaled) << row.sdl;
}

// The 16 rows are all the combinations of four buttons, so a change in the order of hatFromPad's
// tests shows up here.
TEST(JoypadState, EveryDirectionPadCombinationGivesItsHat) {
  // up, down, left, right -> hat; the first direction listed wins, so there is no 31500 or 13500.
  const struct {
    bool up, down, left, right;
    int32_t hat;
  } rows[] = {
      {false, false, false, false, -1},   {false, false, false, true, 9000},  {false, false, true, false, 27000},
      {false, false, true, true, 27000},  {false, true, false, false, 18000}, {false, true, false, true, 18000},
      {false, true, true, false, 22500},  {false, true, true, true, 22500},   {true, false, false, false, 0},
      {true, false, false, true, 4500},   {true, false, true, false, 0},      {true, false, true, true, 4500},
      {true, true, false, false, 0},      {true, true, false, true, 4500},    {true, true, true, false, 0},
      {true, true, true, true, 4500},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(hatFromPad(r.up, r.down, r.left, r.right), r.hat) << r.up << r.down << r.left << r.right;
  }
}

// Fractions are cut, not rounded: 0.25 * 65535 is 16383.75 and gives 16383.
TEST(JoypadState, RumbleStrengthsAreKeptBetweenNothingAndFull) {
  const struct {
    float strength;
    uint16_t motor;
  } rows[] = {{NAN, 0}, {-0.5f, 0}, {0.0f, 0}, {0.25f, 16383}, {0.5f, 32767}, {1.0f, 65535}, {1.5f, 65535},
              {INFINITY, 65535}, {-INFINITY, 0}};
  for (const auto& row : rows) EXPECT_EQ(motorValue(row.strength), row.motor) << row.strength;
}

TEST(JoypadState, ANewStateIsZeroWithItsHatsCentred) {
  JoypadState s = emptyJoypadState();
  for (int32_t hat : s.hats) EXPECT_EQ(hat, -1);
  for (int32_t b : s.buttons) EXPECT_EQ(b, 0);
  // The OR of the fields is 0 only if each of them is 0.
  EXPECT_EQ(s.leftX | s.leftY | s.z | s.rightX | s.rightY | s.zRotation | s.leftTrigger | s.rightTrigger, 0);
}

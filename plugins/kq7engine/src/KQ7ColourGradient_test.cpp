// The colour gradient: inside and outside its keys with and without bounds, the clamped parameter,
// no keys, and a key set twice.
#include "KQ7ColourGradient.h"

#include <gtest/gtest.h>

namespace {

using Ogre::ColourValue;

// The tests build small gradients and compare looked-up colours with ones worked out by hand,
// within a tolerance for float rounding. Most positions are chosen halfway between two keys or
// bounds, so that mix gives the expected colour without repeating the gradient's own arithmetic.
const ColourValue RED = ColourValue::Red, BLUE = ColourValue::Blue, BLACK = ColourValue::Black,
                  WHITE = ColourValue::White;

ColourValue mix(const ColourValue& a, const ColourValue& b) { return (a + b) * 0.5f; }

::testing::AssertionResult near(const ColourValue& got, const ColourValue& want) {
  // Alpha is compared too, as the fourth channel.
  for (int i = 0; i < 4; i++) {
    if (std::abs(got[i] - want[i]) > 1e-5f) {
      return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                           << ") want (" << want.r << ", " << want.g << ", " << want.b << ", "
                                           << want.a << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ColourGradient, KeysWithAndWithoutBounds) {
  KQ7::SColourGradient free(false);
  KQ7::SColourGradient bounded(BLACK, WHITE);
  // Both gradients get the same keys, so any difference between them comes from the bounds alone.
  for (KQ7::SColourGradient* g : {&free, &bounded}) {
    g->AddColourFrame(0.2f, RED);
    g->AddColourFrame(0.8f, BLUE);
  }
  struct Row {
    float t;
    ColourValue withoutBounds, withBounds;
  };
  // With bounds, 0.1 is halfway from 0 to the key at 0.2, and 0.9 halfway from 0.8 to 1; without
  // them the nearest key's colour holds. 1.5 and -3 must give the same as 1 and 0.
  const Row rows[] = {
      {0.1f, RED, mix(BLACK, RED)},   {0.2f, RED, RED},          {0.5f, mix(RED, BLUE), mix(RED, BLUE)},
      {0.9f, BLUE, mix(BLUE, WHITE)}, {1.5f, BLUE, WHITE},       {-3.0f, RED, BLACK},
      {0.0f, RED, BLACK},             {1.0f, BLUE, WHITE},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(near(free.GetColour(r.t), r.withoutBounds)) << "t " << r.t;
    EXPECT_TRUE(near(bounded.GetColour(r.t), r.withBounds)) << "t " << r.t << " bounded";
  }
}

TEST(ColourGradient, OneKeyBetweenTheBounds) {
  KQ7::SColourGradient g(true);
  g.AddColourFrame(0.5f, RED);
  // 0.25 / 0.5 = 0.5, and (0.75 - 0.5) / (1 - 0.5) = 0.5.
  EXPECT_TRUE(near(g.GetColour(0.25f), mix(BLACK, RED)));
  EXPECT_TRUE(near(g.GetColour(0.75f), mix(RED, WHITE)));
  KQ7::SColourGradient single(false);
  single.AddColourFrame(0.5f, RED);
  EXPECT_TRUE(near(single.GetColour(0.9f), RED));
}

TEST(ColourGradient, NoKeys) {
  KQ7::SColourGradient black(false);
  KQ7::SColourGradient ramp(true);
  for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f}) {
    EXPECT_TRUE(near(black.GetColour(t), BLACK)) << t;
    const float u = std::clamp(t, 0.0f, 1.0f);
    // Black to white makes each colour channel equal to the clamped position, while alpha stays 1.
    EXPECT_TRUE(near(ramp.GetColour(t), ColourValue(u, u, u, 1))) << t;
  }
}

TEST(ColourGradient, ASecondKeyAtTheSamePlaceReplacesTheFirst) {
  KQ7::SColourGradient g(false);
  g.AddColourFrame(0.4f, RED);
  g.AddColourFrame(0.4f, BLUE);
  g.AddColourFrame(0.6f, WHITE);
  EXPECT_TRUE(near(g.GetColour(0.4f), BLUE));
  // The replaced colour must also be gone from the stretch before the key.
  EXPECT_TRUE(near(g.GetColour(0.1f), BLUE));
  EXPECT_TRUE(near(g.GetColour(0.5f), mix(BLUE, WHITE)));
}

}  // namespace

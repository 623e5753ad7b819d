// The smoothers and their natives where scripts cannot reach: pushed NaN and -0 words, the factor
// setters, and the three-float mapping of every type.
#include "smoothers.h"

#include <cmath>
#include <memory>

#include "bt_maths.h"
#include "math_natives.h"
#include "toolkit_fixture.h"

namespace {

// Checks the smoothers directly through their classes, then through the three-float functions, and
// last through the script natives of a toolkit fixture. The direct tests compare exact floats,
// which works because the chosen factors and values have exact results.
TEST(Smoothers, FactorsChangeWithoutLosingTheState) {
  LinearSmoother<float> linear(0.5f);
  linear.pushValue(10);
  linear.setSmoothingFactor(1.0f);
  linear.pushValue(30);
  EXPECT_EQ(linear.getSmoothedValue(), 30.0f);
  DoubleExponentialSmoother<Vector3> holt(0.5f, 0.5f);
  holt.pushValue({0, 2, 4});
  // With both factors at 1 the old state counts only through the differences: the level becomes
  // (10, 2, 0) and the trend (10, 2, 0) - (0, 2, 4) = (10, 0, -4), so the extrapolated value is
  // (20, 2, -4).
  holt.setSmoothingFactor(1.0f, 1.0f);
  holt.pushValue({10, 2, 0});
  EXPECT_EQ(holt.getSmoothedValue(), Vector3(10, 2, 0));
  EXPECT_EQ(holt.getExtrapolatedValue(), Vector3(20, 2, -4));
  EXPECT_EQ(holt.getSmootherType(), SMOOTHER_TYPE_VEC3);
  EXPECT_EQ(holt.getSmootherMethod(), SMOOTHER_METHOD_DOUBLEEXP);
}

TEST(Smoothers, ThreeFloatsMapOntoEachType) {
  for (int type : {SMOOTHER_TYPE_FLOAT, SMOOTHER_TYPE_VEC2, SMOOTHER_TYPE_VEC3}) {
    std::unique_ptr<ISmoother> s(makeSmoother(type, SMOOTHER_METHOD_LINEAR, 0.5f, 0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSmootherType(), type);
    pushValue(s.get(), 1, 2, 3);
    // The nines show that the getter writes zeros into the components a type lacks instead of
    // skipping them.
    float x = 9, y = 9, z = 9;
    getSmoothedValue(s.get(), x, y, z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, type >= SMOOTHER_TYPE_VEC2 ? 2 : 0);
    EXPECT_EQ(z, type == SMOOTHER_TYPE_VEC3 ? 3 : 0);
  }
  EXPECT_EQ(makeSmoother(SMOOTHER_TYPE_UNDEFINED, SMOOTHER_METHOD_LINEAR, 0.5f, 0), nullptr);
  EXPECT_EQ(makeSmoother(SMOOTHER_TYPE_FLOAT, SMOOTHER_METHOD_UNDEFINED, 0.5f, 0), nullptr);
  EXPECT_EQ(BtQuaternion::IDENTITY, BtQuaternion(0, 0, 0, 1));
}

TEST_F(ToolkitTest, APushedNanCountsAsZeroAndNegativeZeroAsZero) {
  ASSERT_EQ(evaluate("_CRsmoother (channel) SMOOTHER_TYPE_VEC2 SMOOTHER_METHOD_LINEAR 0.5 0.0"), 1);
  int32_t smoother = result();
  // A quiet NaN has its lowest bit clear, so its word is no NIL: only natives see it.
  int32_t nan = FTOO(std::nanf(""));
  ASSERT_NE(nan, NIL);
  EXPECT_EQ(call(native("_PUSHsmootherValue2"), {smoother, FTOO(8.0f), nan}), smoother);
  MMpull(m);
  // The first push stored (8, 0) and this one counts as (0, 0), so x becomes 0 * 0.5 + 8 * 0.5 =
  // 4. A NaN let through would stay in the average for good.
  EXPECT_EQ(call(native("_PUSHsmootherValue2"), {smoother, nan, FTOO(-0.0f)}), smoother);
  MMpull(m);
  int32_t tuple = call(native("_GETsmootherSmoothedValue2"), {smoother});
  ASSERT_NE(tuple, NIL);
  EXPECT_EQ(MMfetch(m, OTOP(tuple), 0), FTOO(4.0f));
  EXPECT_EQ(MMfetch(m, OTOP(tuple), 1), 0);
  MMpull(m);
  EXPECT_EQ(call(native("_DSsmoother"), {smoother}), ITOO(0));
}

}  // namespace

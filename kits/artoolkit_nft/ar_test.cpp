// Tests of the camera tables, the pose inverse and the kit's log.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ar.h"

namespace {

// The centre and focal length appear both in mat and in the factors, and must agree. A k1 of 0
// still leaves the small factors f[2] and f[3], so such a camera is not free of distortion.
ARParam camera(int w, int h, double k1) {
  ARParam p{};
  p.xsize = w;
  p.ysize = h;
  p.mat[0][0] = 500;
  p.mat[0][2] = w / 2.0;
  p.mat[1][1] = 500;
  p.mat[1][2] = h / 2.0;
  p.mat[2][2] = 1;
  double f[9] = {k1, k1 / 4, 0.001, -0.002, 500, 500, w / 2.0, h / 2.0, 1.0};
  for (int i = 0; i < 9; i++) p.dist_factor[i] = f[i];
  p.dist_function_version = 4;
  return p;
}

std::vector<std::pair<int, std::string>> logged;
// The line is copied into a string because arLog formats it in a local buffer that is gone once it
// returns.
void capture(int level, const char* line) { logged.emplace_back(level, line); }

}  // namespace

TEST(ArParam, TablesOfTheDetectorsCameraAreTheIdentity) {
  // The detector passes zero lens factors: observed and ideal places are the same.
  ARParam p{};
  p.xsize = 64;
  p.ysize = 48;
  double f[9] = {0, 0, 0, 0, 64, 64, 48, 48, 1.0};
  for (int i = 0; i < 9; i++) p.dist_factor[i] = f[i];
  p.dist_function_version = 4;
  ARParamLT* lt = arParamLTCreate(&p, 15);
  ASSERT_NE(lt, nullptr);
  EXPECT_EQ(lt->paramLTf.xsize, 64 + 30);
  EXPECT_EQ(lt->paramLTf.ysize, 48 + 30);
  EXPECT_EQ(lt->paramLTf.xOff, 15);
  // Pixel (10, 20) of the image sits at table entry (25, 35).
  size_t at = (35 * 94 + 25) * 2;
  // The entry starts at float (35 * 94 + 25) * 2 = 6630, which holds x; the float after it holds
  // y.
  EXPECT_FLOAT_EQ(lt->paramLTf.i2o[at], 10);
  EXPECT_FLOAT_EQ(lt->paramLTf.o2i[at + 1], 20);
  EXPECT_EQ(arParamLTFree(&lt), 0);
  EXPECT_EQ(lt, nullptr);
  // The first call cleared the pointer, so freeing again succeeds without doing anything; only a
  // missing argument gives -1.
  EXPECT_EQ(arParamLTFree(&lt), 0);
  EXPECT_EQ(arParamLTFree(nullptr), -1);
}

TEST(ArParam, ObservedAndIdealPlacesInvertEachOther) {
  ARParam p = camera(320, 240, -0.2);
  ARParamLT* lt = arParamLTCreate(&p, 0);
  ASSERT_NE(lt, nullptr);
  for (int y : {0, 57, 239})
    for (int x : {0, 160, 319}) {
      // With offset 0 there is no margin, and the row length is the image's own 320.
      size_t at = (static_cast<size_t>(y) * 320 + x) * 2;
      double bx, by;
      // The table's observed place is fed back through the inverse. It was rounded to float on the
      // way, which the tolerance must absorb along with what the iteration leaves.
      ASSERT_EQ(arParamObserv2Ideal(p.dist_factor, lt->paramLTf.i2o[at], lt->paramLTf.i2o[at + 1], &bx, &by, 4), 0);
      EXPECT_NEAR(bx, x, 1e-3);
      EXPECT_NEAR(by, y, 1e-3);
    }
  // Barrel distortion pulls a corner toward the centre.
  EXPECT_GT(lt->paramLTf.i2o[0], 0);
  arParamLTFree(&lt);
}

TEST(ArParam, UnusableCamerasAreRefusedWithALogLine) {
  arLogSetSink(capture);
  // Each camera has one defect that leads to refusal: a zero width, a wrong version, about 2^40
  // entries against the limit of 2^24, a zero divisor, or a NaN factor.
  ARParam zero = camera(0, 240, 0), version = camera(320, 240, 0), huge = camera(1 << 20, 1 << 20, 0),
          flat = camera(320, 240, 0), nan = camera(320, 240, 0);
  version.dist_function_version = 3;
  flat.dist_factor[4] = 0;
  nan.dist_factor[0] = NAN;
  for (const ARParam* p : {&zero, &version, &huge, &flat, &nan}) {
    logged.clear();
    EXPECT_EQ(arParamLTCreate(p, 15), nullptr);
    // The log is emptied before each camera, so this proves one line per refusal; 2 is the level
    // arLog hands the sink for errors.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, 2);
  }
  ARParam ok = camera(32, 32, 0);
  EXPECT_EQ(arParamLTCreate(nullptr, 15), nullptr);
  EXPECT_EQ(arParamLTCreate(&ok, -1), nullptr);
  // Null puts the stderr sink back, so later tests do not write into the captured list.
  arLogSetSink(nullptr);
}

TEST(ArUtil, InverseOfAPoseUndoesIt) {
  float a = 0.3f, c = std::cos(a), s = std::sin(a);
  float pose[3][4] = {{c, -s, 0, 10}, {s, c, 0, -5}, {0, 0, 1, 300}};
  float inv[3][4];
  ASSERT_EQ(arUtilMatInvf(pose, inv), 0);
  float p[3] = {1, 2, 3}, q[3], r[3];
  // q is p moved by the pose and r is q moved by the inverse, translation included, so r must come
  // back to p.
  for (int i = 0; i < 3; i++) q[i] = pose[i][0] * p[0] + pose[i][1] * p[1] + pose[i][2] * p[2] + pose[i][3];
  for (int i = 0; i < 3; i++) r[i] = inv[i][0] * q[0] + inv[i][1] * q[1] + inv[i][2] * q[2] + inv[i][3];
  for (int i = 0; i < 3; i++) EXPECT_NEAR(r[i], p[i], 1e-3);
  // In place, as the identity of a fresh surface is inverted into itself.
  float id[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  ASSERT_EQ(arUtilMatInvf(id, id), 0);
  EXPECT_EQ(id[0][0], 1);
  EXPECT_EQ(id[2][3], 0);
  // The second row is twice the first, so the determinant is 0 and no inverse exists.
  float singular[3][4] = {{1, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 1, 0}};
  EXPECT_EQ(arUtilMatInvf(singular, inv), -1);
  EXPECT_EQ(arUtilMatInvf(nullptr, inv), -1);
}

TEST(ArLog, LinesReachTheSinkAtTheHostsLevels) {
  arLogSetSink(capture);
  logged.clear();
  arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
  arLog("kpm", AR_LOG_LEVEL_INFO, "%d pages\n", 3);
  // The sink gets 1023 characters of the 3000: the buffer holds 1024 and the last is the
  // terminator. A warning arrives at level 16, just as information does.
  arLog(nullptr, AR_LOG_LEVEL_WARN, "%s", std::string(3000, 'x').c_str());
  // The sink is put back before the assertions, since a failing ASSERT leaves the test at once.
  arLogSetSink(nullptr);
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0], std::make_pair(2, std::string("Out of memory!!\n")));
  EXPECT_EQ(logged[1], std::make_pair(16, std::string("[kpm] 3 pages\n")));
  EXPECT_EQ(logged[2].first, 16);
  EXPECT_EQ(logged[2].second.size(), 1023u);
}

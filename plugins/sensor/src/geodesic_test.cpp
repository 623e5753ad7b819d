// Offsets on WGS-84 between positions a known distance apart, and the pairs the iteration gives up on.
#include "geodesic.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GeodeticOffsetInv, KnownOffsetsOnTheEllipsoid) {
  const struct {
    double lat1, lon1, lat2, lon2;
    double east, north, tolerance;
  } rows[] = {
      {0, 0, 0, 0, 0, 0, 0},                  // the same point
      {0.5, 1.0, 0.5, 1.0, 0, 0, 0},          // the same point elsewhere
      {0, 0, 0.001, 0, 0, 6335.44, 0.01},     // north along a meridian from the equator
      {0, 0, 0, 0.001, 6378.137, 0, 0.01},    // east along the equator
      {0, 0, -0.001, 0, 0, -6335.44, 0.01},   // south
      {0, 0, 0, -0.001, -6378.137, 0, 0.01},  // west
  };
  for (const auto& r : rows) {
    double east = 99, north = 99;
    EXPECT_TRUE(geodeticOffsetInv(r.lat1, r.lon1, r.lat2, r.lon2, east, north));
    EXPECT_NEAR(east, r.east, r.tolerance) << r.lat2 << " " << r.lon2;
    EXPECT_NEAR(north, r.north, r.tolerance) << r.lat2 << " " << r.lon2;
  }
}

TEST(GeodeticOffsetInv, AQuarterOfTheEquatorIsItsKnownLength) {
  double east, north;
  ASSERT_TRUE(geodeticOffsetInv(0, 0, 0, M_PI / 2, east, north));
  EXPECT_NEAR(east, 10018754.171, 0.01);
  EXPECT_NEAR(north, 0, 1e-6);
}

// Nearly antipodal pairs are where Vincenty's iteration fails to settle: such a pair gives zeros.
TEST(GeodeticOffsetInv, APairThatDoesNotConvergeGivesZeros) {
  bool found = false;
  for (int i = 0; i < 2000 && !found; i++) {
    double lat2 = 0.0001 * (i % 50), lon2 = M_PI - 0.0002 * (i / 50);
    double east = 99, north = 99;
    if (!geodeticOffsetInv(0, 0, lat2, lon2, east, north)) {
      found = true;
      EXPECT_EQ(east, 0.0);
      EXPECT_EQ(north, 0.0);
    }
  }
  EXPECT_TRUE(found);
}

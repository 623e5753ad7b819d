// The 2D plugin booted for bitmap tests: globals b24, c24 (24 bits) and b8, c8 (8 bits) to hold
// bitmaps, and the record behind the value of an expression.
#pragma once

#include "lib2d_fixture.h"
#include "lib2d/bitmap_record.h"

class BitmapTest : public Lib2DTest {
 protected:
  void SetUp() override;
  // Every bitmap made goes with its object, so that its pixels are freed.
  void TearDown() override;
  // The fields of the bitmap an expression evaluates to (width 0 when it is no bitmap).
  lib2d::BitmapFields fields(const std::string& expression);
  // True when a log message holds the text.
  bool logged(const std::string& text) const;
  // Evaluates, expecting a completed call.
  void run(const std::string& expression);
};

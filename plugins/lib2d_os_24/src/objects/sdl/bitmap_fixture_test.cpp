// The bitmap test fixture (see bitmap_fixture.h); part of the plugin's test program.
#include "bitmap_fixture.h"

namespace {

const char* globals = R"(
typeof b24 = ObjBitmap;;
typeof c24 = ObjBitmap;;
typeof b8 = ObjBitmap8;;
typeof c8 = ObjBitmap8;;
)";

}  // namespace

void BitmapTest::SetUp() {
  Lib2DTest::SetUp();
  ASSERT_EQ(compile(globals), 0) << log->text();
}

lib2d::BitmapFields BitmapTest::fields(const std::string& expression) {
  EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
  int32_t block = lib2d::bitmapRecordBlock(m, result());
  if (block < 0) return lib2d::BitmapFields();
  return lib2d::readBitmapFields(lib2d::bitmapRecord(m, block));
}

void BitmapTest::run(const std::string& expression) {
  ASSERT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
}

bool BitmapTest::logged(const std::string& text) const {
  for (const std::string& line : log->messages()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// The bitmap test fixture (see bitmap_fixture.h); part of the plugin's test program.
#include "bitmap_fixture.h"

#include "callback_table.h"
#include "lib2d.h"
#include "objects.h"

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

void BitmapTest::TearDown() {
  // Handles are numbered 1, 2, 3 … over the process; every one below the next is tried.
  int next = OBJgetNewHandler();
  for (int handle = 1; handle < next; handle++) {
    if (OBJfindTH(m, OBJTYPBITMAP, handle) >= 0) OBJdelTH(m, OBJTYPBITMAP, handle);
  }
  Lib2DTest::TearDown();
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

// Tests of the time natives: calendar fields of 31-bit time words and the ctime text.
#include <ctime>

#include "base/native_test_support.h"
#include "base/zelm_natives.h"

namespace {

using TimeNatives = NativeTest;

std::vector<int32_t> fieldsOf(const NativeTest&, const Mmachine& m, int32_t tuple) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < MMsize(&m, OTOP(tuple)); i++) out.push_back(OTOI(MMfetch(&m, OTOP(tuple), i)));
  return out;
}

TEST_F(TimeNatives, UniversalCalendar) {
  pushInt(0);
  EXPECT_EQ(fieldsOf(*this, m, call(MBgmtime, 1)), (std::vector<int32_t>{0, 0, 0, 1, 1, 1970, 4, 0}));
  // 2026-12-21 20:30:00 UTC is 1797885000 seconds: its word reads as a negative integer.
  int32_t word = static_cast<int32_t>(1797885000u << 1);
  ASSERT_LT(OTOI(word), 0);
  pushWord(word);
  EXPECT_EQ(fieldsOf(*this, m, call(MBgmtime, 1)), (std::vector<int32_t>{0, 30, 20, 21, 12, 2026, 1, 354}));
  pushNil();
  EXPECT_EQ(fieldsOf(*this, m, call(MBgmtime, 1)), (std::vector<int32_t>{7, 14, 3, 19, 1, 2038, 2, 18}));
}

TEST_F(TimeNatives, NowAndItsTexts) {
  int32_t now = call(MBtime, 0);
  time_t expected = time(nullptr);
  EXPECT_LE(static_cast<time_t>(static_cast<uint32_t>(now) >> 1), expected & 0x7FFFFFFF);
  pushWord(now);
  std::string text = str(call(MBctime, 1));
  EXPECT_EQ(text.size(), 25u);
  EXPECT_EQ(text.back(), '\n');
  pushWord(now);
  EXPECT_EQ(MMsize(&m, OTOP(call(MBlocaltime, 1))), 8);
}

}  // namespace

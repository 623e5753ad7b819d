// Tests of the natives mzip and munzip on the machine stack: results, NIL and damaged texts, and a
// heap too small for the result.
#include "base/mzip_natives.h"

#include <gtest/gtest.h>

#include <random>

#include "base/native_test_support.h"
#include "log.h"
#include "settings.h"

namespace {

class MzipNativesTest : public StringNativeTest {};

TEST_F(MzipNativesTest, CodesAndDecodesStrings) {
  EXPECT_EQ(call(MZcompress, ""), "mzip");
  EXPECT_EQ(call(MZuncompress, "mzip"), "");
  EXPECT_EQ(call(MZcompress, "abc"), "mzipabc");
  EXPECT_EQ(call(MZuncompress, "mzip\x01\x02\x03"), "\x01\x02\x03");
  std::mt19937 gen(91);
  for (size_t length : {size_t{10}, size_t{5000}, size_t{30000}}) {
    std::string source(length, 0);
    for (char& c : source) c = static_cast<char>(gen() % 5);
    std::string coded = call(MZcompress, source);
    if (length > 10) {
      EXPECT_EQ(coded.compare(0, 4, "Mzip"), 0);
    }
    EXPECT_EQ(call(MZuncompress, coded), source);
  }
}

TEST_F(MzipNativesTest, NilAndDamagedTextsGiveNil) {
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(MZcompress(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);
  ASSERT_EQ(MMpush(&m, NIL), 0);
  EXPECT_EQ(MZuncompress(&m), 0);
  EXPECT_EQ(MMpull(&m), NIL);

  LogCapture log(16);  // the collector's level-8 lines stay out
  EXPECT_EQ(call(MZuncompress, "Mzi"), "NIL");
  std::vector<std::string> lines = log.messages();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].compare(0, 5, "line "), 0);
  EXPECT_EQ(lines[1], "munzip: error on decrunching\n");
  EXPECT_EQ(call(MZuncompress, "Mzip\xff\xff\xff"), "NIL");
  EXPECT_EQ(call(MZuncompress, "Xzip"), "NIL");
}

TEST_F(MzipNativesTest, HeapTooSmallForTheResultLeavesNil) {
  int32_t saved = MAX_TAPE_SIZE;
  MAX_TAPE_SIZE = m.tapeSize;
  std::mt19937 gen(3);
  std::string source(TEST_TAPE_WORDS * 4 / 2, 0);
  for (char& c : source) c = static_cast<char>(gen());
  LogCapture log;
  std::string result = call(MZcompress, source);
  MAX_TAPE_SIZE = saved;
  EXPECT_EQ(result, "NIL");
  // The allocator's own line holds " : ", which LogCapture::messages() cannot split: read the text.
  EXPECT_NE(log.text().find("mzip: error on crunching\n"), std::string::npos);
}

TEST(MzipStringValue, RefusesWhatIsNotAStringBlock) {
  Mmachine m{};
  ASSERT_EQ(MMinimachine(&m, 0x1000), 0);
  const unsigned char* bytes;
  int32_t length;
  EXPECT_FALSE(MZstringValue(&m, ITOO(5), &bytes, &length));
  int32_t tuple = MMmalloc(&m, 2, TYPETAB);
  ASSERT_GE(tuple, 0);
  EXPECT_FALSE(MZstringValue(&m, PTOO(tuple), &bytes, &length));
  int32_t raw = MMmalloc(&m, 2, TYPEBUF);
  ASSERT_GE(raw, 0);
  MMsetsizestr(&m, raw, 5);
  EXPECT_FALSE(MZstringValue(&m, PTOO(raw), &bytes, &length));
  // Four bytes fill the block's one data word and leave no room for the closing NUL.
  MMsetsizestr(&m, raw, 4);
  EXPECT_FALSE(MZstringValue(&m, PTOO(raw), &bytes, &length));
  MMsetsizestr(&m, raw, 3);
  EXPECT_TRUE(MZstringValue(&m, PTOO(raw), &bytes, &length));
  EXPECT_EQ(length, 3);
  MMfreemachine(&m);
}

}  // namespace

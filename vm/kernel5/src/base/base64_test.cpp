// Tests of the base64 routines and their two natives.
#include "base/base64.h"

#include "base/native_test_support.h"

namespace {

using Base64 = NativeTest;

TEST_F(Base64, EncodeAndDecodeNatives) {
  // The cases need zero, two and one '=' in turn, and the last holds NUL bytes, so both directions
  // must go by the stored length and not stop at a NUL.
  struct {
    std::string plain, coded;
  } cases[] = {{"abc", "YWJj"}, {"a", "YQ=="}, {"ab", "YWI="}, {std::string("\0\xff\0", 3), "AP8A"}};
  for (const auto& c : cases) {
    pushStr(c.plain);
    EXPECT_EQ(str(call(SCbase64_encode, 1)), c.coded);
    pushStr(c.coded);
    EXPECT_EQ(str(call(SCbase64_decode, 1)), c.plain);
  }
  pushStr("YW Jj");  // foreign characters decode through their own codes
  pushStr("YW J");
  // The space keeps its code 32 and is used as a 6-bit value, so the text decodes to the bytes 97,
  // 104 and 9 instead of failing.
  EXPECT_NE(call(SCbase64_decode, 1), NIL);
}

TEST_F(Base64, FailuresLeaveNilWithTheirLines) {
  LogCapture log(1);
  pushStr("");
  EXPECT_EQ(call(SCbase64_encode, 1), NIL);
  pushNil();
  EXPECT_EQ(call(SCbase64_encode, 1), NIL);
  pushStr("YWJ");
  EXPECT_EQ(call(SCbase64_decode, 1), NIL);
  pushStr("");
  EXPECT_EQ(call(SCbase64_decode, 1), NIL);
  pushNil();
  EXPECT_EQ(call(SCbase64_decode, 1), NIL);
  // Five failing calls give seven messages: a failure inside base64_decode logs a prefix and then
  // its reason, while a NIL argument logs a single line.
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"base64 encoding error : source or destination NULL\n",
                                      "base64 encoding error : source or destination NULL\n",
                                      "\nbase64 decoding error : ",
                                      "the source string to decode is not a base64 string : its length must be (4*n)\n",
                                      "\nbase64 decoding error : ", "source or destination error\n",
                                      "\nbase64 decoding error : source or destination error"}));
}

TEST(Base64Routines, CapacitiesAndSizes) {
  char out[8];
  int length = 3;
  EXPECT_EQ(base64_encode(out, &length, "abcd", 4), 1);
  EXPECT_EQ(length, 8);
  length = 8;
  EXPECT_EQ(base64_encode(out, &length, "abcd", 4), 0);
  EXPECT_EQ(std::string(out, 8), "YWJjZA==");
  // The length check comes before the capacity check, so 7 characters give 2 and a length of 0
  // although the buffer has room.
  length = 8;
  EXPECT_EQ(base64_decode(out, &length, "YWJjZA=", 7), 2);
  EXPECT_EQ(length, 0);
  // Eight characters with two pads need 6 - 2 = 4 bytes, and that need is reported in place of the
  // capacity.
  length = 1;
  EXPECT_EQ(base64_decode(out, &length, "YWJjZA==", 8), 1);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(_base64_getEncodedSize(0), 0);
  EXPECT_EQ(_base64_getEncodedSize(2), 4);
  EXPECT_EQ(_base64_getEncodedSize(4), 8);
  EXPECT_EQ(_base64_getDecodedSize(4), 3);
  EXPECT_EQ(_base64_getDecodedSize(8), 6);
}

}  // namespace

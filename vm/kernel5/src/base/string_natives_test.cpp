// Tests of the string natives: extraction rules, searches, in-place edits, the string buffer and
// the checked copies.
#include "base/native_test_support.h"
#include "base/zelm_natives.h"

namespace {

using StringNatives = NativeTest;

TEST_F(StringNatives, SubstrRule) {
  // The rule is end = start + length with the start as given: {-3, 5} ends at 2 and gives "ab". A
  // negative end, as in {2, -10}, means the end of the string, while {2, -1} ends at 1, before its
  // start, and is empty.
  struct {
    int32_t start, length;
    const char* result;
  } cases[] = {{2, 3, "cde"}, {-3, 5, "ab"}, {2, -10, "cdef"}, {2, -1, ""}, {9, 2, ""}, {0, 100, "abcdef"}, {6, 1, ""}};
  for (const auto& c : cases) {
    pushStr("abcdef");
    pushInt(c.start);
    pushInt(c.length);
    EXPECT_EQ(str(call(MBsubstr, 3)), c.result) << c.start << " " << c.length;
  }
  pushNil();
  pushInt(0);
  pushInt(1);
  EXPECT_EQ(call(MBsubstr, 3), NIL);
  pushStr("abc");
  pushInt(0);
  pushNil();
  EXPECT_EQ(call(MBsubstr, 3), NIL);
}

TEST_F(StringNatives, StrcatCopiesAndNilOperands) {
  pushStr("ab");
  pushStr(std::string("c\0d", 3));
  EXPECT_EQ(str(call(MBstrcat, 2)), std::string("abc\0d", 5));
  pushStr("x");
  // The slot keeps the word of "x" so that the result can be compared with it: joining with NIL
  // must give equal text in a different block.
  int32_t x = slot();
  pushNil();
  pushWord(at(x));
  int32_t r = call(MBstrcat, 2);
  EXPECT_EQ(str(r), "x");
  EXPECT_NE(r, at(x));
  pushNil();
  pushNil();
  EXPECT_EQ(call(MBstrcat, 2), NIL);
  pushStrList({"a", "bc", "", "d"});
  EXPECT_EQ(str(call(MBstrcatn, 1)), "abcd");
  // A NIL list is an empty list and gives "", unlike two NIL operands of MBstrcat, which give NIL.
  pushNil();
  EXPECT_EQ(str(call(MBstrcatn, 1)), "");
}

TEST_F(StringNatives, JoinsOfEveryShortLengthKeepTheirBytesAndZeroPadding) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::string> pieces;
  // Lengths 0 to 20 on both sides cover each alignment of the seam and of the end within a 4-byte
  // word, over several words.
  for (size_t a = 0; a <= 20; a++) {
    for (size_t b = 0; b <= 20; b++) {
      std::string x = letters.substr(0, a), y = letters.substr(10, b);
      // The stack pointer is saved here and put back at the end of the round, so 441 rounds do not
      // pile up on the stack.
      int32_t pp = m.pp;
      pushStr(x);
      pushStr(y);
      int32_t r = OTOP(call(MBstrcat, 2));
      ASSERT_EQ(stringAt(r), x + y) << a << " " << b;
      // The words behind the text hold only its NUL and zeros.
      const char* bytes = MMstartstr(&m, r);
      // One word is taken off the block size because the string's size word lies before its bytes.
      for (int32_t i = MMsizestr(&m, r); i < (MMsize(&m, r) - 1) * 4; i++) ASSERT_EQ(bytes[i], 0) << a << " " << b;
      m.pp = pp;
    }
    // The pieces differ in length and content, so a misplaced one shows up. The first is empty,
    // and the last two are cut short by the end of the 36 letters, to 17 and 16 bytes.
    pieces.push_back(letters.substr(a, a));
  }
  std::string joined;
  for (const auto& p : pieces) joined += p;
  pushStrList(pieces);
  EXPECT_EQ(str(call(MBstrcatn, 1)), joined);
}

TEST_F(StringNatives, Finds) {
  // An empty pattern is found at the end of the text (4 in "abcb") but not beyond it (3 in "ab").
  // A negative start finds nothing, even where the pattern occurs.
  struct {
    NativeFunction f;
    const char *pattern, *text;
    int32_t start, found;  // -1: NIL
  } cases[] = {{MBstrfind, "b", "abcb", 2, 3},   {MBstrfind, "b", "abcb", 4, -1}, {MBstrfind, "", "abcb", 4, 4},
               {MBstrfind, "b", "abcb", -1, -1}, {MBstrfind, "", "ab", 3, -1},    {MBstrfindi, "BC", "abcb", 0, 1},
               {MBstrfind, "BC", "abcb", 0, -1}};
  for (const auto& c : cases) {
    pushStr(c.pattern);
    pushStr(c.text);
    pushInt(c.start);
    int32_t r = call(c.f, 3);
    if (c.found < 0) {
      EXPECT_EQ(r, NIL) << c.pattern << " in " << c.text;
    } else {
      EXPECT_EQ(OTOI(r), c.found) << c.pattern << " in " << c.text;
    }
  }
}

TEST_F(StringNatives, FindAllPositions) {
  // The two matches share the middle "a", so this fails if the search skips a whole pattern after
  // a hit.
  pushStr("aaa");
  pushStr("aa");
  pushInt(0);
  EXPECT_EQ(ints(call(ZELMstrfind2List, 3)), (std::vector<int32_t>{0, 1}));
  pushStr("aaa");
  pushStr("aa");
  pushInt(-1);
  EXPECT_EQ(ints(call(ZELMstrfind2List, 3)), (std::vector<int32_t>{0, 1}));
  pushStr("abab");
  pushStr("ab");
  // -2 counts from the end: 4 - 2 = 2, which leaves out the match at 0. The -1 above means the
  // start of the text instead.
  pushInt(-2);
  EXPECT_EQ(ints(call(ZELMstrfind2List, 3)), (std::vector<int32_t>{2}));
  pushStr("abc");
  pushStr("x");
  // A NIL start searches from 0, so the NIL result here comes from finding no match, not from a
  // refused argument.
  pushNil();
  EXPECT_EQ(call(ZELMstrfind2List, 3), NIL);
  LogCapture log(ERROR_LOG_MASK);
  pushStr("abc");
  pushStr("");
  pushInt(0);
  EXPECT_EQ(call(ZELMstrfind2List, 3), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"ZELMstrfind2List error : bad argument\n"}));
}

TEST_F(StringNatives, InPlaceEdits) {
  pushStr("hello");
  pushInt(2);
  call(ZELMstrtruncate, 2);
  int32_t s = slot();
  pushWord(at(s));
  // The length stays 5 after the cut at 2, while the comparison below stops at the new NUL and
  // sees "he".
  EXPECT_EQ(OTOI(call(MBstrlen, 1)), 5);
  pushWord(at(s));
  pushStr("he");
  EXPECT_EQ(OTOI(call(MBstrcmp, 2)), 0);

  pushStr("abc");
  // Index 3 is one past the last byte of "abc", so the write is ignored and the string comes back
  // unchanged.
  pushInt(3);
  pushInt('x');
  EXPECT_EQ(str(call(MBset_nth_char, 3)), "abc");
  pushStr("abc");
  pushInt(1);
  // Only the low byte, 0x78, is stored, which is 'x'.
  pushInt(0x178);
  EXPECT_EQ(str(call(MBset_nth_char, 3)), "axc");

  pushStr("MiXeD");
  int32_t original = slot();
  pushWord(at(original));
  int32_t copy = call(MBstrlowercase, 1);
  EXPECT_EQ(str(copy), "mixed");
  // The original is converted as well: the native edits its argument and then returns a separate
  // copy.
  EXPECT_EQ(str(at(original)), "mixed");
  EXPECT_NE(copy, at(original));
  pushStr("MiXeD");
  EXPECT_EQ(str(call(MBstruppercase, 1)), "MIXED");
}

TEST_F(StringNatives, Comparisons) {
  // The last case needs unsigned bytes: 0xe9 is 233 and sorts after 'a' (97), where a signed char
  // would be negative and sort before it.
  struct {
    NativeFunction f;
    const char *a, *b;
    int sign;
  } cases[] = {{MBstrcmp, "abc", "abd", -1}, {MBstrcmp, "b", "abc", 1},  {MBstrcmp, "ab", "ab", 0},
               {MBstrcmp, "ab", "abc", -1},  {MBstrcmpi, "ABC", "abc", 0}, {MBstrcmp, "\xe9", "a", 1}};
  for (const auto& c : cases) {
    pushStr(c.a);
    pushStr(c.b);
    int32_t r = OTOI(call(c.f, 2));
    // Only the sign is compared, since the native returns a byte difference: "ab" against "abc"
    // gives -99.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
  }
  pushNil();
  pushNil();
  EXPECT_EQ(OTOI(call(MBstrcmp, 2)), 0);
  pushNil();
  pushStr("a");
  // With a NIL operand the value is exactly -1 or 1, so it is checked without reducing it to a
  // sign.
  EXPECT_EQ(OTOI(call(MBstrcmp, 2)), -1);
  pushStr("a");
  pushNil();
  EXPECT_EQ(OTOI(call(MBstrcmp, 2)), 1);
}

TEST_F(StringNatives, ByteAccessAndLists) {
  // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
  // \xff escape.
  pushStr("\xff" "a");
  pushInt(0);
  EXPECT_EQ(OTOI(call(MBnth_char, 2)), 255);
  pushStr("a");
  pushInt(1);
  EXPECT_EQ(OTOI(call(MBnth_char, 2)), 0);
  pushStr("a");
  pushNil();
  EXPECT_EQ(call(MBnth_char, 2), NIL);
  pushInt(0);
  // The length is given explicitly, since a std::string built from "\0" alone would be empty and
  // hide the one NUL byte.
  EXPECT_EQ(str(call(MBctoa, 1)), std::string("\0", 1));
  // 0x121 does not fit a byte; its low byte 0x21 is '!'.
  pushIntList({'h', 'i', 0x121});
  EXPECT_EQ(str(call(MBlisttostr, 1)), "hi!");
  pushStr("\x01\xfe");
  EXPECT_EQ(ints(call(MBstrtolist, 1)), (std::vector<int32_t>{1, 254}));
  pushStr("");
  EXPECT_EQ(call(MBstrtolist, 1), NIL);
  // Holds all six trimmed characters in front, and a blank between "ab" and "c" that must survive.
  pushStr(" \t\r\n\v\fab c \n");
  EXPECT_EQ(str(call(MBstrtrim, 1)), "ab c");
  pushStr(" \t ");
  EXPECT_EQ(str(call(MBstrtrim, 1)), "");
}

TEST_F(StringNatives, StringBuffer) {
  // Capacity 4 takes "abc" whole and then one byte of "defgh", so the used length ends at 4 and
  // the text at "abcd".
  pushInt(4);
  call(MBstrcatinit, 1);
  int32_t buffer = slot();
  pushStr("abc");
  pushWord(at(buffer));
  // The native returns the buffer word it was given, so calls can be chained.
  EXPECT_EQ(call(MBstrcatblit, 2), at(buffer));
  pushStr("defgh");
  pushWord(at(buffer));
  call(MBstrcatblit, 2);
  pushWord(at(buffer));
  EXPECT_EQ(OTOI(call(MBstrcatlen, 1)), 4);
  EXPECT_EQ(str(at(buffer)), "abcd");
  pushInt(-1);
  EXPECT_EQ(call(MBstrcatinit, 1), NIL);
  // A plain string has no used-length word: refused rather than read past its block.
  pushStr("x");
  pushStr("plain");
  EXPECT_EQ(call(MBstrcatblit, 2), NIL);
  pushNil();
  // Called directly because the check is on the native's return code and not on the word it
  // leaves.
  EXPECT_EQ(MBstrcatinit(&m), -1);
}

TEST_F(StringNatives, Md5Digest) {
  // Both digests are the published MD5 values for these inputs; the empty string checks that a
  // length of 0 is hashed and not refused.
  pushStr("abc");
  EXPECT_EQ(str(call(MBstrmd5, 1)), "900150983cd24fb0d6963f7d28e17f72");
  pushStr("");
  EXPECT_EQ(str(call(MBstrmd5, 1)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(StringNatives, MemcpyClipsAndChecks) {
  pushStr("abcdef");
  int32_t d = slot();
  pushWord(at(d));
  // Two bytes remain after position 4 of the 6-byte destination, so 2 of the 3 are copied and 2 is
  // the result.
  pushInt(4);
  pushStr("XYZ");
  pushInt(0);
  pushInt(3);
  EXPECT_EQ(OTOI(call(MBmemcpy, 5)), 2);
  EXPECT_EQ(str(at(d)), "abcdXY");
  // The positions 7 and 4 are each one past the largest allowed value, the sizes being 6 and 3.
  struct {
    int32_t dp, sp, count;
    bool nilPosition;
    const char* message;
  } failures[] = {
      {7, 0, 1, false, "\nmemcpy error : a position or the size is out of range!\n"},
      {0, 4, 1, false, "\nmemcpy error : a position or the size is out of range!\n"},
      {-1, 0, 1, false, "\nmemcpy error : a position or the size is out of range!\n"},
      {0, 0, -1, false, "\nmemcpy error : a position or the size is out of range!\n"},
      {0, 0, 1, true, "\nmemcpy error : one of the position arguments is nil!\n"},
  };
  for (const auto& c : failures) {
    // A new capture in each round means the expected list holds that case's message alone.
    LogCapture log(ERROR_LOG_MASK);
    pushStr("abcdef");
    if (c.nilPosition) {
      pushNil();
    } else {
      pushInt(c.dp);
    }
    pushStr("XYZ");
    pushInt(c.sp);
    pushInt(c.count);
    EXPECT_EQ(call(MBmemcpy, 5), NIL);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{c.message}));
  }
}

TEST_F(StringNatives, StrcpyStopsAtNulAndChecks) {
  // The explicit length keeps the bytes behind the NUL, so the copy stops because of the NUL and
  // not because the string ends.
  pushStr(std::string("ab\0cd", 5));
  pushInt(1);
  pushInt(10);
  EXPECT_EQ(str(call(MBstrcpy, 3)), "b");
  pushStr("abcdef");
  pushInt(2);
  pushInt(3);
  EXPECT_EQ(str(call(MBstrcpy, 3)), "cde");
  pushStr("abc");
  pushInt(1);
  pushInt(0);
  EXPECT_EQ(str(call(MBstrcpy, 3)), "");
  LogCapture log(ERROR_LOG_MASK);
  pushStr("abc");
  // The largest accepted position in "abc" is 3, so 4 is the first one refused.
  pushInt(4);
  pushInt(1);
  EXPECT_EQ(call(MBstrcpy, 3), NIL);
  pushNil();
  pushInt(0);
  pushInt(1);
  EXPECT_EQ(call(MBstrcpy, 3), NIL);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"\nstrcpy error : the position is out of range!\n",
                                                       "\nstrcpy error : the string is nil!\n"}));
}

TEST_F(StringNatives, Strncat) {
  // The first string counts up to its NUL, so "z" is left out: "ab" plus the first 2 bytes of
  // "cdef" gives "abcd".
  pushStr(std::string("ab\0z", 4));
  pushStr("cdef");
  pushInt(2);
  EXPECT_EQ(str(call(ZELMstrncat, 3)), "abcd");
  pushStr("ab");
  pushStr("cd");
  pushInt(0x3FFFFFFF);  // a large count allocates only what is copied
  EXPECT_EQ(str(call(ZELMstrncat, 3)), "abcd");
  LogCapture log(ERROR_LOG_MASK);
  pushStr("a");
  pushStr("b");
  pushInt(-1);
  EXPECT_EQ(call(ZELMstrncat, 3), NIL);
  pushNil();
  pushNil();
  pushInt(1);
  EXPECT_EQ(call(ZELMstrncat, 3), NIL);
  // One NIL string gives NIL as two do, but the message logged is a warning.
  pushNil();
  pushStr("b");
  pushInt(1);
  EXPECT_EQ(call(ZELMstrncat, 3), NIL);
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"ZELMstrncat error : size is negative\n", "ZELMstrncat error : strings are nil\n",
                                      "ZELMstrncat warning : first string is nil\n"}));
}

TEST_F(StringNatives, BareStringToString) {
  int32_t b = MMmallocCLR(&m, 3, TYPEBUF);
  // Copies 5 bytes to include the NUL, which ends the text well before the 12 bytes of the block
  // do.
  memcpy(MMstart(&m, b), "name", 5);
  pushWord(PTOO(b));
  EXPECT_EQ(str(call(FUNctozelm, 1)), "name");
  // No NUL in the block: the copy stops at the block's end.
  b = MMmalloc(&m, 1, TYPEBUF);
  // Four bytes fill the one-word block completely, so the length must come from the block's size.
  memcpy(MMstart(&m, b), "wxyz", 4);
  MMpushNoGC(&m, PTOO(b));
  EXPECT_EQ(str(call(FUNctozelm, 1)), "wxyz");
}

}  // namespace

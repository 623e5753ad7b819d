// String pushes: sizes and contents of bare strings and string values, literal decoding.
#include "string_values.h"

#include <string>

#include "testsupport/machine_fixture.h"

class Strings : public MachineTest {};

TEST_F(Strings, BareStringsAndStringValues) {
  ASSERT_EQ(Mpushstring(&m, "abc"), 0);
  int32_t bare = OTOP(top());
  EXPECT_EQ(MMtype(&m, bare), TYPEBUF);
  EXPECT_EQ(MMsize(&m, bare), 1);
  EXPECT_STREQ(Mbarestr(&m, top()), "abc");
  EXPECT_TRUE(Mnameis(&m, top(), "abc"));
  EXPECT_FALSE(Mnameis(&m, top(), "ab"));
  EXPECT_FALSE(Mnameis(&m, top(), "abcd"));

  ASSERT_EQ(Mpushstring(&m, "abcd"), 0);
  EXPECT_EQ(MMsize(&m, OTOP(top())), 2);

  ASSERT_EQ(Mpushstrbloc(&m, "hello"), 0);
  int32_t value = OTOP(top());
  EXPECT_EQ(MMsize(&m, value), 3);
  EXPECT_EQ(MMsizestr(&m, value), 5);
  EXPECT_EQ(stringAt(value), "hello");
  EXPECT_EQ(MMstartstr(&m, value)[5], 0);
  EXPECT_EQ(Mbarestr(&m, NIL), nullptr);
}

TEST_F(Strings, NullTextsPushNil) {
  EXPECT_EQ(Mpushstring(&m, nullptr), 0);
  EXPECT_EQ(top(), NIL);
  EXPECT_EQ(Mpushstrbloc(&m, nullptr), 0);
  EXPECT_EQ(top(), NIL);
  EXPECT_EQ(Mpushstrblocn(&m, nullptr, 3), 0);
  EXPECT_EQ(top(), NIL);
  EXPECT_EQ(Mpushstrblocn(&m, "abc", -1), 0);
  EXPECT_EQ(top(), NIL);
}

TEST_F(Strings, CountedPushKeepsNulsAndAllowsEmpty) {
  ASSERT_EQ(Mpushstrblocn(&m, "a\0b\0c", 4), 0);
  EXPECT_EQ(stringAt(OTOP(top())), std::string("a\0b\0", 4));
  EXPECT_EQ(MMstartstr(&m, OTOP(top()))[4], 0);

  ASSERT_EQ(Mpushstrblocn(&m, "xyz", 0), 0);
  ASSERT_TRUE(ISREF(top()));
  EXPECT_EQ(MMsizestr(&m, OTOP(top())), 0);
  EXPECT_EQ(MMstartstr(&m, OTOP(top()))[0], 0);
}

TEST_F(Strings, TextsFromTheHeapSurviveTheCollection) {
  // The source lies in a block that the allocation of the copy may move.
  ASSERT_EQ(Mpushstrbloc(&m, "moving text"), 0);
  MMgc(&m);
  ASSERT_EQ(Mpushstrbloc(&m, MMstartstr(&m, OTOP(top()))), 0);
  EXPECT_EQ(stringAt(OTOP(top())), "moving text");
  ASSERT_EQ(Mpushstring(&m, MMstartstr(&m, OTOP(top()))), 0);
  EXPECT_STREQ(Mbarestr(&m, top()), "moving text");
}

TEST_F(Strings, LiteralDecoding) {
  struct Case {
    const char* token;
    std::string decoded;
  } cases[] = {
      {"\"\"", ""},
      {"\"plain\"", "plain"},
      {"\"a\\nb\"", "a\nb"},
      {"\"a\\zb\"", std::string("a\0b", 3)},
      {"\"\\65\\066x\"", "ABx"},
      {"\"\\0651\"", "A1"},
      {"\"\\300\"", "\x2C"},
      {"\"\\\"q\\\\\"", "\"q\\"},
      {"\"\\t\"", "t"},
      {"\"a\\\n\t\t\tx\"", "ax"},
      {"\"a\\\n\t\\n\"", "a\\n"},
      {"\"a\\\n\"", "a"},
      {"\"end\\\"", "end"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Mpushstrtok(&m, c.token), 0) << c.token;
    int32_t block = OTOP(top());
    EXPECT_EQ(stringAt(block), c.decoded) << c.token;
    EXPECT_EQ(MMstartstr(&m, block)[c.decoded.size()], 0) << c.token;
  }
}

TEST_F(Strings, MalformedLiteralsAreSyntaxErrors) {
  const char* tokens[] = {"", "\"", "abc", "\"abc", "abc\""};
  for (const char* token : tokens) {
    LogCapture log;
    int32_t pp = MMgetPP(&m);
    EXPECT_EQ(Mpushstrtok(&m, token), -2) << token;
    EXPECT_EQ(MMgetPP(&m), pp);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].rfind("line ", 0), 0u);
  }
}

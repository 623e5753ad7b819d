// Tests of the text coding natives: URL coding, Latin-1 and UTF-8, lines, words and key lookups.
#include "base/native_test_support.h"
#include "base/zelm_natives.h"

namespace {

class TextCodingNatives : public NativeTest {
 protected:
  int32_t convert(NativeFunction f, const std::string& in) {
    pushStr(in);
    return call(f, 1);
  }
  // Lines of words as a list of lists of strings; an empty inner vector stands for a NIL line.
  void pushWordLines(const std::vector<std::vector<std::string>>& lines) {
    for (const auto& line : lines) {
      if (line.empty()) {
        pushNil();
      } else {
        pushStrList(line);
      }
    }
    makeList(static_cast<int32_t>(lines.size()));
  }
  std::vector<std::vector<std::string>> wordLines(int32_t list) const {
    std::vector<std::vector<std::string>> out;
    for (int32_t line : words(list)) out.push_back(line == NIL ? std::vector<std::string>{} : strs(line));
    return out;
  }
};

TEST_F(TextCodingNatives, UrlCoding) {
  EXPECT_EQ(str(convert(MBstrtoweb, "a b&c")), "a+b%26c");
  EXPECT_EQ(str(convert(MBstrtoweb, "\xe9")), "%e9");
  EXPECT_EQ(str(convert(MBstrtoweb, "")), "");
  EXPECT_EQ(convert(MBwebtostr, "a%2"), NIL);
  EXPECT_EQ(convert(MBwebtostr, "%"), NIL);
  EXPECT_EQ(str(convert(MBwebtostr, "%zz")), std::string("\0", 1));
  EXPECT_EQ(str(convert(MBwebtostr, "a+b%41")), "a bA");
  EXPECT_EQ(str(convert(MBwebtostr, "%4a%4A")), "JJ");
}

TEST_F(TextCodingNatives, Latin1AndUtf8) {
  std::string latin;
  for (int c = 1; c < 256; c++) latin += static_cast<char>(c);
  EXPECT_EQ(str(convert(MBstrtoutf8, latin)).size(), 127u + 2 * 128u);
  pushWord(top());
  EXPECT_EQ(str(call(MButf8tostr, 1)), latin);
  EXPECT_EQ(str(convert(MButf8tostr, "a\xe2\x82\xac" "b\xe2\x80\x99" "c\xe2\x80\x9c")), "ab'c\"");
  EXPECT_EQ(str(convert(MButf8tostr, "x\xc3")), "x");             // lead byte at the end
  EXPECT_EQ(str(convert(MButf8tostr, "\xc4\x80y\x80")), "y");      // U+0100 and a stray byte dropped
  EXPECT_EQ(str(convert(MButf8tostr, "\xf0\x9f\x98\x80z")), "z");  // four-byte sequences dropped
  EXPECT_EQ(str(convert(MBstrtoutf8, std::string("a\0\xe9", 3))), "a");
}

TEST_F(TextCodingNatives, Lines) {
  struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {{"a\r\nb", {"a", "b"}}, {"a\n\nb", {"a", "<nil>", "b"}}, {"\nx\n", {"<nil>", "x"}},
               {"a\r\r\nb\r", {"a", "b"}}, {"a\n\r\nb", {"a", "<nil>", "b"}}};
  for (const auto& c : cases) EXPECT_EQ(strs(convert(MBlineextr, c.text)), c.lines) << c.text;
  EXPECT_EQ(convert(MBlineextr, ""), NIL);
  pushStr("a");
  pushNil();
  pushStr("b");
  makeList(3);
  EXPECT_EQ(str(call(MBlinebuild, 1)), "a\n\nb\n");
  pushStrList({"a", "b"});
  EXPECT_EQ(str(call(MBlinebuild2, 1)), "a\r\nb\r\n");
  pushNil();
  EXPECT_EQ(str(call(MBlinebuild, 1)), "");
}

TEST_F(TextCodingNatives, WordsWithEscapes) {
  EXPECT_EQ(wordLines(convert(MBstrextr, "a b\\ c\nd")), (std::vector<std::vector<std::string>>{{"a", "b c"}, {"d"}}));
  pushWord(top());
  EXPECT_EQ(str(call(MBstrbuild, 1)), "a b\\ c\nd\n");
  EXPECT_EQ(wordLines(convert(MBstrextr, "x\n\ny")), (std::vector<std::vector<std::string>>{{"x"}, {}, {"y"}}));
  EXPECT_EQ(wordLines(convert(MBstrextr, "\\065\\0653 \\n\\z\\q tab\there\n")),
            (std::vector<std::vector<std::string>>{{"AA3", std::string("\n\0q", 3), "tab\there"}}));
  // A backslash before a line break continues the word on the next line.
  EXPECT_EQ(wordLines(convert(MBstrextr, "ab\\\n\tcd e\\")), (std::vector<std::vector<std::string>>{{"abcd", "e\\"}}));
  EXPECT_EQ(convert(MBstrextr, ""), NIL);
  pushNil();
  EXPECT_EQ(call(MBstrextr, 1), NIL);

  std::string special = std::string("\\ \n\0\t\xe9~", 7);
  pushWordLines({{special, "x"}, {}});
  EXPECT_EQ(str(call(MBstrbuild2, 1)), "\\\\\\ \\n\\z\\009\\233~ x\r\n\r\n");
  pushWordLines({{special, "x"}, {}});
  call(MBstrbuild, 1);
  pushWord(top());
  EXPECT_EQ(wordLines(call(MBstrextr, 1)), (std::vector<std::vector<std::string>>{{special, "x"}, {}}));
}

TEST_F(TextCodingNatives, KeyLookups) {
  auto pushConfig = [&] { pushWordLines({{"name", "m1"}, {}, {"Port", "1200", "x"}, {"solo"}}); };
  pushConfig();
  pushStr("Port");
  EXPECT_EQ(str(call(MBlgetinfo, 2)), "1200");
  pushConfig();
  pushStr("port");
  EXPECT_EQ(call(MBlgetinfo, 2), NIL);
  pushConfig();
  pushStr("port");
  EXPECT_EQ(str(call(MBlgetinfoi, 2)), "1200");
  pushConfig();
  pushStr("Port");
  EXPECT_EQ(strs(call(MBlgetinfos, 2)), (std::vector<std::string>{"1200", "x"}));
  pushConfig();
  pushStr("m1");
  EXPECT_EQ(call(MBlgetinfo, 2), NIL);
  pushConfig();
  pushStr("solo");
  EXPECT_EQ(call(MBlgetinfos, 2), NIL);
  pushNil();
  pushStr("a");
  EXPECT_EQ(call(MBlgetinfo, 2), NIL);
}

TEST_F(TextCodingNatives, LookupTraceLines) {
  LogCapture log(0);
  pushWordLines({{"k", "v"}});
  pushStr("k");
  call(MBlgetinfo, 2);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"lgetinfo k - ", "v\n", "n: 1\n"}));
}

}  // namespace

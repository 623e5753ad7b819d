// The synthesiser's text preparation, one table per function: sentence ends around abbreviations,
// addresses and tags; the rewrites for speaking; tags split from the text; tidying for a flush.
#include "speech_text.h"

#include <gtest/gtest.h>

#include "speech_utf8.h"

namespace {

// Bound during static initialisation, so the tables are built before the first test runs.
const SpeechText& text = SpeechText::get();
const size_t none = std::string::npos;

// An end is one past the terminator: in "Hello. World" the period sits at index 5, so 6 is
// expected. After an http or www address periods no longer end the sentence, but "!" still does,
// which is why the www row runs on to 34. Terminators inside brackets are passed over.
TEST(SpeechTextTest, SentenceEnds) {
  const struct {
    const char* text;
    size_t end;
  } rows[] = {
      {"Hello. World", 6},
      {"Hello", none},
      {"", none},
      {"Dr. Smith arrived.", 18},
      {"I am M.", none},
      {"What? yes", 5},
      {"Wait; ok", 5},
      {"Line\nnext", 5},
      {"Go: now", 3},
      {"Time: now.", 5},
      {"Note: x", 5},
      {"See www.site.org. Then more. Stop! x", 34},
      {"Read http://a.b now. Really.", none},
      {"Read https://a.b now! x", 21},
      {"Visit https://x", none},
      {"http: x", none},
      {"x [a.b] y.", 10},
      {"x [a!b] y? z", 10},
      {"Mrs. Jones went home. Next", 21},
      {"etc. and so on.", 15},
  };
  for (const auto& row : rows) EXPECT_EQ(text.findSentenceEnd(row.text), row.end) << row.text;
}

// The rewrites run only on the stretches between tags. A lone "]" opens nothing, so the words
// after it are rewritten, while an unclosed "[" shields everything to the end of the text. The
// "de" row shows that the symbol rewrites need no abbreviation table for the language.
TEST(SpeechTextTest, PreparedSentencesKeepTheirTags) {
  const struct {
    const char* sentence;
    const char* language;
    const char* prepared;
  } rows[] = {
      {"Mr. Smith [rate=3] said Dr.", "en", "Mister Smith [rate=3] said Doctor"},
      {"[Mr.] Mr.", "en", "[Mr.] Mister"},
      {"a ] Mr. b", "en", "a ] Mister b"},
      {"#a [#b] #c", "de", "hashtag a [#b] hashtag c"},
      {"open [tag *x* and Mr. b", "en", "open [tag *x* and Mr. b"},
      {"", "en", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(text.preprocessSentence(row.sentence, row.language), row.prepared) << row.sentence;
}

// An abbreviation is replaced only when it stands alone: "Mr.X" and "XMr." stay, and the end of
// the text counts as a boundary. "ex. 3" gets two spaces because the replacement's own space joins
// the one already there.
TEST(SpeechTextTest, Rewrites) {
  const struct {
    // A dash followed by "b" is written as two adjacent literals, because a hex escape takes in
    // every hex digit after it and "b" is one. The byte 97 becomes "-" alone or after C2, but must
    // survive as the tail of another character, as in C3 97.
    const char* text;
    const char* language;
    const char* rewritten;
  } rows[] = {
      // abbreviations
      {"Mr. Smith", "en", "Mister Smith"},
      {"Mr.X", "en", "Mr.X"},
      {"XMr. Smith", "en", "XMr. Smith"},
      {"I saw Dr.", "en", "I saw Doctor"},
      {"M. Dupont, Mme. Durand", "fr", "Monsieur Dupont, Madame Durand"},
      {"le 3 Déc. etc.", "fr", "le 3 Décembre et cetera"},
      {"Mr. Smith", "de", "Mr. Smith"},
      {"Mr. #tag", "de", "Mr. hashtag tag"},
      // 1, 2: addresses
      {"see HTTPS://x.org and http://y", "en", "see x.org and y"},
      {"WWW.site and www.other", "en", "w,w,w.site and w,w,w.other"},
      // 3: only where "ex." starts a word
      {"ex. 3", "en", "example,  3"},
      {"EX. 4", "en", "example,  4"},
      {"Index.", "en", "Index."},
      {"an_ex. 9ex.", "en", "an_ex. 9ex."},
      {"(ex. one)", "en", "(example,  one)"},
      // 4: hashtags
      {"#news", "en", "hashtag news"},
      {"# alone", "en", "# alone"},
      // 5 to 7: dashes and the euro sign
      {"a\xE2\x80\x94" "b", "en", "a-b"},
      {"a\x97" "b", "en", "a-b"},
      {"a\xC2\x97" "b", "en", "a-b"},
      {"3 \xC3\x97 4", "en", "3 \xC3\x97 4"},
      {"\xD0\x97\xD0\xB0", "en", "\xD0\x97\xD0\xB0"},
      {"10\xE2\x82\xAC", "en", "10Euro"},
      // 8, 9: emphasis and text emoticons
      {"*bold* `code`", "en", "bold code"},
      {":-)", "en", ""},
      {";P", "en", ""},
      {"x:(y =D", "en", "xy "},
      {"10:30", "en", "10:30"},
      // 10 to 12: emoji
      {"hi \xF0\x9F\x98\x80!", "en", "hi !"},
      {"\xF0\x9F\x9A\x80\xF0\x9F\x9F\xBF", "en", ""},
      {"\xF0\x9F\x92\xA9", "en", "\xF0\x9F\x92\xA9"},
  };
  for (const auto& row : rows) EXPECT_EQ(text.preprocessText(row.text, row.language), row.rewritten) << row.text;
}

// A position is the byte offset of the "[" in the sentence with its tags, not in the plain text:
// "[cue]" is at 18 although only 10 plain bytes precede it. The first blank or "=" ends the name,
// so "rate = 5" yields the value "= 5". A tag without a name leaves no entry.
TEST(SpeechTextTest, TagsAndPlainText) {
  const struct {
    const char* sentence;
    const char* plain;
    std::vector<ParsedTag> tags;
  } rows[] = {
      {"Hi [rate=3] there [cue]", "Hi  there ", {{"rate", "3", 3}, {"cue", "", 18}}},
      {"a [voice Alice Smith] b", "a  b", {{"voice", "Alice Smith", 2}}},
      {"a [rate = 5] b", "a  b", {{"rate", "= 5", 2}}},
      {"a [] b", "a  b", {}},
      {"a [ =x] b", "a  b", {}},
      {"a ] b", "a  b", {}},
      {"a [b", "a [b", {}},
      {"a [x [y] b", "a  b", {{"y", "", 5}}},
      {"[name=  v ]", "", {{"name", "v", 0}}},
  };
  for (const auto& row : rows) {
    auto segments = SpeechText::parseTagsAndText(row.sentence);
    // Fatal on purpose, since the next lines index the first segment.
    ASSERT_EQ(segments.size(), 1u) << row.sentence;
    EXPECT_EQ(segments[0].text, row.plain) << row.sentence;
    // Fatal as well: the loop below reads both lists by the same index.
    ASSERT_EQ(segments[0].tags.size(), row.tags.size()) << row.sentence;
    for (size_t i = 0; i < row.tags.size(); ++i) {
      EXPECT_EQ(segments[0].tags[i].name, row.tags[i].name) << row.sentence;
      EXPECT_EQ(segments[0].tags[i].value, row.tags[i].value) << row.sentence;
      EXPECT_EQ(segments[0].tags[i].position, row.tags[i].position) << row.sentence;
    }
  }
  // With neither text nor a tag there is no segment at all, whereas a lone named tag still yields
  // one with empty text.
  EXPECT_TRUE(SpeechText::parseTagsAndText("").empty());
  EXPECT_TRUE(SpeechText::parseTagsAndText("[]").empty());
}

TEST(SpeechTextTest, Tidying) {
  const struct {
    const char* text;
    const char* sanitized;
  } flushes[] = {
      {"Hello [rate=", "Hello "}, {"] Hello", " Hello"}, {"a [b] c", "a [b] c"},
      {"", ""},                   {"[x", ""},            {"a [b] [c", "a [b] "},
  };
  // Only the unmatched bracket is cut: an unclosed "[" goes with all that follows it, a leading
  // "]" goes alone, and complete tags stay.
  for (const auto& row : flushes) EXPECT_EQ(SpeechText::sanitizeBufferForFlush(row.text), row.sanitized) << row.text;
  // These rows hold std::string because one contains NUL bytes, which a plain C string would end
  // at.
  const struct {
    std::string text;
    std::string trimmed;
  } trims[] = {{" \t \t", ""}, {"\fx ", "\fx"}, {" a b\n\r", "a b"}, {"", ""}, {std::string("\0x\0", 3), "x"}, {"\vy\v", "y"}};
  for (const auto& row : trims) EXPECT_EQ(SpeechText::strtrim(row.text), row.trimmed);
  // The counter is an int, since an unsigned char would wrap at 255 and never end the loop. Form
  // feed, 12, is not in the list, which agrees with the "\fx" row above.
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(SpeechText::isInvisibleChar(static_cast<unsigned char>(b)), b == 0 || b == 9 || b == 10 || b == 11 || b == 13 || b == 32) << b;
}

TEST(SpeechTextTest, TablesHoldEveryAbbreviation) {
  // Exact counts make a lost entry show up, and also a duplicate, which the set would silently
  // merge.
  EXPECT_EQ(text.ABBREVIATIONS.size(), 50u);
  EXPECT_EQ(text.ABBR_MAP.size(), 2u);
  EXPECT_EQ(text.ABBR_MAP.at("fr").size(), 29u);
  EXPECT_EQ(text.ABBR_MAP.at("en").size(), 29u);
  // Every member that ends with a period stops a period from ending the sentence.
  for (const std::string& a : text.ABBREVIATIONS)
    if (a.back() == '.') {
      // The " x" puts text after the period, so it is the abbreviation that holds the end back and
      // not the end of the input.
      EXPECT_EQ(text.findSentenceEnd("Hi " + a + " x"), none) << a;
    }
}

TEST(SpeechTextTest, Latin1AndUtf8) {
  const struct {
    std::string latin1;
    std::string utf8;
  } rows[] = {{"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"}, {"plain", "plain"}, {"\x97", "\xC2\x97"}, {"\xFF", "\xC3\xBF"}};
  for (const auto& row : rows) {
    EXPECT_EQ(latin1ToUtf8(row.latin1), row.utf8);
    EXPECT_EQ(utf8ToLatin1(row.utf8), row.latin1);
    EXPECT_TRUE(isValidUtf8(row.utf8));
  }
  // In order: Latin-1 bytes, an overlong form, a surrogate, a value above U+10FFFF, a sequence cut
  // short and a continuation byte without a lead.
  const char* invalid[] = {"\xE9t\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"};
  for (const char* bytes : invalid) EXPECT_FALSE(isValidUtf8(bytes)) << bytes;
  // The three bytes of the euro sign give one "?", not three.
  EXPECT_EQ(utf8ToLatin1("\xE2\x82\xAC!"), "?!");
}

}  // namespace

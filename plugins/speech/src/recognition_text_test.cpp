// Tests of the recogniser's texts: the grammar text, recognised UTF-8 folded to Latin-1, and the
// kit's result documents read.
#include "recognition_text.h"

#include <gtest/gtest.h>

namespace {

TEST(RecognitionText, GrammarTexts) {
  const struct {
    std::vector<std::string> words;
    std::string text;
  } rows[] = {
      {{"Bonjour", "Merci"}, "[\"bonjour\",\"merci\", \"[unk]\"]"},
      {{"\xE9t\xE9"}, "[\"\xC3\xA9t\xC3\xA9\", \"[unk]\"]"},          // Latin-1
      {{"\xC3\xA9t\xC3\xA9"}, "[\"\xC3\xA9t\xC3\xA9\", \"[unk]\"]"},  // already UTF-8
      {{"say \"hi\"", "a\\b"}, "[\"say \\\"hi\\\"\",\"a\\\\b\", \"[unk]\"]"},
      {{}, "[]"},
  };
  for (const auto& row : rows) EXPECT_EQ(grammarText(row.words), row.text);
}

TEST(RecognitionText, Utf8FoldedToLatin1) {
  const struct {
    std::string in, out;
  } rows[] = {
      {"l\xE2\x80\x99\xC3\xA9t\xC3\xA9", "l'\xE9t\xE9"},
      {"\xE2\x80\x9Cquoted\xE2\x80\x9D", "\"quoted\""},
      {"5\xE2\x82\xAC", "5"},                   // the euro sign vanishes
      {"a\xF0\x9F\x98\x80z", "az"},             // so does a four-byte character
      {"ok\xC3", "ok"},                         // a lead byte at the end stops
      {"ok\xE2\x80", "ok"},
      {"\xC4\x80x", "x"},                       // beyond Latin-1
      {"\x80x", "x"},                           // a continuation byte alone
  };
  for (const auto& row : rows) EXPECT_EQ(from_utf8(row.in), row.out) << row.in;
}

TEST(RecognitionText, ResultDocuments) {
  EXPECT_EQ(getValueFromJson("{\"text\": \"stop\"}", "text"), "stop");
  EXPECT_EQ(getValueFromJson("{\"partial\": \"st\"}", "text"), "");
  EXPECT_EQ(getValueFromJson("{\"text\": 3}", "text"), "");
  EXPECT_EQ(getValueFromJson("{\"text\": \"st", "text"), "");
  EXPECT_EQ(getValueFromJson("[\"text\"]", "text"), "");
  EXPECT_FLOAT_EQ(getFirstWordConfidence("{\"result\":[{\"conf\":0.84,\"word\":\"a\"},{\"conf\":1}]}"), 0.84f);
  for (const char* bad : {"{\"result\":[]}", "{\"result\":[{\"conf\":\"1\"}]}", "{\"result\":[{\"co", "stop",
                          "[{\"conf\":1}]", "{\"result\":[3]}"})
    EXPECT_EQ(getFirstWordConfidence(bad), 0.0f) << bad;
  EXPECT_EQ(cleanedText(" [unk] yes [unk]no [unk] "), "yes no");
  EXPECT_EQ(cleanedText("[unk]"), "");
}

}  // namespace

// Tests of the kit's grammar texts and of IPA read as the model's phones.
#include "vosk_grammar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(VoskGrammar, PhrasesAndTheUnknownToken) {
  vosk::Grammar g;
  ASSERT_TRUE(vosk::parseGrammar("[\"bonjour\",\"merci beaucoup\", \"[unk]\"]", g));
  EXPECT_TRUE(g.unknown);
  ASSERT_EQ(g.phrases.size(), 2u);
  EXPECT_EQ(g.phrases[1], (std::vector<std::string>{"merci", "beaucoup"}));
  for (const char* bad : {"", "{}", "[1]", "[\"a\",", "\"a\""}) EXPECT_FALSE(vosk::parseGrammar(bad, g)) << bad;
  EXPECT_EQ(g.phrases.size(), 2u);  // a refused text changes nothing
}

TEST(VoskGrammar, OnePhrasePerUtteranceWithoutJsgfSigns) {
  vosk::Grammar g;
  ASSERT_TRUE(vosk::parseGrammar("[\"yes\", \"good <b>ye;\", \"[unk]\"]", g));
  EXPECT_EQ(vosk::jsgfOf(g), "#JSGF V1.0;\ngrammar zelm;\npublic <utterance> = <phrase>;\n<phrase> = ( yes ) | ( good bye );\n");
}

TEST(VoskGrammar, IpaReadAsTheModelsPhones) {
  const std::set<std::string> phones = {"B", "AA", "N", "ZH", "UH", "R", "M", "EH", "S", "IY", "HH", "AH", "L", "OW"};
  const struct {
    const char* ipa;
    const char* phones;
  } rows[] = {
      {"b\xC9\x94\xCC\x83\xCA\x92u\xCA\x81", "B AO ZH UW R"},  // eSpeak's French "bonjour": AO, UW missing here
      {"m\xC9\x9B\xCA\x81si", "M EH R S IY"},                          // "merci"
      {"h\xC9\x99l\xCB\x88o\xCA\x8A", "HH AH L OW"},                  // stress marks and the diphthong
      {"\xCB\x88\xCB\x90", ""},
  };
  for (const auto& row : rows) {
    std::string expected;
    for (std::istringstream in(row.phones); in;) {
      std::string p;
      if (in >> p && phones.count(p)) expected += (expected.empty() ? "" : " ") + p;
    }
    EXPECT_EQ(vosk::phonesOfIpa(row.ipa, phones), expected) << row.ipa;
  }
}

}  // namespace

// Tests of the kit's grammar texts and of IPA read as the model's phones.
#include "vosk_grammar.h"

#include <gtest/gtest.h>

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
}  // namespace

// Tests of our recognition kit on real speech: words made by the voice kit (and by the espeak-ng
// program) are heard in grammars and in free speech, other words fall to "[unk]", and the voice
// detector closes each utterance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "testsupport/temp_folder.h"
#include "vosk_api.h"
#include "vosk_test_audio.h"

namespace {

struct Heard {
  int finals = 0;              // answers of 1 from accept_waveform
  std::vector<std::string> partials;
  nlohmann::json result;       // the last final result
};

class VoskKitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { model = vosk_model_new(ZELM_SPHINX_MODEL); }
  static void TearDownTestSuite() { vosk_model_free(model); }
  void SetUp() override {
    ASSERT_NE(model, nullptr);
    recognizer = vosk_recognizer_new(model, 16000.0f);
    ASSERT_NE(recognizer, nullptr);
  }
  void TearDown() override { vosk_recognizer_free(recognizer); }

  void fresh() {
    vosk_recognizer_free(recognizer);
    recognizer = vosk_recognizer_new(model, 16000.0f);
    ASSERT_NE(recognizer, nullptr);
  }
  void grammar(const std::string& json) {
    vosk_recognizer_set_grm(recognizer, json.c_str());
    vosk_recognizer_set_words(recognizer, 1);
    vosk_recognizer_set_partial_words(recognizer, 1);
  }
  // Feeds the audio in 2048-byte pieces, as the speech recogniser does; what the kit answered.
  Heard feed(const std::string& audio) {
    Heard heard;
    for (size_t at = 0; at < audio.size(); at += 2048) {
      int n = static_cast<int>(std::min<size_t>(2048, audio.size() - at));
      if (vosk_recognizer_accept_waveform(recognizer, audio.data() + at, n)) {
        ++heard.finals;
        heard.result = nlohmann::json::parse(vosk_recognizer_final_result(recognizer));
      } else {
        auto partial = nlohmann::json::parse(vosk_recognizer_partial_result(recognizer));
        std::string text = partial["partial"];
        if (!text.empty() && (heard.partials.empty() || heard.partials.back() != text)) heard.partials.push_back(text);
      }
    }
    return heard;
  }

  static VoskModel* model;
  VoskRecognizer* recognizer = nullptr;
};

VoskModel* VoskKitTest::model = nullptr;

const char* const commands = "[\"yes\", \"no\", \"hello\", \"goodbye\", \"stop\", \"[unk]\"]";

// Words this kit hears reliably in eSpeak's voices; "goodbye" (and "hello" in our voice kit's
// rendering) are not among them (README.md) and stay in the grammar as competitors.
TEST_F(VoskKitTest, EachGrammarWordSaidAloneIsHeardWithAHighConfidence) {
  const struct {
    const char* word;
    bool voiceKit;
  } rows[] = {{"yes", true}, {"yes", false}, {"no", true}, {"no", false},
              {"stop", true}, {"stop", false}, {"hello", false}};
  for (const auto& row : rows) {
    const char* word = row.word;
    {
      std::string audio = row.voiceKit ? vosk_test::spoken(word) : vosk_test::spokenByProgram(word);
      fresh();
      grammar(commands);
      Heard heard = feed(audio);
      ASSERT_EQ(heard.finals, 1) << word;
      EXPECT_EQ(heard.result["text"], word);
      ASSERT_EQ(heard.result["result"].size(), 1u) << heard.result.dump();
      EXPECT_GE(heard.result["result"][0]["conf"].get<double>(), 0.85) << heard.result.dump();
      EXPECT_FALSE(heard.partials.empty()) << word;
    }
  }
}

TEST_F(VoskKitTest, WordsOutsideTheGrammarAreNoGrammarWord) {
  for (const char* word : {"banana", "computer"}) {
    fresh();
    grammar(commands);
    Heard heard = feed(vosk_test::spoken(word));
    EXPECT_FALSE(heard.result["result"].empty()) << word;

    for (const auto& w : heard.result["result"]) EXPECT_EQ(w["word"], "[unk]") << heard.result.dump();
  }
}

TEST_F(VoskKitTest, FreeSpeechIsHeardWithTheLanguageModel) {
  Heard heard = feed(vosk_test::spoken("hello world"));
  ASSERT_EQ(heard.finals, 1);
  EXPECT_EQ(heard.result["text"], "hello world");
  EXPECT_FALSE(heard.result.contains("result"));
}

TEST_F(VoskKitTest, WordsMissingFromTheDictionaryArePronouncedByESpeak) {
  for (const char* word : {"zelmo", "grazie"}) {
    fresh();
    grammar("[\"zelmo\", \"grazie\", \"stop\", \"[unk]\"]");
    Heard heard = feed(vosk_test::spoken(word));
    ASSERT_EQ(heard.finals, 1);
    EXPECT_EQ(heard.result["text"], word) << heard.result.dump();
  }
}

TEST_F(VoskKitTest, AnswersWithoutSpeechAndForBadArguments) {
  EXPECT_EQ(nlohmann::json::parse(vosk_recognizer_partial_result(recognizer)), (nlohmann::json{{"partial", ""}}));
  EXPECT_EQ(nlohmann::json::parse(vosk_recognizer_final_result(recognizer)), (nlohmann::json{{"text", ""}}));
  EXPECT_EQ(vosk_recognizer_accept_waveform(recognizer, nullptr, 4), -1);
  EXPECT_EQ(vosk_recognizer_accept_waveform(recognizer, "ab", -1), -1);
  EXPECT_EQ(vosk_recognizer_accept_waveform(nullptr, "ab", 2), -1);
  EXPECT_EQ(vosk_recognizer_accept_waveform(recognizer, "a", 1), 0);  // half a sample waits for the rest
  vosk_recognizer_reset(recognizer);                                   // and goes with the utterance
  vosk_recognizer_set_grm(recognizer, "not json");                    // ignored: free speech goes on
  EXPECT_EQ(feed(vosk_test::spoken("hello world")).result["text"], "hello world");
  EXPECT_EQ(vosk_recognizer_new(model, 8000.0f), nullptr);
}

TEST(VoskModel, AFolderNeedsAnAcousticModelAndADictionary) {
  TempFolder folder;
  EXPECT_EQ(vosk_model_new(folder.path().c_str()), nullptr);
  EXPECT_EQ(vosk_model_new((folder.path() + "/none").c_str()), nullptr);
  EXPECT_EQ(vosk_model_new(nullptr), nullptr);
  ASSERT_EQ(symlink(ZELM_SPHINX_MODEL "/en-us", folder.at("am").c_str()), 0);
  EXPECT_EQ(vosk_model_new(folder.path().c_str()), nullptr);
  ASSERT_EQ(symlink(ZELM_SPHINX_MODEL "/cmudict-en-us.dict", folder.at("words.dict").c_str()), 0);
  VoskModel* model = vosk_model_new(folder.path().c_str());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(vosk_recognizer_new(model, 16000.0f), nullptr);  // no language model for free speech
  vosk_model_free(model);
}

}  // namespace

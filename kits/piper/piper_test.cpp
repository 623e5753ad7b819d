// Tests of our voice kit: voices read from their configuration with Piper's defaults, eSpeak started
// once for many users, and chunks whose samples and phonemes add up to the sentence they speak.
#include "kits/piper/piper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "testsupport/temp_folder.h"

namespace {

// Each test runs on a configuration and a folder of its own, since gtest builds a new fixture
// object for every test. What the tests do share is eSpeak itself and the voice it last set, which
// stay for the life of the process.
class PiperKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config.eSpeakDataPath = ZELM_ESPEAK_DATA;
    piper::initialize(config);
  }
  // This only clears the configuration's mark. eSpeak keeps running, so the next test's SetUp
  // marks its own configuration without starting eSpeak again.
  void TearDown() override { piper::terminate(config); }

  // A voice of the given configuration text, loaded from files in the test's folder.
  piper::Voice voiceOf(const std::string& json) {
    // The model's content is arbitrary, because loadVoice only checks that the file opens.
    folder.write("voice.onnx", "model");
    folder.write("voice.onnx.json", json);
    piper::Voice voice;
    // Speaker 0 makes eSpeakVoiceName return the plain voice name without a variant.
    std::optional<piper::SpeakerId> speaker = 0;
    piper::loadVoice(config, folder.at("voice.onnx"), folder.at("voice.onnx.json"), voice, speaker, false);
    return voice;
  }

  // What one synthesis delivered: a copy of samples and phonemes for each callback, next to the
  // final phoneme list and timing.
  struct Spoken {
    std::vector<std::vector<int16_t>> chunks;
    std::vector<std::vector<piper::PhonemeDuration>> chunkPhonemes;
    std::vector<piper::PhonemeDuration> phonemes;
    piper::SynthesisResult result;
    // Counts the sentence silence too, which `result.audioSeconds` leaves out.
    size_t sampleCount() const {
      size_t n = 0;
      for (auto& c : chunks) n += c.size();
      return n;
    }
  };

  // The synthesis swaps each chunk into `samples` and refills `spoken.phonemes`, so the callback
  // must copy both before it returns. The callbacks run while eSpeakLock is held, and that mutex
  // is not recursive: calling initialize, terminate or another synthesis from inside one would
  // deadlock.
  Spoken speak(piper::Voice& voice, const std::string& text, std::function<bool()> cancelled = nullptr) {
    Spoken spoken;
    std::vector<int16_t> samples;
    piper::textToAudioWithData(config, voice, text, samples, spoken.phonemes, spoken.result, [&] {
      spoken.chunks.push_back(samples);
      spoken.chunkPhonemes.push_back(spoken.phonemes);
    }, cancelled);
    return spoken;
  }

  piper::PiperConfig config;
  TempFolder folder;
};

TEST_F(PiperKitTest, AVoiceTakesPipersDefaultsForWhatItsConfigurationLeavesOut) {
  piper::Voice voice = voiceOf("{}");
  EXPECT_EQ(voice.synthesisConfig.sampleRate, 22050);
  EXPECT_EQ(voice.phonemizeConfig.eSpeak.voice, "en-us");
  EXPECT_FLOAT_EQ(voice.synthesisConfig.noiseScale, 0.667f);
  EXPECT_FLOAT_EQ(voice.synthesisConfig.lengthScale, 1.0f);
  EXPECT_FLOAT_EQ(voice.synthesisConfig.noiseW, 0.8f);
  EXPECT_FLOAT_EQ(voice.synthesisConfig.sentenceSilenceSeconds, 0.2f);
  EXPECT_EQ(voice.synthesisConfig.sampleWidth, 2);
  EXPECT_EQ(voice.synthesisConfig.channels, 1);
  EXPECT_EQ(voice.modelConfig.numSpeakers, 1);
  EXPECT_FALSE(voice.modelConfig.speakerIdMap.has_value());

  // Every value here differs from its default, so a setting that loadVoice failed to read would
  // show up below.
  voice = voiceOf(R"({"audio":{"sample_rate":16000},"espeak":{"voice":"fr"},
    "inference":{"noise_scale":0.5,"length_scale":1.25,"noise_w":0.3},
    "num_speakers":2,"speaker_id_map":{"bob":1,"ann":0}})");
  EXPECT_EQ(voice.synthesisConfig.sampleRate, 16000);
  EXPECT_EQ(voice.phonemizeConfig.eSpeak.voice, "fr");
  EXPECT_FLOAT_EQ(voice.synthesisConfig.noiseScale, 0.5f);
  EXPECT_FLOAT_EQ(voice.synthesisConfig.lengthScale, 1.25f);
  EXPECT_FLOAT_EQ(voice.synthesisConfig.noiseW, 0.3f);
  EXPECT_EQ(voice.modelConfig.numSpeakers, 2);
  ASSERT_TRUE(voice.modelConfig.speakerIdMap.has_value());
  EXPECT_EQ(voice.modelConfig.speakerIdMap->at("bob"), 1);
  // The 0 comes from the speaker passed by voiceOf, not from the map; -1 would reveal an id that
  // was left unset.
  EXPECT_EQ(voice.synthesisConfig.speakerId.value_or(-1), 0);
}

TEST_F(PiperKitTest, MissingOrMalformedFilesThrow) {
  const struct {
    const char* model;
    const char* json;
  } rows[] = {
      {nullptr, "{}"},                              // no model file
      {"model", nullptr},                           // no configuration
      {"model", "{\"audio\": "},                    // truncated JSON
      {"model", "[1, 2]"},                          // not an object
      {"model", R"({"audio":{"sample_rate":"x"}})"},  // wrong type
      {"model", R"({"audio":{"sample_rate":0}})"},    // no usable rate
  };
  for (const auto& row : rows) {
    // A fresh folder for each row keeps the files of an earlier row from standing in for the one
    // that should be missing.
    TempFolder files;
    if (row.model) files.write("v.onnx", row.model);
    if (row.json) files.write("v.onnx.json", row.json);
    piper::Voice voice;
    std::optional<piper::SpeakerId> speaker = 0;
    // Any exception counts, as the kit throws std::runtime_error itself while broken JSON and
    // wrong types surface as nlohmann's own exceptions.
    EXPECT_ANY_THROW(piper::loadVoice(config, files.at("v.onnx"), files.at("v.onnx.json"), voice, speaker, false))
        << (row.json ? row.json : "(none)");
    // loadVoice fills a local Voice and moves it out as its last step, so a failed load leaves the
    // caller's voice as it was.
    EXPECT_TRUE(voice.session.modelPath.empty());
  }
}

TEST_F(PiperKitTest, InitialisationNeedsESpeakDataAndHasNoDiacritisation) {
  piper::PiperConfig wrong;
  // The folder is still empty and so has no "phontab". initialize checks that before it asks
  // whether eSpeak already runs, which is why it throws although SetUp started eSpeak.
  wrong.eSpeakDataPath = folder.path();
  EXPECT_THROW(piper::initialize(wrong), std::runtime_error);
  EXPECT_FALSE(wrong.eSpeakInitialized);

  piper::PiperConfig arabic;
  arabic.eSpeakDataPath = ZELM_ESPEAK_DATA;
  arabic.useTashkeel = true;
  arabic.tashkeelModelPath = "plugins/piper/libtashkeel_model.ort";
  // The throw comes after the configuration was marked initialised, so it can speak below and has
  // to be terminated.
  EXPECT_THROW(piper::initialize(arabic), std::runtime_error);
  // eSpeak is ready all the same: a voice of this configuration still speaks.
  piper::Voice voice = voiceOf(R"({"espeak":{"voice":"ar"}})");
  piper::SynthesisResult result;
  std::vector<int16_t> samples;
  std::vector<piper::PhonemeDuration> phonemes;
  piper::textToAudioWithData(arabic, voice, "مرحبا", samples, phonemes, result, [] {});
  EXPECT_GT(result.audioSeconds, 0.1);
  piper::terminate(arabic);
  // The other user still holds eSpeak.
  piper::Voice english = voiceOf("{}");
  EXPECT_GT(speak(english, "Still here.").result.audioSeconds, 0.1);
}

TEST_F(PiperKitTest, ChunksHoldTheWholeSentenceAndItsPhonemes) {
  piper::Voice voice = voiceOf("{}");
  Spoken spoken = speak(voice, "Hello there, how are you?");
  ASSERT_GT(spoken.chunks.size(), 3u);
  const double silence = 0.2;
  // With 33075 samples of speech, audioSeconds is 1.5, and (1.5 + 0.2) * 22050 gives 37485, which
  // is 33075 plus 4410 of silence. Rounding absorbs the error of dividing by the rate and
  // multiplying again.
  EXPECT_EQ(spoken.sampleCount(), static_cast<size_t>(std::lround((spoken.result.audioSeconds + silence) * 22050)));
  // The silence ends the last chunk.
  const auto& last = spoken.chunks.back();
  // Without this check, stepping back 4410 samples from the end could leave the vector.
  ASSERT_GE(last.size(), 4410u);
  EXPECT_TRUE(std::all_of(last.end() - 4410, last.end(), [](int16_t s) { return s == 0; }));
  // The phonemes of the chunks, in order, are those of the sentence; their durations cover its audio.
  std::vector<piper::PhonemeDuration> joined;
  for (auto& p : spoken.chunkPhonemes) joined.insert(joined.end(), p.begin(), p.end());
  // Exact comparison of the durations works because the sentence's list is built from copies of
  // the chunks' entries.
  EXPECT_EQ(joined, spoken.phonemes);
  double sum = 0;
  for (auto& p : spoken.phonemes) sum += p.second;
  // Pauses carry no code points and add no entry, so the sum may fall well short of the audio. It
  // cannot exceed it beyond rounding, as the last event ends with the audio.
  EXPECT_GT(sum, spoken.result.audioSeconds * 0.6);
  EXPECT_LE(sum, spoken.result.audioSeconds + 1e-6);
  std::u32string codes;
  for (auto& p : spoken.phonemes) codes.push_back(p.first);
  EXPECT_NE(codes.find(U'h'), std::u32string::npos);
  EXPECT_NE(codes.find(U'ð'), std::u32string::npos);
}

TEST_F(PiperKitTest, OtherSampleRatesAreResampled) {
  piper::Voice native = voiceOf("{}");
  // The length scale is written as an integer on purpose: it must be read as a float all the same.
  piper::Voice voice = voiceOf(R"({"audio":{"sample_rate":16000},"inference":{"length_scale":1}})");
  voice.synthesisConfig.sentenceSilenceSeconds = 0;
  native.synthesisConfig.sentenceSilenceSeconds = 0;
  Spoken low = speak(voice, "Resampled speech.");
  Spoken high = speak(native, "Resampled speech.");
  EXPECT_NEAR(low.result.audioSeconds, high.result.audioSeconds, 0.01);
  // One second is 22050 samples at the native rate and 16000 here; the tolerance of 16 samples is
  // a millisecond.
  EXPECT_NEAR(static_cast<double>(low.sampleCount()), high.sampleCount() * 16000.0 / 22050.0, 16);
  // Phoneme events are timed in eSpeak's own samples before resampling, so their number does not
  // depend on the output rate.
  EXPECT_EQ(low.phonemes.size(), high.phonemes.size());
}

TEST_F(PiperKitTest, LengthScaleAndSpeakerChangeTheSpeech) {
  piper::Voice voice = voiceOf("{}");
  voice.synthesisConfig.sentenceSilenceSeconds = 0;
  double normal = speak(voice, "A sentence of some length.").result.audioSeconds;
  voice.synthesisConfig.lengthScale = 0.5f;
  double fast = speak(voice, "A sentence of some length.").result.audioSeconds;
  // Scale 0.5 raises the rate from 175 to 350 words a minute, which about halves the speech; the
  // margin is wide because the time need not shrink exactly in proportion.
  EXPECT_NEAR(fast / normal, 0.5, 0.15);
  voice.synthesisConfig.lengthScale = 1;
  Spoken first = speak(voice, "Who speaks?");
  // The settings are read at each synthesis, so the change needs no reload: the voice name becomes
  // "en-us+f1".
  voice.synthesisConfig.speakerId = 1;
  Spoken second = speak(voice, "Who speaks?");
  EXPECT_NE(first.chunks, second.chunks);
}

TEST_F(PiperKitTest, RatesAndVariantNames) {
  const struct {
    float scale;
    int rate;
  } rows[] = {{1, 175}, {0.5f, 350}, {2, 87}, {0, 450}, {0.1f, 450}, {10, 80}, {-1, 450}, {NAN, 450}};
  for (auto row : rows) EXPECT_EQ(piper::eSpeakRate(row.scale), row.rate) << row.scale;
  EXPECT_EQ(piper::eSpeakVoiceName("en-us", 0), "en-us");
  EXPECT_EQ(piper::eSpeakVoiceName("en-us", -3), "en-us");
  EXPECT_NE(piper::eSpeakVoiceName("en-us", 1), piper::eSpeakVoiceName("en-us", 2));
  EXPECT_EQ(piper::eSpeakVoiceName("en-us", 1).rfind("en-us+", 0), 0u);
}

TEST_F(PiperKitTest, CancellingEndsBetweenChunks) {
  piper::Voice voice = voiceOf("{}");
  Spoken whole = speak(voice, "This sentence goes on for a good while, long enough for many chunks of audio.");
  size_t calls = 0;
  // The question is asked before each eSpeak buffer is taken and again after each chunk handed
  // over. The fourth answer is the first true one, so at most three chunks can get through.
  Spoken cut = speak(voice, "This sentence goes on for a good while, long enough for many chunks of audio.",
                     [&] { return ++calls > 3; });
  EXPECT_LT(cut.chunks.size(), whole.chunks.size());
  EXPECT_LE(cut.chunks.size(), 3u);
  // eSpeak is left able to speak again.
  EXPECT_EQ(speak(voice, "Again.").chunks.empty(), false);
}

TEST_F(PiperKitTest, ASecondUserKeepsESpeakAfterTheFirstLeaves) {
  piper::PiperConfig other;
  other.eSpeakDataPath = ZELM_ESPEAK_DATA;
  piper::initialize(other);
  // Marks are not counted: the second call changes nothing, one terminate clears the mark, and the
  // second terminate returns at once.
  piper::initialize(other);  // once per configuration
  piper::terminate(other);
  piper::terminate(other);
  piper::Voice voice = voiceOf("{}");
  EXPECT_GT(speak(voice, "Still speaking.").result.audioSeconds, 0.2);
  piper::PiperConfig never;
  std::vector<int16_t> samples;
  std::vector<piper::PhonemeDuration> phonemes;
  piper::SynthesisResult result;
  // eSpeak is running here, yet the call throws, because the check looks at the configuration's
  // own mark.
  EXPECT_THROW(piper::textToAudioWithData(never, voice, "x", samples, phonemes, result, [] {}), std::runtime_error);
}

}  // namespace

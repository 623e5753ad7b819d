// Our voice kit, shaped like the Piper calls the speech synthesiser makes: settings, voices read from
// a model's ".json" configuration, and sentence synthesis with a callback per chunk of audio. No
// neural model runs here: the voice speaks through espeak-ng, whose phoneme events give the timing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace piper {

typedef int64_t SpeakerId;

// The kit's global settings. `eSpeakInitialized` is the kit's own mark that this configuration was
// initialised and not terminated since: only such a configuration synthesises.
struct PiperConfig {
  std::string eSpeakDataPath;
  bool useESpeak = true;
  bool useTashkeel = false;
  std::optional<std::string> tashkeelModelPath;
  bool eSpeakInitialized = false;
};

struct eSpeakConfig {
  std::string voice = "en-us";
};

struct PhonemizeConfig {
  eSpeakConfig eSpeak;
};

struct SynthesisConfig {
  float noiseScale = 0.667f;
  float lengthScale = 1.0f;
  float noiseW = 0.8f;
  int sampleRate = 22050;
  int sampleWidth = 2;
  int channels = 1;
  std::optional<SpeakerId> speakerId;
  float sentenceSilenceSeconds = 0.2f;
};

struct ModelConfig {
  int numSpeakers = 1;
  std::optional<std::map<std::string, SpeakerId>> speakerIdMap;
};

// What stands for the loaded model: its path, checked readable when the voice was loaded.
struct ModelSession {
  std::string modelPath;
};

struct Voice {
  nlohmann::json configRoot;
  PhonemizeConfig phonemizeConfig;
  SynthesisConfig synthesisConfig;
  ModelConfig modelConfig;
  ModelSession session;
};

struct SynthesisResult {
  double inferSeconds = 0;
  double audioSeconds = 0;
  double realTimeFactor = 0;
};

// A phoneme as one code point and its duration in seconds.
typedef std::pair<char32_t, double> PhonemeDuration;

// Prepares eSpeak for this configuration (eSpeak itself starts once for the whole process); throws std::runtime_error when the data
// directory holds no eSpeak data, and when diacritisation is asked for, which this kit lacks (eSpeak
// is then ready all the same, and the configuration must still be terminated).
void initialize(PiperConfig& config);
void terminate(PiperConfig& config);

// Reads the voice's JSON configuration; the model file must exist and be readable. Throws on a
// missing or malformed file. The speaker id is the voice's first speaker when given.
void loadVoice(PiperConfig& config, std::string modelPath, std::string modelConfigPath, Voice& voice,
               std::optional<SpeakerId>& speakerId, bool useCuda);

// Synthesises one sentence with the voice's current settings. After each chunk of audio the callback
// sees `audioBuffer` holding that chunk (at the voice's sample rate; the last chunk ends with the
// sentence silence) and `phonemes` the phonemes that start in it; on return `phonemes` holds every
// phoneme of the sentence and `result` the audio seconds without the silence. When `cancelled`
// answers true between chunks, synthesis ends there and no further chunk is handed over.
void textToAudioWithData(PiperConfig& config, Voice& voice, std::string text, std::vector<int16_t>& audioBuffer,
                         std::vector<PhonemeDuration>& phonemes, SynthesisResult& result,
                         const std::function<void()>& audioCallback,
                         const std::function<bool()>& cancelled = nullptr);

// The IPA phonemes eSpeak reads for a text in the language of an eSpeak voice, as UTF-8 (clauses
// joined by spaces). Starts eSpeak with the configuration's data first when no voice has yet; the
// recogniser's pronouncing of words its dictionary lacks calls it. Throws std::runtime_error when
// eSpeak cannot start or has no such voice.
std::string textToIpa(PiperConfig& config, const std::string& voice, const std::string& text);

// eSpeak's rate in words a minute for a length scale.
int eSpeakRate(float lengthScale);
// The eSpeak voice name for a speaker: the voice itself for speaker 0, else one of its variants.
std::string eSpeakVoiceName(const std::string& voice, SpeakerId speaker);

}  // namespace piper

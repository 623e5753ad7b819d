// Voices of the kit: the model's ".json" configuration read into a Voice, and the names of the
// eSpeak voices and rates that its settings stand for. Called by the speech synthesiser.
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "piper.h"

namespace piper {

namespace {

// eSpeak's variants, one per further speaker: alternating voices of women and men, so neighbouring
// speakers sound plainly different.
const char* const speakerVariants[] = {"f1", "m3", "f2", "m4", "f3", "m2", "f4", "m5", "f5", "m6", "m7", "m8"};

// Finds a value two levels down, or returns nullptr so that the caller keeps its default. A
// section that is not an object counts as absent: {"audio": 5} leaves the rate at 22050. A key
// holding null counts as present, and converting it then throws. The pointer leads into `object`
// and is valid only while that stays unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* section, const char* key) {
  if (!object.is_object() || !object.contains(section)) return nullptr;
  const nlohmann::json& inner = object.at(section);
  if (!inner.is_object() || !inner.contains(key)) return nullptr;
  return &inner.at(key);
}

}  // namespace

// Everything is read into a local Voice, and the caller's is replaced only at the end, so a throw
// on the way leaves it untouched.
void loadVoice(PiperConfig&, std::string modelPath, std::string modelConfigPath, Voice& voice,
               std::optional<SpeakerId>& speakerId, bool) {
  if (!std::ifstream(modelPath, std::ios::binary).good()) throw std::runtime_error("cannot read model " + modelPath);
  std::ifstream file(modelConfigPath);
  if (!file.good()) throw std::runtime_error("cannot read voice configuration " + modelConfigPath);
  Voice loaded;
  loaded.configRoot = nlohmann::json::parse(file);
  const nlohmann::json& root = loaded.configRoot;
  if (!root.is_object()) throw std::runtime_error("voice configuration is not an object: " + modelConfigPath);
  SynthesisConfig& synthesis = loaded.synthesisConfig;
  if (auto* v = member(root, "audio", "sample_rate")) synthesis.sampleRate = v->get<int>();
  if (synthesis.sampleRate < 1000 || synthesis.sampleRate > 192000)
    throw std::runtime_error("voice sample rate out of range: " + std::to_string(synthesis.sampleRate));
  if (auto* v = member(root, "espeak", "voice")) loaded.phonemizeConfig.eSpeak.voice = v->get<std::string>();
  if (auto* v = member(root, "inference", "noise_scale")) synthesis.noiseScale = v->get<float>();
  if (auto* v = member(root, "inference", "length_scale")) synthesis.lengthScale = v->get<float>();
  if (auto* v = member(root, "inference", "noise_w")) synthesis.noiseW = v->get<float>();
  if (root.contains("num_speakers")) loaded.modelConfig.numSpeakers = root.at("num_speakers").get<int>();
  if (root.contains("speaker_id_map")) {
    auto map = root.at("speaker_id_map").get<std::map<std::string, SpeakerId>>();
    // An empty map is treated like a missing one, so a map that is set has at least one speaker.
    if (!map.empty()) loaded.modelConfig.speakerIdMap = std::move(map);
  }
  if (speakerId) synthesis.speakerId = *speakerId;
  loaded.session.modelPath = modelPath;
  // `root` and `synthesis` refer into `loaded`, so nothing may use them after this move.
  voice = std::move(loaded);
}

int eSpeakRate(float lengthScale) {
  // Written as a negation so that NaN, which fails every comparison, is caught along with zero and
  // negative scales.
  if (!(lengthScale > 0)) return 450;
  float rate = 175.0f / lengthScale;
  // Clamping comes before the cast, since a tiny scale gives a rate too large for an int. The
  // limits take hold below a scale of about 0.39 and above 2.1875.
  return static_cast<int>(std::clamp(rate, 80.0f, 450.0f));
}

std::string eSpeakVoiceName(const std::string& voice, SpeakerId speaker) {
  // Negative ids must stop here too, as their remainder below could be a negative index.
  if (speaker <= 0) return voice;
  const SpeakerId count = sizeof speakerVariants / sizeof speakerVariants[0];
  // Twelve variants repeat in turn: speaker 1 gets "f1", 12 gets "m8", and 13 gets "f1" again.
  return voice + "+" + speakerVariants[(speaker - 1) % count];
}

}  // namespace piper

// Spoken test audio at the recogniser's format (16000 Hz, 16-bit mono, little-endian bytes): made by
// the voice kit in-process, or by the espeak-ng program resampled with sox. The kit's and the
// speech plugin's tests and the recognition benchmark call these.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kits/piper/piper.h"
#include "testsupport/temp_folder.h"

namespace vosk_test {

inline std::string silence(double seconds) { return std::string(static_cast<size_t>(seconds * 16000) * 2, '\0'); }

// The voice kit's en-us voice at 16000 Hz saying `text`, with half a second of silence around it.
// eSpeak's output drifts a little with its state from earlier syntheses, so each text is
// synthesised once per process and kept.
inline std::string spoken(const std::string& text) {
  static std::map<std::string, std::string> said;
  auto known = said.find(text);
  if (known != said.end()) return known->second;
  static piper::PiperConfig config = [] {
    piper::PiperConfig c;
    c.eSpeakDataPath = ZELM_ESPEAK_DATA;
    piper::initialize(c);
    return c;
  }();
  TempFolder folder;
  folder.write("voice.onnx", "model");
  folder.write("voice.onnx.json", "{\"audio\":{\"sample_rate\":16000}}");
  piper::Voice voice;
  std::optional<piper::SpeakerId> speaker = 0;
  piper::loadVoice(config, folder.at("voice.onnx"), folder.at("voice.onnx.json"), voice, speaker, false);
  std::vector<int16_t> chunk;
  std::vector<piper::PhonemeDuration> phonemes;
  piper::SynthesisResult result;
  std::string bytes = silence(0.5);
  piper::textToAudioWithData(config, voice, text, chunk, phonemes, result, [&] {
    for (int16_t s : chunk) {
      bytes += static_cast<char>(s & 0xFF);
      bytes += static_cast<char>((s >> 8) & 0xFF);
    }
  });
  return said[text] = bytes + silence(0.5);
}

// The same through the espeak-ng program and sox, independent of our voice kit.
inline std::string spokenByProgram(const std::string& text) {
  TempFolder folder;
  std::string wav = folder.at("said.wav"), raw = folder.at("said.raw");
  std::string command = "espeak-ng -v en-us -w '" + wav + "' '" + text + "' && sox -D '" + wav +
                        "' -r 16000 -b 16 -c 1 -e signed -L '" + raw + "' pad 0.5 0.5";
  if (std::system(command.c_str()) != 0) return "";
  std::string bytes;
  if (FILE* in = std::fopen(raw.c_str(), "rb")) {
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.append(block, n);
    std::fclose(in);
  }
  return bytes;
}

}  // namespace vosk_test

// What the synthesiser's worker hands to the VM thread: the records of its events and the sink it
// posts them to (the plugin's sink turns each post into a kernel event; tests record them).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct cbData {
  std::vector<std::pair<std::string, int32_t>> visemes;
  std::string text;
  std::string pcm;
  int32_t durationMs = 0;
};

struct cbCustomEventData {
  std::string name;
  std::string value;
  int32_t timeMs = 0;
};

// The synthesiser's events, in the order of the plugin's event globals.
enum class SpeechEvent { START, END, WORD, TEXT, TEXTEXT, PHONEME, VISEME, VISEME_PRESTON, BUFFER, CUSTOM };

class SpeechEventSink {
 public:
  virtual ~SpeechEventSink() = default;
  // Each post names the speaking object by its serial; a record belongs to the sink from here on.
  virtual void post(uint64_t serial, SpeechEvent event, intptr_t parameter) = 0;
  virtual void post(uint64_t serial, SpeechEvent event, std::unique_ptr<cbData> record) = 0;
  virtual void post(uint64_t serial, std::unique_ptr<cbCustomEventData> record) = 0;
};

// The recogniser's events, in the order of the plugin's event globals.
enum class RecognitionEvent { END, TEXT, PARTIAL_TEXT, TEXTS_ALT, START };

class RecognitionEventSink {
 public:
  virtual ~RecognitionEventSink() = default;
  // A null record stands for the parameter 0 of START and END; TEXT and PARTIAL_TEXT carry a text.
  virtual void post(uint64_t serial, RecognitionEvent event, std::unique_ptr<cbData> record) = 0;
};

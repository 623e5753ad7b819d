// The recogniser behind a script's ObjRecognition: audio handed over piece by piece, a noise floor
// calibrated from the first of it, and a worker thread that detects voice, feeds the kit and posts
// start, partial text, text and end events. The plugin's natives call it on the VM thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "posted_records.h"
#include "recognition_kit.h"
#include "speech_events.h"

struct RecognitionAudioBuffer {
  std::mutex mutex;
  uint32_t capacity = 32768;
  uint32_t maximum = 65536;
  std::vector<char> data = std::vector<char>(32768);
  uint32_t size = 0;
};

class Recognition : public zelm::LiveObject {
 public:
  // Loads nothing: the deprecated creation's object, which never initialises.
  explicit Recognition(RecognitionEventSink& sink, const RecognitionKit& kit = RecognitionKit::vosk());
  // `modelFile` names a file inside the model's folder; `text` is not used.
  Recognition(RecognitionEventSink& sink, std::string modelFile, std::string text,
              const RecognitionKit& kit = RecognitionKit::vosk());
  ~Recognition() override;

  bool initializeObjects() const { return running; }
  void fillAudioBuffer(const char* bytes, size_t length);
  void clearAudioBuffer();
  void AddWord(std::string tag, std::string word);
  void ResetWords();
  void setGrammarConfidence(float confidence);
  int getVolume() const { return -1; }
  void setVolume(int) {}

  // What the tests read of the calibration and the buffer.
  float noiseFloorValue();
  float threshold() const { return speechThreshold; }
  bool isCalibrated() const { return calibrated; }
  uint32_t bufferedBytes();
  std::vector<char> bufferedAudio();
  float confidence();
  bool wordsPending() const { return wordsChanged; }

 private:
  void calibrate();
  void accept(float x);
  void updateKeyWords();
  void cbThread();
  void feed(const char* block, size_t size, std::string& pending, float& peak, int& quiet, bool grammar,
            float confidence, std::chrono::steady_clock::time_point& lastActivity);
  void post(RecognitionEvent event, const std::string* text = nullptr);

  std::thread worker;
  std::shared_mutex wordsLock;
  std::shared_mutex stateLock;
  std::mutex wakeMutex;
  std::condition_variable wake;
  std::vector<char> chunk = std::vector<char>(16384);
  std::atomic<bool> running{false};
  VoskModel* model = nullptr;
  VoskRecognizer* recognizer = nullptr;
  RecognitionAudioBuffer* audio = nullptr;
  bool started = false;
  std::vector<std::string> words;
  std::atomic<bool> wordsChanged{false};
  bool clearRequested = false;
  float grammarConfidence = 0.85f;
  std::atomic<bool> calibrated{false};
  float noiseFloor = 0.00012f;
  float quietestSeen = 3.4028235e38f;
  int32_t calibrationAttempts = 0;
  std::mutex calibrationMutex;
  std::atomic<bool> inUtterance{false};
  std::atomic<float> speechThreshold{0.00018f};
  uint32_t preRollSize = 6400;
  std::vector<char> preRoll = std::vector<char>(6400);
  uint32_t preRollPos = 0;
  bool preRollFlushed = false;

  RecognitionEventSink& sink_;
  const RecognitionKit& kit_;
};

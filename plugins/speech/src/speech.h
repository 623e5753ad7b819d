// The synthesiser behind a script's ObjSpeech: text taken sentence by sentence on a worker thread
// of its own, spoken by the voice kit, and posted as events of audio chunks, phonemes, mouth shapes,
// sentence texts and the script's own tags. The plugin's natives call it on the VM thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kits/piper/piper.h"
#include "posted_records.h"
#include "speech_events.h"
#include "speech_text.h"

class Speech : public zelm::LiveObject {
 public:
  // `execDir` is the directory of the running program, beside which the eSpeak data lies.
  Speech(SpeechEventSink& sink, const std::string& execDir);
  ~Speech() override;

  void SetSpeechVoice(const std::string& path);
  void SetSpeechVoiceName(const std::string& name);
  std::string GetSpeechVoice() const;
  std::vector<std::string> GetVoices(int) const;
  int GetSpeechVoiceSampleRate() const;
  void SetRateSpeech(int rate);
  int GetRateSpeech() const;
  void SetSpeechText(const std::string& text);
  void AddSpeechText(const std::string& text);
  void Play();
  void Pause(bool pause);
  void Stop();
  bool IsPlaying() const { return !stopped; }
  bool IsPaused() const { return paused; }
  void stopPiper();

  // Applies an inline tag to the voice's settings; false for a custom tag, which changes nothing.
  // Throws std::invalid_argument or std::out_of_range for a value that is not a number.
  static bool applyTag(const ParsedTag& tag, piper::Voice& voice);

  // The viseme of a phoneme's code point; "rest" for those it does not know.
  static const std::string& visemeOf(char32_t phoneme);
  static const std::map<char32_t, std::string>& phonemeToVisemeMap();

 private:
  // What the worker keeps across the sentences of its run; the audio callback shares it.
  struct WorkerState {
    std::vector<int16_t> samples;
    std::vector<piper::PhonemeDuration> phonemes;
    piper::SynthesisResult result;
    std::string sentenceText;
    bool sentenceTextPending = false;
    std::chrono::steady_clock::time_point lastActivity;
  };
  // The voice settings a cycle starts with, restored when it ends.
  struct SavedSettings {
    piper::SpeakerId speakerId;
    float noiseScale;
    float noiseW;
    float lengthScale;
    float sentenceSilenceSeconds;
  };

  void startPiper();
  void unloadVoice();
  void cbThread();
  void speakSentence(WorkerState& state, const std::string& sentence);
  void onAudioChunk(WorkerState& state);
  void wakeWorker();
  std::string takeSentence(const std::string& language);
  std::string takeAll();
  void flush(WorkerState& state, const std::string& language);
  void postCustomTags(const std::vector<ParsedTag>& tags, const std::string& sentence, const std::string& plainText,
                      const WorkerState& state, double t0);
  // Scripts' texts as UTF-8, and the texts handed back in the form the script gave them.
  std::string fromScript(const std::string& text);
  std::string forScript(const std::string& text) const;
  std::string language() const;

  piper::PiperConfig config;
  piper::Voice voice;
  std::thread worker;
  std::atomic<bool> started{false};
  std::atomic<bool> paused{false};
  std::atomic<bool> stopped{true};
  std::atomic<bool> textReset{false};
  std::atomic<bool> appendMode{false};
  float rateLengthScale = 1.0f;
  std::string pendingText;
  std::mutex textMutex;
  std::string modelPath;
  std::string espeakDataPath;
  bool voiceLoaded = false;
  std::atomic<bool> textAdded{false};
  double spokenSeconds = 0;
  std::mutex wakeMutex;
  std::condition_variable wake;

  SpeechEventSink& sink_;
  // Guards the voice's synthesis settings, which the VM thread changes while the worker speaks.
  mutable std::mutex settingsMutex_;
  // Whether the texts came as Latin-1, so that the texts handed back are Latin-1 too.
  std::atomic<bool> latin1_{false};
};

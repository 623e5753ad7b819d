// What the synthesiser's tests share: a sink that records every event with its record, and a
// fixture that boots the plugin, links the eSpeak data beside a program folder and writes voices.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin_fixture.h"
#include "speech.h"
#include "testsupport/temp_folder.h"

struct RecordedEvent {
  SpeechEvent event;
  intptr_t parameter = 0;
  std::shared_ptr<cbData> data;
  std::shared_ptr<cbCustomEventData> custom;
};

class RecordingSink : public SpeechEventSink {
 public:
  void post(uint64_t, SpeechEvent event, intptr_t parameter) override { add({event, parameter, nullptr, nullptr}); }
  void post(uint64_t, SpeechEvent event, std::unique_ptr<cbData> record) override {
    add({event, 0, std::move(record), nullptr});
  }
  void post(uint64_t, std::unique_ptr<cbCustomEventData> record) override {
    add({SpeechEvent::CUSTOM, 0, nullptr, std::move(record)});
  }
  std::vector<RecordedEvent> events() const {
    std::lock_guard<std::mutex> hold(lock_);
    return events_;
  }
  size_t count(SpeechEvent event) const {
    size_t n = 0;
    for (const auto& e : events()) n += e.event == event;
    return n;
  }
  // Waits until the condition on the events holds, for at most `ms`; its last answer.
  bool waitFor(const std::function<bool(const std::vector<RecordedEvent>&)>& condition, int ms = 60000) const {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(ms), [&] { return condition(events_); });
  }
  bool waitForCount(SpeechEvent event, size_t n, int ms = 60000) const {
    return waitFor([&](const std::vector<RecordedEvent>& all) {
      size_t seen = 0;
      for (const auto& e : all) seen += e.event == event;
      return seen >= n;
    }, ms);
  }
  void clear() {
    std::lock_guard<std::mutex> hold(lock_);
    events_.clear();
  }
  // The worker that posts the first `event` from now on waits there until release(): a test can
  // act while the worker is known to stand at that point, however busy the machine is.
  void holdAt(SpeechEvent event) {
    std::lock_guard<std::mutex> hold(lock_);
    held_ = event;
    holding_ = true;
  }
  void release() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      holding_ = false;
    }
    changed_.notify_all();
  }

 private:
  void add(RecordedEvent e) {
    std::unique_lock<std::mutex> hold(lock_);
    bool stop = holding_ && e.event == held_;
    events_.push_back(std::move(e));
    changed_.notify_all();
    if (stop) changed_.wait(hold, [&] { return !holding_; });
  }
  SpeechEvent held_{};
  bool holding_ = false;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

class SpeechTest : public PluginTest {
 protected:
  void SetUp() override {
    boot("speech");
    mkdir(program.at("piper").c_str(), 0755);
    ASSERT_EQ(symlink(ZELM_ESPEAK_DATA, program.at("piper/espeak-ng-data").c_str()), 0);
  }
  // Writes a model and its configuration; the model's path.
  std::string writeVoice(const std::string& name, const std::string& json) {
    voices.write(name, "model");
    voices.write(name + ".json", json);
    return voices.at(name);
  }
  // A speech object with a voice of that configuration loaded.
  std::unique_ptr<Speech> speechWith(const std::string& json, const std::string& name = "voice.onnx") {
    auto speech = std::make_unique<Speech>(sink, program.path());
    speech->SetSpeechVoice(writeVoice(name, json));
    return speech;
  }
  // The texts of the events of a kind, in order.
  std::vector<std::string> texts(SpeechEvent kind) const {
    std::vector<std::string> out;
    for (const auto& e : sink.events())
      if (e.event == kind) out.push_back(e.data ? e.data->text : e.custom->name);
    return out;
  }
  // The durations of the TEXTEXT events, in order.
  std::vector<int32_t> durations() const {
    std::vector<int32_t> out;
    for (const auto& e : sink.events())
      if (e.event == SpeechEvent::TEXTEXT) out.push_back(e.data->durationMs);
    return out;
  }

  RecordingSink sink;
  TempFolder program;
  TempFolder voices;
};

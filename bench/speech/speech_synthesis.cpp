// Measures the synthesiser (Speech, its worker, text preparation and the voice kit) speaking a
// 2,000-word text, against `espeak-ng -w` writing the same text to a WAV file in the same run.
// Prints the two times and their ratio. Run: build/bench/speech/speech_synthesis
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "speech.h"

namespace {

// Counts the audio and wakes the bench at the end of speech.
class EndSink : public SpeechEventSink {
 public:
  void post(uint64_t, SpeechEvent event, intptr_t) override {
    // Other events without a record are dropped, so END is the one thing that releases wait().
    if (event != SpeechEvent::END) return;
    std::lock_guard<std::mutex> hold(lock);
    ended = true;
    done.notify_all();
  }
  void post(uint64_t, SpeechEvent event, std::unique_ptr<cbData> record) override {
    if (event == SpeechEvent::BUFFER) bytes += record->pcm.size();
  }
  void post(uint64_t, std::unique_ptr<cbCustomEventData>) override {}
  // The flag is checked under the lock, so an END posted before this call returns at once instead
  // of being missed.
  void wait() {
    std::unique_lock<std::mutex> hold(lock);
    done.wait(hold, [this] { return ended; });
  }
  size_t bytes = 0;

 private:
  std::mutex lock;
  std::condition_variable done;
  bool ended = false;
};

std::string text(int words) {
  const char* vocabulary[] = {"the", "quick", "voice", "reads", "every", "sentence", "of", "this", "long",
                              "story", "about", "a", "small", "machine", "that", "speaks", "clearly", "today"};
  std::string out;
  for (int i = 0; i < words; ++i) {
    out += vocabulary[(i * 7 + i / 5) % 18];
    // Every twelfth word closes a sentence. For 2000 words that gives 166 full sentences and 8
    // words left over, which the closing "end." finishes.
    out += (i % 12 == 11) ? ". " : " ";
  }
  return out + "end.";
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  char folder[] = "/tmp/zelm-speech-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  mkdir((dir + "/piper").c_str(), 0755);
  if (symlink(ZELM_ESPEAK_DATA, (dir + "/piper/espeak-ng-data").c_str()) != 0) return 1;
  std::ofstream(dir + "/voice.onnx") << "model";
  // The rate here must match the 22050 that turns bytes into seconds in the last line printed.
  std::ofstream(dir + "/voice.onnx.json") << R"({"audio":{"sample_rate":22050}})";
  const std::string words = text(2000);
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // espeak-ng reads it.
  std::ofstream(dir + "/text.txt") << words;

  // Declared outside the block below because Speech posts into it and its byte count is read after
  // Speech is gone.
  EndSink sink;
  double ours;
  {
    Speech speech(sink, dir);
    speech.SetSpeechVoice(dir + "/voice.onnx");
    // Construction and voice selection stay outside the measured time, as does destruction;
    // setting the text counts.
    auto start = std::chrono::steady_clock::now();
    speech.SetSpeechText(words);
    speech.Play();
    sink.wait();
    ours = seconds(start);
  }
  auto start = std::chrono::steady_clock::now();
  // The peer's time covers its whole process, from the shell starting it to its exit.
  int status = std::system(("espeak-ng -w " + dir + "/peer.wav -f " + dir + "/text.txt").c_str());
  double peer = seconds(start);
  // Removed before the status is checked, so a failed peer run leaves no folder behind.
  std::system(("rm -rf " + dir).c_str());
  if (status != 0) return 1;
  std::printf("%-40s %10s %10s %8s\n", "work", "Speech s", "espeak s", "ratio");
  std::printf("%-40s %10.3f %10.3f %8.2f\n", "2,000 words spoken (audio in buffers)", ours, peer, ours / peer);
  // Two bytes a sample on one channel: 441000 bytes are 220500 samples, or 10.0 s.
  std::printf("audio produced by Speech: %.1f s\n", sink.bytes / 2.0 / 22050);
  return 0;
}

// Measures the recogniser (Recognition, its worker and the recognition kit) on 60 s of speech made
// by the espeak-ng program, against `pocketsphinx_continuous` decoding the same audio file in the
// same run. Prints the two times and their ratio. Run: build/bench/speech/speech_recognition
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "recognition.h"

namespace {

// Counts the texts and remembers when the last end came.
class Sink : public RecognitionEventSink {
 public:
  void post(uint64_t, RecognitionEvent event, std::unique_ptr<cbData>) override {
    std::lock_guard<std::mutex> hold(lock);
    texts += event == RecognitionEvent::TEXT;
    if (event == RecognitionEvent::END) lastEnd = std::chrono::steady_clock::now();
    ends += event == RecognitionEvent::END;
    changed.notify_all();
  }
  std::mutex lock;
  std::condition_variable changed;
  int texts = 0, ends = 0;
  std::chrono::steady_clock::time_point lastEnd;
};

double seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main() {
  char folder[] = "/tmp/zelm-recognition-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string dir = folder;
  std::string text;
  const char* sentences[] = {"Stop the music now.", "Hello world.", "Open the door please.",
                             "What time is it.", "Turn on the light."};
  for (int i = 0; i < 40; ++i) text += std::string(sentences[i % 5]) + " ";
  std::ofstream(dir + "/text.txt") << text;
  // About a minute of speech with pauses between words, after a second of silence (the noise floor
  // is calibrated on it, quietly) and before two.
  std::string make = "espeak-ng -v en-us -g 20 -w " + dir + "/said.wav -f " + dir + "/text.txt && sox -D " + dir +
                     "/said.wav -r 16000 -b 16 -c 1 -e signed -L " + dir + "/said.raw trim 0 60 pad 1 2";
  if (std::system(make.c_str()) != 0) return 1;
  std::ifstream in(dir + "/said.raw", std::ios::binary);
  std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* part : {"en-us", "cmudict-en-us.dict", "en-us.lm.bin", "en-us-phone.lm.bin"})
    if (symlink((std::string(ZELM_SPHINX_MODEL) + "/" + part).c_str(), (dir + "/" + part).c_str()) != 0) return 1;
  std::ofstream(dir + "/model.conf") << "model";

  Sink sink;
  double ours;
  {
    Recognition recognition(sink, dir + "/model.conf", "");
    if (!recognition.initializeObjects()) return 1;
    auto start = std::chrono::steady_clock::now();
    for (size_t at = 0; at < audio.size(); at += 2048) {
      while (recognition.bufferedBytes() > 32768) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      recognition.fillAudioBuffer(audio.data() + at, std::min<size_t>(2048, audio.size() - at));
    }
    // The last utterance ends within the trailing silence; the worker is done once the buffer is
    // empty and no end has come for a while.
    std::unique_lock<std::mutex> hold(sink.lock);
    while (true) {
      int seen = sink.ends;
      sink.changed.wait_for(hold, std::chrono::milliseconds(500));
      if (sink.ends == seen && recognition.bufferedBytes() == 0) break;
    }
    ours = seconds(start, sink.lastEnd);
  }
  std::string peerCommand = "pocketsphinx_continuous -hmm " + std::string(ZELM_SPHINX_MODEL) + "/en-us -dict " +
                            ZELM_SPHINX_MODEL + "/cmudict-en-us.dict -lm " + ZELM_SPHINX_MODEL +
                            "/en-us.lm.bin -remove_noise no -infile " + dir + "/said.raw >" + dir +
                            "/peer.txt 2>/dev/null";
  auto start = std::chrono::steady_clock::now();
  int status = std::system(peerCommand.c_str());
  double peer = seconds(start, std::chrono::steady_clock::now());
  std::system(("rm -rf " + dir).c_str());
  if (status != 0) return 1;
  std::printf("%-44s %12s %12s %8s\n", "work", "Recognition s", "continuous s", "ratio");
  std::printf("%-44s %12.3f %12.3f %8.2f\n", "60 s of speech recognised (free speech)", ours, peer, ours / peer);
  std::printf("texts posted by Recognition: %d\n", sink.texts);
  return 0;
}

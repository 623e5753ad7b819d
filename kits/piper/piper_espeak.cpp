// The kit's synthesis on espeak-ng: eSpeak's process-wide state, initialised once for all voices and
// used by one synthesis at a time, and the chunks of samples and phonemes handed to the caller.
#include <espeak-ng/speak_lib.h>
#include <soxr.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "piper.h"

namespace piper {

namespace {

// eSpeak starts with the first user and stays for the life of the process: its shutdown waits on a
// thread of its own that may not have started waiting yet, and then hangs for good.
std::mutex eSpeakLock;
bool eSpeakStarted = false;
int eSpeakSampleRate = 22050;
std::string eSpeakVoice;
class Synthesis;
// The synthesis under way; eSpeak's callback finds it here, since one runs at a time.
Synthesis* current = nullptr;

// A phoneme event of eSpeak: its code points (none for a pause) and its first sample.
struct PhonemeEvent {
  std::u32string codes;
  int64_t start;
};

// eSpeak's buffers as they wait to be handed over: the samples (already at the voice's rate) and
// the events [first, last) that arrived with them. A chunk goes once the event after its last
// phoneme has come, which fixes that phoneme's duration.
struct Chunk {
  std::vector<int16_t> samples;
  size_t first;
  size_t last;
};

std::u32string codePoints(const char* name, size_t size) {
  std::u32string codes;
  for (size_t i = 0; i < size && name[i];) {
    unsigned char lead = static_cast<unsigned char>(name[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= size || (static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) {
        length = k;
        break;
      }
      code = (code << 6) | (static_cast<unsigned char>(name[i + k]) & 0x3F);
    }
    codes.push_back(code);
    i += length;
  }
  return codes;
}

class Synthesis {
 public:
  Synthesis(int outputRate, std::vector<int16_t>& buffer, std::vector<PhonemeDuration>& phonemes,
            const std::function<void()>& callback, const std::function<bool()>& cancelled)
      : outputRate_(outputRate), buffer_(buffer), phonemes_(phonemes), callback_(callback), cancelled_(cancelled) {
    if (outputRate_ != eSpeakSampleRate) {
      soxr_error_t error = nullptr;
      soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
      soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
      resampler_ = soxr_create(eSpeakSampleRate, outputRate_, 1, &error, &io, &quality, nullptr);
      if (error) throw std::runtime_error(std::string("resampler: ") + error);
    }
  }
  ~Synthesis() {
    if (resampler_) soxr_delete(resampler_);
  }

  // One buffer of eSpeak; false ends the synthesis.
  bool take(const short* wav, int count, const espeak_EVENT* events) {
    if (stopped_) return false;
    try {
      if (cancelled_ && cancelled_()) return stop();
      Chunk chunk{{}, events_.size(), events_.size()};
      for (; events && events->type != espeakEVENT_LIST_TERMINATED; ++events) {
        if (events->type != espeakEVENT_PHONEME) continue;
        int64_t start = std::max<int64_t>(events->sample, events_.empty() ? 0 : events_.back().start);
        events_.push_back({codePoints(events->id.string, sizeof events->id.string), start});
      }
      chunk.last = events_.size();
      if (wav && count > 0) {
        inputSamples_ += count;
        resample(wav, static_cast<size_t>(count), chunk.samples);
      }
      chunks_.push_back(std::move(chunk));
      handOver(false);
      return !stopped_;
    } catch (...) {
      failure_ = std::current_exception();
      return stop();
    }
  }

  // After eSpeak returned: the last phoneme ends with the audio, the resampler's tail and the
  // sentence silence go with the last chunk, and everything left is handed over.
  void finish(espeak_ERROR status, float silenceSeconds, SynthesisResult& result) {
    if (failure_) std::rethrow_exception(failure_);
    if (stopped_) return;
    if (status != EE_OK) throw std::runtime_error("eSpeak failed to synthesise");
    events_.push_back({U"", inputSamples_});
    if (chunks_.empty()) chunks_.push_back({{}, events_.size() - 1, events_.size() - 1});
    if (resampler_) resample(nullptr, 0, chunks_.back().samples);
    result.audioSeconds = static_cast<double>(outputSamples_) / outputRate_;
    if (silenceSeconds > 0) chunks_.back().samples.resize(chunks_.back().samples.size() + static_cast<size_t>(silenceSeconds * outputRate_));
    handOver(true);
    phonemes_ = all_;
  }

 private:
  bool stop() {
    stopped_ = true;
    return false;
  }

  void resample(const short* wav, size_t count, std::vector<int16_t>& out) {
    if (!resampler_) {
      out.insert(out.end(), wav, wav + count);
      outputSamples_ += static_cast<int64_t>(count);
      return;
    }
    size_t room = count * static_cast<size_t>(outputRate_) / static_cast<size_t>(eSpeakSampleRate) + 64;
    for (;;) {
      size_t used = 0;
      size_t made = 0;
      size_t at = out.size();
      out.resize(at + room);
      soxr_error_t error = soxr_process(resampler_, wav, count, &used, out.data() + at, room, &made);
      out.resize(at + made);
      outputSamples_ += static_cast<int64_t>(made);
      if (error) throw std::runtime_error(std::string("resampler: ") + error);
      if (wav) {
        wav += used;
        count -= used;
        if (count == 0) return;
      } else if (made == 0) {
        return;
      }
    }
  }

  void handOver(bool all) {
    while (!chunks_.empty() && !stopped_) {
      Chunk& chunk = chunks_.front();
      if (!all && chunk.last == events_.size() && chunk.last > chunk.first) return;
      phonemes_.clear();
      for (size_t i = chunk.first; i < chunk.last; ++i) {
        const PhonemeEvent& event = events_[i];
        if (event.codes.empty() || i + 1 >= events_.size()) continue;
        double seconds = static_cast<double>(events_[i + 1].start - event.start) / eSpeakSampleRate / event.codes.size();
        for (char32_t code : event.codes) phonemes_.emplace_back(code, seconds);
      }
      all_.insert(all_.end(), phonemes_.begin(), phonemes_.end());
      buffer_.swap(chunk.samples);
      chunks_.erase(chunks_.begin());
      callback_();
      if (cancelled_ && cancelled_()) stop();
    }
  }

  const int outputRate_;
  std::vector<int16_t>& buffer_;
  std::vector<PhonemeDuration>& phonemes_;
  const std::function<void()>& callback_;
  const std::function<bool()>& cancelled_;
  soxr_t resampler_ = nullptr;
  std::vector<PhonemeEvent> events_;
  std::vector<Chunk> chunks_;
  std::vector<PhonemeDuration> all_;
  int64_t inputSamples_ = 0;
  int64_t outputSamples_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

int onBuffer(short* wav, int count, espeak_EVENT* events) {
  if (!current) return 1;
  return current->take(wav, count, events) ? 0 : 1;
}

bool holdsESpeakData(const std::string& path) {
  struct stat info;
  return !path.empty() && stat((path + "/phontab").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void initialize(PiperConfig& config) {
  {
    std::lock_guard<std::mutex> hold(eSpeakLock);
    if (!config.eSpeakInitialized && config.useESpeak) {
      if (!holdsESpeakData(config.eSpeakDataPath))
        throw std::runtime_error("no eSpeak data in " + config.eSpeakDataPath);
      if (!eSpeakStarted) {
        // eSpeak keeps the folder for the process's life: the one it names, not a link that may go.
        std::unique_ptr<char, decltype(&free)> real(realpath(config.eSpeakDataPath.c_str(), nullptr), &free);
        int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, real ? real.get() : config.eSpeakDataPath.c_str(),
                                     espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_PHONEME_IPA |
                                         espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) throw std::runtime_error("eSpeak failed to start with " + config.eSpeakDataPath);
        eSpeakSampleRate = rate;
        eSpeakVoice.clear();
        espeak_SetSynthCallback(onBuffer);
        eSpeakStarted = true;
      }
      config.eSpeakInitialized = true;
    }
  }
  if (config.useTashkeel)
    throw std::runtime_error("diacritisation is not available: " + config.tashkeelModelPath.value_or(""));
}

void terminate(PiperConfig& config) {
  std::lock_guard<std::mutex> hold(eSpeakLock);
  if (!config.eSpeakInitialized) return;
  config.eSpeakInitialized = false;
}

void textToAudioWithData(PiperConfig& config, Voice& voice, std::string text, std::vector<int16_t>& audioBuffer,
                         std::vector<PhonemeDuration>& phonemes, SynthesisResult& result,
                         const std::function<void()>& audioCallback, const std::function<bool()>& cancelled) {
  const SynthesisConfig settings = voice.synthesisConfig;
  auto begin = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> hold(eSpeakLock);
  if (!config.eSpeakInitialized) throw std::runtime_error("eSpeak is not initialised");
  std::string name = eSpeakVoiceName(voice.phonemizeConfig.eSpeak.voice, settings.speakerId.value_or(0));
  if (name != eSpeakVoice) {
    if (espeak_SetVoiceByName(name.c_str()) != EE_OK) throw std::runtime_error("eSpeak has no voice " + name);
    eSpeakVoice = name;
  }
  espeak_SetParameter(espeakRATE, eSpeakRate(settings.lengthScale), 0);
  audioBuffer.clear();
  phonemes.clear();
  result = SynthesisResult();
  Synthesis synthesis(settings.sampleRate, audioBuffer, phonemes, audioCallback, cancelled);
  current = &synthesis;
  espeak_ERROR status = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  current = nullptr;
  synthesis.finish(status, settings.sentenceSilenceSeconds, result);
  result.inferSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  result.realTimeFactor = result.audioSeconds > 0 ? result.inferSeconds / result.audioSeconds : 0;
}

std::string textToIpa(PiperConfig& config, const std::string& voice, const std::string& text) {
  initialize(config);
  std::lock_guard<std::mutex> hold(eSpeakLock);
  if (voice != eSpeakVoice) {
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) throw std::runtime_error("eSpeak has no voice " + voice);
    eSpeakVoice = voice;
  }
  std::string ipa;
  const void* rest = text.c_str();
  while (rest) {
    const char* clause = espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, espeakPHONEMES_IPA);
    if (!clause) break;
    if (!ipa.empty() && *clause) ipa += ' ';
    ipa += clause;
  }
  return ipa;
}

}  // namespace piper

// The synthesiser (see speech.h): voices, the script's settings, and the worker that speaks.
#include "speech.h"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "plugin_kernel.h"
#include "speech_utf8.h"

namespace {

const char* const eSpeakDataMessage = "Speech piper initialization error, check data path plugins/piper/espeak-ng-data\n";
const char* const tashkeelMessage = "Speech piper initialization error, check data path plugins/piper/libtashkeel_model.ort\n";
const char* const tashkeelModel = "plugins/piper/libtashkeel_model.ort";

bool isDirectory(const std::string& path) {
  struct stat info;
  // stat() follows symbolic links, so a link to a directory counts as one.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// The sink is used for as long as the object posts events, so it must outlive it.
Speech::Speech(SpeechEventSink& sink, const std::string& execDir)
    : espeakDataPath(execDir + "/piper/espeak-ng-data"), sink_(sink) {}

Speech::~Speech() {
  // The worker must be joined before piper is terminated and the members go away.
  Stop();
  if (voiceLoaded) piper::terminate(config);
  std::lock_guard<std::mutex> hold(textMutex);
  pendingText.clear();
  voiceLoaded = false;
}

const std::map<char32_t, std::string>& Speech::phonemeToVisemeMap() {
  static const std::map<char32_t, std::string> map = [] {
    const struct {
      const char* viseme;
      std::u32string phonemes;
    } rows[] = {
        {"rest", U" .,?!:;-_^$"},
        {"AI", U"aɑæʌɐɒ"},
        {"E", U"eɛɜɞəɘɤi"},
        {"O", U"oɔɵ"},
        {"U", U"uʊɯyʉʁ"},
        {"etc", U"cdgknɲɳŋɴrɹɻɾsʃθðjzʒtɡ"},
        {"WQ", U"wʍ"},
        {"MBP", U"mbpʧʤʦʣ"},
        {"L", U"lɫʎ"},
        {"FV", U"fvɱʋɸ"},
    };
    // emplace keeps an existing entry, so if a phoneme is ever listed in two rows, the earlier row
    // wins.
    std::map<char32_t, std::string> built;
    for (const auto& row : rows)
      for (char32_t p : row.phonemes) built.emplace(p, row.viseme);
    return built;
  }();
  return map;
}

// Phonemes outside the table, such as the length mark, count as "rest". The reference is to a
// static string and stays valid.
const std::string& Speech::visemeOf(char32_t phoneme) {
  static const std::string rest = "rest";
  auto found = phonemeToVisemeMap().find(phoneme);
  return found == phonemeToVisemeMap().end() ? rest : found->second;
}

// Voices -----------------------------------------------------------------------------------------

void Speech::SetSpeechVoice(const std::string& path) {
  // Naming the current voice again does nothing while it is loaded, but tries once more after a
  // failed load, because modelPath is kept on failure.
  if (path == modelPath) {
    if (!path.empty() && !voiceLoaded) startPiper();
    return;
  }
  if (!path.empty()) {
    modelPath = path;
    // The old voice has to go first: startPiper() overwrites config and voice and expects that no
    // worker uses them.
    if (voiceLoaded) unloadVoice();
  } else if (voiceLoaded) {
    // An empty path leaves a loaded voice alone. With none loaded it falls through and tries the
    // stored path again.
    return;
  }
  startPiper();
}

void Speech::unloadVoice() {
  // Stopped before the terminate, so that no worker is still speaking with the voice.
  Stop();
  piper::terminate(config);
  {
    std::lock_guard<std::mutex> hold(textMutex);
    pendingText.clear();
  }
  voiceLoaded = false;
}

void Speech::stopPiper() {
  if (voiceLoaded) {
    Stop();
    piper::terminate(config);
  }
  std::lock_guard<std::mutex> hold(textMutex);
  pendingText.clear();
  voiceLoaded = false;
}

// Expects that no voice is loaded; its caller sees to that. Play() refuses without a voice, so no
// worker runs either. Each failure up to the loading of the voice returns with voiceLoaded still
// false.
void Speech::startPiper() {
  std::lock_guard<std::mutex> settings(settingsMutex_);
  config = piper::PiperConfig();
  voice = piper::Voice();
  if (!isDirectory(espeakDataPath)) {
    ww->MMechostr(2, eSpeakDataMessage);
    return;
  }
  config.eSpeakDataPath = espeakDataPath;
  config.useESpeak = true;
  try {
    piper::initialize(config);
  } catch (const std::runtime_error&) {
    ww->MMechostr(2, eSpeakDataMessage);
    return;
  }
  try {
    std::optional<piper::SpeakerId> speaker = 0;
    // The voice's settings are read from beside the model: "a.onnx" goes with "a.onnx.json".
    // Speaker 0 is the one to start with.
    piper::loadVoice(config, modelPath, modelPath + ".json", voice, speaker, false);
  } catch (const std::exception&) {
    // Takes back the initialize above, so the next attempt starts from the beginning. This failure
    // is not reported to the user.
    piper::terminate(config);
    voice = piper::Voice();
    return;
  }
  voiceLoaded = true;
  // The language is known only once the voice is loaded, but tashkeel is set up by initialize(),
  // so piper is terminated and initialised a second time with the new config.
  if (voice.phonemizeConfig.eSpeak.voice == "ar") {
    config.useTashkeel = true;
    config.tashkeelModelPath = tashkeelModel;
    piper::terminate(config);
    try {
      piper::initialize(config);
    } catch (const std::runtime_error&) {
      ww->MMechostr(2, tashkeelMessage);
    }
  }
  // Replaces the scale that came with the voice, so a rate set before loading, or under the
  // previous voice, carries over.
  voice.synthesisConfig.lengthScale = rateLengthScale;
}

void Speech::SetSpeechVoiceName(const std::string& name) {
  std::lock_guard<std::mutex> settings(settingsMutex_);
  if (modelPath.empty() || !voiceLoaded || !voice.modelConfig.speakerIdMap) return;
  const auto& map = *voice.modelConfig.speakerIdMap;
  // The names are looked up as UTF-8. An unknown name leaves the current speaker in place.
  auto found = map.find(isValidUtf8(name) ? name : latin1ToUtf8(name));
  if (found != map.end()) voice.synthesisConfig.speakerId = found->second;
}

std::string Speech::GetSpeechVoice() const { return modelPath; }

std::vector<std::string> Speech::GetVoices(int) const {
  std::lock_guard<std::mutex> settings(settingsMutex_);
  if (!voiceLoaded || !voice.modelConfig.speakerIdMap) return {};
  // Turned into id and name pairs so that sorting lists the speakers by id rather than by name.
  std::vector<std::pair<piper::SpeakerId, std::string>> byId;
  for (const auto& [name, id] : *voice.modelConfig.speakerIdMap) byId.emplace_back(id, name);
  std::sort(byId.begin(), byId.end());
  std::vector<std::string> names;
  for (auto& entry : byId) names.push_back(entry.second);
  return names;
}

int Speech::GetSpeechVoiceSampleRate() const {
  std::lock_guard<std::mutex> settings(settingsMutex_);
  return voiceLoaded ? voice.synthesisConfig.sampleRate : 22050;
}

// The rate's arithmetic is single precision at every step (volatile keeps x87 from widening it), so
// the values read back are the same on every build.
void Speech::SetRateSpeech(int rate) {
  volatile float tenth = static_cast<float>(rate) / 10.0f;
  // Rate 5 gives a length scale of 0.5 and rate -5 gives 1.5, so a higher rate makes shorter
  // sounds. From 10 upwards the scale stays at 0.
  volatile float scale = 1.0f - tenth;
  std::lock_guard<std::mutex> settings(settingsMutex_);
  rateLengthScale = std::max(0.0f, static_cast<float>(scale));
  if (voiceLoaded) voice.synthesisConfig.lengthScale = rateLengthScale;
}

int Speech::GetRateSpeech() const {
  std::lock_guard<std::mutex> settings(settingsMutex_);
  volatile float less = rateLengthScale - 1.0f;
  volatile float scaled = less * 10.0f;
  // Undoes SetRateSpeech: scale 0.5 gives -0.5, then -5, then 5. Because of the limit at 0, a rate
  // of 25 reads back as 10. The cast cuts off any fraction.
  return static_cast<int>(-scaled);
}

// Text and playback -------------------------------------------------------------------------------

std::string Speech::fromScript(const std::string& text) {
  // Remembers the script's encoding for forScript(). Pure ASCII is the same in both and tells
  // nothing, so it leaves latin1_ as it was.
  if (isValidUtf8(text)) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      latin1_ = false;
    return text;
  }
  latin1_ = true;
  return latin1ToUtf8(text);
}

std::string Speech::forScript(const std::string& text) const { return latin1_ ? utf8ToLatin1(text) : text; }

// Callers change their flags first. Taking the mutex for a moment keeps the notification from
// falling between a waiter's test of those flags and its sleep, provided the waiter tests them
// under wakeMutex.
void Speech::wakeWorker() {
  { std::lock_guard<std::mutex> hold(wakeMutex); }
  wake.notify_all();
}

void Speech::SetSpeechText(const std::string& text) {
  std::string converted = fromScript(text);
  {
    // The text and its reset change together: the worker never takes the new text into the cycle
    // that the reset is about to cut short.
    std::lock_guard<std::mutex> hold(textMutex);
    pendingText = std::move(converted);
    textReset = true;
    appendMode = false;
    textAdded = true;
  }
  wakeWorker();
}

void Speech::AddSpeechText(const std::string& text) {
  std::string converted = fromScript(text);
  {
    std::lock_guard<std::mutex> hold(textMutex);
    pendingText += converted;
    // Unlike SetSpeechText, this sets no textReset: the new text joins what is still pending.
    appendMode = true;
    textAdded = true;
  }
  wakeWorker();
}

void Speech::Play() {
  if (!voiceLoaded) return;
  // Play on a paused voice only resumes it; the same thread and the seconds counted so far go on.
  if (paused) {
    paused = false;
    wakeWorker();
    return;
  }
  if (!stopped) return;
  spokenSeconds = 0;
  stopped = false;
  // The flags are set before the thread starts, so it never sees the old values. `worker` must not
  // be joinable here, or the assignment would end the program; Stop() joins it.
  worker = std::thread(&Speech::cbThread, this);
}

void Speech::Pause(bool pause) {
  if (stopped) return;
  if (!pause) {
    paused = false;
    wakeWorker();
    return;
  }
  // exchange() tells whether it was paused before, so a repeated pause posts the two zero events
  // only once.
  if (paused.exchange(true)) return;
  sink_.post(serial(), SpeechEvent::VISEME, 0);
  sink_.post(serial(), SpeechEvent::PHONEME, 0);
}

// `started` is cleared once the worker is gone: a stop can leave a cycle without its end, and the
// next Play must announce its start again.
void Speech::Stop() {
  // Both flags change before the wake, so a paused worker wakes up to find that it should end.
  // Must not be called on the worker itself, which cannot join its own thread.
  stopped = true;
  paused = false;
  wakeWorker();
  if (worker.joinable()) worker.join();
  started = false;
  spokenSeconds = 0;
  // Locked only after the join: a worker that needs textMutex to finish could otherwise never be
  // joined.
  std::lock_guard<std::mutex> hold(textMutex);
  pendingText.clear();
}

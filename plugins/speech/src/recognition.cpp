// Recognition: loading the kit's model, audio intake with the noise-floor calibration, the word
// list as the kit's grammar, and the worker that detects voice with a pre-roll ring, feeds the kit
// in 2048-byte blocks and posts what it hears.
#include "recognition.h"

#include <algorithm>
#include <cstring>

#include "plugin_kernel.h"
#include "recognition_text.h"

namespace {

// fillAudioBuffer runs on the caller's thread: it appends to a shared buffer, tries the
// calibration and wakes the worker. The worker, cbThread, copies up to 16384 bytes at a time out
// of that buffer and hands them to feed in blocks; there a block's level against speechThreshold
// decides whether it goes to the kit or only into the pre-roll ring. Callers merely flag word-list
// changes and clear requests, and the worker carries them out between blocks, so one thread uses
// the kit's recogniser while the worker runs. Events leave through post.
constexpr float sampleRate = 16000.0f;
constexpr size_t chunkBytes = 16384;
constexpr size_t blockBytes = 2048;
// Neither AddWord, ResetWords nor clearAudioBuffer notifies the worker, so this limit on one wait
// is also how soon it sees their flags, and how soon it checks the idle time, when no audio comes.
constexpr auto longestWait = std::chrono::milliseconds(100);
constexpr float peakDecay = 0.99f;
constexpr double grammarTimeout = 1.25, freeTimeout = 2.5;
// Sizes here are in bytes: 320 bytes are 160 samples, 10 ms at 16 kHz. A window of 20 blocks is
// 200 ms or 6400 bytes, which is why leastForCalibration is 6400: less would not fill one window.
constexpr size_t calibrationBlock = 320;
constexpr size_t calibrationWindow = 20;
constexpr uint32_t leastForCalibration = 6400;
constexpr uint32_t mostAnalysed = 64000;
constexpr float lowestFloor = 0.00005f;
constexpr float highestQuiet = 0.0008f;
constexpr float thresholdFactor = 1.5f;
constexpr int32_t attemptsBeforeFallback = 5;

// A result text of the kit; a missing one reads as empty.
std::string textOf(const char* answer) { return answer ? answer : ""; }

// Low byte first. The unsigned casts keep a low byte of 0x80 or more from spreading its sign over
// the high one; bytes 0x00 0x80 give -32768.
int16_t sampleAt(const char* bytes, size_t i) {
  return static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
}

// The mean square of the block's whole samples, normalised to [-1, 1].
float blockEnergy(const char* bytes, size_t size) {
  size_t samples = size / 2;
  if (!samples) return 0;
  double sum = 0;
  for (size_t i = 0; i < samples; ++i) {
    double s = sampleAt(bytes, i) / 32768.0;
    sum += s * s;
  }
  return static_cast<float>(sum / samples);
}

}  // namespace

Recognition::Recognition(RecognitionEventSink& sink, const RecognitionKit& kit) : sink_(sink), kit_(kit) {}

// The model is the folder around `modelFile`: "/m/model.conf" loads "/m", and a name without a
// separator gives an empty folder name. On failure `running` stays false, which initializeObjects
// reports, and no thread exists.
Recognition::Recognition(RecognitionEventSink& sink, std::string modelFile, std::string, const RecognitionKit& kit)
    : sink_(sink), kit_(kit) {
  size_t separator = modelFile.find_last_of("/\\");
  std::string folder = separator == std::string::npos ? "" : modelFile.substr(0, separator);
  model = kit_.model_new(folder.c_str());
  if (model) recognizer = kit_.recognizer_new(model, sampleRate);
  if (!model || !recognizer) {
    ww->MMechostr(2, "Speech recognition failed to load model in %s\n", folder.c_str());
    if (model) kit_.model_free(model);
    model = nullptr;
    recognizer = nullptr;
    return;
  }
  // `running` and `audio` must be set before the thread starts: cbThread leaves its loop when the
  // first is false and uses the second without a check.
  running = true;
  audio = new RecognitionAudioBuffer;
  worker = std::thread(&Recognition::cbThread, this);
}

// The worker is joined before anything is freed, because it uses the recogniser and the buffer
// until its loop ends.
Recognition::~Recognition() {
  running = false;
  wake.notify_all();
  if (worker.joinable()) worker.join();
  if (recognizer) kit_.recognizer_free(recognizer);
  if (model) kit_.model_free(model);
  delete audio;
}

void Recognition::fillAudioBuffer(const char* bytes, size_t length) {
  if (!audio) return;
  if (length > 0) {
    std::lock_guard<std::mutex> hold(audio->mutex);
    // On overflow the older audio is dropped whole: with 60000 bytes held, 10000 more leave just
    // the new 10000. A single piece above the maximum is still stored, since the capacity grows to
    // fit it.
    if (audio->size + length > audio->maximum) audio->size = 0;
    if (audio->capacity - audio->size < length) {
      audio->capacity = static_cast<uint32_t>(std::max<size_t>(2 * audio->capacity, audio->size + length));
      audio->data.resize(audio->capacity);
    }
    std::memcpy(audio->data.data() + audio->size, bytes, length);
    audio->size += static_cast<uint32_t>(length);
  }
  // Called after the buffer's lock is released, because calibrate takes the same non-recursive
  // mutex.
  if (!calibrated) calibrate();
  wake.notify_one();
}

// Takes the quietest 200 ms of the buffered audio as the noise floor, so speech elsewhere in it
// does not raise the floor. The audio is copied, not consumed, and the worker still gets it. With
// under 6400 bytes held at this moment it returns without counting an attempt.
void Recognition::calibrate() {
  std::vector<char> copy;
  {
    std::lock_guard<std::mutex> hold(audio->mutex);
    uint32_t n = audio->size;
    if (n < leastForCalibration) return;
    // Rounds down to whole blocks and caps at 64000 bytes: 7000 bytes give 21 blocks, 6720 bytes.
    size_t take = n >= mostAnalysed + calibrationBlock ? mostAnalysed : n / calibrationBlock * calibrationBlock;
    copy.assign(audio->data.begin(), audio->data.begin() + take);
  }
  size_t blocks = copy.size() / calibrationBlock;
  std::vector<float> energies(blocks);
  for (size_t b = 0; b < blocks; ++b) {
    float sum = 0;
    for (size_t i = 0; i < calibrationBlock / 2; ++i) {
      float s = sampleAt(copy.data() + b * calibrationBlock, i) / 32768.0f;
      sum += s * s;
    }
    energies[b] = sum / (calibrationBlock / 2);
  }
  float q = 3.4028235e38f;
  // The window slides by one block, so 21 blocks give two overlapping windows. The minimum size
  // checked above ensures at least one, so q is a real mean afterwards.
  for (size_t start = 0; start + calibrationWindow <= blocks; ++start) {
    float sum = 0;
    for (size_t k = 0; k < calibrationWindow; ++k) sum += energies[start + k];
    q = std::min(q, sum / calibrationWindow);
  }
  ++calibrationAttempts;
  // A q of 0.00002 is raised to 0.00005, which keeps the threshold at 0.000075 or more; a q of
  // 0.0004 is taken as it is, with threshold 0.0006.
  if (q < lowestFloor) return accept(lowestFloor);
  if (q <= highestQuiet) return accept(q);
  // Too loud for a floor, so calibration stays open and the next fill tries again. The fifth
  // attempt settles for the quietest seen: after 0.002, 0.0012, 0.003, 0.0015 and 0.002 the floor
  // is 0.0012 and the threshold 0.0018.
  quietestSeen = std::min(quietestSeen, q);
  if (calibrationAttempts >= attemptsBeforeFallback) {
    std::lock_guard<std::mutex> hold(calibrationMutex);
    noiseFloor = quietestSeen;
    speechThreshold = quietestSeen * thresholdFactor;
    calibrated = true;
    ww->MMechostr(4, "Speech calibration: using fallback noise floor %f after %d attempts\n", noiseFloor,
                  calibrationAttempts);
    return;
  }
  ww->MMechostr(16, "Speech calibration: quietest region %f exceeds max acceptable %f (attempt %d)\n", q,
                highestQuiet, calibrationAttempts);
}

void Recognition::accept(float x) {
  std::lock_guard<std::mutex> hold(calibrationMutex);
  noiseFloor = x;
  speechThreshold = x * thresholdFactor;
  calibrated = true;
}

// The worker empties the buffer on its next pass, so audio added before then goes too. `started`
// is kept, so an utterance already announced still gets its END later.
void Recognition::clearAudioBuffer() {
  std::unique_lock<std::shared_mutex> hold(stateLock);
  clearRequested = true;
}

// The tag is not used. Setting the flag under wordsLock, where updateKeyWords also clears it,
// means that no word slips between its clearing and its reading of the list; several words added
// in a row may cost one rebuild.
void Recognition::AddWord(std::string, std::string word) {
  std::unique_lock<std::shared_mutex> hold(wordsLock);
  words.push_back(std::move(word));
  wordsChanged = true;
}

void Recognition::ResetWords() {
  std::unique_lock<std::shared_mutex> hold(wordsLock);
  words.clear();
  wordsChanged = true;
}

void Recognition::setGrammarConfidence(float confidence) {
  std::unique_lock<std::shared_mutex> hold(wordsLock);
  grammarConfidence = confidence;
}

float Recognition::noiseFloorValue() {
  std::lock_guard<std::mutex> hold(calibrationMutex);
  return noiseFloor;
}

uint32_t Recognition::bufferedBytes() {
  if (!audio) return 0;
  std::lock_guard<std::mutex> hold(audio->mutex);
  return audio->size;
}

std::vector<char> Recognition::bufferedAudio() {
  if (!audio) return {};
  std::lock_guard<std::mutex> hold(audio->mutex);
  return std::vector<char>(audio->data.begin(), audio->data.begin() + audio->size);
}

float Recognition::confidence() {
  std::shared_lock<std::shared_mutex> hold(wordsLock);
  return grammarConfidence;
}

void Recognition::post(RecognitionEvent event, const std::string* text) {
  std::unique_ptr<cbData> record;
  if (text) {
    record = std::make_unique<cbData>();
    record->text = from_utf8(*text);
  }
  sink_.post(serial(), event, std::move(record));
}

void Recognition::updateKeyWords() {
  std::unique_lock<std::shared_mutex> hold(wordsLock);
  wordsChanged = false;
  std::string grammar = grammarText(words);
  // The recogniser is about to forget the current utterance, so an announced START gets its END
  // first.
  if (started) post(RecognitionEvent::END);
  if (words.empty()) {
    if (model) {
      kit_.recognizer_free(recognizer);
      recognizer = kit_.recognizer_new(model, sampleRate);
    }
  } else {
    kit_.recognizer_reset(recognizer);
    kit_.recognizer_set_grm(recognizer, grammar.c_str());
    // The kit then reports a confidence for each word, which feed's check of the final result
    // against the limit needs.
    kit_.recognizer_set_words(recognizer, 1);
    kit_.recognizer_set_partial_words(recognizer, 1);
  }
  started = false;
  inUtterance = false;
  preRollFlushed = false;
  preRollPos = 0;
}

void Recognition::cbThread() {
  using clock = std::chrono::steady_clock;
  std::string pending;
  clock::time_point lastActivity = clock::now();
  float peak = 0;
  int quiet = 0;
  size_t position = 0, remaining = 0;
  // A pass feeds at most one block, so a changed word list or a clear takes effect before the next
  // 2048 bytes even in the middle of a chunk.
  while (running) {
    if (wordsChanged) {
      updateKeyWords();
      pending.clear();
      {
        // Audio from before the change is dropped, along with the rest of the chunk, so that it is
        // not heard with the new words.
        std::lock_guard<std::mutex> hold(audio->mutex);
        audio->size = 0;
      }
      peak = 0;
      remaining = 0;
      quiet = 0;
      continue;
    }
    {
      std::unique_lock<std::shared_mutex> hold(stateLock);
      if (clearRequested) {
        clearRequested = false;
        {
          std::lock_guard<std::mutex> buffer(audio->mutex);
          audio->size = 0;
        }
        pending.clear();
        inUtterance = false;
        preRollFlushed = false;
        preRollPos = 0;
        peak = 0;
        remaining = 0;
        quiet = 0;
      }
    }
    clock::time_point now = clock::now();
    bool grammar;
    float confidence;
    {
      std::shared_lock<std::shared_mutex> hold(wordsLock);
      grammar = !words.empty();
      confidence = grammarConfidence;
    }
    double idle = std::chrono::duration<double>(now - lastActivity).count();
    // Applies just outside an utterance. As lastActivity is set anew here, a silent line resets
    // the recogniser every 1.25 s or so with a word list and every 2.5 s without.
    if (!inUtterance && idle > (grammar ? grammarTimeout : freeTimeout)) {
      if (started) {
        if (!pending.empty() && (!grammar || getFirstWordConfidence(pending) >= confidence))
          post(RecognitionEvent::TEXT, &pending);
        post(RecognitionEvent::END);
        started = false;
      }
      pending.clear();
      kit_.recognizer_reset(recognizer);
      inUtterance = false;
      preRollPos = 0;
      lastActivity = now;
      peak = 0;
      quiet = 0;
    }
    if (remaining == 0) {
      std::unique_lock<std::mutex> hold(wakeMutex);
      wake.wait_until(hold, clock::now() + longestWait, [&] {
        if (!running) return true;
        std::lock_guard<std::mutex> buffer(audio->mutex);
        return audio->size > 0;
      });
      if (!running) break;
      size_t taken;
      {
        // Copying into `chunk` lets recognition run without the lock that fillAudioBuffer needs.
        // The rest moves to the front: 40000 bytes go out as 16384, 16384 and 7232.
        std::lock_guard<std::mutex> buffer(audio->mutex);
        taken = std::min<size_t>(audio->size, chunkBytes);
        std::memcpy(chunk.data(), audio->data.data(), taken);
        std::memmove(audio->data.data(), audio->data.data() + taken, audio->size - taken);
        audio->size -= static_cast<uint32_t>(taken);
      }
      if (!taken) continue;
      remaining = taken;
      position = 0;
    }
    size_t size = std::min(remaining, blockBytes);
    remaining -= size;
    feed(chunk.data() + position, size, pending, peak, quiet, grammar, confidence, lastActivity);
    position += size;
  }
}

void Recognition::feed(const char* block, size_t size, std::string& pending, float& peak, int& quiet, bool grammar,
                       float confidence, std::chrono::steady_clock::time_point& lastActivity) {
  // A free recogniser that could not be made again after the words went hears nothing.
  if (!recognizer) return;
  auto now = std::chrono::steady_clock::now();
  float e = blockEnergy(block, size);
  float level;
  // The peak rises at once and falls by 1% a block, which bridges short gaps in speech: after a
  // peak of 0.01, a block of 0.0001 still has level 0.0099.
  if (e > peak) {
    peak = e;
    level = e;
  } else {
    peak *= peakDecay;
    level = std::max(peak, e);
  }
  if (level > speechThreshold) {
    lastActivity = now;
    quiet = 0;
    if (!inUtterance) {
      if (!preRollFlushed) {
        // Sends the ring from its write position round to it again, so the start of a word, spoken
        // before the level rose, is heard as well. At position 2048 that is bytes 2048 to 6399,
        // then 0 to 2047.
        kit_.recognizer_accept_waveform(recognizer, preRoll.data() + preRollPos, static_cast<int>(preRollSize - preRollPos));
        if (preRollPos > 0) kit_.recognizer_accept_waveform(recognizer, preRoll.data(), static_cast<int>(preRollPos));
        preRollFlushed = true;
      }
      inUtterance = true;
    }
  } else if (inUtterance) {
    // The third quiet block in a row clears the peak, but the utterance goes on and quiet blocks
    // still reach the kit, which needs the silence to find its end.
    if (++quiet > 2) {
      peak = 0;
      quiet = 0;
    }
  } else {
    // The write may wrap: at position 6144 a 2048-byte block puts 256 bytes at the end and 1792 at
    // the start, and the position becomes 1792. This relies on a block being smaller than the
    // ring's 6400 bytes.
    size_t first = std::min<size_t>(size, preRollSize - preRollPos);
    std::memcpy(preRoll.data() + preRollPos, block, first);
    std::memcpy(preRoll.data(), block + first, size - first);
    preRollPos = static_cast<uint32_t>((preRollPos + size) % preRollSize);
    return;
  }
  // Zero means the utterance is still open. A partial text is posted when it is not empty and
  // differs from the last, and the first one brings START before it.
  if (kit_.recognizer_accept_waveform(recognizer, block, static_cast<int>(size)) == 0) {
    std::string text = cleanedText(getValueFromJson(textOf(kit_.recognizer_partial_result(recognizer)), "partial"));
    if (text.empty() || text == pending) return;
    if (!started) post(RecognitionEvent::START);
    post(RecognitionEvent::PARTIAL_TEXT, &text);
    pending = text;
    started = true;
    lastActivity = now;
    return;
  }
  std::string result = textOf(kit_.recognizer_final_result(recognizer));
  std::string text = cleanedText(getValueFromJson(result, "text"));
  // `started` lets an empty final text through, so that an announced utterance is closed. With a
  // word list, a first word at 0.6 against the default limit of 0.85 posts END without TEXT.
  if (!text.empty() || started) {
    if (grammar && getFirstWordConfidence(result) < confidence) {
      post(RecognitionEvent::END);
    } else {
      post(RecognitionEvent::TEXT, &text);
      post(RecognitionEvent::END);
    }
    started = false;
    lastActivity = now;
  }
  pending.clear();
  preRollFlushed = false;
  inUtterance = false;
  preRollPos = 0;
  peak = 0;
  quiet = 0;
}

// The synthesiser's worker (see speech.h): cycles over the pending text, one sentence at a time,
// with its inline tags applied, spoken by the kit and posted chunk by chunk.
#include <algorithm>
#include <stdexcept>

#include "plugin_kernel.h"
#include "speech.h"

namespace {

using Clock = std::chrono::steady_clock;

// In append mode, text without a sentence end is flushed once this long has passed without new
// text or a spoken sentence.
const int flushMs = 2000;
// A sentence silence beyond this would ask for more memory than speech ever needs.
const float longestSilenceSeconds = 60;

// The order counts as well as the number: "a]b[" fails at the "]", where the depth would fall
// below zero.
bool bracketsBalance(const std::string& text) {
  int open = 0;
  for (char c : text) {
    if (c == '[') ++open;
    if (c == ']' && --open < 0) return false;
  }
  return open == 0;
}

// The text without its bracketed parts: "[" to the next "]", a lone "]", and an unclosed "[" to the end.
std::string withoutBrackets(const std::string& text) {
  // A flag and not a depth: in "[a [b] c" the first "]" ends the skipping, and " c" is kept.
  std::string out;
  bool inside = false;
  for (char c : text) {
    if (c == '[')
      inside = true;
    else if (c == ']')
      inside = false;
    else if (!inside)
      out.push_back(c);
  }
  return out;
}

// Fractions of a millisecond are cut off, not rounded.
int32_t milliseconds(double seconds) { return static_cast<int32_t>(seconds * 1000); }

}  // namespace

std::string Speech::language() const {
  std::lock_guard<std::mutex> settings(settingsMutex_);
  // Two letters are enough to pick the abbreviation table: "en-us" gives "en".
  return voice.phonemizeConfig.eSpeak.voice.substr(0, 2);
}

// An empty result means that no sentence can be taken now: the text was reset, holds no sentence
// end, or has an unbalanced bracket before that end. The pending text is then left whole, so that
// later text can complete it.
std::string Speech::takeSentence(const std::string& language) {
  std::string head;
  {
    std::lock_guard<std::mutex> hold(textMutex);
    if (textReset || pendingText.empty()) return "";
    size_t end = SpeechText::get().findSentenceEnd(pendingText);
    if (end == std::string::npos) return "";
    head = pendingText.substr(0, end);
    if (!bracketsBalance(head)) return "";
    pendingText.erase(0, head.size());
  }
  // The rewriting runs after textMutex is released, so whoever adds text does not wait for it.
  return SpeechText::get().preprocessSentence(head, language);
}

// The swap empties the pending text under the same lock, so whatever is appended afterwards is
// kept for a later look. After a reset the text belongs to the next cycle and is not taken.
std::string Speech::takeAll() {
  std::lock_guard<std::mutex> hold(textMutex);
  std::string all;
  if (!textReset) all.swap(pendingText);
  return all;
}

void Speech::flush(WorkerState& state, const std::string& language) {
  const SpeechText& text = SpeechText::get();
  std::string all = takeAll();
  if (all.empty()) return;
  std::string buffer = SpeechText::sanitizeBufferForFlush(all);
  size_t end = text.findSentenceEnd(buffer);
  // No sentence end before the end of the buffer: all of it is spoken as plain text, and its tags
  // are dropped rather than applied.
  if (end == std::string::npos || end == buffer.size()) {
    std::string plain = SpeechText::strtrim(withoutBrackets(buffer));
    if (!plain.empty()) speakSentence(state, text.preprocessSentence(plain, language));
    return;
  }
  speakSentence(state, text.preprocessSentence(buffer.substr(0, end), language));
  // A text set meanwhile replaces what was left of the old one.
  std::lock_guard<std::mutex> hold(textMutex);
  // The remainder goes in front of what was appended while the first sentence was spoken, which
  // keeps the order of the text.
  if (!textReset) pendingText.insert(0, buffer, end, std::string::npos);
}

void Speech::cbThread() {
  WorkerState state;
  // Pause counts as a reason to wake: the loop then returns to its top and parks there until
  // resumed or stopped, instead of letting the flush time run on.
  const auto woken = [this] { return stopped || textReset || textAdded || paused; };
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(wakeMutex);
      wake.wait(lock, [this] { return !paused || stopped; });
    }
    if (stopped) return;
    state.lastActivity = Clock::now();
    SavedSettings saved;
    {
      std::lock_guard<std::mutex> settings(settingsMutex_);
      const piper::SynthesisConfig& s = voice.synthesisConfig;
      // Tags change the shared voice for the rest of the cycle, so the settings are saved here and
      // put back when the cycle ends.
      saved = {s.speakerId.value_or(0), s.noiseScale, s.noiseW, s.lengthScale, s.sentenceSilenceSeconds};
    }
    {
      // The cycle owns the text set so far; a later reset's text waits for the next cycle.
      std::lock_guard<std::mutex> hold(textMutex);
      textReset = false;
    }

    for (;;) {
      if (stopped || textReset) break;
      const std::string lang = language();
      std::string sentence = takeSentence(lang);
      if (!sentence.empty()) {
        speakSentence(state, sentence);
        state.lastActivity = Clock::now();
        continue;
      }
      if (!appendMode) {
        // Outside append mode no more text is awaited: what is left is spoken at once with its
        // tags, even without a sentence end.
        std::string rest = SpeechText::sanitizeBufferForFlush(takeAll());
        if (!rest.empty()) speakSentence(state, SpeechText::get().preprocessSentence(rest, lang));
        textAdded = false;
        break;
      }
      // Reading and clearing the flag is one atomic step, done before the text is looked at again,
      // so a flag raised after it stays up for the next look.
      if (textAdded.exchange(false)) {
        state.lastActivity = Clock::now();
        continue;
      }
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - state.lastActivity).count();
      // With the last activity 500 ms ago, the wait is at most 1500 ms.
      auto remaining = flushMs - elapsed;
      if (remaining > 0) {
        std::unique_lock<std::mutex> lock(wakeMutex);
        wake.wait_until(lock, Clock::now() + std::chrono::milliseconds(remaining), woken);
        lock.unlock();
        // The order decides: pause and stop leave the text unflushed, new text starts the waiting
        // time afresh, a reset ends the cycle, and only a plain timeout goes on to the flush.
        if (paused || stopped) break;
        if (textAdded.exchange(false)) {
          state.lastActivity = Clock::now();
          continue;
        }
        if (textReset) break;
      }
      flush(state, lang);
      if (textAdded.exchange(false)) {
        state.lastActivity = Clock::now();
        continue;
      }
      break;
    }

    {
      std::lock_guard<std::mutex> settings(settingsMutex_);
      piper::SynthesisConfig& s = voice.synthesisConfig;
      s.noiseScale = saved.noiseScale;
      s.noiseW = saved.noiseW;
      s.lengthScale = saved.lengthScale;
      s.sentenceSilenceSeconds = saved.sentenceSilenceSeconds;
      const auto& map = voice.modelConfig.speakerIdMap;
      // The saved speaker, 0 when none was set, is written back only if the voice has a speaker
      // map and the number lies below its size.
      if (map && saved.speakerId < static_cast<int64_t>(map->size())) s.speakerId = saved.speakerId;
    }
    // END answers an earlier START and is held back while text is still pending. Clearing
    // `started` lets the next audio post a new START.
    if (started && !textAdded) {
      size_t left;
      {
        std::lock_guard<std::mutex> hold(textMutex);
        left = pendingText.size();
      }
      if (left == 0) {
        sink_.post(serial(), SpeechEvent::END, 0);
        started = false;
      }
    }
    if (!woken()) {
      std::unique_lock<std::mutex> lock(wakeMutex);
      wake.wait(lock, woken);
    }
  }
}

// False means only that the name is unknown; the caller then reports the tag as a custom event. A
// known name with an unknown voice changes nothing but still counts as applied. The caller must
// hold settingsMutex_, since the shared voice is written here.
bool Speech::applyTag(const ParsedTag& tag, piper::Voice& voice) {
  const std::string& n = tag.name;
  piper::SynthesisConfig& s = voice.synthesisConfig;
  const auto& map = voice.modelConfig.speakerIdMap;
  if (n == "voice") {
    if (map) {
      auto found = map->find(tag.value);
      if (found != map->end()) s.speakerId = found->second;
    }
  } else if (n == "voiceId") {
    int id = std::stoi(tag.value);
    // The casts turn a negative id into a huge unsigned number, so one comparison refuses it
    // together with ids past the end.
    if (map && static_cast<uint64_t>(static_cast<int64_t>(id)) < map->size()) s.speakerId = id;
  } else if (n == "lengthScale" || n == "length_scale" || n == "rate") {
    // All three names take a rate and not a scale: 3 gives 0.7, which is faster, -5 gives 1.5,
    // which is slower, and 10 or more gives 0.
    s.lengthScale = std::max(0.0f, 1.0f - std::stof(tag.value) / 10.0f);
  } else if (n == "noiseScale" || n == "noise_scale" || n == "noiseS") {
    s.noiseScale = std::stof(tag.value);
  } else if (n == "noiseWeight" || n == "noise_w" || n == "noiseW") {
    s.noiseW = std::clamp(std::stof(tag.value), -1.5f, 1.5f);
  } else if (n == "silenceDuration" || n == "silence_duration" || n == "silence") {
    float seconds = std::stof(tag.value);
    s.sentenceSilenceSeconds = seconds > 0 ? std::min(seconds, longestSilenceSeconds) : 0;
  } else {
    return false;
  }
  return true;
}

void Speech::speakSentence(WorkerState& state, const std::string& sentence) {
  if (sentence.empty()) return;
  try {
    std::vector<ParsedTag> custom;
    std::string plainText;
    for (const ParsedSegment& segment : SpeechText::parseTagsAndText(sentence)) {
      if (stopped || textReset) break;
      {
        std::unique_lock<std::mutex> lock(wakeMutex);
        // A reset also ends the wait, so a paused worker can drop the old sentence without being
        // resumed.
        wake.wait(lock, [this] { return !paused || stopped || textReset; });
      }
      if (stopped || textReset) break;
      std::lock_guard<std::mutex> settings(settingsMutex_);
      for (const ParsedTag& tag : segment.tags)
        if (!applyTag(tag, voice)) custom.push_back(tag);
      plainText += segment.text;
    }
    // A sentence of tags alone makes no sound: its custom tags are posted at once with the time
    // spoken so far.
    if (SpeechText::strtrim(plainText).empty()) {
      for (const ParsedTag& tag : custom)
        sink_.post(serial(), std::make_unique<cbCustomEventData>(
                                 cbCustomEventData{forScript(tag.name), forScript(tag.value), milliseconds(spokenSeconds)}));
      return;
    }
    state.sentenceText = plainText;
    // Makes onAudioChunk post the sentence's text with its first chunk only.
    state.sentenceTextPending = true;
    state.result = piper::SynthesisResult();
    piper::Voice spoken;
    {
      std::lock_guard<std::mutex> settings(settingsMutex_);
      // Synthesis works on a copy, so settingsMutex_ need not be held while it runs.
      spoken = voice;
    }
    piper::textToAudioWithData(config, spoken, plainText, state.samples, state.phonemes, state.result,
                               [&] { onAudioChunk(state); }, [this] { return stopped.load(); });
    // A sentence cut short by Stop was not spoken: nothing more is told of it.
    if (stopped) return;
    const double t0 = spokenSeconds;
    const float silence = spoken.synthesisConfig.sentenceSilenceSeconds;
    // The silence belongs to the sentence: one that starts at 10 s with 2.5 s of audio and 0.2 s
    // of silence puts the next at 12.7 s.
    const double length = state.result.audioSeconds + (silence > 0 ? silence : 0);
    spokenSeconds = t0 + length;
    postCustomTags(custom, sentence, plainText, state, t0);
    sink_.post(serial(), SpeechEvent::TEXTEXT,
               std::make_unique<cbData>(cbData{{}, forScript(state.sentenceText), {}, milliseconds(length)}));
  } catch (const std::exception& e) {
    // An exception, such as the one std::stof throws for a value that is no number, ends this
    // sentence only; the worker goes on with the next.
    ww->MMechostr(16, "%s\n", e.what());
  } catch (...) {
    ww->MMechostr(16, "speech: unknown error\n");
  }
}

// A custom tag's time is where its place in the plain text falls among the sentence's phonemes.
void Speech::postCustomTags(const std::vector<ParsedTag>& tags, const std::string& sentence, const std::string& plainText,
                            const WorkerState& state, double t0) {
  for (const ParsedTag& tag : tags) {
    size_t count = 0;
    bool inside = false;
    for (size_t i = 0; i < sentence.size() && i < static_cast<size_t>(tag.position); ++i) {
      if (sentence[i] == '[')
        inside = true;
      else if (sentence[i] == ']')
        inside = false;
      else if (!inside)
        ++count;
    }
    // For "Hey [cue]bye!" four of the eight plain bytes precede the tag, so the fraction is 0.5,
    // and with ten phonemes the first five durations are added to t0. The caller has ruled out an
    // empty plain text, so the division is defined.
    const double fraction = static_cast<double>(count) / plainText.size();
    double t = t0;
    if (state.phonemes.empty()) {
      t += fraction * state.result.audioSeconds;
    } else {
      size_t k = std::min(static_cast<size_t>(fraction * state.phonemes.size()), state.phonemes.size());
      for (size_t i = 0; i < k; ++i) t += state.phonemes[i].second;
    }
    sink_.post(serial(), std::make_unique<cbCustomEventData>(cbCustomEventData{forScript(tag.name), forScript(tag.value), milliseconds(t)}));
  }
}

// The order of posting is fixed: phonemes, their viseme record, the sentence text on its first
// chunk, START if none is open, then the audio. `stopped` is checked again before the posts, so a
// stop in the middle of a chunk holds back what remains of these records.
void Speech::onAudioChunk(WorkerState& state) {
  if (!stopped && !state.phonemes.empty()) {
    auto record = std::make_unique<cbData>();
    for (const auto& [code, seconds] : state.phonemes) {
      if (stopped) break;
      sink_.post(serial(), SpeechEvent::PHONEME, static_cast<intptr_t>(code));
      record->visemes.emplace_back(visemeOf(code), milliseconds(seconds));
    }
    if (!stopped) sink_.post(serial(), SpeechEvent::VISEME_PRESTON, std::move(record));
  }
  if (!stopped && state.sentenceTextPending && !state.sentenceText.empty())
    sink_.post(serial(), SpeechEvent::TEXT, std::make_unique<cbData>(cbData{{}, forScript(state.sentenceText), {}, 0}));
  state.sentenceTextPending = false;
  if (!started) {
    started = true;
    sink_.post(serial(), SpeechEvent::START, 0);
  }
  if (!stopped) {
    auto record = std::make_unique<cbData>();
    // The samples are copied as raw bytes, 100 samples making 200, so the record does not depend
    // on the buffer in `state`.
    record->pcm.assign(reinterpret_cast<const char*>(state.samples.data()), state.samples.size() * sizeof(int16_t));
    sink_.post(serial(), SpeechEvent::BUFFER, std::move(record));
  }
}

// The natives of ObjRecognition: making the recogniser on a model, feeding it audio, its word list
// and confidence, and the reflexes its events call. The VM thread runs them.
#include "recognition_natives.h"

#include <cmath>
#include <memory>

#include "guards.h"
#include "recognition.h"
#include "speech_plugin.h"
#include "value_builders.h"

namespace {

// The natives pull the arguments after the first off the machine's stack, last one first, which
// leaves the object or channel in slot 0; answer then overwrites that slot with the result. Most
// go through onRecognition, which finds the object, acts on it and answers 1, or NIL without one.
// CRRecognition2 makes the recogniser and hands it to a machine object, and DSRecognition has that
// object deleted.
int answer(Mmachine* m, int32_t word) {
  ww->MMset(m, 0, word);
  return 0;
}

// The recogniser a native was handed: NIL logs "ObjRecognition NIL\n", a destroyed object answers
// null quietly, a word that is no recogniser logs the native's "bad object" line.
Recognition* recognitionOf(Mmachine* m, int32_t value, const char* native) {
  if (value == NIL) {
    ww->MMechostr(16, "ObjRecognition NIL\n");
    return nullptr;
  }
  return zelm::objectArg<Recognition>(m, value, native);
}

// Reads the object from slot 0, so a caller must have pulled its other arguments before.
template <typename Act>
int onRecognition(Mmachine* m, const char* native, Act act) {
  Recognition* recognition = recognitionOf(m, ww->MMget(m, 0), native);
  if (!recognition) return answer(m, NIL);
  act(*recognition);
  return answer(m, ITOO(1));
}

}  // namespace

int CRRecognition(Mmachine* m) {
  ww->MMechostr(2, "_CRRecognition is deprecated, use _CRRecognition2 instead.\n");
  delete new Recognition(KernelRecognitionEvents::instance());
  return answer(m, NIL);
}

int CRRecognition2(Mmachine* m) {
  return zelm::runGuarded(m, "_CRRecognition2", 3, [&] {
    int32_t textValue = ww->MMpull(m);
    int32_t file = ww->MMpull(m);
    if (file == NIL) return answer(m, NIL);
    std::string path, text;
    zelm::stringArg(m, file, path);
    zelm::stringArg(m, textValue, text);
    // Until OBJcreate succeeds the recogniser belongs to this pointer, so each early return
    // destroys it and joins its worker.
    auto recognition = std::make_unique<Recognition>(KernelRecognitionEvents::instance(), path, text);
    if (!recognition->initializeObjects()) {
      ww->MMechostr(16, "_CRRecognition2 failed!\n");
      return answer(m, NIL);
    }
    if (zelm::pushPointer(m, recognition.get())) {
      ww->MMset(m, 0, NIL);
      return -1;
    }
    int k = ww->OBJcreate(m, OBJRECOZELM, reinterpret_cast<intptr_t>(recognition.get()), 0, 0);
    // At 0 the machine's object has taken the recogniser over, and destroying it here would leave
    // that object a dangling pointer.
    if (k == 0) recognition.release();
    return k;
  });
}

int DSRecognition(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  // Uses objectOf and not recognitionOf, so that NIL is answered without a log line.
  if (value == NIL || !zelm::objectOf<Recognition>(m, value)) return answer(m, NIL);
  ww->OBJdelTM(m, OBJRECOZELM, value);
  return answer(m, ITOO(1));
}

int FillRecognitionBuffer(Mmachine* m) {
  int32_t bytes = ww->MMpull(m);
  if (bytes == NIL) return answer(m, NIL);
  std::string audio;
  zelm::stringArg(m, bytes, audio);
  return onRecognition(m, "_FillRecognitionBuffer", [&](Recognition& r) { r.fillAudioBuffer(audio.data(), audio.size()); });
}

int ClearRecognitionBuffer(Mmachine* m) {
  return onRecognition(m, "_ClearRecognitionBuffer", [](Recognition& r) { r.clearAudioBuffer(); });
}

int SetRecogntionVolume(Mmachine* m) {
  int32_t volume = ww->MMpull(m);
  return onRecognition(m, "_SetRecogntionVolume", [&](Recognition& r) { r.setVolume(volume == NIL ? 0 : OTOI(volume)); });
}

int GetRecogntionVolume(Mmachine* m) {
  Recognition* recognition = recognitionOf(m, ww->MMget(m, 0), "_GetRecogntionVolume");
  return answer(m, recognition ? ITOO(recognition->getVolume()) : NIL);
}

int AddRecognitionWord(Mmachine* m) {
  int32_t wordValue = ww->MMpull(m);
  int32_t tagValue = ww->MMpull(m);
  if (wordValue == NIL || tagValue == NIL) return answer(m, NIL);
  std::string tag, word;
  zelm::stringArg(m, tagValue, tag);
  zelm::stringArg(m, wordValue, word);
  Recognition* recognition = recognitionOf(m, ww->MMget(m, 0), "_AddRecognitionWord");
  // An empty tag refuses the word, although AddWord makes no use of the tag.
  if (!recognition || tag.empty() || word.empty()) return answer(m, NIL);
  recognition->AddWord(tag, word);
  return answer(m, ITOO(1));
}

int ResetRecognitionWords(Mmachine* m) {
  return onRecognition(m, "_ResetRecognitionWords", [](Recognition& r) { r.ResetWords(); });
}

int SetRecogntionWordsConfidence(Mmachine* m) {
  int32_t value = ww->MMpull(m);
  float confidence = value == NIL ? 0.0f : OTOF(value);
  // Nil, NaN and negative values become 0, a limit that refuses no confidence of 0 or more,
  // because feed drops a result only when it lies below the limit.
  if (std::isnan(confidence) || confidence < 0) confidence = 0;
  return onRecognition(m, "_SetRecogntionWordsConfidence", [&](Recognition& r) { r.setGrammarConfidence(confidence); });
}

int CBRecognition(Mmachine* m, int slot) { return ww->OBJaddreflex(m, OBJRECOZELM, slot); }

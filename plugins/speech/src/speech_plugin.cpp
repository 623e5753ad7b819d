// The "speech" plugin's entry points, its object type and destroy callback, and the VM-thread
// handlers of the synthesiser's events; the kernel's plugin loader calls the load function.
#include "speech_plugin.h"

#include "natives.h"
#include "posted_records.h"
#include "speech.h"
#include "speech_natives.h"
#include "value_builders.h"

int OBJSPEECHZELM = -1;

namespace {

constexpr int speechEventCount = static_cast<int>(SpeechEvent::CUSTOM) + 1;
int eventNumbers[speechEventCount];

// The speech of a serial while its object lives and plays; null when its events must be dropped.
Speech* playingSpeech(Mmachine* m, intptr_t serial) {
  Speech* speech = zelm::LiveObject::find<Speech>(static_cast<uint64_t>(serial));
  if (!speech || ww->OBJfindTH(m, OBJSPEECHZELM, reinterpret_cast<intptr_t>(speech)) < 0) return nullptr;
  return speech->IsPlaying() ? speech : nullptr;
}

// Prepares the reflex of a slot; true when the handler may push its arguments and call it.
bool beginReflex(Mmachine* m, Speech* speech, SpeechSlot slot) {
  return speech && ww->OBJbeginreflex(m, OBJSPEECHZELM, reinterpret_cast<intptr_t>(speech), slot) == 0;
}

int getSpeechStartCb(Mmachine* m, intptr_t serial, intptr_t) {
  Speech* speech = zelm::LiveObject::find<Speech>(static_cast<uint64_t>(serial));
  return beginReflex(m, speech, ZELM_SPEECH_START_CB) ? ww->OBJcallreflex(m, 0) : 0;
}

int getSpeechEndCb(Mmachine* m, intptr_t serial, intptr_t) {
  Speech* speech = zelm::LiveObject::find<Speech>(static_cast<uint64_t>(serial));
  return beginReflex(m, speech, ZELM_SPEECH_END_CB) ? ww->OBJcallreflex(m, 0) : 0;
}

int ignoredEvent(Mmachine*, intptr_t, intptr_t) { return 0; }

int getSpeechTextCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  auto record = zelm::takeRecord<cbData>(posted);
  if (!beginReflex(m, playingSpeech(m, serial), ZELM_SPEECH_TEXT_CB)) return 0;
  if (ww->Mpushstrbloc(m, record->text.c_str())) return -1;
  return ww->OBJcallreflex(m, 1);
}

int getSpeechTextExtCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  auto record = zelm::takeRecord<cbData>(posted);
  if (!beginReflex(m, playingSpeech(m, serial), ZELM_SPEECH_TEXTEXT_CB)) return 0;
  if (ww->Mpushstrbloc(m, record->text.c_str()) || ww->MMpush(m, ITOO(record->durationMs))) return -1;
  return ww->OBJcallreflex(m, 2);
}

int getSpeechPhonemeCb(Mmachine* m, intptr_t serial, intptr_t phoneme) {
  if (!beginReflex(m, playingSpeech(m, serial), ZELM_SPEECH_PHONEME_CB)) return 0;
  if (ww->MMpush(m, ITOO(static_cast<int32_t>(phoneme)))) return -1;
  return ww->OBJcallreflex(m, 1);
}

int getSpeechVisemePrestonCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  auto record = zelm::takeRecord<cbData>(posted);
  if (!beginReflex(m, playingSpeech(m, serial), ZELM_SPEECH_VISEME_PRESTON_CB)) return 0;
  const auto& visemes = record->visemes;
  int k = zelm::pushList(m, visemes.size(), [&](size_t i) {
    if (int e = zelm::pushString(m, visemes[i].first)) return e;
    if (int e = ww->MMpush(m, ITOO(visemes[i].second))) return e;
    return zelm::pushTuple(m, 2);
  });
  return k ? k : ww->OBJcallreflex(m, 1);
}

int getSpeechBufferCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  auto record = zelm::takeRecord<cbData>(posted);
  if (!beginReflex(m, playingSpeech(m, serial), ZELM_SPEECH_BUFFER_CB)) return 0;
  if (zelm::pushString(m, record->pcm)) return -1;
  return ww->OBJcallreflex(m, 1);
}

int getSpeechCustomEventCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  auto record = zelm::takeRecord<cbCustomEventData>(posted);
  if (!beginReflex(m, playingSpeech(m, serial), ZELM_SPEECH_CUSTOM_CB)) return 0;
  if (ww->Mpushstrbloc(m, record->name.c_str()) || ww->Mpushstrbloc(m, record->value.c_str()) ||
      ww->MMpush(m, ITOO(record->timeMs)))
    return -1;
  return ww->OBJcallreflex(m, 3);
}

int destroySpeechObj(Mmachine* m, intptr_t handle, int32_t value) {
  delete reinterpret_cast<Speech*>(handle);
  zelm::clearPointer(m, value);
  ww->MMechostr(16, "ObjSpeech destroyed.\n");
  return 0;
}

// The handlers in the order of SpeechEvent.
const ObjEventGetter speechHandlers[speechEventCount] = {
    getSpeechStartCb,         getSpeechEndCb,    ignoredEvent,      getSpeechTextCb,
    getSpeechTextExtCb,       getSpeechPhonemeCb, ignoredEvent,     getSpeechVisemePrestonCb,
    getSpeechBufferCb,        getSpeechCustomEventCb,
};

}  // namespace

int speechEventNumber(SpeechEvent event) { return eventNumbers[static_cast<int>(event)]; }

KernelSpeechEvents& KernelSpeechEvents::instance() {
  static KernelSpeechEvents sink;
  return sink;
}

void KernelSpeechEvents::post(uint64_t serial, SpeechEvent event, intptr_t parameter) {
  ww->OBJpostEvent(speechEventNumber(event), static_cast<intptr_t>(serial), parameter);
}

void KernelSpeechEvents::post(uint64_t serial, SpeechEvent event, std::unique_ptr<cbData> record) {
  zelm::postRecord(speechEventNumber(event), serial, std::move(record));
}

void KernelSpeechEvents::post(uint64_t serial, std::unique_ptr<cbCustomEventData> record) {
  zelm::postRecord(speechEventNumber(SpeechEvent::CUSTOM), serial, std::move(record));
}

int LoadSpeech(Mmachine* m) {
  OBJSPEECHZELM = ww->OBJregister(ZELM_SPEECH_SLOTS, 1, destroySpeechObj, "OBJSPEECHZELM");
  for (int i = 0; i < speechEventCount; ++i) {
    eventNumbers[i] = ww->OBJgetUserEvent();
    ww->OBJdefEvent(eventNumbers[i], speechHandlers[i]);
  }
  return ww->PKhardpak2(m, "SpeechEngine", speechNativeCount, speechNatives);
}

int ZelmSpeechLoadPlugin(Mmachine* m, CBmachine* table) {
  zelm::keepKernel(m, table);
  LoadSpeech(m);
  return 0;
}

int ZelmSpeechUnloadPlugin() { return 0; }

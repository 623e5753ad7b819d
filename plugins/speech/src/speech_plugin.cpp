// The "speech" plugin's entry points, its object types and destroy callbacks, and the VM-thread
// handlers of the synthesiser's and the recogniser's events; the kernel's plugin loader calls the
// load function.
#include "speech_plugin.h"

#include "natives.h"
#include "posted_records.h"
#include "recognition.h"
#include "speech.h"
#include "speech_natives.h"
#include "value_builders.h"

// Carries events from the worker threads to script callbacks on the VM thread. LoadSpeech
// registers the two object types and gives each event a kernel number and a handler; the sinks
// post under that number the object's serial and a plain value or a record. The handler takes the
// record back, finds the object by its serial, pushes the arguments and calls the reflex. The
// numbers must exist before anything is posted, and the handler tables must keep the order of
// their enums.
int OBJSPEECHZELM = -1;
int OBJRECOZELM = -1;

namespace {

// Counts from the last enumerator: CUSTOM is 9, so there are ten numbers. An event added after
// CUSTOM has to be named here instead.
constexpr int speechEventCount = static_cast<int>(SpeechEvent::CUSTOM) + 1;
int eventNumbers[speechEventCount];
constexpr int recognitionEventCount = static_cast<int>(RecognitionEvent::START) + 1;
int recognitionEventNumbers[recognitionEventCount];

// The speech of a serial while its object lives and plays; null when its events must be dropped.
Speech* playingSpeech(Mmachine* m, intptr_t serial) {
  // Events carry a serial and not a pointer because the object may be deleted while an event still
  // waits in the queue.
  Speech* speech = zelm::LiveObject::find<Speech>(static_cast<uint64_t>(serial));
  if (!speech || ww->OBJfindTH(m, OBJSPEECHZELM, reinterpret_cast<intptr_t>(speech)) < 0) return nullptr;
  // A paused speech counts as playing, so events already posted still reach the script during a
  // pause.
  return speech->IsPlaying() ? speech : nullptr;
}

// Prepares the reflex of a slot; true when the handler may push its arguments and call it.
bool beginReflex(Mmachine* m, Speech* speech, SpeechSlot slot) {
  // After true the handler must push its arguments in the order of the callback's type and pass
  // their number to OBJcallreflex.
  return speech && ww->OBJbeginreflex(m, OBJSPEECHZELM, reinterpret_cast<intptr_t>(speech), slot) == 0;
}

int getSpeechStartCb(Mmachine* m, intptr_t serial, intptr_t) {
  Speech* speech = zelm::LiveObject::find<Speech>(static_cast<uint64_t>(serial));
  return beginReflex(m, speech, ZELM_SPEECH_START_CB) ? ww->OBJcallreflex(m, 0) : 0;
}

// Looks the object up without asking whether it plays, so an END handled after Stop still reaches
// the script, while texts and buffers handled then are dropped.
int getSpeechEndCb(Mmachine* m, intptr_t serial, intptr_t) {
  Speech* speech = zelm::LiveObject::find<Speech>(static_cast<uint64_t>(serial));
  return beginReflex(m, speech, ZELM_SPEECH_END_CB) ? ww->OBJcallreflex(m, 0) : 0;
}

// Takes no record back, so an event routed here must be posted with a plain parameter; a record
// would never be freed.
int ignoredEvent(Mmachine*, intptr_t, intptr_t) { return 0; }

int getSpeechTextCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  // The record is taken before any test, so that it is freed on every return, dropped events
  // included. The other handlers of records keep this order.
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

// The phoneme's code point travels as the event's parameter itself, so there is no record to take.
int getSpeechPhonemeCb(Mmachine* m, intptr_t serial, intptr_t phoneme) {
  if (!beginReflex(m, playingSpeech(m, serial), ZELM_SPEECH_PHONEME_CB)) return 0;
  if (ww->MMpush(m, ITOO(static_cast<int32_t>(phoneme)))) return -1;
  return ww->OBJcallreflex(m, 1);
}

int getSpeechVisemePrestonCb(Mmachine* m, intptr_t serial, intptr_t posted) {
  auto record = zelm::takeRecord<cbData>(posted);
  if (!beginReflex(m, playingSpeech(m, serial), ZELM_SPEECH_VISEME_PRESTON_CB)) return 0;
  const auto& visemes = record->visemes;
  // Builds a list of pairs, mouth shape and number: an entry {"MBP", 40} becomes the tuple ["MBP"
  // 40]. A push that fails ends the handler with its error, and the reflex is not called.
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
  // The samples are handed over as a whole string and not through c_str, because they may hold
  // zero bytes, at which a C string ends.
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

// Called by the kernel when the object goes, as after _DSSpeech. Clearing the pointer makes later
// natives on the same word answer NIL instead of reaching the deleted Speech.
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

// Prepares the reflex of a recogniser's slot, when its object still lives.
bool beginRecognitionReflex(Mmachine* m, intptr_t serial, RecognitionSlot slot) {
  // Unlike a speech, a recogniser is not asked whether it is running: its events are delivered as
  // long as it lives.
  Recognition* recognition = zelm::LiveObject::find<Recognition>(static_cast<uint64_t>(serial));
  return recognition &&
         ww->OBJbeginreflex(m, OBJRECOZELM, reinterpret_cast<intptr_t>(recognition), slot) == 0;
}

template <RecognitionSlot Slot>
int recognitionSignal(Mmachine* m, intptr_t serial, intptr_t) {
  return beginRecognitionReflex(m, serial, Slot) ? ww->OBJcallreflex(m, 0) : 0;
}

template <RecognitionSlot Slot>
int recognitionText(Mmachine* m, intptr_t serial, intptr_t posted) {
  auto record = zelm::takeRecord<cbData>(posted);
  if (!beginRecognitionReflex(m, serial, Slot)) return 0;
  if (ww->Mpushstrbloc(m, record->text.c_str())) return -1;
  return ww->OBJcallreflex(m, 1);
}

int destroyRecognitionObj(Mmachine* m, intptr_t handle, int32_t value) {
  delete reinterpret_cast<Recognition*>(handle);
  zelm::clearPointer(m, value);
  ww->MMechostr(16, "ObjRecognition destroyed.\n");
  return 0;
}

// The handlers in the order of RecognitionEvent: end, text, partial text, alternatives (never
// posted), start.
const ObjEventGetter recognitionHandlers[recognitionEventCount] = {
    recognitionSignal<ZELM_RECO_END_CB>, recognitionText<ZELM_RECO_TEXT_CB>,
    recognitionText<ZELM_RECO_PARTIAL_TEXT_CB>, ignoredEvent, recognitionSignal<ZELM_RECO_START_CB>,
};

}  // namespace

int recognitionEventNumber(RecognitionEvent event) { return recognitionEventNumbers[static_cast<int>(event)]; }

KernelRecognitionEvents& KernelRecognitionEvents::instance() {
  // Made at the first call and kept until the program ends, so the reference stays good for its
  // users.
  static KernelRecognitionEvents sink;
  return sink;
}

// TEXT and PARTIAL_TEXT must come with a record, since their handler reads it without a test; a
// null one is for START and END.
void KernelRecognitionEvents::post(uint64_t serial, RecognitionEvent event, std::unique_ptr<cbData> record) {
  if (record)
    zelm::postRecord(recognitionEventNumber(event), serial, std::move(record));
  else
    ww->OBJpostEvent(recognitionEventNumber(event), static_cast<intptr_t>(serial), 0);
}

int speechEventNumber(SpeechEvent event) { return eventNumbers[static_cast<int>(event)]; }

KernelSpeechEvents& KernelSpeechEvents::instance() {
  static KernelSpeechEvents sink;
  return sink;
}

// Only for events whose handler reads no record, such as START, END and PHONEME: the others would
// take the number for a pointer.
void KernelSpeechEvents::post(uint64_t serial, SpeechEvent event, intptr_t parameter) {
  ww->OBJpostEvent(speechEventNumber(event), static_cast<intptr_t>(serial), parameter);
}

// Ownership goes with the event until the handler's takeRecord, which must name the same record
// type as was posted.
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
    // Event i gets handler i, which is why the handler table follows the enum.
    ww->OBJdefEvent(eventNumbers[i], speechHandlers[i]);
  }
  OBJRECOZELM = ww->OBJregister(ZELM_RECO_SLOTS, 1, destroyRecognitionObj, "OBJRECOZELM");
  for (int i = 0; i < recognitionEventCount; ++i) {
    recognitionEventNumbers[i] = ww->OBJgetUserEvent();
    ww->OBJdefEvent(recognitionEventNumbers[i], recognitionHandlers[i]);
  }
  return ww->PKhardpak2(m, "SpeechEngine", speechNativeCount, speechNatives);
}

int ZelmSpeechLoadPlugin(Mmachine* m, CBmachine* table) {
  // The kernel's table is kept first, because LoadSpeech calls the kernel at once.
  zelm::keepKernel(m, table);
  LoadSpeech(m);
  return 0;
}

int ZelmSpeechUnloadPlugin() { return 0; }

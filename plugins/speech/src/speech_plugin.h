// The "speech" plugin's globals: its object types, the events of its synthesiser and recogniser
// with their reflex slots, and the sinks that turn the workers' posts into kernel events.
#pragma once

#include "plugin_kernel.h"
#include "speech_events.h"

extern int OBJSPEECHZELM;
extern int OBJRECOZELM;

// Reflex slots of ObjSpeech.
enum SpeechSlot {
  ZELM_SPEECH_START_CB,
  ZELM_SPEECH_END_CB,
  ZELM_SPEECH_WORD_CB,
  ZELM_SPEECH_TEXT_CB,
  ZELM_SPEECH_TEXTEXT_CB,
  ZELM_SPEECH_PHONEME_CB,
  ZELM_SPEECH_VISEME_CB,
  ZELM_SPEECH_VISEME_PRESTON_CB,
  ZELM_SPEECH_BUFFER_CB,
  ZELM_SPEECH_CUSTOM_CB,
  ZELM_SPEECH_SLOTS
};

// Reflex slots of ObjRecognition.
enum RecognitionSlot {
  ZELM_RECO_END_CB,
  ZELM_RECO_TEXT_CB,
  ZELM_RECO_START_CB,
  ZELM_RECO_PARTIAL_TEXT_CB,
  ZELM_RECO_TEXTS_ALT_CB,
  ZELM_RECO_SLOTS
};

// The kernel event number of each synthesiser event, allocated by the load function.
int speechEventNumber(SpeechEvent event);

// Posts every synthesiser event as a kernel event for the VM thread.
class KernelSpeechEvents : public SpeechEventSink {
 public:
  static KernelSpeechEvents& instance();
  void post(uint64_t serial, SpeechEvent event, intptr_t parameter) override;
  void post(uint64_t serial, SpeechEvent event, std::unique_ptr<cbData> record) override;
  void post(uint64_t serial, std::unique_ptr<cbCustomEventData> record) override;
};

// The kernel event number of each recogniser event.
int recognitionEventNumber(RecognitionEvent event);

// Posts every recogniser event as a kernel event for the VM thread.
class KernelRecognitionEvents : public RecognitionEventSink {
 public:
  static KernelRecognitionEvents& instance();
  void post(uint64_t serial, RecognitionEvent event, std::unique_ptr<cbData> record) override;
};

// Registers the object types, the events and the package "SpeechEngine"; the kernel's code.
int LoadSpeech(Mmachine* m);

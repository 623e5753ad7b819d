// The recognition kit's calls as a table, so that the recogniser's tests can stand a double in for
// the real kit (kits/vosk); Recognition calls the kit only through it.
#pragma once

#include "kits/vosk/vosk_api.h"

struct RecognitionKit {
  VoskModel* (*model_new)(const char*);
  void (*model_free)(VoskModel*);
  VoskRecognizer* (*recognizer_new)(VoskModel*, float);
  void (*recognizer_free)(VoskRecognizer*);
  void (*recognizer_reset)(VoskRecognizer*);
  void (*recognizer_set_grm)(VoskRecognizer*, const char*);
  void (*recognizer_set_words)(VoskRecognizer*, int);
  void (*recognizer_set_partial_words)(VoskRecognizer*, int);
  int (*recognizer_accept_waveform)(VoskRecognizer*, const char*, int);
  const char* (*recognizer_partial_result)(VoskRecognizer*);
  const char* (*recognizer_final_result)(VoskRecognizer*);

  // The real kit.
  static const RecognitionKit& vosk();
};

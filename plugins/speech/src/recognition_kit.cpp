// The real recognition kit's table; the plugin's natives make their recognisers on it.
#include "recognition_kit.h"

// Fills the table by position, so the order must follow the members of RecognitionKit; the
// compiler would not notice a swap of set_words and set_partial_words, whose types match. The
// static table outlives each Recognition, which keeps a reference to it.
const RecognitionKit& RecognitionKit::vosk() {
  static const RecognitionKit kit{vosk_model_new,
                                  vosk_model_free,
                                  vosk_recognizer_new,
                                  vosk_recognizer_free,
                                  vosk_recognizer_reset,
                                  vosk_recognizer_set_grm,
                                  vosk_recognizer_set_words,
                                  vosk_recognizer_set_partial_words,
                                  vosk_recognizer_accept_waveform,
                                  vosk_recognizer_partial_result,
                                  vosk_recognizer_final_result};
  return kit;
}

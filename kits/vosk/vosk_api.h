// Our speech-recognition kit, shaped like the Vosk C calls the speech recogniser makes: models read
// from a folder and recognisers fed 16-bit mono samples, answering JSON result texts. It runs on
// pocketsphinx; see README.md in this folder for what its results mean and where they fall short.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VoskModel VoskModel;
typedef struct VoskRecognizer VoskRecognizer;

// A model folder holds an acoustic model (a sub-folder with "mdef"), a pronouncing dictionary
// ("*.dict") and, for free speech, a language model ("*.lm.bin"). Null when a part is missing.
VoskModel* vosk_model_new(const char* model_path);
void vosk_model_free(VoskModel* model);

// A recogniser of free speech on the model's language model; null when the model has none, the
// rate is not 16000, or the decoder does not start.
VoskRecognizer* vosk_recognizer_new(VoskModel* model, float sample_rate);
void vosk_recognizer_free(VoskRecognizer* recognizer);
// Forgets the audio of the current utterance.
void vosk_recognizer_reset(VoskRecognizer* recognizer);
// Restricts recognition to the phrases of a JSON array; "[unk]" among them lets other speech be
// heard as "[unk]". A text that is no array of strings leaves the recogniser as it was.
void vosk_recognizer_set_grm(VoskRecognizer* recognizer, const char* grammar);
// Final results carry "result", an array of {"conf", "end", "start", "word"} objects.
void vosk_recognizer_set_words(VoskRecognizer* recognizer, int words);
// Partial results carry "partial_result" with the words so far (their "conf" is always 1).
void vosk_recognizer_set_partial_words(VoskRecognizer* recognizer, int partial_words);
// Feeds bytes of 16-bit little-endian samples; 1 when the voice detector saw the end of speech (the
// utterance is closed and its final result kept), 0 while it goes on, -1 for bad arguments.
int vosk_recognizer_accept_waveform(VoskRecognizer* recognizer, const char* data, int length);
// {"partial": text so far}. The text stays valid until the recogniser's next call.
const char* vosk_recognizer_partial_result(VoskRecognizer* recognizer);
// {"text": …} of the utterance that ended, or else of all audio since the last result, which the
// call closes. The text stays valid until the recogniser's next call.
const char* vosk_recognizer_final_result(VoskRecognizer* recognizer);

#ifdef __cplusplus
}
#endif

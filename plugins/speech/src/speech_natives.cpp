// The natives of ObjSpeech: making and destroying the synthesiser, its text, voice, rate and
// playback, and the reflexes its events call. The VM thread runs them; the package's table of all
// 44 rows, ObjRecognition's natives among them, closes the file.
#include "speech_natives.h"

#include "guards.h"
#include "recognition_natives.h"
#include "speech.h"
#include "speech_plugin.h"
#include "value_builders.h"

namespace {

// Turns calls on the VM's stack into calls on a Speech and leaves one result word. Most natives
// pull the arguments after the object, so that the object lies on top, look it up with speechOf
// and let answer overwrite it with the result; natives that pull the object too push their result
// instead. Shared paths such as onSpeech and textNative rely on that order. Deletion goes through
// the kernel, which calls the plugin's destroy callback, and the table at the end ties each
// function to its script name and type.
int answer(Mmachine* m, int32_t word) {
  ww->MMset(m, 0, word);
  return 0;
}

// The speech a native was handed: NIL logs "ObjSpeech NIL\n", a destroyed object answers null
// quietly, a word that is no speech logs the native's "bad object" line.
Speech* speechOf(Mmachine* m, int32_t value, const char* native) {
  if (value == NIL) {
    ww->MMechostr(16, "ObjSpeech NIL\n");
    return nullptr;
  }
  return zelm::objectArg<Speech>(m, value, native);
}

// A native of the object alone that calls `act` and answers 1.
template <typename Act>
int onSpeech(Mmachine* m, const char* native, Act act) {
  // The object must be the top word by now, for it is read in place and then overwritten by the
  // answer. A native with more arguments pulls them first.
  Speech* speech = speechOf(m, ww->MMget(m, 0), native);
  if (!speech) return answer(m, NIL);
  act(*speech);
  return answer(m, ITOO(1));
}

// The text of a string argument; NIL is the empty text.
std::string textArg(Mmachine* m, int32_t value) {
  std::string text;
  zelm::stringArg(m, value, text);
  return text;
}

// The unique_ptr owns the new Speech until the kernel has accepted it, so a failed push or a
// failed OBJcreate deletes it on the way out.
int CRSpeech(Mmachine* m) {
  return zelm::runGuarded(m, "_CRSpeech", 1, [&] {
    // Without a known program directory the current one stands in, and the speech data is looked
    // for beside it.
    const char* dir = static_cast<const char*>(ww->SCgetExtra("zelmExecDir"));
    auto speech = std::make_unique<Speech>(KernelSpeechEvents::instance(), dir ? dir : ".");
    if (zelm::pushPointer(m, speech.get())) {
      ww->MMset(m, 0, NIL);
      return -1;
    }
    int k = ww->OBJcreate(m, OBJSPEECHZELM, reinterpret_cast<intptr_t>(speech.get()), 0, 0);
    // From here the kernel's object owns the Speech, and destroySpeechObj deletes it. Keeping the
    // unique_ptr as well would delete it twice.
    if (k == 0) speech.release();
    return k;
  });
}

// The object is read without being pulled, so its word stays on the stack while the kernel
// destroys it. The Speech pointer is used only as a test and must not be touched after OBJdelTM. A
// second call for the same word answers NIL.
int DSSpeech(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (!speechOf(m, value, "_DSSpeech")) return answer(m, NIL);
  ww->OBJdelTM(m, OBJSPEECHZELM, value);
  return answer(m, ITOO(1));
}

// Takes the method as a member pointer, so setting and adding text differ in nothing but that
// argument. A NIL text reaches the method as the empty string and the answer is still 1.
int textNative(Mmachine* m, const char* native, void (Speech::*method)(const std::string&)) {
  // The text lies above the object and has to be pulled before onSpeech looks at the top word.
  std::string text = textArg(m, ww->MMpull(m));
  return onSpeech(m, native, [&](Speech& s) { (s.*method)(text); });
}

int SetSpeechText(Mmachine* m) { return textNative(m, "_SetSpeechText", &Speech::SetSpeechText); }
int AddSpeechText(Mmachine* m) { return textNative(m, "_AddSpeechText", &Speech::AddSpeechText); }

// Answers NIL whatever it is given; the arguments only choose the log line. The object is compared
// with NIL and never looked up.
int SetSpeechVolume(Mmachine* m) {
  int32_t volume = ww->MMpull(m);
  if (volume == NIL || ww->MMget(m, 0) == NIL)
    ww->MMechostr(16, "ObjSpeech NIL\n");
  else
    ww->MMechostr(16, "ObjSpeech Not implemented\n");
  return answer(m, NIL);
}

// A word that is no speech gets the "Not implemented" line here, since only NIL is told apart.
int GetSpeechVolume(Mmachine* m) {
  ww->MMechostr(16, ww->MMget(m, 0) == NIL ? "ObjSpeech NIL\n" : "ObjSpeech Not implemented\n");
  return answer(m, NIL);
}

// A NIL rate is turned away before OTOI could make a number of it, and before the object is looked
// at, so a bad object with a NIL rate logs the NIL line alone.
int SetSpeechRate(Mmachine* m) {
  int32_t rate = ww->MMpull(m);
  if (rate == NIL) {
    ww->MMechostr(16, "ObjSpeech NIL\n");
    return answer(m, NIL);
  }
  return onSpeech(m, "_SetSpeechRate", [&](Speech& s) { s.SetRateSpeech(OTOI(rate)); });
}

// The rate read back need not be the one set: the plugin test sets 4 and reads 3.
int GetSpeechRate(Mmachine* m) {
  Speech* speech = speechOf(m, ww->MMget(m, 0), "_GetSpeechRate");
  return answer(m, speech ? ITOO(speech->GetRateSpeech()) : NIL);
}

// An object without a voice answers as well: the plugin test expects 22050 from a fresh one.
int GetSpeechVoiceSampleRate(Mmachine* m) {
  Speech* speech = speechOf(m, ww->MMget(m, 0), "_GetSpeechVoiceSampleRate");
  return answer(m, speech ? ITOO(speech->GetSpeechVoiceSampleRate()) : NIL);
}

// These four answer 1 for any living speech, whatever its state; the plugin test plays, pauses and
// stops one that has no voice.
int PlaySpeech(Mmachine* m) { return onSpeech(m, "_PlaySpeech", [](Speech& s) { s.Play(); }); }
int PauseSpeech(Mmachine* m) { return onSpeech(m, "_PauseSpeech", [](Speech& s) { s.Pause(true); }); }
int ResumeSpeech(Mmachine* m) { return onSpeech(m, "_ResumeSpeech", [](Speech& s) { s.Pause(false); }); }
int StopSpeech(Mmachine* m) { return onSpeech(m, "_StopSpeech", [](Speech& s) { s.Stop(); }); }

// The integer argument is pulled and dropped, and GetVoices is given 0 in its place. Both
// arguments are off the stack by then, so the result is pushed. A voice without names gives an
// empty list, which the script sees as nil.
int GetSpeechVoices(Mmachine* m) {
  ww->MMpull(m);
  Speech* speech = speechOf(m, ww->MMpull(m), "_GetSpeechVoices");
  if (!speech) return ww->MMpush(m, NIL);
  std::vector<std::string> names = speech->GetVoices(0);
  return zelm::pushList(m, names.size(), [&](size_t i) { return zelm::pushString(m, names[i]); });
}

// No speech and no voice set look alike to the script: both leave the path empty and answer NIL.
int GetSpeechVoice(Mmachine* m) {
  Speech* speech = speechOf(m, ww->MMpull(m), "_GetSpeechVoice");
  std::string path = speech ? speech->GetSpeechVoice() : "";
  return path.empty() ? ww->MMpush(m, NIL) : zelm::pushString(m, path);
}

// An empty or NIL name changes nothing and answers NIL. Any other name answers 1, even on an
// object without a voice, so 1 does not prove that such a speaker exists.
int SetSpeechVoice(Mmachine* m) {
  std::string name = textArg(m, ww->MMpull(m));
  Speech* speech = speechOf(m, ww->MMget(m, 0), "_SetSpeechVoice");
  if (!speech || name.empty()) return answer(m, NIL);
  speech->SetSpeechVoiceName(name);
  return answer(m, ITOO(1));
}

int SetSpeechVoiceModel(Mmachine* m) {
  int32_t file = ww->MMpull(m);
  // The object is checked before the file, so a bad object with a NIL file does not log the "Voice
  // file" line.
  Speech* speech = speechOf(m, ww->MMget(m, 0), "_SetSpeechVoiceModel");
  if (!speech) return answer(m, NIL);
  if (file == NIL) {
    ww->MMechostr(16, "Voice file is NIL\n");
    return answer(m, NIL);
  }
  std::string path = textArg(m, file);
  if (path.empty()) return answer(m, NIL);
  // Setting the model runs under runGuarded, as creation does, and 1 is answered only once
  // SetSpeechVoice has returned.
  return zelm::runGuarded(m, "_SetSpeechVoiceModel", 1, [&] {
    speech->SetSpeechVoice(path);
    return answer(m, ITOO(1));
  });
}

// The slot is a template parameter because a table row holds a plain function without data of its
// own: each slot thus gets its own function. The object, the callback and its user value stay on
// the stack for the kernel to bind.
template <SpeechSlot Slot>
int CBSpeech(Mmachine* m) {
  return ww->OBJaddreflex(m, OBJSPEECHZELM, Slot);
}

// Gives each recogniser slot a function of its own in the same way and leaves the binding to
// CBRecognition.
template <RecognitionSlot Slot>
int CBReco(Mmachine* m) {
  return CBRecognition(m, Slot);
}

}  // namespace

// Each row holds the script's name, the number of arguments, the type and the function; the first
// two rows declare types and have no function. The number must agree with the type, and a
// callback's type with what its event handler pushes: "u0 S S I" stands for the three values of
// getSpeechCustomEventCb. Scripts call these names as spelt, "_SetRecogntionVolume" included. A
// row beyond speechNativeCount does not compile, while a missing one leaves a zeroed row, so the
// count changes with the table.
const NativeDefinition speechNatives[speechNativeCount] = {
    {"ObjSpeech", NATIVE_TYPE, nullptr, 0},
    {"ObjRecognition", NATIVE_TYPE, nullptr, 0},
    {"_CRSpeech", 1, "fun [Chn] ObjSpeech", NATIVE_FUNCTION(CRSpeech)},
    {"_DSSpeech", 1, "fun [ObjSpeech] I", NATIVE_FUNCTION(DSSpeech)},
    {"_SetSpeechText", 2, "fun [ObjSpeech S] I", NATIVE_FUNCTION(SetSpeechText)},
    {"_AddSpeechText", 2, "fun [ObjSpeech S] I", NATIVE_FUNCTION(AddSpeechText)},
    {"_SetSpeechVolume", 2, "fun [ObjSpeech I] I", NATIVE_FUNCTION(SetSpeechVolume)},
    {"_GetSpeechVolume", 1, "fun [ObjSpeech] I", NATIVE_FUNCTION(GetSpeechVolume)},
    {"_SetSpeechRate", 2, "fun [ObjSpeech I] I", NATIVE_FUNCTION(SetSpeechRate)},
    {"_GetSpeechRate", 1, "fun [ObjSpeech] I", NATIVE_FUNCTION(GetSpeechRate)},
    {"_PlaySpeech", 1, "fun [ObjSpeech] I", NATIVE_FUNCTION(PlaySpeech)},
    {"_PauseSpeech", 1, "fun [ObjSpeech] I", NATIVE_FUNCTION(PauseSpeech)},
    {"_ResumeSpeech", 1, "fun [ObjSpeech] I", NATIVE_FUNCTION(ResumeSpeech)},
    {"_StopSpeech", 1, "fun [ObjSpeech] I", NATIVE_FUNCTION(StopSpeech)},
    {"_CBSpeechStart", 3, "fun [ObjSpeech fun [ObjSpeech u0] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_START_CB>)},
    {"_CBSpeechEnd", 3, "fun [ObjSpeech fun [ObjSpeech u0] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_END_CB>)},
    {"_GetSpeechVoices", 2, "fun [ObjSpeech I] [S r1]", NATIVE_FUNCTION(GetSpeechVoices)},
    {"_GetSpeechVoice", 1, "fun [ObjSpeech] S", NATIVE_FUNCTION(GetSpeechVoice)},
    {"_SetSpeechVoice", 2, "fun [ObjSpeech S] I", NATIVE_FUNCTION(SetSpeechVoice)},
    {"_GetSpeechVoiceSampleRate", 1, "fun [ObjSpeech] I", NATIVE_FUNCTION(GetSpeechVoiceSampleRate)},
    {"_SetSpeechVoiceModel", 2, "fun [ObjSpeech P] I", NATIVE_FUNCTION(SetSpeechVoiceModel)},
    {"_CBSpeechWord", 3, "fun [ObjSpeech fun [ObjSpeech u0 S] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_WORD_CB>)},
    {"_CBSpeechText", 3, "fun [ObjSpeech fun [ObjSpeech u0 S] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_TEXT_CB>)},
    {"_CBSpeechTextExt", 3, "fun [ObjSpeech fun [ObjSpeech u0 S I] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_TEXTEXT_CB>)},
    {"_CBSpeechPhoneme", 3, "fun [ObjSpeech fun [ObjSpeech u0 I] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_PHONEME_CB>)},
    {"_CBSpeechViseme", 3, "fun [ObjSpeech fun [ObjSpeech u0 I] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_VISEME_CB>)},
    {"_CBSpeechVisemePreston", 3, "fun [ObjSpeech fun [ObjSpeech u0 [[S I] r1]] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_VISEME_PRESTON_CB>)},
    {"_CBSpeechBuffer", 3, "fun [ObjSpeech fun [ObjSpeech u0 S] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_BUFFER_CB>)},
    {"_CBSpeechCustom", 3, "fun [ObjSpeech fun [ObjSpeech u0 S S I] u1 u0] ObjSpeech", NATIVE_FUNCTION(CBSpeech<ZELM_SPEECH_CUSTOM_CB>)},
    {"_CRRecognition", 1, "fun [Chn] ObjRecognition", NATIVE_FUNCTION(CRRecognition)},
    {"_CRRecognition2", 3, "fun [Chn P S] ObjRecognition", NATIVE_FUNCTION(CRRecognition2)},
    {"_DSRecognition", 1, "fun [ObjRecognition] I", NATIVE_FUNCTION(DSRecognition)},
    {"_FillRecognitionBuffer", 2, "fun [ObjRecognition S] I", NATIVE_FUNCTION(FillRecognitionBuffer)},
    {"_ClearRecognitionBuffer", 1, "fun [ObjRecognition] I", NATIVE_FUNCTION(ClearRecognitionBuffer)},
    {"_CBRecognitionEnd", 3, "fun [ObjRecognition fun [ObjRecognition u0] u1 u0] ObjRecognition", NATIVE_FUNCTION(CBReco<ZELM_RECO_END_CB>)},
    {"_CBRecognitionText", 3, "fun [ObjRecognition fun [ObjRecognition u0 S] u1 u0] ObjRecognition", NATIVE_FUNCTION(CBReco<ZELM_RECO_TEXT_CB>)},
    {"_CBRecognitionPartialText", 3, "fun [ObjRecognition fun [ObjRecognition u0 S] u1 u0] ObjRecognition", NATIVE_FUNCTION(CBReco<ZELM_RECO_PARTIAL_TEXT_CB>)},
    {"_CBRecognitionTextsAlt", 3, "fun [ObjRecognition fun [ObjRecognition u0 [[S F] r1]] u1 u0] ObjRecognition", NATIVE_FUNCTION(CBReco<ZELM_RECO_TEXTS_ALT_CB>)},
    {"_CBRecognitionStart", 3, "fun [ObjRecognition fun [ObjRecognition u0] u1 u0] ObjRecognition", NATIVE_FUNCTION(CBReco<ZELM_RECO_START_CB>)},
    {"_SetRecogntionVolume", 2, "fun [ObjRecognition I] I", NATIVE_FUNCTION(SetRecogntionVolume)},
    {"_GetRecogntionVolume", 1, "fun [ObjRecognition] I", NATIVE_FUNCTION(GetRecogntionVolume)},
    {"_AddRecognitionWord", 3, "fun [ObjRecognition S S] I", NATIVE_FUNCTION(AddRecognitionWord)},
    {"_ResetRecognitionWords", 1, "fun [ObjRecognition] I", NATIVE_FUNCTION(ResetRecognitionWords)},
    {"_SetRecogntionWordsConfidence", 2, "fun [ObjRecognition F] I", NATIVE_FUNCTION(SetRecogntionWordsConfidence)},
};

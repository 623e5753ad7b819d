// The natives of "CAudio.pkg" and its table natCAudio: each checks its handle against the audio
// manager's registries and forwards to a sound, a capture device or the manager. VM thread only.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio_manager.h"
#include "audio_plugin.h"
#include "guards.h"
#include "value_builders.h"

namespace {

// Asked for afresh at each use and not kept, because the answer turns null after Kill. A caller
// must test it before going through it.
SAudioManager* manager() { return SAudioManager::GetInstance(); }

// The sound a native was handed: NIL logs its line; a destroyed or unregistered sound is null
// quietly; a word that is no sound logs the native's "bad object" line.
SAudioSound* soundOf(Mmachine* m, int32_t value, const char* native) {
  if (value == NIL) {
    ww->MMechostr(16, "ObjAudio NIL\n");
    return nullptr;
  }
  auto* sound = zelm::objectArg<SAudioSound>(m, value, native);
  SAudioManager* am = manager();
  // With no manager there is no registry to ask, so the sound counts as unregistered and the
  // native answers NIL.
  return sound && am && am->GetValidSound(sound) ? sound : nullptr;
}

SAudioInput* inputOf(Mmachine* m, int32_t value, const char* native) {
  if (value == NIL) {
    ww->MMechostr(16, "ObjAudioInput NIL\n");
    return nullptr;
  }
  return zelm::objectArg<SAudioInput>(m, value, native);
}

// NaN has no word of its own and becomes NIL. Negative zero also compares equal to 0, so both
// zeros give the plain word 0.
int32_t floatWord(float f) {
  if (std::isnan(f)) return NIL;
  if (f == 0) return 0;
  return FTOO(f);
}

// A float argument: NIL gives the default, NaN gives 0.
float floatArg(int32_t word, float nilValue) {
  if (word == NIL) return nilValue;
  float f = OTOF(word);
  return std::isnan(f) ? 0.0f : f;
}

// Cuts toward zero and does not round: 0.5 gives 50, 0.999 gives 99.
int percent(float f) { return static_cast<int>(f * 100.0f); }

// The three floats of a [F F F] tuple; false when the tuple or a field is NIL.
bool vectorArg(Mmachine* m, int32_t value, cAudio::cVector3& out) {
  // The order matters: the word must be known to be a reference before OTOP and MMsize may use it.
  // Fields after the third are ignored.
  if (value == NIL || !ISREF(value) || ww->MMsize(m, OTOP(value)) < 3) return false;
  int32_t f[3];
  for (int i = 0; i < 3; i++) {
    f[i] = ww->MMfetch(m, OTOP(value), i);
    if (f[i] == NIL) return false;
  }
  // Written only once all three fields are known to be present, so a false return leaves the
  // caller's vector as it was. A NaN field becomes 0 through floatArg.
  out = cAudio::cVector3(floatArg(f[0], 0), floatArg(f[1], 0), floatArg(f[2], 0));
  return true;
}

// Overwrites the word at depth 0, so exactly one argument must still be on the stack. The returned
// 0 tells the machine the native succeeded, even when the word is NIL; natives that fail to build
// a result return -1 instead.
int answer(Mmachine* m, int32_t word) {
  ww->MMset(m, 0, word);
  return 0;
}

// Pops the arguments above the first, which stays at depth 0 for the result.
void popAbove(Mmachine* m, int count, int32_t* words) {
  // The last argument is on top, so the array is filled from its end: with count 3, words[2] is
  // pulled first and words[0] last, which leaves the words in the order of the native's signature.
  for (int i = count - 1; i >= 0; i--) words[i] = ww->MMpull(m);
}

// NIL and negative numbers become format 0. Larger numbers are not checked against the known
// formats here; they go on as they are.
cAudio::AudioFormats formatArg(int32_t word) {
  int f = word == NIL ? 0 : OTOI(word);
  return static_cast<cAudio::AudioFormats>(f < 0 ? 0 : f);
}

// NIL, 0 and negative rates all become 22000; there is no upper limit here.
unsigned int frequencyArg(int32_t word) {
  int f = word == NIL ? 0 : OTOI(word);
  return f < 1 ? 22000u : static_cast<unsigned int>(f);
}

// Copies by the stored length, so zero bytes inside the text are kept. The word must not be NIL:
// callers test that first.
std::string textOf(Mmachine* m, int32_t word) { return std::string(ww->MMstartstr(m, OTOP(word)), ww->MMsizestr(m, OTOP(word))); }

// Makes the object of a new sound or capture on the channel at depth 1.
template <typename T>
int createObject(Mmachine* m, T* native, int type, const char* outOfMemory, const std::string& name,
                 void (SAudioManager::*remove)(T*)) {
  if (zelm::pushPointer(m, native) != 0) {
    // When the pointer can't be pushed no script object will ever own the native one, so it is
    // handed back to the manager through `remove`. The callers have already checked that the
    // manager exists.
    ww->MMechostr(16, outOfMemory, name.c_str());
    (manager()->*remove)(native);
    return answer(m, NIL);
  }
  // On success the result comes from OBJcreate itself, which finds the channel and the pushed
  // pointer on the stack; `answer` is not used on this path.
  return ww->OBJcreate(m, type, reinterpret_cast<intptr_t>(native), -1, 0);
}

int CRAudio(Mmachine* m) {
  int32_t a[3];
  popAbove(m, 3, a);
  // A NIL name or path is refused without a log line; the channel at depth 0 is then overwritten
  // by the NIL result.
  if (a[0] == NIL || a[1] == NIL || !manager()) return answer(m, NIL);
  std::string name = textOf(m, a[0]);
  std::string path = textOf(m, a[1]);
  // Only the value 1 asks for streaming; NIL and every other number load the sound without it.
  bool stream = a[2] != NIL && OTOI(a[2]) == 1;
  SAudioSound* sound = manager()->AddSound(name, path, stream);
  if (!sound || !sound->IsValid()) {
    ww->MMechostr(16, "_CRAudio : Sound object creation failed. > name %s and path %s", name.c_str(), path.c_str());
    // Reached both for a null sound and for one that exists but is not valid. Deleting null does
    // nothing, so one path serves both.
    delete sound;
    return answer(m, NIL);
  }
  return createObject(m, sound, OBJAUDIOZELM,
                      "_CRAudio : Out of memory, Sound stream object creation failed. > name %s", name,
                      &SAudioManager::RemoveSound);
}

int CRAudioStream(Mmachine* m) {
  int32_t a[3];
  popAbove(m, 3, a);
  // Only the name is required here: a NIL frequency or format falls back to the defaults of
  // frequencyArg and formatArg.
  if (a[0] == NIL || !manager()) return answer(m, NIL);
  std::string name = textOf(m, a[0]);
  SAudioSound* sound = manager()->AddSound(name, frequencyArg(a[1]), formatArg(a[2]));
  if (!sound || !sound->IsValid()) {
    ww->MMechostr(16, "_CRAudio : Sound stream object creation failed. > name %s", name.c_str());
    delete sound;
    return answer(m, NIL);
  }
  return createObject(m, sound, OBJAUDIOZELM,
                      "_CRAudio : Out of memory, Sound stream object creation failed. > name %s", name,
                      &SAudioManager::RemoveSound);
}

int CRAudioInput(Mmachine* m) {
  int32_t a[3];
  popAbove(m, 3, a);
  if (!manager()) return answer(m, NIL);
  // NIL becomes device -1; other numbers, negative ones included, are passed on unchanged.
  int device = a[0] == NIL ? -1 : OTOI(a[0]);
  SAudioInput* input = manager()->CreateAudioCapture(device, frequencyArg(a[1]), formatArg(a[2]));
  if (!input) {
    ww->MMechostr(16, "_CRAudioInput : Sound input object creation failed.");
    return answer(m, NIL);
  }
  // createObject formats a name into its message every time, and a capture has none, so this
  // message ends in a %s that takes the empty string.
  return createObject(m, input, OBJAUDIOINPUTZELM, "_CRAudioInput : Out of memory, Sound input object creation failed.%s",
                      std::string(), &SAudioManager::RemoveAudioCapture);
}

int DSAudio(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) {
    ww->MMechostr(16, "ObjAudio NIL\n");
    return answer(m, NIL);
  }
  // The handle stays at depth 0 during the deletion and is replaced by the result only afterwards.
  ww->OBJdelTM(m, OBJAUDIOZELM, value);
  return answer(m, ITOO(0));
}

int DSAudioInput(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) {
    ww->MMechostr(16, "ObjAudioInput NIL\n");
    return answer(m, NIL);
  }
  ww->OBJdelTM(m, OBJAUDIOINPUTZELM, value);
  return answer(m, ITOO(0));
}

// The natives of one sound and n further arguments: `body(sound, args)` answers the result word.
template <int N, typename Body>
int withSound(Mmachine* m, const char* native, Body body) {
  // C++ has no arrays of length zero, so natives without further arguments still get one unused
  // element.
  int32_t a[N > 0 ? N : 1];
  popAbove(m, N, a);
  // The arguments are popped before the sound is checked. That way the handle is alone at depth 0
  // on every path, and `answer` replaces it whether the sound is good or not.
  SAudioSound* sound = soundOf(m, ww->MMget(m, 0), native);
  if (!sound) return answer(m, NIL);
  return answer(m, body(sound, a));
}

// Strict on purpose of the flag: NIL, 0, 2 and -1 all count as off.
bool isOne(int32_t word) { return word != NIL && OTOI(word) == 1; }

int AudioPlay(Mmachine* m) {
  // The comma runs the call first and then yields the word 0 as the body's result; the other
  // setters use the same form.
  return withSound<1>(m, "_AudioPlay", [](SAudioSound* s, int32_t* a) { return s->Play(isOne(a[0])), ITOO(0); });
}
int AudioPlay3d(Mmachine* m) {
  return withSound<2>(m, "_AudioPlay3d", [](SAudioSound* s, int32_t* a) { return s->Play3d(floatArg(a[0], 1.0f), isOne(a[1])), ITOO(0); });
}
int AudioStop(Mmachine* m) {
  return withSound<0>(m, "_AudioStop", [](SAudioSound* s, int32_t*) { return s->Stop(), ITOO(0); });
}
int AudioPause(Mmachine* m) {
  return withSound<0>(m, "_AudioPause", [](SAudioSound* s, int32_t*) { return s->Pause(), ITOO(0); });
}
int AudioSeek(Mmachine* m) {
  return withSound<2>(m, "_AudioSeek", [](SAudioSound* s, int32_t* a) { return s->Seek(floatArg(a[0], 0), isOne(a[1])), ITOO(0); });
}
int AudioSetVolume(Mmachine* m) {
  return withSound<1>(m, "_AudioSetVolume", [](SAudioSound* s, int32_t* a) {
    // Scripts give whole percents: 50 becomes 0.5, NIL becomes full volume. Nothing is clamped
    // here, so 150 reaches SetVolume as 1.5.
    return s->SetVolume(a[0] == NIL ? 1.0f : static_cast<float>(OTOI(a[0])) / 100.0f), ITOO(0);
  });
}
int AudioGetVolume(Mmachine* m) {
  // Goes back to whole percents through `percent`, so a fraction of a percent is dropped.
  return withSound<0>(m, "_AudioGetVolume", [](SAudioSound* s, int32_t*) { return ITOO(percent(s->GetVolume())); });
}
int AudioIsPlaying(Mmachine* m) {
  return withSound<0>(m, "_AudioIsPlaying", [](SAudioSound* s, int32_t*) { return ITOO(s->IsPlaying() ? 1 : 0); });
}
int AudioIs3d(Mmachine* m) {
  return withSound<0>(m, "_AudioIs3d", [](SAudioSound* s, int32_t*) { return ITOO(s->Is3d() ? 1 : 0); });
}
int AudioIsLoop(Mmachine* m) {
  return withSound<0>(m, "_AudioIsLoop", [](SAudioSound* s, int32_t*) { return ITOO(s->IsLoop() ? 1 : 0); });
}

// Pitch and roll-off: NIL is 1.0, 0 and NaN are 0, a negative value is 1.0.
float positiveArg(int32_t word) {
  float f = floatArg(word, 1.0f);
  return f < 0 ? 1.0f : f;
}

int AudioSetPitch(Mmachine* m) {
  return withSound<1>(m, "_AudioSetPitch", [](SAudioSound* s, int32_t* a) { return s->SetPitch(positiveArg(a[0])), ITOO(0); });
}
int AudioGetPitch(Mmachine* m) {
  return withSound<0>(m, "_AudioGetPitch", [](SAudioSound* s, int32_t*) { return floatWord(s->GetPitch()); });
}
int AudioSetRolloffFactor(Mmachine* m) {
  return withSound<1>(m, "_AudioSetRolloffFactor", [](SAudioSound* s, int32_t* a) { return s->SetRolloffFactor(positiveArg(a[0])), ITOO(0); });
}
int AudioGetRolloffFactor(Mmachine* m) {
  return withSound<0>(m, "_AudioGetRolloffFactor", [](SAudioSound* s, int32_t*) { return floatWord(s->GetRolloffFactor()); });
}
int AudioGetCurrentTime(Mmachine* m) {
  return withSound<0>(m, "_AudioGetCurrentTime", [](SAudioSound* s, int32_t*) { return floatWord(s->GetTime()); });
}
int AudioGetTotalTime(Mmachine* m) {
  return withSound<0>(m, "_AudioGetTotalTime", [](SAudioSound* s, int32_t*) { return floatWord(s->GetTotalTime()); });
}

int AudioSetPosition(Mmachine* m) {
  return withSound<2>(m, "_AudioSetPosition", [m](SAudioSound* s, int32_t* a) {
    cAudio::cVector3 position, direction;
    // Both tuples are read before the sound is touched: if either is NIL or incomplete, neither
    // position nor direction changes.
    if (!vectorArg(m, a[0], position) || !vectorArg(m, a[1], direction)) return NIL;
    s->SetPositionAndDirection(position, direction);
    return ITOO(0);
  });
}

int pushVector(Mmachine* m, const cAudio::cVector3& v) {
  // The fields go on in x, y, z order because the tuple is built from the pushed words. The first
  // push that fails ends the chain and gives -1.
  if (ww->MMpush(m, floatWord(v.x)) || ww->MMpush(m, floatWord(v.y)) || ww->MMpush(m, floatWord(v.z))) return -1;
  return zelm::pushTuple(m, 3);
}

int AudioGetPosition(Mmachine* m) {
  SAudioSound* s = soundOf(m, ww->MMget(m, 0), "_AudioGetPosition");
  if (!s) return answer(m, NIL);
  // Position comes before direction, as in the native's signature; the last pushTuple joins the
  // two inner tuples into the outer one. A failed push answers NIL and returns -1, unlike an
  // invalid sound, which answers NIL and returns 0.
  if (pushVector(m, s->GetPosition()) || pushVector(m, s->GetDirection()) || zelm::pushTuple(m, 2)) {
    answer(m, NIL);
    return -1;
  }
  // The pull runs before `answer` does, so the finished tuple leaves the stack first and then
  // takes the place of the handle at depth 0.
  return answer(m, ww->MMpull(m));
}

int AudioSetCone(Mmachine* m) {
  return withSound<3>(m, "_AudioSetCone", [](SAudioSound* s, int32_t* a) {
    // Both angles are required. The outer volume is optional, and here NIL means 0, not the full
    // volume it means in AudioSetVolume.
    if (a[0] == NIL || a[1] == NIL) return NIL;
    float volume = a[2] == NIL ? 0.0f : static_cast<float>(OTOI(a[2])) / 100.0f;
    s->SetCone(static_cast<float>(OTOI(a[0])), static_cast<float>(OTOI(a[1])), volume);
    return ITOO(0);
  });
}

int AudioGetCone(Mmachine* m) {
  SAudioSound* s = soundOf(m, ww->MMget(m, 0), "_AudioGetCone");
  if (!s) return answer(m, NIL);
  // Inner cone, outer cone, volume: the order in which _AudioSetCone takes them. The angles are
  // cut to whole numbers.
  if (ww->MMpush(m, ITOO(static_cast<int>(s->GetInnerCone()))) ||
      ww->MMpush(m, ITOO(static_cast<int>(s->GetOuterCone()))) ||
      ww->MMpush(m, ITOO(percent(s->GetOuterConeVolume()))) || zelm::pushTuple(m, 3)) {
    answer(m, NIL);
    return -1;
  }
  return answer(m, ww->MMpull(m));
}

// Pops nothing itself: the handle, the callback and its user value are left on the stack for
// OBJaddreflex.
int CBAudioEnd(Mmachine* m) { return ww->OBJaddreflex(m, OBJAUDIOZELM, ZELM_AUDIO_END_CB); }

int AudioFillBuffer(Mmachine* m) {
  int32_t data = ww->MMpull(m);
  int32_t value = ww->MMget(m, 0);
  // NIL is tested before soundOf so that this native logs its own line, which covers the data as
  // well as the sound.
  if (value == NIL || data == NIL) {
    ww->MMechostr(16, "_AudioFillBuffer: ObjAudio or data is NIL\n");
    return answer(m, NIL);
  }
  SAudioSound* s = soundOf(m, value, "_AudioFillBuffer");
  if (!s) return answer(m, NIL);
  int size = ww->MMsizestr(m, OTOP(data));
  // A size of zero or less is passed as 0; cast directly, a negative one would become a huge
  // unsigned length.
  s->FillBuffer(ww->MMstartstr(m, OTOP(data)), size > 0 ? static_cast<unsigned int>(size) : 0u);
  return answer(m, ITOO(0));
}

// One body serves both switches; the flag picks the log texts and the setter at compile time.
template <bool Effect>
int enableRouting(Mmachine* m) {
  int32_t enabled = ww->MMpull(m);
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) {
    ww->MMechostr(16, Effect ? "_AudioEnableSoundEffect: ObjAudio or data is NIL\n"
                             : "_AudioEnableSoundFilter: ObjAudio or data is NIL\n");
    return answer(m, NIL);
  }
  SAudioSound* s = soundOf(m, value, Effect ? "_AudioEnableSoundEffect" : "_AudioEnableSoundFilter");
  if (!s) return answer(m, NIL);
  // Looser than isOne: any number from 1 up switches the routing on, while NIL, 0 and negatives
  // switch it off.
  bool on = enabled != NIL && OTOI(enabled) >= 1;
  if (Effect) s->SetEffectState(on);
  else s->SetFilterState(on);
  return answer(m, ITOO(0));
}

int AudioEnableSoundEffect(Mmachine* m) { return enableRouting<true>(m); }
int AudioEnableSoundFilter(Mmachine* m) { return enableRouting<false>(m); }

int AudioSetListenerPosition(Mmachine* m) {
  int32_t direction = ww->MMpull(m);
  cAudio::cVector3 p, d;
  // There is no handle here: the position itself is the word at depth 0 that the result replaces.
  // Both vectors must be complete before the listener is moved.
  if (!vectorArg(m, ww->MMget(m, 0), p) || !vectorArg(m, direction, d) || !manager()) return answer(m, NIL);
  manager()->SetListenerPosition(p, d);
  return answer(m, ITOO(0));
}

int AudioSetMasterVolume(Mmachine* m) {
  int32_t word = ww->MMget(m, 0);
  if (word == NIL || !manager()) return answer(m, NIL);
  float v = static_cast<float>(OTOI(word)) / 100.0f;
  // Unlike the volume of one sound, this one is clamped: 150 becomes 1.0 and -20 becomes 0.
  manager()->SetMasterVolume(v < 0 ? 0.0f : v > 1 ? 1.0f : v);
  return answer(m, ITOO(0));
}

int AudioGetMasterVolume(Mmachine* m) {
  // A native without arguments has no word to overwrite, so it must push its result; the push's
  // own status is returned.
  return ww->MMpush(m, manager() ? ITOO(percent(manager()->GetMasterVolume())) : NIL);
}

// The operation is a template argument, so each instance is a plain function that the native table
// can hold. It answers 0 even when there is no manager to call.
template <void (SAudioManager::*Operation)()>
int managerCall(Mmachine* m) {
  if (manager()) (manager()->*Operation)();
  return ww->MMpush(m, ITOO(0));
}

// Filter volumes: NIL, 0, NaN and negative values are 0.1.
float filterVolume(int32_t word) {
  float f = word == NIL ? 0.0f : OTOF(word);
  // NaN needs its own test because every comparison with it is false, so `f <= 0` would let it
  // through. There is no upper limit: 2.5 stays 2.5.
  return std::isnan(f) || f <= 0 ? 0.1f : f;
}

int AudioSetMasterFilter(Mmachine* m) {
  int32_t a[2];
  popAbove(m, 2, a);
  int32_t kind = ww->MMget(m, 0);
  // NIL, 0 and negatives become 0. Larger numbers are cast without a range check, and SetFilter's
  // answer decides whether they are accepted.
  int type = kind == NIL || OTOI(kind) < 1 ? 0 : OTOI(kind);
  if (!manager()) return answer(m, NIL);
  if (manager()->SetFilter(static_cast<cAudio::FilterTypes>(type), filterVolume(a[0]), filterVolume(a[1])))
    return answer(m, ITOO(0));
  ww->MMechostr(16, "_AudioSetMasterFilter : This filter is not supported by the device : %i\n", type);
  return answer(m, NIL);
}

int AudioSetMasterEffect(Mmachine* m) {
  int32_t preset = ww->MMpull(m);
  int32_t kind = ww->MMget(m, 0);
  int type = kind == NIL || OTOI(kind) < 1 ? 0 : OTOI(kind);
  // A NIL preset is allowed and becomes an empty name; the effect is still requested with it.
  std::string name = preset == NIL ? std::string() : textOf(m, preset);
  if (!manager()) return answer(m, NIL);
  if (manager()->SetEffect(static_cast<cAudio::EffectTypes>(type), name)) return answer(m, ITOO(0));
  ww->MMechostr(16, "_AudioSetMasterEffect : This effect is not supported by the device : %i\n", type);
  return answer(m, NIL);
}

// Taking the operation as a member pointer lets start and stop share the handle check and the
// answers.
int captureCall(Mmachine* m, const char* native, void (SAudioInput::*operation)()) {
  SAudioInput* input = inputOf(m, ww->MMget(m, 0), native);
  if (!input) return answer(m, NIL);
  (input->*operation)();
  return answer(m, ITOO(0));
}

int AudioStartCapture(Mmachine* m) { return captureCall(m, "_AudioStartCapture", &SAudioInput::Start); }
int AudioStopCapture(Mmachine* m) { return captureCall(m, "_AudioStopCapture", &SAudioInput::Stop); }

// The most bytes one call can return: it is both the size of the buffer and the limit given to
// GetBuffer.
constexpr unsigned int kCaptureRead = 19200;

int AudioGetCaptureBuffer(Mmachine* m) {
  return zelm::runGuarded(m, "_AudioGetCaptureBuffer", 1, [m]() -> int {
    SAudioInput* input = inputOf(m, ww->MMget(m, 0), "_AudioGetCaptureBuffer");
    // GetBuffer is reached only for a capture that the manager still has in its registry.
    if (!input || !manager() || !manager()->GetValidAudioCapture(input)) return answer(m, NIL);
    std::vector<char> buffer(kCaptureRead, 0);
    unsigned int got = 0;
    // This try covers GetBuffer alone, so its exceptions are logged with their text and answered
    // with NIL. The buffer's allocation is outside it, under runGuarded.
    try {
      got = input->GetBuffer(buffer.data(), kCaptureRead);
    } catch (const std::exception& e) {
      ww->MMechostr(2, "_AudioGetCaptureBuffer : %s\n", e.what());
      return answer(m, NIL);
    }
    // Nothing captured is answered as NIL, so a script never gets an empty string from here.
    if (got == 0) return answer(m, NIL);
    // The length is passed explicitly because samples can contain zero bytes, which would end a C
    // string early.
    if (ww->Mpushstrblocn(m, buffer.data(), static_cast<int>(got))) {
      answer(m, NIL);
      return -1;
    }
    return answer(m, ww->MMpull(m));
  });
}

// Builds a table row whose last field is the integer already encoded as a VM word, so scripts read
// the constant without a call.
constexpr NativeDefinition constant(const char* name, int value) { return {name, NATIVE_CONSTANT, "I", ITOO(value)}; }

}  // namespace

// In a function row the number is the count of arguments and must match what the native takes off
// the stack: _AudioSetCone has 4, the handle plus the three popped by withSound<3>. A row with 0
// belongs to a native that pushes its result. More rows than kAudioRows do not compile, but fewer
// leave zeroed rows at the end, so the count must change with the table.
const NativeDefinition natCAudio[kAudioRows] = {
    {"ObjAudio", NATIVE_TYPE, nullptr, 0},
    {"ObjAudioInput", NATIVE_TYPE, nullptr, 0},
    constant("AUDIO_8BIT_MONO", cAudio::EAF_8BIT_MONO),
    constant("AUDIO_8BIT_STEREO", cAudio::EAF_8BIT_STEREO),
    constant("AUDIO_16BIT_MONO", cAudio::EAF_16BIT_MONO),
    constant("AUDIO_16BIT_STEREO", cAudio::EAF_16BIT_STEREO),
    constant("AUDIO_FILTER_NONE", cAudio::EFT_NULL),
    constant("AUDIO_FILTER_LOWPASS", cAudio::EFT_LOWPASS),
    constant("AUDIO_FILTER_HIGHPASS", cAudio::EFT_HIGHPASS),
    constant("AUDIO_FILTER_BANDPASS", cAudio::EFT_BANDPASS),
    constant("AUDIO_EFFECT_NONE", cAudio::EET_NULL),
    constant("AUDIO_EFFECT_REVERB", cAudio::EET_REVERB),
    constant("AUDIO_EFFECT_CHORUS", cAudio::EET_CHORUS),
    constant("AUDIO_EFFECT_DISTORTION", cAudio::EET_DISTORTION),
    constant("AUDIO_EFFECT_ECHO", cAudio::EET_ECHO),
    constant("AUDIO_EFFECT_FLANGER", cAudio::EET_FLANGER),
    constant("AUDIO_EFFECT_RING_MODULATOR", cAudio::EET_RING_MODULATOR),
    constant("AUDIO_EFFECT_COMPRESSOR", cAudio::EET_COMPRESSOR),
    constant("AUDIO_EFFECT_EQUALIZER", cAudio::EET_EQUALIZER),
    {"_CRAudio", 4, "fun [Chn S P I] ObjAudio", NATIVE_FUNCTION(CRAudio)},
    {"_CRAudioStream", 4, "fun [Chn S I I] ObjAudio", NATIVE_FUNCTION(CRAudioStream)},
    {"_CRAudioInput", 4, "fun [Chn I I I] ObjAudioInput", NATIVE_FUNCTION(CRAudioInput)},
    {"_DSAudio", 1, "fun [ObjAudio] I", NATIVE_FUNCTION(DSAudio)},
    {"_DSAudioInput", 1, "fun [ObjAudioInput] I", NATIVE_FUNCTION(DSAudioInput)},
    {"_AudioPlay", 2, "fun [ObjAudio I] I", NATIVE_FUNCTION(AudioPlay)},
    {"_AudioPlay3d", 3, "fun [ObjAudio F I] I", NATIVE_FUNCTION(AudioPlay3d)},
    {"_AudioStop", 1, "fun [ObjAudio] I", NATIVE_FUNCTION(AudioStop)},
    {"_AudioPause", 1, "fun [ObjAudio] I", NATIVE_FUNCTION(AudioPause)},
    {"_AudioSetVolume", 2, "fun [ObjAudio I] I", NATIVE_FUNCTION(AudioSetVolume)},
    {"_AudioGetVolume", 1, "fun [ObjAudio] I", NATIVE_FUNCTION(AudioGetVolume)},
    {"_AudioIsPlaying", 1, "fun [ObjAudio] I", NATIVE_FUNCTION(AudioIsPlaying)},
    {"_AudioSetPosition", 3, "fun [ObjAudio [F F F] [F F F]] I", NATIVE_FUNCTION(AudioSetPosition)},
    {"_AudioGetPosition", 1, "fun [ObjAudio] [[F F F] [F F F]]", NATIVE_FUNCTION(AudioGetPosition)},
    {"_AudioSetCone", 4, "fun [ObjAudio I I I] I", NATIVE_FUNCTION(AudioSetCone)},
    {"_AudioGetCone", 1, "fun [ObjAudio] [I I I]", NATIVE_FUNCTION(AudioGetCone)},
    {"_AudioSetRolloffFactor", 2, "fun [ObjAudio F] I", NATIVE_FUNCTION(AudioSetRolloffFactor)},
    {"_AudioGetRolloffFactor", 1, "fun [ObjAudio] F", NATIVE_FUNCTION(AudioGetRolloffFactor)},
    {"_AudioGetCurrentTime", 1, "fun [ObjAudio] F", NATIVE_FUNCTION(AudioGetCurrentTime)},
    {"_AudioGetTotalTime", 1, "fun [ObjAudio] F", NATIVE_FUNCTION(AudioGetTotalTime)},
    {"_AudioSetPitch", 2, "fun [ObjAudio F] I", NATIVE_FUNCTION(AudioSetPitch)},
    {"_AudioGetPitch", 1, "fun [ObjAudio] F", NATIVE_FUNCTION(AudioGetPitch)},
    {"_AudioSeek", 3, "fun [ObjAudio F I] I", NATIVE_FUNCTION(AudioSeek)},
    {"_CBAudioEnd", 3, "fun [ObjAudio fun [ObjAudio u0] u1 u0] ObjAudio", NATIVE_FUNCTION(CBAudioEnd)},
    {"_AudioSetListenerPosition", 2, "fun [[F F F] [F F F]] I", NATIVE_FUNCTION(AudioSetListenerPosition)},
    {"_AudioSetMasterVolume", 1, "fun [I] I", NATIVE_FUNCTION(AudioSetMasterVolume)},
    {"_AudioGetMasterVolume", 0, "fun [] I", NATIVE_FUNCTION(AudioGetMasterVolume)},
    {"_AudioStopAllSounds", 0, "fun [] I", NATIVE_FUNCTION(managerCall<&SAudioManager::StopAllSounds>)},
    {"_AudioPauseAllPlayingSounds", 0, "fun [] I", NATIVE_FUNCTION(managerCall<&SAudioManager::Pause>)},
    {"_AudioResumeAllPreviouslyPausedSounds", 0, "fun [] I", NATIVE_FUNCTION(managerCall<&SAudioManager::Resume>)},
    {"_AudioIs3d", 1, "fun [ObjAudio] I", NATIVE_FUNCTION(AudioIs3d)},
    {"_AudioIsLoop", 1, "fun [ObjAudio] I", NATIVE_FUNCTION(AudioIsLoop)},
    {"_AudioFillBuffer", 2, "fun [ObjAudio S] I", NATIVE_FUNCTION(AudioFillBuffer)},
    {"_AudioSetMasterFilter", 3, "fun [I F F] I", NATIVE_FUNCTION(AudioSetMasterFilter)},
    {"_AudioSetMasterEffect", 2, "fun [I S] I", NATIVE_FUNCTION(AudioSetMasterEffect)},
    {"_AudioEnableSoundEffect", 2, "fun [ObjAudio I] I", NATIVE_FUNCTION(AudioEnableSoundEffect)},
    {"_AudioEnableSoundFilter", 2, "fun [ObjAudio I] I", NATIVE_FUNCTION(AudioEnableSoundFilter)},
    {"_AudioStartCapture", 1, "fun [ObjAudioInput] I", NATIVE_FUNCTION(AudioStartCapture)},
    {"_AudioStopCapture", 1, "fun [ObjAudioInput] I", NATIVE_FUNCTION(AudioStopCapture)},
    {"_AudioGetCaptureBuffer", 1, "fun [ObjAudioInput] S", NATIVE_FUNCTION(AudioGetCaptureBuffer)},
};

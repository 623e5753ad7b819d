// "AudioCmp.pkg": the sound transforms of audio_codec.h for script strings, and the GSM codec
// state handed to scripts as a pointer block that only _AudioGsmDestroy frees. Registered by
// ZELMload2D; every native runs on the VM thread.
#include <climits>
#include <string>

#include "audio_codec.h"
#include "more_packages.h"
#include "value_builders.h"

namespace {

// The silence threshold of both encoders, process-wide.
int NoiseLevel = 50;
// The largest sound string made here.
constexpr size_t MAX_SOUND_BYTES = INT_MAX / 2;

// Replaces the first argument (on top once the others are popped) by the bytes, or by NIL when
// the string cannot be made.
int answerString(Mmachine* m, const std::string& bytes) {
  if (bytes.size() > MAX_SOUND_BYTES || zelm::pushString(m, bytes)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  int32_t s = ww->MMpull(m);
  ww->MMset(m, 0, s);
  return 0;
}

using Transform = std::string (*)(const std::string&);
int transform(Mmachine* m, Transform f) {
  std::string in;
  if (!zelm::stringArg(m, ww->MMget(m, 0), in)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  return answerString(m, f(in));
}

// The codec state of a codec value; null for NIL or a destroyed codec, and, with the native's "bad
// object" line, for a word that is no codec.
gsm codecOf(Mmachine* m, int32_t value, const char* native) { return zelm::objectArg<gsm_state>(m, value, native); }

using Encoder = std::string (*)(gsm, const std::string&, int);
int encode(Mmachine* m, const char* native, Encoder f) {
  gsm state = codecOf(m, ww->MMpull(m), native);
  std::string sound;
  if (!state || !zelm::stringArg(m, ww->MMget(m, 0), sound)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  return answerString(m, f(state, sound, NoiseLevel));
}

using Decoder = std::string (*)(gsm, const std::string&, bool&);
int decode(Mmachine* m, const char* native, Decoder f, size_t sampleBytes) {
  gsm state = codecOf(m, ww->MMpull(m), native);
  std::string stream;
  if (!state || !zelm::stringArg(m, ww->MMget(m, 0), stream)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  // A sound too large to be made is not decoded at all. Counted in records, since the bytes could
  // overflow a 32-bit size.
  if (audio::gsmRecords(stream) > MAX_SOUND_BYTES / (audio::FRAME_SAMPLES * sampleBytes)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  bool truncated = false;
  std::string sound = f(state, stream, truncated);
  if (truncated) ww->MMechostr(16, "AudioGsmDecode : truncated record dropped\n");
  return answerString(m, sound);
}

// The bytes of the string argument for a change in place; null for NIL or no string.
uint8_t* bytesInPlace(Mmachine* m, int32_t value, size_t& n) {
  std::string probe;
  if (!zelm::stringArg(m, value, probe)) return nullptr;
  n = probe.size();
  return reinterpret_cast<uint8_t*>(ww->MMstartstr(m, OTOP(value)));
}

using Gate = void (*)(uint8_t*, size_t, int64_t, int64_t);
int noiseGate(Mmachine* m, Gate f) {
  int32_t length = ww->MMpull(m), threshold = ww->MMpull(m);
  size_t n = 0;
  uint8_t* bytes = bytesInPlace(m, ww->MMget(m, 0), n);
  if (!bytes) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  // NIL reads as -1, as an untagged word does: a gate of length -1 changes nothing.
  f(bytes, n, OTOI(threshold), OTOI(length));
  return 0;
}

using Normaliser = void (*)(uint8_t*, size_t);
int normalise(Mmachine* m, Normaliser f) {
  size_t n = 0;
  uint8_t* bytes = bytesInPlace(m, ww->MMget(m, 0), n);
  if (!bytes) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  f(bytes, n);
  return 0;
}

using Level = int32_t (*)(const std::string&);
int level(Mmachine* m, Level f) {
  std::string sound;
  if (!zelm::stringArg(m, ww->MMget(m, 0), sound)) {
    ww->MMset(m, 0, NIL);
    return 0;
  }
  ww->MMset(m, 0, ITOO(f(sound)));
  return 0;
}

int AudioCrunch4bit(Mmachine* m) { return transform(m, audio::crunch4); }
int AudioDecrunch4bit(Mmachine* m) { return transform(m, audio::decrunch4); }
int AudioCrunch2bit(Mmachine* m) { return transform(m, audio::crunch2); }
int AudioDecrunch2bit(Mmachine* m) { return transform(m, audio::decrunch2); }
int AudioUnInterpol2(Mmachine* m) { return transform(m, audio::uninterpol2); }
int AudioInterpol2(Mmachine* m) { return transform(m, audio::interpol2); }

int AudioGsmInit(Mmachine* m) {
  gsm state = gsm_create();
  if (!state) return ww->MMpush(m, NIL);
  if (int k = zelm::pushPointer(m, state)) {
    gsm_destroy(state);
    return k;
  }
  return 0;
}

int AudioGsmDestroy(Mmachine* m) {
  int32_t value = ww->MMget(m, 0);
  if (value == NIL) {
    ww->MMechostr(2, "MMpullPointer: Zelm pointer is NIL\n");
    ww->MMset(m, 0, ITOO(0));
    return 0;
  }
  gsm state = codecOf(m, value, "_AudioGsmDestroy");
  if (state) {
    gsm_destroy(state);
    zelm::clearPointer(m, value);
  }
  ww->MMset(m, 0, ITOO(state ? 1 : 0));
  return 0;
}

int AudioGsmCrunch(Mmachine* m) { return encode(m, "_AudioGsmEncode", audio::gsmEncode8); }
int AudioGsmDecrunch(Mmachine* m) { return decode(m, "_AudioGsmDecode", audio::gsmDecode8, 1); }
int AudioGsmCrunch16(Mmachine* m) { return encode(m, "_AudioGsmEncode16", audio::gsmEncode16); }
int AudioGsmDecrunch16(Mmachine* m) { return decode(m, "_AudioGsmDecode16", audio::gsmDecode16, 2); }
int AudioNoiseGate8(Mmachine* m) { return noiseGate(m, audio::noiseGate8); }
int AudioNoiseGate16(Mmachine* m) { return noiseGate(m, audio::noiseGate16); }
int AudioNormalyse8(Mmachine* m) { return normalise(m, audio::normalise8); }
int AudioNormalyse16(Mmachine* m) { return normalise(m, audio::normalise16); }

int AudioGsmSetNoiseLevel(Mmachine* m) {
  // NIL reads as -1.
  NoiseLevel = OTOI(ww->MMget(m, 0));
  ww->MMset(m, 0, ITOO(NoiseLevel));
  return 0;
}

int AudioGetLevel8(Mmachine* m) { return level(m, audio::level8); }
int AudioGetLevel16(Mmachine* m) { return level(m, audio::level16); }

#define ROW(name, arity, type, function) \
  { name, arity, type, NATIVE_FUNCTION(function) }

}  // namespace

const NativeDefinition base_audiocmp[] = {
    ROW("_AudioCrunch4bit", 1, "fun [S] S", AudioCrunch4bit),
    ROW("_AudioDecrunch4bit", 1, "fun [S] S", AudioDecrunch4bit),
    ROW("_AudioCrunch2bit", 1, "fun [S] S", AudioCrunch2bit),
    ROW("_AudioDecrunch2bit", 1, "fun [S] S", AudioDecrunch2bit),
    ROW("_AudioUninterpol2", 1, "fun [S] S", AudioUnInterpol2),
    ROW("_AudioInterpol2", 1, "fun [S] S", AudioInterpol2),
    ROW("_AudioGsmInit", 0, "fun [] GsmCodec", AudioGsmInit),
    ROW("_AudioGsmDestroy", 1, "fun [GsmCodec] I", AudioGsmDestroy),
    ROW("_AudioGsmEncode", 2, "fun [S GsmCodec] S", AudioGsmCrunch),
    ROW("_AudioGsmDecode", 2, "fun [S GsmCodec] S", AudioGsmDecrunch),
    ROW("_AudioGsmEncode16", 2, "fun [S GsmCodec] S", AudioGsmCrunch16),
    ROW("_AudioGsmDecode16", 2, "fun [S GsmCodec] S", AudioGsmDecrunch16),
    ROW("_AudioNoiseGate8", 3, "fun [S I I] S", AudioNoiseGate8),
    ROW("_AudioNoiseGate16", 3, "fun [S I I] S", AudioNoiseGate16),
    ROW("_AudioNormalyse8", 1, "fun [S] S", AudioNormalyse8),
    ROW("_AudioNormalyse16", 1, "fun [S] S", AudioNormalyse16),
    ROW("_AudioGsmSetNoiseLevel", 1, "fun [I] I", AudioGsmSetNoiseLevel),
    ROW("_AudioGetLevel8", 1, "fun [S] I", AudioGetLevel8),
    ROW("_AudioGetLevel16", 1, "fun [S] I", AudioGetLevel16),
    {"GsmCodec", NATIVE_TYPE, nullptr, 0},
};
const int base_audiocmp_count = sizeof base_audiocmp / sizeof base_audiocmp[0];

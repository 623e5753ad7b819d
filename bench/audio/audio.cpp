// Times _AudioGsmEncode16 and _AudioGsmDecode16 on 60 s of 8 kHz 16-bit speech-like samples against
// a plain loop of gsm_encode and gsm_decode over the same samples in the same run, and prints the
// ratios. Every frame is coded (noise level 0), so both sides do the same work.
// Run: build/bench/audio/audio
#include <gsm/gsm.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/best_time.h"
#include "callback_table.h"
#include "machine.h"
#include "more_packages.h"
#include "plugin_kernel.h"
#include "string_values.h"

namespace {

constexpr size_t SAMPLES = 60 * 8000;
constexpr size_t FRAME = 160;
constexpr int32_t TAPE_WORDS = 1 << 23;
constexpr int ROUNDS = 5;

Mmachine m;

// Voiced stretches of a few partials under a syllable-rate envelope, with a little noise.
std::string speechLike() {
  std::string bytes(2 * SAMPLES, '\0');
  unsigned seed = 7;
  for (size_t i = 0; i < SAMPLES; i++) {
    double t = static_cast<double>(i) / 8000.0;
    double pitch = 120 + 30 * std::sin(2 * M_PI * 0.7 * t);
    double voice =
        std::sin(2 * M_PI * pitch * t) + 0.5 * std::sin(4 * M_PI * pitch * t) + 0.25 * std::sin(6 * M_PI * pitch * t);
    double envelope = std::pow(std::fabs(std::sin(2 * M_PI * 2.5 * t)), 2);
    seed = seed * 1103515245u + 12345u;
    double noise = (static_cast<int>((seed >> 16) & 0xFFF) - 2048) / 2048.0;
    int s = static_cast<int>(9000 * envelope * voice + 300 * noise);
    uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(s));
    bytes[2 * i] = static_cast<char>(u & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(u >> 8);
  }
  return bytes;
}

NativeFunction native(const char* name) {
  for (int i = 0; i < base_audiocmp_count; i++) {
    if (std::string(base_audiocmp[i].name) == name) return reinterpret_cast<NativeFunction>(base_audiocmp[i].value);
  }
  return nullptr;
}

// Runs a native of two arguments, (string, the codec on top of the stack), on the machine; the
// result's size in bytes.
int32_t callWithCodec(NativeFunction f, const std::string& bytes) {
  int32_t base = m.pp;
  if (Mpushstrblocn(&m, bytes.data(), static_cast<int32_t>(bytes.size()))) return -1;
  if (MMpush(&m, MMget(&m, 1))) return -1;
  if (f(&m)) return -1;
  int32_t result = MMget(&m, 0);
  int32_t size = result == NIL ? -1 : MMsizestr(&m, OTOP(result));
  MMsetPP(&m, base);
  return size;
}

}  // namespace

int main() {
  if (MMinimachine(&m, TAPE_WORDS) != 0) return 1;
  SCinitCBm(&wcb);
  zelm::keepKernel(&m, &wcb);
  const std::string sound = speechLike();
  NativeFunction init = native("_AudioGsmInit"), level = native("_AudioGsmSetNoiseLevel");
  NativeFunction encode = native("_AudioGsmEncode16"), decode = native("_AudioGsmDecode16");
  if (MMpush(&m, ITOO(0)) || level(&m)) return 1;
  MMpull(&m);
  if (init(&m) || MMget(&m, 0) == NIL) return 1;

  // The stream the natives decode, and the frames the plain loop decodes.
  std::string stream;
  {
    int32_t base = m.pp;
    if (Mpushstrblocn(&m, sound.data(), static_cast<int32_t>(sound.size())) || MMpush(&m, MMget(&m, 1)) || encode(&m)) {
      return 1;
    }
    stream.assign(MMstartstr(&m, OTOP(MMget(&m, 0))), static_cast<size_t>(MMsizestr(&m, OTOP(MMget(&m, 0)))));
    MMsetPP(&m, base);
  }
  const size_t frameCount = SAMPLES / FRAME;
  std::vector<gsm_byte> frames(frameCount * sizeof(gsm_frame));
  std::vector<gsm_signal> samples(SAMPLES);
  for (size_t i = 0; i < SAMPLES; i++) {
    samples[i] =
        static_cast<gsm_signal>(static_cast<uint8_t>(sound[2 * i]) | (static_cast<uint8_t>(sound[2 * i + 1]) << 8));
  }

  int32_t encoded = 0, decoded = 0;
  double nativeEncode = bestMs(ROUNDS, [&] { encoded = callWithCodec(encode, sound); });
  double plainEncode = bestMs(ROUNDS, [&] {
    gsm state = gsm_create();
    for (size_t f = 0; f < frameCount; f++) gsm_encode(state, &samples[f * FRAME], &frames[f * sizeof(gsm_frame)]);
    gsm_destroy(state);
  });
  double nativeDecode = bestMs(ROUNDS, [&] { decoded = callWithCodec(decode, stream); });
  std::vector<gsm_signal> back(SAMPLES);
  double plainDecode = bestMs(ROUNDS, [&] {
    gsm state = gsm_create();
    for (size_t f = 0; f < frameCount; f++) gsm_decode(state, &frames[f * sizeof(gsm_frame)], &back[f * FRAME]);
    gsm_destroy(state);
  });
  if (encoded != static_cast<int32_t>(frameCount * 34) || decoded != static_cast<int32_t>(sound.size())) {
    fprintf(stderr, "unexpected sizes: %d encoded, %d decoded\n", encoded, decoded);
    return 1;
  }
  printf("%-28s %10s %12s %8s\n", "60 s, 8 kHz, 16 bits", "native ms", "libgsm ms", "ratio");
  printf("%-28s %10.2f %12.2f %8.2f\n", "_AudioGsmEncode16", nativeEncode, plainEncode, nativeEncode / plainEncode);
  printf("%-28s %10.2f %12.2f %8.2f\n", "_AudioGsmDecode16", nativeDecode, plainDecode, nativeDecode / plainDecode);
  MMfreemachine(&m);
  return 0;
}

// Fuzz target of the audio kit's readers: the input as a WAV or Ogg Vorbis stream (the kit picks by
// its first bytes) read to its end in whole frames, sought and timed.
#include <cmath>
#include <vector>

#include "caudio_types.h"
#include "decoder.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  auto* source = new cAudio::cMemorySource(data, static_cast<int>(size), true);
  std::unique_ptr<cAudio::Decoder> decoder = cAudio::openDecoder(source);
  if (!decoder) return 0;
  const int frame = cAudio::frameBytes(decoder->format());
  std::vector<char> buffer(4096);
  // Bounded: a stream may declare far more than any test needs to read.
  for (int total = 0, got; total < (16 << 20) && (got = decoder->read(buffer.data(), int(buffer.size()))) > 0;
       total += got) {
    fuzz::check(got <= int(buffer.size()) && got % frame == 0, "whole frames within the buffer");
  }
  double seconds = decoder->totalTime();
  fuzz::check(!std::isnan(seconds), "a length");
  decoder->setPosition(seconds / 2);
  decoder->read(buffer.data(), int(buffer.size()));
  return 0;
}

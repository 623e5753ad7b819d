// Decoders of the kit: WAV (PCM, 8 and 16 bits, mono and stereo) and Ogg Vorbis, read through a
// data source. Sources pull PCM from them; the kit's manager picks one by the data's first bytes.
#pragma once

#include <memory>

#include "caudio.h"

namespace cAudio {

class Decoder {
 public:
  virtual ~Decoder() = default;
  AudioFormats format() const { return format_; }
  unsigned int frequency() const { return frequency_; }
  // Up to `bytes` bytes of PCM, whole frames only; 0 at the end.
  virtual int read(void* output, int bytes) = 0;
  virtual bool setPosition(double seconds) = 0;
  virtual double totalTime() = 0;

 protected:
  AudioFormats format_ = EAF_16BIT_MONO;
  unsigned int frequency_ = 0;
};

// A decoder of the data, or null when it is neither WAV nor Ogg Vorbis or cannot be read. Takes
// over the caller's reference on the source.
std::unique_ptr<Decoder> openDecoder(IDataSource* source);

}  // namespace cAudio

// The sound transforms of audio_codec.h.
#include "audio_codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace audio {

namespace {

// Packs, resamples, GSM-codes, measures, gates and normalises raw sound held as bytes. Packing,
// resampling and coding return new strings, while the gates and normalisers write over the
// caller's buffer. Most 8- and 16-bit pairs share one helper and differ in how a sample is read,
// measured or silenced. The encoders emit records of a flag byte, followed by a frame when the
// flag is not 0, and the decoders and the record counter walk them by that same rule. The GSM
// state belongs to the caller and carries over from one voiced frame to the next, so records must
// be decoded in the order they were encoded.
constexpr int SILENCE8 = 0x80;

uint8_t byteAt(const std::string& s, size_t i) { return static_cast<uint8_t>(s[i]); }

// The index counts samples, not bytes. Building the value from single bytes works at any alignment
// and host byte order: 0x18 0xFC gives 0xFC18, which is -1000.
int16_t sampleAt(const uint8_t* bytes, size_t i) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
}
void putSample(uint8_t* bytes, size_t i, int32_t s) {
  uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(s));
  bytes[2 * i] = static_cast<uint8_t>(u & 0xFF);
  bytes[2 * i + 1] = static_cast<uint8_t>(u >> 8);
}
const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Distance from silence of one sample.
int32_t loudness8(uint8_t b) { return std::abs(static_cast<int32_t>(b) - SILENCE8); }
// Widening before abs lets -32768 measure 32768, which does not fit in 16 bits.
int32_t loudness16(int16_t s) { return std::abs(static_cast<int32_t>(s)); }

// The count is tested first because it is the divisor. The mean is cut to an integer: distances 0,
// 1, 1, 0 sum to 2 and give 2 / 4 = 0, which is below level 1 but not below level 0.
template <typename Sample, typename Measure>
bool isEmpty(const Sample* samples, int level, long count, Measure loudness) {
  if (count == 0) return true;
  if (count < 0) return level > 0;
  int64_t sum = 0;
  for (long i = 0; i < count; i++) sum += loudness(samples[i]);
  return sum / count < level;
}

// Needs 160 samples and adds 34 bytes. Encoding advances the state, so frames must come here in
// sound order.
void appendVoiced(gsm state, gsm_signal* samples, std::string& out) {
  gsm_frame frame;
  gsm_encode(state, samples, frame);
  out += VOICED_RECORD;
  out.append(reinterpret_cast<const char*>(frame), GSM_FRAME_BYTES);
}

// Walks the records of a stream, handing each frame's 160 samples to `put`.
template <typename Put>
void decodeRecords(gsm state, const std::string& stream, bool& truncated, Put put) {
  // Cleared first, so a flag left set by an earlier call does not leak into this result.
  truncated = false;
  gsm_signal samples[FRAME_SAMPLES];
  size_t i = 0;
  while (i < stream.size()) {
    if (stream[i] == SILENT_RECORD) {
      std::fill(samples, samples + FRAME_SAMPLES, 0);
      i += 1;
    } else {
      // The loop keeps i below the size, so the subtraction cannot wrap. Any flag other than 0
      // counts as voiced and needs 34 bytes from here on.
      if (stream.size() - i < 1 + GSM_FRAME_BYTES) {
        truncated = true;
        return;
      }
      gsm_frame frame;
      memcpy(frame, stream.data() + i + 1, GSM_FRAME_BYTES);
      // A refused frame leaves no samples of its own: it must not repeat the previous ones.
      if (gsm_decode(state, frame, samples) != 0) std::fill(samples, samples + FRAME_SAMPLES, 0);
      // A refused frame is stepped over like a good one, so the output still matches the count
      // from gsmRecords.
      i += 1 + GSM_FRAME_BYTES;
    }
    put(samples);
  }
}

// The gate over `count` samples read and silenced through the two functions.
template <typename Loudness, typename Silence>
void gate(size_t count, int64_t threshold, int64_t length, Loudness loudness, Silence silence) {
  if (length <= 0) return;
  int64_t counter = length;
  for (size_t j = 0; j < count; j++) {
    // A sample exactly at the threshold counts as quiet; only a louder one restarts the run.
    if (loudness(j) > threshold) {
      counter = length;
      continue;
    }
    if (--counter > 0) continue;
    // The counter started at `length` and fell once per sample since, so the run lies inside.
    for (size_t k = j + 1 - static_cast<size_t>(length); k <= j; k++) silence(k);
    // Silencing goes in whole blocks of `length`: with 80, a quiet run of 830 samples loses its
    // first 800 and keeps the last 30.
    counter = length;
  }
}

// v × full / peak, rounded to nearest, within [low, full].
int32_t scaled(int32_t v, int32_t peak, int32_t full, int32_t low) {
  // Doubling both sides lets half the divisor be added as a whole number, with the sign of the
  // value, so halves round away from zero: -500 at peak 1000 and full 32767 is -16383.5 and gives
  // -16384. The peak must not be 0.
  int64_t num = static_cast<int64_t>(v) * full * 2;
  int64_t q = (num + (num >= 0 ? peak : -peak)) / (2 * static_cast<int64_t>(peak));
  return static_cast<int32_t>(std::clamp<int64_t>(q, low, full));
}

}  // namespace

// Keeps the high nibble of each sample, the first one on top. The halved size drops an odd last
// byte.
std::string crunch4(const std::string& in) {
  std::string out(in.size() / 2, '\0');
  for (size_t i = 0; i < out.size(); i++) {
    out[i] = static_cast<char>((byteAt(in, 2 * i) & 0xF0) | (byteAt(in, 2 * i + 1) >> 4));
  }
  return out;
}

// The lost low nibbles come back as zeros, so 0xFF packed and unpacked is 0xF0.
std::string decrunch4(const std::string& in) {
  std::string out(in.size() * 2, '\0');
  for (size_t i = 0; i < in.size(); i++) {
    out[2 * i] = static_cast<char>(byteAt(in, i) & 0xF0);
    out[2 * i + 1] = static_cast<char>((byteAt(in, i) << 4) & 0xFF);
  }
  return out;
}

// Keeps the top two bits of four samples, the first one highest: 0xC0, 0x80, 0x40, 0x00 pack to
// 0xE4.
std::string crunch2(const std::string& in) {
  std::string out(in.size() / 4, '\0');
  for (size_t i = 0; i < out.size(); i++) {
    out[i] = static_cast<char>((byteAt(in, 4 * i) & 0xC0) | ((byteAt(in, 4 * i + 1) >> 2) & 0x30) |
                               ((byteAt(in, 4 * i + 2) >> 4) & 0x0C) | (byteAt(in, 4 * i + 3) >> 6));
  }
  return out;
}

std::string decrunch2(const std::string& in) {
  std::string out(in.size() * 4, '\0');
  for (size_t i = 0; i < in.size(); i++) {
    // Each step moves the next pair of bits to the top: 0xE4 shifted by 2 and masked gives 0x80,
    // the second sample.
    for (int k = 0; k < 4; k++) out[4 * i + k] = static_cast<char>((byteAt(in, i) << (2 * k)) & 0xC0);
  }
  return out;
}

std::string uninterpol2(const std::string& in) {
  std::string out(in.size() / 2, '\0');
  for (size_t i = 0; i < out.size(); i++) out[i] = in[2 * i];
  return out;
}

// Puts the mean of each two neighbours between them, treating bytes as unsigned. The sum is an
// int, so 250 and 252 give 251 without overflow.
std::string interpol2(const std::string& in) {
  size_t n = in.size();
  std::string out(2 * n, '\0');
  for (size_t i = 0; i < n; i++) {
    int next = i + 1 < n ? byteAt(in, i + 1) : 0;
    out[2 * i] = in[i];
    out[2 * i + 1] = static_cast<char>((byteAt(in, i) + next) / 2);
  }
  // The last sample has no right neighbour, so it is repeated over the mean taken with 0. The test
  // keeps an empty input from indexing before the string.
  if (n > 0) out[2 * n - 1] = in[n - 1];
  return out;
}

bool isemptybuf8(const uint8_t* samples, int level, long count) {
  return isEmpty(samples, level, count, loudness8);
}
bool isemptybuf16(const int16_t* samples, int level, long count) {
  return isEmpty(samples, level, count, loudness16);
}

// A silent frame skips libgsm and leaves the state alone; decodeRecords does the same for its
// record, which keeps both sides in step.
std::string gsmEncode8(gsm state, const std::string& sound, int noiseLevel) {
  std::string out;
  size_t frames = sound.size() / FRAME_SAMPLES;
  out.reserve(frames * (1 + GSM_FRAME_BYTES));
  gsm_signal samples[FRAME_SAMPLES];
  for (size_t f = 0; f < frames; f++) {
    const uint8_t* b = bytesOf(sound) + f * FRAME_SAMPLES;
    if (isemptybuf8(b, noiseLevel, FRAME_SAMPLES)) {
      out += SILENT_RECORD;
      continue;
    }
    // Centres the byte on zero and widens it to 16 bits: 0 becomes -32768 and 255 becomes 32512.
    for (size_t i = 0; i < FRAME_SAMPLES; i++) samples[i] = static_cast<gsm_signal>((b[i] - SILENCE8) * 256);
    appendVoiced(state, samples, out);
  }
  return out;
}

// The noise level is in 16-bit units here, so the same number is a far lower threshold than in
// gsmEncode8.
std::string gsmEncode16(gsm state, const std::string& sound, int noiseLevel) {
  std::string out;
  size_t frames = sound.size() / (2 * FRAME_SAMPLES);
  out.reserve(frames * (1 + GSM_FRAME_BYTES));
  gsm_signal samples[FRAME_SAMPLES];
  for (size_t f = 0; f < frames; f++) {
    const uint8_t* b = bytesOf(sound) + f * 2 * FRAME_SAMPLES;
    for (size_t i = 0; i < FRAME_SAMPLES; i++) samples[i] = sampleAt(b, i);
    if (isemptybuf16(samples, noiseLevel, FRAME_SAMPLES)) {
      out += SILENT_RECORD;
      continue;
    }
    appendVoiced(state, samples, out);
  }
  return out;
}

// Needs no codec state. The break skips the loop's increment, so a cut last record is not counted.
size_t gsmRecords(const std::string& stream) {
  size_t records = 0;
  for (size_t i = 0; i < stream.size(); records++) {
    size_t length = stream[i] == SILENT_RECORD ? 1 : 1 + GSM_FRAME_BYTES;
    if (stream.size() - i < length) break;
    i += length;
  }
  return records;
}

std::string gsmDecode8(gsm state, const std::string& stream, bool& truncated) {
  std::string out;
  out.reserve(gsmRecords(stream) * FRAME_SAMPLES);
  decodeRecords(state, stream, truncated, [&out](const gsm_signal* s) {
    // Reverses the widening of gsmEncode8: -32768 gives 0 and 32767 gives 255.
    for (size_t i = 0; i < FRAME_SAMPLES; i++) out += static_cast<char>(((s[i] >> 8) + SILENCE8) & 0xFF);
  });
  return out;
}

std::string gsmDecode16(gsm state, const std::string& stream, bool& truncated) {
  std::string out;
  out.reserve(gsmRecords(stream) * 2 * FRAME_SAMPLES);
  decodeRecords(state, stream, truncated, [&out](const gsm_signal* s) {
    uint8_t frame[2 * FRAME_SAMPLES];
    for (size_t i = 0; i < FRAME_SAMPLES; i++) putSample(frame, i, s[i]);
    out.append(reinterpret_cast<const char*>(frame), sizeof frame);
  });
  return out;
}

// Unlike loudness8 this measures from byte value 0, so 0x80 counts as 128 and 0xFF as 1.
int32_t level8(const std::string& sound) {
  if (sound.empty()) return 0;
  int64_t sum = 0;
  for (char c : sound) sum += std::abs(static_cast<int32_t>(static_cast<int8_t>(c)));
  return static_cast<int32_t>(sum / static_cast<int64_t>(sound.size()));
}

int32_t level16(const std::string& sound) {
  size_t m = sound.size() / 2;
  if (m == 0) return 0;
  int64_t sum = 0;
  for (size_t i = 0; i < m; i++) sum += loudness16(sampleAt(bytesOf(sound), i));
  return static_cast<int32_t>(sum / static_cast<int64_t>(m));
}

void noiseGate8(uint8_t* bytes, size_t n, int64_t threshold, int64_t length) {
  gate(
      n, threshold, length, [bytes](size_t j) { return loudness8(bytes[j]); },
      [bytes](size_t k) { bytes[k] = SILENCE8; });
}

// Works on n / 2 samples, so an odd last byte is left untouched.
void noiseGate16(uint8_t* bytes, size_t n, int64_t threshold, int64_t length) {
  gate(
      n / 2, threshold, length, [bytes](size_t j) { return loudness16(sampleAt(bytes, j)); },
      [bytes](size_t k) { putSample(bytes, k, 0); });
}

// Finds the peak in a first pass, and stops at 0 because it is the divisor in scaled. With peak
// 16, 0x90 becomes 0xFF and 0x70 becomes 0x01.
void normalise8(uint8_t* bytes, size_t n) {
  int32_t peak = 0;
  for (size_t i = 0; i < n; i++) peak = std::max(peak, loudness8(bytes[i]));
  if (peak == 0) return;
  for (size_t i = 0; i < n; i++) {
    bytes[i] = static_cast<uint8_t>(SILENCE8 + scaled(bytes[i] - SILENCE8, peak, 127, -128));
  }
}

// A peak of 32768 scales down slightly, since full scale is 32767: -32768 becomes -32767.
void normalise16(uint8_t* bytes, size_t n) {
  size_t m = n / 2;
  int32_t peak = 0;
  for (size_t i = 0; i < m; i++) peak = std::max(peak, loudness16(sampleAt(bytes, i)));
  if (peak == 0) return;
  for (size_t i = 0; i < m; i++) putSample(bytes, i, scaled(sampleAt(bytes, i), peak, 32767, -32768));
}

}  // namespace audio

// Raw sound in byte strings: 4- and 2-bit packing, halving and doubling, GSM 06.10 frames with
// silence suppression (on libgsm), level measures, noise gates and normalisers. 8-bit sound is
// unsigned with 0x80 as silence; 16-bit sound is signed little-endian. The natives of
// "AudioCmp.pkg" call these; they touch no machine.
#pragma once

#include <gsm/gsm.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace audio {

constexpr size_t FRAME_SAMPLES = 160;
constexpr size_t GSM_FRAME_BYTES = sizeof(gsm_frame);  // 33
constexpr char SILENT_RECORD = 0;
constexpr char VOICED_RECORD = 1;

std::string crunch4(const std::string& in);
std::string decrunch4(const std::string& in);
std::string crunch2(const std::string& in);
std::string decrunch2(const std::string& in);
std::string uninterpol2(const std::string& in);
std::string interpol2(const std::string& in);

// The silence tests of the encoders: the mean distance from silence of `count` samples, below
// `level`. No sample is silent; a negative count is silent when the level is positive.
bool isemptybuf8(const uint8_t* samples, int level, long count);
bool isemptybuf16(const int16_t* samples, int level, long count);

// Whole frames of 160 samples become records (a trailing part frame is ignored): one 0 byte for a
// frame quieter than `noiseLevel`, else 1 and the 33 bytes libgsm made of it.
std::string gsmEncode8(gsm state, const std::string& sound, int noiseLevel);
std::string gsmEncode16(gsm state, const std::string& sound, int noiseLevel);
// The whole records of a stream: each decodes to 160 samples.
size_t gsmRecords(const std::string& stream);
// Every whole record becomes 160 samples; a voiced record cut by the end of the stream is dropped
// and `truncated` set. A frame libgsm refuses decodes as silence.
std::string gsmDecode8(gsm state, const std::string& stream, bool& truncated);
std::string gsmDecode16(gsm state, const std::string& stream, bool& truncated);

// Mean absolute value of the bytes read as signed, and of the 16-bit samples (0 under 2 bytes).
int32_t level8(const std::string& sound);
int32_t level16(const std::string& sound);

// Gates in place: once `length` samples in a row are no louder than `threshold` they become
// silence. A length of 0 or less changes nothing.
void noiseGate8(uint8_t* bytes, size_t n, int64_t threshold, int64_t length);
void noiseGate16(uint8_t* bytes, size_t n, int64_t threshold, int64_t length);
// Scale in place so that the loudest sample reaches full scale; silence stays as it is.
void normalise8(uint8_t* bytes, size_t n);
void normalise16(uint8_t* bytes, size_t n);

}  // namespace audio

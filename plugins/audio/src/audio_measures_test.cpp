// Test sounds and measures (see audio_measures.h), with checks that the measures measure.
#include "audio_measures.h"

#include <cmath>
#include <random>

namespace audiotest {

// The length in frames is cut to a whole number. An amplitude of 0.5 peaks at 16384; above 1 the
// value no longer fits 16 bits.
std::vector<int16_t> sine(double hz, double seconds, unsigned rate, double amplitude, int channels) {
  size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> out;
  for (size_t i = 0; i < frames; i++) {
    auto v = static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * hz * i / rate)));
    // Each channel of a frame gets the same value, so stereo output holds twice as many samples as
    // frames.
    for (int c = 0; c < channels; c++) out.push_back(v);
  }
  return out;
}

std::vector<int16_t> noise(double seconds, unsigned rate, double amplitude) {
  // The generator is made anew with the same seed on each call, so repeated calls with equal
  // arguments give equal noise.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> spread(-amplitude, amplitude);
  std::vector<int16_t> out(static_cast<size_t>(seconds * rate));
  for (auto& v : out) v = static_cast<int16_t>(std::lround(32767 * spread(random)));
  return out;
}

namespace {

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}

}  // namespace

std::string wav(const std::vector<int16_t>& samples, unsigned rate, int channels, int bits) {
  std::string data;
  for (int16_t v : samples) {
    // 8-bit WAV samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
    // 32767 becomes 255.
    if (bits == 8) data += static_cast<char>((v >> 8) + 128);
    else put16(data, static_cast<uint16_t>(v));
  }
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  put32(s, static_cast<uint32_t>(36 + data.size()));
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, static_cast<uint16_t>(channels));
  put32(s, rate);
  // Bytes per second: 48000 Hz in 16-bit stereo gives 192000.
  put32(s, rate * channels * bits / 8);
  put16(s, static_cast<uint16_t>(channels * bits / 8));
  put16(s, static_cast<uint16_t>(bits));
  s += "data";
  put32(s, static_cast<uint32_t>(data.size()));
  return s + data;
}

std::vector<int16_t> channel(const std::vector<int16_t>& stereo, int which) {
  std::vector<int16_t> out;
  for (size_t i = static_cast<size_t>(which); i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

double rms(const std::vector<int16_t>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (int16_t v : samples) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / samples.size());
}

double frequency(const std::vector<int16_t>& samples, unsigned rate) {
  // Rising crossings with hysteresis, so the output's dither near zero counts no extra periods.
  constexpr int kBand = 300;
  size_t first = 0, last = 0, crossings = 0;
  bool low = false;
  for (size_t i = 0; i < samples.size(); i++) {
    if (samples[i] < -kBand) low = true;
    // A crossing needs a dip below -300 first, then a rise above 300; a wobble between -200 and
    // 200 counts nothing.
    if (low && samples[i] > kBand) {
      low = false;
      if (!crossings) first = i;
      last = i;
      crossings++;
    }
  }
  if (crossings < 2) return 0;
  // n crossings enclose n - 1 periods: crossings at samples 100, 148 and 196 at 48000 Hz give 2 *
  // 48000 / 96 = 1000 Hz.
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

double highBandEnergy(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (size_t i = 1; i < samples.size(); i++) {
    // The subtraction is done in double because the square of a full-range step, 65535, would
    // overflow a 32-bit int.
    double d = static_cast<double>(samples[i]) - samples[i - 1];
    sum += d * d;
  }
  return samples.size() > 1 ? sum / (samples.size() - 1) : 0;
}

}  // namespace audiotest

#include <gtest/gtest.h>

namespace {

TEST(AudioMeasures, AKnownSineMeasuresItsFrequencyAndAmplitude) {
  auto s = audiotest::sine(440, 1.0, 48000, 0.5);
  EXPECT_NEAR(audiotest::frequency(s, 48000), 440, 1);
  // A sine's RMS is its peak divided by the square root of two, here about 11585.
  EXPECT_NEAR(audiotest::rms(s), 32767 * 0.5 / std::sqrt(2.0), 50);
  EXPECT_GT(audiotest::highBandEnergy(audiotest::noise(0.1, 48000, 0.5)), 10 * audiotest::highBandEnergy(s));
}

}  // namespace

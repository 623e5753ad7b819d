// Sounds the audio tests make and measure (defined in audio_measures_test.cpp): WAV files of tones
// and noise, and measures of rendered 16-bit stereo (RMS, rough frequency, high-band energy).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// Mono or stereo 16-bit samples of a sine of `hz` at `amplitude` (0..1).
std::vector<int16_t> sine(double hz, double seconds, unsigned rate, double amplitude, int channels = 1);
// White noise from a fixed seed.
std::vector<int16_t> noise(double seconds, unsigned rate, double amplitude);
// A WAV file of the samples (8-bit when bits is 8, made from the 16-bit samples).
std::string wav(const std::vector<int16_t>& samples, unsigned rate, int channels, int bits = 16);

// One channel (0 left, 1 right) of interleaved stereo.
std::vector<int16_t> channel(const std::vector<int16_t>& stereo, int which);
double rms(const std::vector<int16_t>& samples);
// Frequency from the rising crossings of the wave (with a small dead band).
double frequency(const std::vector<int16_t>& samples, unsigned rate);
// Energy of the differences between neighbours: high frequencies weigh most.
double highBandEnergy(const std::vector<int16_t>& samples);

}  // namespace audiotest

// The sound transforms: packing, resampling, GSM records with silence suppression, levels, gates
// and normalisers, on byte strings built here.
#include "audio_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Runs the sound transforms on small hand-made byte strings and generated tones, and compares the
// results with values worked out beforehand. Helpers build 8- and 16-bit input in the byte layout
// the codec reads, and read samples back out of it. Each GSM test holds its libgsm states in local
// owners, and tests that decode voiced frames use one state to encode and another to decode. GSM
// coding is lossy, so voiced frames are checked by flags and sizes rather than by exact samples.
// The gates and normalisers change the string through a pointer into it.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Writes the low byte first whatever the host order, so -1000 becomes 0x18 0xFC.
std::string samples16(const std::vector<int>& values) {
  std::string s;
  for (int v : values) {
    uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
    s += static_cast<char>(u & 0xFF);
    s += static_cast<char>(u >> 8);
  }
  return s;
}

// The casts to uint8_t matter where char is signed: a low byte of 0x80 would otherwise extend its
// sign and overwrite the high byte in the OR.
int sampleAt(const std::string& s, size_t i) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(s[2 * i]) | (static_cast<uint8_t>(s[2 * i + 1]) << 8)));
}

// A 440 Hz tone at 8 kHz, `count` samples of amplitude `amplitude`.
std::vector<int> tone(size_t count, double amplitude) {
  std::vector<int> v;
  for (size_t i = 0; i < count; i++) v.push_back(static_cast<int>(std::lround(amplitude * std::sin(2 * M_PI * 440 * i / 8000.0))));
  return v;
}

// Owns one libgsm state and frees it in the destructor, so a test that leaves early through a
// failed ASSERT still releases it. It must not be copied, since both copies would destroy the same
// state.
struct Codec {
  Codec() : state(gsm_create()) {}
  ~Codec() { gsm_destroy(state); }
  gsm state;
};

// The transforms share one signature, so a single table drives them. Seven bytes crunched by four
// give one output byte: four times 0x40 contributes the bits 01 each, making 0x55, and the last
// three bytes are ignored.
TEST(AudioPackingTest, PacksAndUnpacksNibblesAndPairsOfBits) {
  const struct {
    std::string (*f)(const std::string&);
    std::string in, out;
  } cases[] = {
      {audio::crunch4, bytes({0xAB, 0xCD}), bytes({0xAC})},
      {audio::decrunch4, bytes({0xAC}), bytes({0xA0, 0xC0})},
      {audio::crunch2, bytes({0xFF, 0x00, 0xFF, 0x00}), bytes({0xCC})},
      {audio::decrunch2, bytes({0xCC}), bytes({0xC0, 0x00, 0xC0, 0x00})},
      // Odd tails are dropped.
      {audio::crunch4, bytes({0x10, 0x20, 0x30}), bytes({0x12})},
      {audio::crunch2, bytes({0x40, 0x40, 0x40, 0x40, 1, 2, 3}), bytes({0x55})},
      {audio::crunch2, bytes({1, 2, 3}), ""},
      {audio::uninterpol2, bytes({1, 2, 3, 4, 5}), bytes({1, 3})},
      {audio::interpol2, bytes({10, 20, 30}), bytes({10, 15, 20, 25, 30, 30})},
      {audio::interpol2, bytes({40}), bytes({40, 40})},
      {audio::interpol2, bytes({250, 252}), bytes({250, 251, 252, 252})},
      {audio::interpol2, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f(c.in), c.out);
}

// At noise level 50, bytes of 0x7F lie 1 from silence and give a silent record, while 0x00 and
// 0xFF lie 128 and 127 away and are voiced. 159 bytes make no frame, and the 100 bytes after two
// whole frames add no record.
TEST(AudioGsmTest, WholeFramesBecomeSilentOrVoicedRecords) {
  Codec codec;
  const struct {
    std::string sound;
    std::string flags;
  } cases[] = {
      {std::string(159, '\x00'), ""},
      {std::string(160, '\x80'), bytes({0})},
      {std::string(160, '\x7F'), bytes({0})},
      {std::string(160, '\x00'), bytes({1})},
      {std::string(160, '\x80') + std::string(160, '\xFF') + std::string(100, '\x00'), bytes({0, 1})},
  };
  for (const auto& c : cases) {
    std::string stream = audio::gsmEncode8(codec.state, c.sound, 50);
    std::string flags;
    // Steps over each whole record, 34 bytes for a voiced one and 1 for a silent one, so only flag
    // bytes are collected.
    for (size_t i = 0; i < stream.size(); i += stream[i] ? 34 : 1) flags += stream[i];
    EXPECT_EQ(flags, c.flags) << c.sound.size();
    EXPECT_EQ(stream.size(), c.flags.size() + 33 * static_cast<size_t>(std::count(c.flags.begin(), c.flags.end(), 1)));
  }
}

// The mean of zeros is 0, which is below 50 and below 1 but not below 0 or -1. At those last two
// levels even pure silence is voiced. 639 bytes hold one whole frame of 320, hence a single record
// of 34 bytes.
TEST(AudioGsmTest, SixteenBitSilenceIsSilentUnlessTheNoiseLevelIsZero) {
  Codec codec;
  std::string zeros(2 * 320, '\0');
  EXPECT_EQ(audio::gsmEncode16(codec.state, zeros, 50), bytes({0, 0}));
  EXPECT_EQ(audio::gsmEncode16(codec.state, zeros, 1), bytes({0, 0}));
  std::string voiced = audio::gsmEncode16(codec.state, zeros, 0);
  ASSERT_EQ(voiced.size(), 68u);
  EXPECT_EQ(voiced[0], 1);
  EXPECT_EQ(voiced[34], 1);
  // A negative level makes nothing silent either.
  EXPECT_EQ(audio::gsmEncode16(codec.state, std::string(639, '\0'), -1).size(), 34u);
}

TEST(AudioGsmTest, SilentRecordsDecodeToSilence) {
  Codec codec;
  // Starts as true so that the check below proves the decoder clears it.
  bool truncated = true;
  EXPECT_EQ(audio::gsmDecode8(codec.state, bytes({0}), truncated), std::string(160, '\x80'));
  EXPECT_FALSE(truncated);
  EXPECT_EQ(audio::gsmDecode16(codec.state, bytes({0}), truncated), std::string(320, '\0'));
  EXPECT_EQ(audio::gsmDecode16(codec.state, "", truncated), "");
  EXPECT_EQ(audio::gsmDecode8(codec.state, std::string(1000, '\0'), truncated).size(), 160000u);
  EXPECT_EQ(audio::gsmRecords(std::string(1000000, '\0')), 1000000u);
  // The flag 1 has just one byte after it instead of 33, so only the first record counts.
  EXPECT_EQ(audio::gsmRecords(bytes({0, 1, 0})), 1u);
}

TEST(AudioGsmTest, WholeFramesComeBackAsManySamples) {
  for (size_t k : {1u, 2u, 7u}) {
    // Coding and decoding each advance their own history, so the two directions get separate
    // states.
    Codec encoder, decoder;
    std::string sound = samples16(tone(160 * k, 8000));
    bool truncated = true;
    // Noise level 0 makes every frame voiced, so the whole sound passes through libgsm.
    std::string back = audio::gsmDecode16(decoder.state, audio::gsmEncode16(encoder.state, sound, 0), truncated);
    EXPECT_EQ(back.size(), sound.size()) << k;
    EXPECT_FALSE(truncated);
    std::string sound8(160 * k, '\0');
    // Swings between 28 and 228, which stays inside a byte.
    for (size_t i = 0; i < sound8.size(); i++) sound8[i] = static_cast<char>(128 + 100 * std::sin(i / 5.0));
    EXPECT_EQ(audio::gsmDecode8(decoder.state, audio::gsmEncode8(encoder.state, sound8, 50), truncated).size(),
              160 * k);
  }
}

// Every case ends in a voiced record that is too short, and just the samples of the whole records
// before it may come out.
TEST(AudioGsmTest, ACutRecordIsDroppedAfterTheWholeOnes) {
  Codec encoder, decoder;
  std::string stream = audio::gsmEncode16(encoder.state, samples16(tone(320, 8000)), 0);
  ASSERT_EQ(stream.size(), 68u);
  const struct {
    std::string stream;
    size_t samples;
  } cases[] = {
      {bytes({0}) + bytes({1}), 160},             // ends in a voiced flag
      {stream.substr(0, 34 + 20), 160},           // cut inside the second record
      {bytes({0}) + stream.substr(0, 33), 160},  // one byte short
      {stream.substr(0, 1), 0},
  };
  for (const auto& c : cases) {
    // Starts as false, so only the decoder can have set it.
    bool truncated = false;
    EXPECT_EQ(audio::gsmDecode16(decoder.state, c.stream, truncated).size(), 2 * c.samples);
    EXPECT_TRUE(truncated);
  }
}

TEST(AudioGsmTest, AFrameLibgsmRefusesDecodesAsSilence) {
  Codec encoder, decoder;
  // Gives two records of 34 bytes: the second flag sits at index 34 and the first byte of its
  // frame at 35.
  std::string stream = audio::gsmEncode16(encoder.state, samples16(tone(320, 8000)), 0);
  // The first frame decodes to sound; the second, its magic nibble broken, must not repeat it.
  stream[35] = static_cast<char>(stream[35] & 0x0F);
  bool truncated = false;
  std::string back = audio::gsmDecode16(decoder.state, stream, truncated);
  // The refused record still yields its 160 samples, so the length does not shrink.
  ASSERT_EQ(back.size(), 640u);
  EXPECT_NE(back.substr(0, 320), std::string(320, '\0'));
  EXPECT_EQ(back.substr(320), std::string(320, '\0'));
}

// level8 reads bytes as signed, so 0x80 measures 128 while 0x01 and 0xFF both measure 1. For
// 16-bit sound a lone byte gives 0, and the odd "x" after two samples is left out of the mean.
TEST(AudioLevelTest, MeanAbsoluteValues) {
  EXPECT_EQ(audio::level8(bytes({0x80, 0x80})), 128);
  EXPECT_EQ(audio::level8(bytes({0x01, 0xFF})), 1);
  EXPECT_EQ(audio::level8(""), 0);
  EXPECT_EQ(audio::level16(bytes({0x40})), 0);
  EXPECT_EQ(audio::level16(samples16({-32768, 100}) + "x"), (32768 + 100) / 2);
}

TEST(AudioLevelTest, SilenceTestsCountDistanceFromSilence) {
  // The distances are 0, 1, 1 and 0, and their integer mean is 2 / 4 = 0: silent at level 1, not
  // at level 0.
  uint8_t quiet[4] = {0x80, 0x81, 0x7F, 0x80};
  EXPECT_TRUE(audio::isemptybuf8(quiet, 1, 4));
  EXPECT_FALSE(audio::isemptybuf8(quiet, 0, 4));
  EXPECT_TRUE(audio::isemptybuf8(quiet, -5, 0));
  EXPECT_TRUE(audio::isemptybuf8(quiet, 5, -1));
  EXPECT_FALSE(audio::isemptybuf8(quiet, 0, -1));
  // The distances 32768 and 32767 sum to 65535, and half of that is cut to 32767, so the level
  // must be 32768 before this passes as silent.
  int16_t loud[2] = {-32768, 32767};
  EXPECT_FALSE(audio::isemptybuf16(loud, 32767, 2));
  EXPECT_TRUE(audio::isemptybuf16(loud, 32768, 2));
}

// 400 samples of a loud tone, then `quiet` samples no louder than 5.
std::vector<int> toneThenQuiet(size_t quiet) {
  std::vector<int> v;
  for (int i = 0; i < 400; i++) v.push_back(i % 2 ? 9000 : -9000);
  // Runs through -5 to 5 over and over, so it stays under the threshold of 10 used by the gate
  // tests.
  for (size_t i = 0; i < quiet; i++) v.push_back(static_cast<int>(i % 11) - 5);
  return v;
}

// Gate length 80 fits ten times into 800 quiet samples, so 400 to 1199 become 0. With 830, the 30
// samples left over do not fill another block and keep their values.
TEST(AudioGateTest, SixteenBitRunsAsLongAsTheGateAreSilenced) {
  for (size_t quiet : {800u, 830u}) {
    std::vector<int> v = toneThenQuiet(quiet);
    std::string sound = samples16(v);
    audio::noiseGate16(reinterpret_cast<uint8_t*>(&sound[0]), sound.size(), 10, 80);
    for (size_t i = 0; i < v.size(); i++) {
      int expected = i < 400 || i >= 1200 ? v[i] : 0;
      ASSERT_EQ(sampleAt(sound, i), expected) << quiet << " at " << i;
    }
  }
}

TEST(AudioGateTest, EightBitRunsAroundTheMiddleAreSilenced) {
  for (size_t quiet : {800u, 830u}) {
    std::vector<int> v = toneThenQuiet(quiet);
    std::string sound;
    // Moves the signal around 128: loud samples become 228 or 28 and quiet ones 123 to 133, so the
    // threshold of 10 still separates them.
    for (int s : v) sound += static_cast<char>(128 + (s > 5 ? 100 : s < -5 ? -100 : s));
    std::string before = sound;
    audio::noiseGate8(reinterpret_cast<uint8_t*>(&sound[0]), sound.size(), 10, 80);
    for (size_t i = 0; i < v.size(); i++) {
      char expected = i < 400 || i >= 1200 ? before[i] : '\x80';
      ASSERT_EQ(sound[i], expected) << quiet << " at " << i;
    }
  }
}

TEST(AudioGateTest, GatesStayInsideTheSound) {
  // A guard byte on each side of the sound must survive every gate.
  const int64_t lengths[] = {0, -1, 1, 3, 1000000000};
  for (int64_t length : lengths) {
    for (size_t n : {0u, 1u, 2u, 3u, 7u, 8u}) {
      // With n = 0 the pointer below lands on the closing guard, so it stays valid.
      std::string buffer = "G" + std::string(n, '\x80') + "G";
      auto* b = reinterpret_cast<uint8_t*>(&buffer[1]);
      audio::noiseGate8(b, n, 10, length);
      audio::noiseGate16(b, n, 10, length);
      EXPECT_EQ(buffer.front(), 'G');
      EXPECT_EQ(buffer.back(), 'G') << length << " " << n;
    }
  }
  std::string sound = samples16({3, 3, 3});
  std::string before = sound;
  // Lengths of 0 and -1 switch the gate off, and three quiet samples cannot fill a run of
  // 1000000000.
  for (int64_t length : {int64_t(0), int64_t(-1), int64_t(1000000000)}) {
    audio::noiseGate16(reinterpret_cast<uint8_t*>(&sound[0]), sound.size(), 10, length);
    EXPECT_EQ(sound, before) << length;
  }
  // At length 1 each quiet sample is a full run of its own.
  audio::noiseGate16(reinterpret_cast<uint8_t*>(&sound[0]), sound.size(), 10, 1);
  EXPECT_EQ(sound, samples16({0, 0, 0}));
}

// The 8-bit peak is 16, so 0x88, at distance 8, scales to 63.5 and rounds to 64. The 16-bit peak
// is 1000, so -500 scales to -16383.5 and rounds away from zero to -16384.
TEST(AudioNormaliseTest, TheLoudestSampleReachesFullScale) {
  std::string s8 = bytes({0x80, 0x90, 0x70, 0x88});
  audio::normalise8(reinterpret_cast<uint8_t*>(&s8[0]), s8.size());
  EXPECT_EQ(s8, bytes({0x80, 0xFF, 0x01, 0x80 + 64}));
  std::string s16 = samples16({0, 1000, -500, -1000});
  audio::normalise16(reinterpret_cast<uint8_t*>(&s16[0]), s16.size());
  EXPECT_EQ(s16, samples16({0, 32767, -16384, -32767}));
  // Silence, and a full-scale negative sample that cannot grow, stay as they are.
  std::string silent(10, '\x80');
  audio::normalise8(reinterpret_cast<uint8_t*>(&silent[0]), silent.size());
  EXPECT_EQ(silent, std::string(10, '\x80'));
  // The peak here is 32768 against a full scale of 32767, so the low sample becomes -32767, while
  // 16384 scales to 16383.5 and rounds back to itself. The odd "z" is no whole sample and must
  // survive.
  std::string low = samples16({-32768, 16384}) + "z";
  audio::normalise16(reinterpret_cast<uint8_t*>(&low[0]), low.size());
  EXPECT_EQ(low, samples16({-32767, 16384}) + "z");
}

}  // namespace

// The audio kit on OpenAL's loopback device: decoders through data sources, fed streams, the
// reverb presets and the effect kinds of the device, and the memory source.
#include "caudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "decoder.h"

namespace {

// Builds small WAV files in memory and checks the kit from the bytes up: the plain tests open
// decoders and a memory source directly, while the fixture tests go through a manager. The fixture
// turns loopback rendering on just around the manager's creation, so no output device is needed,
// and render pulls the mixed audio out on demand. Playback time therefore moves only as far as a
// test renders. MemoryFactory serves the same generated bytes to the manager and shows by its call
// count which factories were asked.
constexpr unsigned kRate = 44100;

// Lowest byte first, as RIFF stores numbers. A sample of -16000 arrives as 49536 (0xC180) through
// the uint16_t cast and becomes the bytes 80 C1.
std::string le(uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; i++) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// A WAV file of `frames` frames of a square wave of period 100 frames.
std::string squareWav(int channels, int bits, int frames) {
  std::string data;
  for (int i = 0; i < frames; i++) {
    // Frames 0 to 49 are high and 50 to 99 low, which at 44100 Hz makes a 441 Hz tone.
    bool high = (i / 50) % 2 == 0;
    for (int c = 0; c < channels; c++) {
      // 8-bit WAV samples are unsigned around 128, so 192 and 64 lie 64 above and below silence;
      // 16-bit samples are signed around 0.
      if (bits == 8) data += static_cast<char>(high ? 192 : 64);
      else data += le(static_cast<uint16_t>(high ? 16000 : -16000), 2);
    }
  }
  // The header takes 44 bytes. The RIFF size leaves out its own first 8, hence 36 plus the data:
  // 4410 mono 16-bit frames give 8820 data bytes and a RIFF size of 8856.
  return "RIFF" + le(36 + data.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) + le(kRate, 4) +
         le(kRate * channels * bits / 8, 4) + le(channels * bits / 8, 2) + le(bits, 2) + "data" + le(data.size(), 4) +
         data;
}

// Copies the bytes because callers pass temporary strings. The new source's single reference goes
// to whoever receives it; openDecoder takes it over.
cAudio::IDataSource* memory(const std::string& bytes) {
  return new cAudio::cMemorySource(bytes.data(), static_cast<int>(bytes.size()), true);
}

TEST(AudioKitDecoders, WavOfEachLayoutDecodesToItsFormat) {
  struct Case {
    int channels, bits;
    cAudio::AudioFormats format;
  };
  const Case cases[] = {{1, 8, cAudio::EAF_8BIT_MONO},
                        {2, 8, cAudio::EAF_8BIT_STEREO},
                        {1, 16, cAudio::EAF_16BIT_MONO},
                        {2, 16, cAudio::EAF_16BIT_STEREO}};
  for (const Case& c : cases) {
    auto decoder = cAudio::openDecoder(memory(squareWav(c.channels, c.bits, 4410)));
    ASSERT_NE(decoder, nullptr) << c.channels << " " << c.bits;
    EXPECT_EQ(decoder->format(), c.format);
    EXPECT_EQ(decoder->frequency(), kRate);
    EXPECT_NEAR(decoder->totalTime(), 0.1, 1e-6);
    // Larger than the biggest case, 4410 * 4 = 17640 bytes, so a single read drains the file and
    // the next one must return 0.
    std::vector<char> out(100000);
    EXPECT_EQ(decoder->read(out.data(), static_cast<int>(out.size())), 4410 * c.channels * c.bits / 8);
    EXPECT_EQ(decoder->read(out.data(), static_cast<int>(out.size())), 0);
    // 0.05 s is frame 2205, half of the 4410, so the other 2205 remain. Seeking also has to work
    // after the end was reached.
    EXPECT_TRUE(decoder->setPosition(0.05));
    EXPECT_EQ(decoder->read(out.data(), static_cast<int>(out.size())), 2205 * c.channels * c.bits / 8);
  }
}

TEST(AudioKitDecoders, BrokenDataGivesNoDecoderOrWhatTheFileHolds) {
  std::string whole = squareWav(1, 16, 4410);
  // 30 bytes end inside the 16-byte format block, which starts at offset 20, so openWav gets 10 of
  // its bytes and gives up.
  EXPECT_EQ(cAudio::openDecoder(memory(whole.substr(0, 30))), nullptr);
  EXPECT_EQ(cAudio::openDecoder(memory("OggS and then nothing that vorbisfile could read")), nullptr);
  EXPECT_EQ(cAudio::openDecoder(memory("neither")), nullptr);
  std::string odd = whole;
  odd[20] = 3;  // IEEE float, not PCM
  EXPECT_EQ(cAudio::openDecoder(memory(odd)), nullptr);
  // The header still promises 8820 data bytes, but 1001 follow it; the odd last byte is half a
  // sample and must not come out.
  auto cut = cAudio::openDecoder(memory(whole.substr(0, 44 + 1001)));
  ASSERT_NE(cut, nullptr);
  std::vector<char> out(10000);
  EXPECT_EQ(cut->read(out.data(), static_cast<int>(out.size())), 1000);  // whole frames only
}

TEST(AudioKitMemorySource, ReadsSeeksAndKeepsItsOwnCopy) {
  std::string bytes = "0123456789";
  cAudio::cMemorySource source(bytes.data(), 10, true);
  bytes[0] = 'x';
  char out[4] = {};
  EXPECT_EQ(source.read(out, 3), 3);
  EXPECT_EQ(std::string(out, 3), "012");
  EXPECT_TRUE(source.seek(5, true));
  EXPECT_EQ(source.getCurrentPos(), 8);
  // Two bytes are left from position 8 of 10, so a request for 4 comes back short.
  EXPECT_EQ(source.read(out, 4), 2);
  EXPECT_FALSE(source.seek(11, false));
  EXPECT_FALSE(cAudio::cMemorySource(nullptr, 5, true).isValid());
}

class AudioKitTest : public ::testing::Test {
 protected:
  // The loopback rate is a global setting that affects managers made later, so it is set before
  // the creation and put back to 0 right after it.
  void SetUp() override {
    cAudio::setLoopbackRendering(kRate);
    manager_ = cAudio::createAudioManager(true);
    cAudio::setLoopbackRendering(0);
  }
  void TearDown() override { cAudio::destroyAudioManager(manager_); }
  std::vector<int16_t> render(double seconds) {
    // Two samples per frame, left and right in turn: 0.1 s is 4410 frames and 8820 values.
    // renderLoopback counts in frames, hence the division by 2.
    std::vector<int16_t> out(static_cast<size_t>(seconds * kRate) * 2);
    EXPECT_TRUE(manager_->renderLoopback(out.data(), static_cast<int>(out.size() / 2)));
    return out;
  }
  cAudio::IAudioManager* manager_ = nullptr;
};

TEST_F(AudioKitTest, AFedStreamPlaysWhatItIsGivenAndWaitsForMore) {
  cAudio::IAudioSource* s = manager_->createFromStream("feed", kRate, cAudio::EAF_16BIT_MONO);
  ASSERT_NE(s, nullptr);
  std::vector<int16_t> square;
  for (int i = 0; i < 4410; i++) square.push_back((i / 50) % 2 ? -16000 : 16000);
  // The length is in bytes: 4410 samples of 2 bytes make 8820, or 0.1 s.
  s->fillStreamBuffer(square.data(), static_cast<unsigned int>(square.size() * 2));
  EXPECT_TRUE(s->play2d(false));
  auto out = render(0.1);
  double sum = 0;
  // Steps by 2 to measure the left channel alone. The bound of 5000 lies well below the 16000 fed
  // in, leaving room for the mixer's scaling while still ruling out silence.
  for (size_t i = 0; i < out.size(); i += 2) sum += std::abs(out[i]);
  EXPECT_GT(sum / (out.size() / 2), 5000);
  // Runs past the end of the fed audio; the stream must wait for more instead of stopping.
  render(0.2);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(s->fillStreamBufferKeptAll());
  manager_->release(s);
}

TEST_F(AudioKitTest, ReverbPresetsAreRegisteredForTheTwoReverbKindsOnly) {
  cAudio::IEffects* effects = manager_->getEffects();
  ASSERT_NE(effects, nullptr);
  for (const char* name : {"GENERIC", "CAVE", "UNDERWATER"}) {
    EXPECT_TRUE(effects->isEffectPresetRegistered(cAudio::EET_EAX_REVERB, name)) << name;
    EXPECT_TRUE(effects->isEffectPresetRegistered(cAudio::EET_REVERB, name)) << name;
    EXPECT_FALSE(effects->isEffectPresetRegistered(cAudio::EET_ECHO, name)) << name;
  }
  EXPECT_FALSE(effects->isEffectPresetRegistered(cAudio::EET_REVERB, "EFX_REVERB_PRESET_CAVE"));
  EXPECT_GT(effects->getEAXReverbEffectPreset("CAVE").decayTime, effects->getEAXReverbEffectPreset("ROOM").decayTime);
  EXPECT_TRUE(effects->isEffectSupported(cAudio::EET_EAX_REVERB));
  EXPECT_TRUE(effects->isFilterSupported(cAudio::EFT_LOWPASS));
  EXPECT_FALSE(effects->isFilterSupported(static_cast<cAudio::FilterTypes>(9)));
}

TEST_F(AudioKitTest, AFileTheFactoriesCannotOpenMakesNoSource) {
  EXPECT_EQ(manager_->create("none", "/nonexistent/file.wav", false), nullptr);
}

// A factory that serves one WAV from memory, or an invalid source, and counts its calls.
class MemoryFactory : public cAudio::IDataSourceFactory {
 public:
  explicit MemoryFactory(std::string bytes) : bytes_(std::move(bytes)) {}
  cAudio::IDataSource* CreateDataSource(const char*, bool) override {
    calls++;
    // A new source on each call, so every created sound has its own read position.
    return memory(bytes_);
  }
  int calls = 0;

 private:
  std::string bytes_;
};

TEST_F(AudioKitTest, FactoriesAreAskedInPriorityOrderUntilOneGivesAValidSource) {
  MemoryFactory empty(""), low(squareWav(1, 16, 441)), high(squareWav(2, 16, 441));
  // Registered out of priority order, so the counts below can only come out right if priority
  // decides and not the order of registration.
  manager_->registerDataSource(&low, "low", 1);
  manager_->registerDataSource(&empty, "empty", 50);
  manager_->registerDataSource(&high, "high", 10);
  cAudio::IAudioSource* s = manager_->create("a", "any", false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(empty.calls, 1);
  EXPECT_EQ(high.calls, 1);
  EXPECT_EQ(low.calls, 0);
  manager_->release(s);
  // With "high" gone, the search goes past "empty" again and reaches "low" for the first time.
  manager_->unRegisterDataSource("high");
  s = manager_->create("b", "any", false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(low.calls, 1);
  manager_->release(s);
}

}  // namespace

// The audio kit built against OpenAL and libvorbisfile that cannot be opened (as on a system without
// them): it behaves as with no audio device, lists none, reads no Ogg file, and the standard error
// says which library and function are missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "caudio.h"
#include "decoder.h"

namespace {

bool says(const std::string& said, const std::string& function, const char* soname) {
  return said.find(function + " of " + soname + " cannot be loaded") != std::string::npos;
}

TEST(AudioKitWithoutLibraries, NoDeviceOpensNoneIsListedAndNoOggFileIsRead) {
  testing::internal::CaptureStderr();
  for (unsigned rate : {0u, 44100u}) {
    cAudio::setLoopbackRendering(rate);
    cAudio::IAudioManager* manager = cAudio::createAudioManager(false);
    cAudio::setLoopbackRendering(0);
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->initialize(nullptr)) << rate;
    cAudio::destroyAudioManager(manager);
  }
  cAudio::IAudioCapture* capture = cAudio::createAudioCapture(false);
  EXPECT_FALSE(capture->initialize(nullptr, 22050, cAudio::EAF_16BIT_MONO, 8192));
  cAudio::destroyAudioCapture(capture);
  for (cAudio::IDeviceType type : {cAudio::DT_PLAYBACK, cAudio::DT_RECORDING}) {
    std::unique_ptr<cAudio::IAudioDeviceList> devices(cAudio::createAudioDeviceList(type));
    EXPECT_EQ(devices->getDeviceCount(), 0u) << type;
    EXPECT_EQ(devices->getDefaultDeviceName(), "") << type;
  }
  const std::string ogg = "OggS and the rest of a stream";
  EXPECT_EQ(cAudio::openDecoder(new cAudio::cMemorySource(ogg.data(), static_cast<int>(ogg.size()), true)), nullptr);

  const std::string said = testing::internal::GetCapturedStderr();
  for (const char* function : {"alcOpenDevice", "alcLoopbackOpenDeviceSOFT", "alcCaptureOpenDevice", "alcGetString"})
    EXPECT_TRUE(says(said, function, ZELM_OPENAL_SONAME)) << function << "\n" << said;
  EXPECT_TRUE(says(said, "ov_open_callbacks", ZELM_VORBISFILE_SONAME)) << said;
}

}  // namespace

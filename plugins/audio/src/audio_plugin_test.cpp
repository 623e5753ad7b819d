// The "audio" plugin in a booted machine on OpenAL's loopback device: what sounds play is rendered
// in the test and measured; the package, the value conventions, pause and resume, the end event,
// the master effect and filter.
#include "audio_plugin.h"

#include <fstream>

#include "audio_manager.h"
#include "audio_measures.h"
#include "environments.h"
#include "partitions.h"
#include "plugin_fixture.h"
#include "settings.h"
#include "string_values.h"
#include "testsupport/temp_folder.h"
#include "variables.h"

namespace {

constexpr unsigned kRate = 44100;

class AudioPluginTest : public PluginTest {
 protected:
  void SetUp() override {
    cAudio::setLoopbackRendering(kRate);
    boot("audio");
    ASSERT_NE(SAudioManager::GetInstance(), nullptr);
    SPdesallocpackdir();
    SPregistPart((folder_.path() + "/").c_str(), "0", 2);
    SPinitpack();
    ASSERT_EQ(compile("typeof chn = Chn;;\nfun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"), 0);
    ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
    ASSERT_EQ(compile("var ends = 0;;\n"
                      "typeof snd = ObjAudio;;\n"
                      "fun onEnd(s, u) = set ends = ends + u; 0;;\n"),
              0)
        << log->text();
  }
  void TearDown() override {
    evaluate("_killchannel chn");
    PluginTest::TearDown();
    SPdesallocpackdir();
    cAudio::setLoopbackRendering(0);
  }

  // Writes a file in the test's folder and answers its path as Zelm text.
  std::string file(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_.at(name), std::ios::binary) << bytes;
    return "\"" + name + "\"";
  }
  // Makes `snd` from a file of the folder; 1 when the sound exists.
  bool make(const std::string& name, const std::string& bytes, int stream = 0) {
    std::string path = file(name, bytes);
    EXPECT_EQ(evaluate("set snd = _CRAudio chn \"s\" _checkpack " + path + " " + std::to_string(stream) +
                       "; if snd == nil then 0 else 1"),
              1)
        << log->text();
    EXPECT_EQ(resultInt(), 1) << log->text();
    return resultInt() == 1;
  }
  int eval(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result() == NIL ? -999 : OTOI(result());
  }
  std::vector<int16_t> render(double seconds) {
    std::vector<int16_t> out(static_cast<size_t>(seconds * kRate) * 2);
    EXPECT_TRUE(SAudioManager::GetInstance()->GetManager()->renderLoopback(out.data(), static_cast<int>(out.size() / 2)));
    return out;
  }
  SAudioSound* sound() {
    EXPECT_EQ(evaluate("snd"), 1);
    return zelm::objectOf<SAudioSound>(m, result());
  }

  TempFolder folder_;
};

TEST_F(AudioPluginTest, ThePackageRegistersItsFiftyNineRows) {
  int32_t env = MMgetglobal(m, GLOBAL_SYSTEM_ENV);
  for (const NativeDefinition& row : natCAudio) {
    int32_t var = Msearchinpak(m, env, row.name);
    ASSERT_GE(var, 0) << row.name;
    EXPECT_EQ(MMfetch(m, var, VAR_KIND), ITOO(static_cast<int32_t>(row.kind))) << row.name;
    if (row.kind == NATIVE_TYPE) continue;
    EXPECT_STREQ(Mbarestr(m, MMfetch(m, var, VAR_TYPE)), row.type) << row.name;
    if (row.kind == NATIVE_CONSTANT) EXPECT_EQ(MMfetch(m, var, VAR_VALUE), static_cast<int32_t>(row.value)) << row.name;
  }
  struct Constant {
    const char* name;
    int value;
  };
  const Constant constants[] = {{"AUDIO_8BIT_MONO", 0},        {"AUDIO_8BIT_STEREO", 1},      {"AUDIO_16BIT_MONO", 2},
                                {"AUDIO_16BIT_STEREO", 3},     {"AUDIO_FILTER_NONE", 0},      {"AUDIO_FILTER_LOWPASS", 1},
                                {"AUDIO_FILTER_HIGHPASS", 2},  {"AUDIO_FILTER_BANDPASS", 3},  {"AUDIO_EFFECT_NONE", 0},
                                {"AUDIO_EFFECT_REVERB", 2},    {"AUDIO_EFFECT_CHORUS", 3},    {"AUDIO_EFFECT_DISTORTION", 4},
                                {"AUDIO_EFFECT_ECHO", 5},      {"AUDIO_EFFECT_FLANGER", 6},   {"AUDIO_EFFECT_RING_MODULATOR", 10},
                                {"AUDIO_EFFECT_COMPRESSOR", 12}, {"AUDIO_EFFECT_EQUALIZER", 13}};
  for (const Constant& c : constants) EXPECT_EQ(eval(c.name), c.value) << c.name;
}

TEST_F(AudioPluginTest, APlayedToneIsRenderedAtItsFrequency) {
  ASSERT_TRUE(make("tone.wav", audiotest::wav(audiotest::sine(440, 1.0, kRate, 0.5), kRate, 1)));
  EXPECT_EQ(eval("_AudioPlay snd 0"), 0);
  auto left = audiotest::channel(render(0.5), 0);
  EXPECT_NEAR(audiotest::frequency(left, kRate), 440, 10);
  EXPECT_GT(audiotest::rms(left), 1000);
  EXPECT_EQ(eval("_AudioIsPlaying snd"), 1);
}

}  // namespace

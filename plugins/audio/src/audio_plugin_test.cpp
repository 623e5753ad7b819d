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
#include "record_refusals.h"
#include "settings.h"
#include "string_values.h"
#include "testsupport/temp_folder.h"
#include "variables.h"

namespace {

// Drives the natives through compiled Zelm expressions and judges them by rendered samples, log
// text and the manager's state. The loopback device mixes only when render asks for samples, so a
// sound's time advances by exactly the amount rendered and no test waits on real time for
// playback. Events are separate: a posted end or device event has no effect until runEventsUntil
// or runEventsFor handles it. The expressions share the Zelm variables chn, snd, snd2 and ends,
// which each test gets fresh from SetUp.
constexpr unsigned kRate = 44100;

// Boots a machine with the plugin for each test and offers short ways to create sounds, evaluate
// expressions and render output.
class AudioPluginTest : public PluginTest {
 protected:
  void SetUp() override {
    // Must precede boot, which loads the plugin and so opens the device; set later, the manager
    // would already have opened another kind of device.
    cAudio::setLoopbackRendering(kRate);
    boot("audio");
    ASSERT_NE(SAudioManager::GetInstance(), nullptr);
    // Replaces the pack folders left by boot with the test's own folder, so that _checkpack finds
    // the files written by file().
    SPdesallocpackdir();
    SPregistPart((folder_.path() + "/").c_str(), "0", 2);
    SPinitpack();
    // Creating a sound takes a channel, so one is opened first and kept in chn.
    ASSERT_EQ(compile("typeof chn = Chn;;\nfun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"), 0);
    ASSERT_EQ(evaluate("unplugged"), 1) << log->text();
    // onEnd adds its user value to ends; bound with 1, ends counts the calls.
    ASSERT_EQ(compile("var ends = 0;;\n"
                      "typeof snd = ObjAudio;;\ntypeof snd2 = ObjAudio;;\n"
                      "fun onEnd(s, u) = set ends = ends + u; 0;;\n"),
              0)
        << log->text();
  }
  void TearDown() override {
    // Needs a running machine, so the channel goes before the base class takes the machine down.
    evaluate("_killchannel chn");
    PluginTest::TearDown();
    SPdesallocpackdir();
    // The loopback setting outlives the machine; zero turns it off again for whatever runs next in
    // this process.
    cAudio::setLoopbackRendering(0);
  }

  // Writes a file in the test's folder and answers its path as Zelm text.
  std::string file(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_.at(name), std::ios::binary) << bytes;
    return "\"" + name + "\"";
  }
  // Makes `snd` from a file of the folder; 1 when the sound exists.
  bool make(const std::string& name, const std::string& bytes, int stream = 0, const std::string& var = "snd") {
    std::string path = file(name, bytes);
    // evaluate answering 1 says only that the expression ran. Whether the sound exists is the
    // expression's own result, so a refused file gives false here without failing the test.
    EXPECT_EQ(evaluate("set " + var + " = _CRAudio chn \"s\" _checkpack " + path + " " + std::to_string(stream) +
                       "; if " + var + " == nil then 0 else 1"),
              1)
        << log->text();
    return resultInt() == 1;
  }
  // Answers the untagged integer, or -999 for NIL. An expected -999 below therefore means that the
  // native answered NIL, which a plain 0 could not show.
  int eval(const std::string& expression) {
    EXPECT_EQ(evaluate(expression), 1) << expression << "\n" << log->text();
    return result() == NIL ? -999 : OTOI(result());
  }
  // Returns interleaved 16-bit stereo, hence two values per frame: render(0.5) asks for 22050
  // frames and returns 44100 values. Rendering also moves playback on, so calls made only for
  // their effect drop the result.
  std::vector<int16_t> render(double seconds) {
    std::vector<int16_t> out(static_cast<size_t>(seconds * kRate) * 2);
    EXPECT_TRUE(SAudioManager::GetInstance()->GetManager()->renderLoopback(out.data(), static_cast<int>(out.size() / 2)));
    return out;
  }
  // Gives the C++ object behind a Zelm variable, for state that no native exposes. The pointer is
  // borrowed: the Zelm object still owns the sound.
  SAudioSound* sound(const char* var = "snd") {
    EXPECT_EQ(evaluate(var), 1);
    return zelm::objectOf<SAudioSound>(m, result());
  }

  // A tone of `seconds` as a WAV file's bytes.
  static std::string tone(double seconds, double hz = 440) {
    return audiotest::wav(audiotest::sine(hz, seconds, kRate, 0.5), kRate, 1);
  }

  TempFolder folder_;
};

// Compares each row of natCAudio with what the kernel stored in the system environment: kind, type
// text and, for constants, the value word.
TEST_F(AudioPluginTest, ThePackageRegistersItsFiftyNineRows) {
  int32_t env = MMgetglobal(m, GLOBAL_SYSTEM_ENV);
  for (const NativeDefinition& row : natCAudio) {
    int32_t var = Msearchinpak(m, env, row.name);
    ASSERT_GE(var, 0) << row.name;
    EXPECT_EQ(MMfetch(m, var, VAR_KIND), ITOO(static_cast<int32_t>(row.kind))) << row.name;
    // Type rows carry no type text or value to compare.
    if (row.kind == NATIVE_TYPE) continue;
    EXPECT_STREQ(Mbarestr(m, MMfetch(m, var, VAR_TYPE)), row.type) << row.name;
    if (row.kind == NATIVE_CONSTANT) {
      EXPECT_EQ(MMfetch(m, var, VAR_VALUE), static_cast<int32_t>(row.value)) << row.name;
    }
  }
  // The loop above would accept a wrong number that is wrong in the table too, so the constants
  // are also pinned to literals, read through compiled code.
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

// Every native of a sound or a capture device handed words that are none: NIL and its line.
// (_CBAudioEnd binds through the kernel, which finds no object for such a word and binds nothing.)
TEST_F(AudioPluginTest, WordsThatAreNoSoundOrInputAreRefused) {
  std::vector<RecordNative> natives;
  for (RecordNative& row : firstArgumentTakers(natCAudio, kAudioRows, {"ObjAudio", "ObjAudioInput"})) {
    if (std::string(row.name) == "_CBAudioEnd") continue;
    // This native reports a bad sound and bad data with one shared line, so the expected text is
    // replaced.
    if (std::string(row.name) == "_AudioFillBuffer") row.line = "_AudioFillBuffer: ObjAudio or data is NIL\n";
    natives.push_back(row);
  }
  // Guards against an empty or shrunken list, with which the refusal check would pass without
  // trying much.
  ASSERT_GE(natives.size(), 20u);
  expectRecordsRefused(m, *log, natives);
}

// Renders half of a one-second tone, so the sound must still be playing at the end. The loudness
// bound only tells the tone from near silence, where a frequency would mean little.
TEST_F(AudioPluginTest, APlayedToneIsRenderedAtItsFrequency) {
  ASSERT_TRUE(make("tone.wav", audiotest::wav(audiotest::sine(440, 1.0, kRate, 0.5), kRate, 1)));
  EXPECT_EQ(eval("_AudioPlay snd 0"), 0);
  auto left = audiotest::channel(render(0.5), 0);
  EXPECT_NEAR(audiotest::frequency(left, kRate), 440, 10);
  EXPECT_GT(audiotest::rms(left), 1000);
  EXPECT_EQ(eval("(_AudioIsPlaying snd)"), 1);
}

// A flag of 2 counts as no loop: the 0.2 s tone is over after 0.4 s. With 1 it still plays after
// 0.5 s, two and a half passes. A stream ignores the flag in _AudioPlay but keeps it in
// _AudioPlay3d.
TEST_F(AudioPluginTest, OnlyALoopFlagOfExactlyOneLoopsAndAStreamLoopsOnlyIn3d) {
  ASSERT_TRUE(make("short.wav", tone(0.2)));
  EXPECT_EQ(eval("_AudioPlay snd 2; (_AudioIsLoop snd)"), 0);
  render(0.4);
  EXPECT_EQ(eval("(_AudioIsPlaying snd)"), 0);
  EXPECT_EQ(eval("_AudioPlay snd 1; (_AudioIsLoop snd)"), 1);
  render(0.5);
  EXPECT_EQ(eval("(_AudioIsPlaying snd)"), 1);
  EXPECT_NEAR(audiotest::frequency(audiotest::channel(render(0.3), 0), kRate), 440, 10);

  ASSERT_EQ(eval("set snd2 = _CRAudioStream chn \"st\" 22050 AUDIO_16BIT_MONO; 0"), 0);
  EXPECT_EQ(eval("_AudioPlay snd2 1; (_AudioIsLoop snd2)"), 0);
  EXPECT_EQ(eval("_AudioPlay3d snd2 1.0 1; (_AudioIsLoop snd2)"), 1);
  EXPECT_EQ(eval("(_AudioIs3d snd2)"), 1);
}

// One sound plays once, the other loops. After the resume both play, and the loop flags combine to
// 0 * 10 + 1 = 1, so each kept its own.
TEST_F(AudioPluginTest, ResumeRestartsExactlyWhatPausePausedWithItsLoop) {
  ASSERT_TRUE(make("a.wav", tone(0.3), 0, "snd"));
  ASSERT_TRUE(make("b.wav", tone(0.3), 0, "snd2"));
  EXPECT_EQ(eval("_AudioPlay snd 0; _AudioPlay snd2 1; 0"), 0);
  render(0.1);
  EXPECT_EQ(eval("_AudioPauseAllPlayingSounds"), 0);
  EXPECT_EQ(eval("(_AudioIsPlaying snd) + (_AudioIsPlaying snd2)"), 0);
  render(0.02);  // the mixer's last slice before the pause took effect
  EXPECT_LT(audiotest::rms(render(0.1)), 5);
  EXPECT_EQ(eval("_AudioResumeAllPreviouslyPausedSounds"), 0);
  EXPECT_EQ(eval("(_AudioIsPlaying snd) + (_AudioIsPlaying snd2)"), 2);
  EXPECT_EQ(eval("(_AudioIsLoop snd) * 10 + (_AudioIsLoop snd2)"), 1);
  // Longer than the 0.3 s tone: the single play runs out and only the looping sound is left, again
  // 0 * 10 + 1.
  render(0.6);
  EXPECT_EQ(eval("(_AudioIsPlaying snd) * 10 + (_AudioIsPlaying snd2)"), 1);
}

// The sound loops, so it could not have ended by itself; the final 0 comes from the stop, which
// the later resume must not undo.
TEST_F(AudioPluginTest, ASoundStoppedBeforeThePauseStaysStopped) {
  ASSERT_TRUE(make("a.wav", tone(0.3)));
  EXPECT_EQ(eval("_AudioPlay snd 1; _AudioStop snd; _AudioPauseAllPlayingSounds; _AudioResumeAllPreviouslyPausedSounds;"
                 " (_AudioIsPlaying snd)"),
            0);
}

// A play request made while paused is stored with its 3d flag, attenuation and loop flag, and
// starts only on resume. A stop in between removes the stored request, so the result is 1 * 10 + 0
// = 10.
TEST_F(AudioPluginTest, PlayRequestsDuringAPauseWaitForResumeAndStopCancelsThem) {
  ASSERT_TRUE(make("a.wav", tone(0.3), 0, "snd"));
  ASSERT_TRUE(make("b.wav", tone(0.3), 0, "snd2"));
  EXPECT_EQ(eval("_AudioPauseAllPlayingSounds; _AudioPlay3d snd 2.5 1; _AudioPlay snd2 1; _AudioStop snd2;"
                 " (_AudioIsPlaying snd) + (_AudioIsPlaying snd2)"),
            0);
  EXPECT_EQ(eval("_AudioResumeAllPreviouslyPausedSounds; (_AudioIsPlaying snd) * 10 + (_AudioIsPlaying snd2)"), 10);
  EXPECT_EQ(eval("(_AudioIs3d snd) * 10 + (_AudioIsLoop snd)"), 11);
  EXPECT_FLOAT_EQ(sound()->Get3DAttenuation(), 2.5f);
}

// The stored request follows the same rule as a direct _AudioPlay on a stream: it plays but drops
// the loop flag, giving 1 * 10 + 0.
TEST_F(AudioPluginTest, AStreamPlayRequestedDuringAPauseResumesWithoutLoop) {
  ASSERT_EQ(eval("set snd = _CRAudioStream chn \"st\" 22050 AUDIO_16BIT_MONO; 0"), 0);
  EXPECT_EQ(eval("_AudioPauseAllPlayingSounds; _AudioPlay snd 1; _AudioResumeAllPreviouslyPausedSounds;"
                 " (_AudioIsPlaying snd) * 10 + (_AudioIsLoop snd)"),
            10);
}

// The manager keeps two kinds: the effect object's real type, here EAX reverb, and the type that
// was requested. GetEffectType answers the requested one, so it must not be compared with getType
// for a reverb.
TEST_F(AudioPluginTest, AReverbRequestUsesEaxReverbAndRemembersTheKindAsked) {
  EXPECT_EQ(eval("_AudioSetMasterEffect AUDIO_EFFECT_REVERB \"CAVE\""), 0);
  SAudioManager* am = SAudioManager::GetInstance();
  ASSERT_NE(am->GetEffect(), nullptr);
  EXPECT_EQ(am->GetEffect()->getType(), cAudio::EET_EAX_REVERB);
  EXPECT_EQ(am->GetEffectType(), cAudio::EET_REVERB);
  EXPECT_EQ(eval("_AudioSetMasterEffect AUDIO_EFFECT_ECHO nil"), 0);
  EXPECT_EQ(am->GetEffect()->getType(), cAudio::EET_ECHO);
}

// Zero is treated like NIL, so a script cannot silence a band completely through this native; both
// bands read back as 0.1.
TEST_F(AudioPluginTest, FilterVolumesThatAreNilOrZeroBecomeATenth) {
  EXPECT_EQ(eval("_AudioSetMasterFilter AUDIO_FILTER_LOWPASS nil 0.0"), 0);
  SAudioManager* am = SAudioManager::GetInstance();
  EXPECT_FLOAT_EQ(am->GetFilterLow(), 0.1f);
  EXPECT_FLOAT_EQ(am->GetFilterHigh(), 0.1f);
  EXPECT_EQ(am->GetFilter()->getType(), cAudio::EFT_LOWPASS);
  EXPECT_FLOAT_EQ(am->GetFilter()->getHighFrequencyVolume(), 0.1f);
}

// A refused kind leaves the filter or effect object in place with its null type, so GetFilter and
// GetEffect can still be dereferenced afterwards.
TEST_F(AudioPluginTest, KindsTheDeviceLacksLogTheirLineAndAnswerNil) {
  EXPECT_EQ(eval("_AudioSetMasterFilter 7 nil nil"), -999);
  EXPECT_TRUE(log->contains("_AudioSetMasterFilter : This filter is not supported by the device : 7\n")) << log->text();
  EXPECT_EQ(SAudioManager::GetInstance()->GetFilter()->getType(), cAudio::EFT_NULL);
  EXPECT_EQ(eval("_AudioSetMasterEffect 99 \"\""), -999);
  EXPECT_TRUE(log->contains("_AudioSetMasterEffect : This effect is not supported by the device : 99\n"));
  EXPECT_EQ(SAudioManager::GetInstance()->GetEffect()->getType(), cAudio::EET_NULL);
}

TEST_F(AudioPluginTest, ALowPassFilterOnASoundLowersItsHighFrequencies) {
  ASSERT_TRUE(make("noise.wav", audiotest::wav(audiotest::noise(1.0, kRate, 0.5), kRate, 1)));
  EXPECT_EQ(eval("_AudioPlay snd 1"), 0);
  double open = audiotest::highBandEnergy(audiotest::channel(render(0.3), 0));
  EXPECT_EQ(eval("_AudioSetMasterFilter AUDIO_FILTER_LOWPASS 1.0 nil; _AudioEnableSoundFilter snd 1"), 0);
  // Discards the moment in which the change takes effect, so the measured stretch is filtered
  // throughout.
  render(0.05);
  double filtered = audiotest::highBandEnergy(audiotest::channel(render(0.3), 0));
  EXPECT_GT(open, 0);
  EXPECT_LT(filtered, open * 0.5);
  EXPECT_EQ(eval("_AudioEnableSoundFilter snd 0"), 0);
  render(0.05);
  EXPECT_GT(audiotest::highBandEnergy(audiotest::channel(render(0.3), 0)), open * 0.8);
}

// Both a natural end and a stop must call onEnd exactly once.
TEST_F(AudioPluginTest, TheEndCallbackRunsOnceAtTheEndAndOnceOnStop) {
  ASSERT_TRUE(make("short.wav", tone(0.1)));
  EXPECT_EQ(eval("_CBAudioEnd snd @onEnd 1; _AudioPlay snd 0"), 0);
  render(0.3);
  EXPECT_TRUE(runEventsUntil([&] { return eval("ends") == 1; }));
  // Keeps handling events after the count is reached, so that a second, unwanted call would show
  // up.
  runEventsFor(50);
  EXPECT_EQ(eval("ends"), 1);
  EXPECT_EQ(eval("_AudioPlay snd 1; _AudioStop snd"), 0);
  EXPECT_TRUE(runEventsUntil([&] { return eval("ends") == 2; }));
  runEventsFor(50);
  EXPECT_EQ(eval("ends"), 2);
}

// The stop posts the end event, but it is not handled before the sound is destroyed. A second
// sound with its own callback then exists, possibly at the same address; ends staying 0 shows that
// the old event did not reach it either.
TEST_F(AudioPluginTest, ASoundDestroyedWhileItsEndEventWaitsCallsNothing) {
  ASSERT_TRUE(make("short.wav", tone(0.1)));
  EXPECT_EQ(eval("_CBAudioEnd snd @onEnd 1; _AudioPlay snd 0; _AudioStop snd; _DSAudio snd"), 0);
  ASSERT_TRUE(make("other.wav", tone(0.1)));
  EXPECT_EQ(eval("_CBAudioEnd snd @onEnd 1; 0"), 0);
  runEventsFor(100);
  EXPECT_EQ(eval("ends"), 0);
  // snd2 was never set, so this plays NIL and is refused.
  EXPECT_EQ(eval("_AudioPlay snd2 0"), -999);
}

TEST_F(AudioPluginTest, TheHooksPauseAndResumeUnlessTheMachineRunsInTheBackground) {
  ASSERT_TRUE(make("a.wav", tone(0.5)));
  EXPECT_EQ(eval("_AudioPlay snd 1"), 0);
  // With the background flag set, the hook returns before its log line and before touching the
  // manager, which is why the missing line and the playing sound are both checked.
  ZelmBackgroundTask = 1;
  ZelmAudioPauseWindowPlugin(m);
  ZelmBackgroundTask = 0;
  EXPECT_FALSE(log->contains("PauseAllPlayingSounds")) << log->text();
  EXPECT_EQ(eval("(_AudioIsPlaying snd)"), 1);
  ZelmAudioPauseWindowPlugin(m);
  EXPECT_TRUE(log->contains(">> _ZelmPauseWindowPlugin : call PauseAllPlayingSounds\n"));
  EXPECT_EQ(eval("(_AudioIsPlaying snd)"), 0);
  ZelmAudioResumeWindowPlugin(m);
  EXPECT_TRUE(log->contains(">> ZelmResumeWindowPlugin : call ResumeAllPreviouslyPausedSounds\n"));
  EXPECT_EQ(eval("(_AudioIsPlaying snd)"), 1);
}

// Runs the cases in order on one sound, and some depend on an earlier one: _AudioGetMasterVolume
// answers 40 because the NIL just before it was refused without changing the volume. A sound's
// volume of 150 is kept, while the master volume is limited to 0 through 100.
TEST_F(AudioPluginTest, ValuesTravelByTheirConventions) {
  ASSERT_TRUE(make("a.wav", tone(0.5)));
  struct Case {
    const char* expression;
    int expected;
  };
  // Several results are packed into one integer. The cone gives 30 * 10000 + 60 * 100 + 0 =
  // 306000, so its NIL third value reads as 0; the position gives 100 + 20 + 3 + 1 = 124, which
  // proves that no coordinates were swapped.
  const Case cases[] = {
      {"_AudioSetVolume snd nil; _AudioGetVolume snd", 100},
      {"_AudioSetVolume snd 150; _AudioGetVolume snd", 150},
      {"_AudioSetMasterVolume 150; _AudioGetMasterVolume", 100},
      {"_AudioSetMasterVolume (-5); _AudioGetMasterVolume", 0},
      {"_AudioSetMasterVolume 40; _AudioSetMasterVolume nil", -999},
      {"_AudioGetMasterVolume", 40},
      {"_AudioSetPitch snd (0.0 -. 2.0); ftoi (_AudioGetPitch snd)", 1},
      {"_AudioSetPitch snd 0.0; _AudioGetPitch snd", 0},
      {"_AudioSetPitch snd nil; ftoi (_AudioGetPitch snd)", 1},
      {"_AudioSetRolloffFactor snd 3.0; ftoi (_AudioGetRolloffFactor snd)", 3},
      {"_AudioSetCone snd 30 60 nil; let _AudioGetCone snd -> [a b c] in a * 10000 + b * 100 + c", 306000},
      {"_AudioSetCone snd nil 60 nil", -999},
      {"_AudioSetPosition snd [1.0 2.0 3.0] [0.0 0.0 1.0]; let _AudioGetPosition snd -> [[x y z] [a b c]] in"
       " ftoi (x *. 100.0 +. y *. 10.0 +. z +. c)",
       124},
      {"_AudioSetPosition snd [1.0 nil 3.0] [0.0 0.0 1.0]", -999},
      {"_AudioSetListenerPosition [0.0 0.0 0.0] nil", -999},
      {"ftoi ((_AudioGetTotalTime snd) *. 10.0)", 5},
      {"_AudioPlay nil 0", -999},
      {"_AudioFillBuffer snd nil", -999},
      {"_AudioEnableSoundEffect nil 1", -999},
  };
  for (const Case& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
  EXPECT_TRUE(log->contains("ObjAudio NIL\n"));
  EXPECT_TRUE(log->contains("_AudioFillBuffer: ObjAudio or data is NIL\n"));
  EXPECT_TRUE(log->contains("_AudioEnableSoundEffect: ObjAudio or data is NIL\n"));
}

// A state of 2 switches the effect on, unlike the loop flag, where only exactly 1 counts; NIL
// switches it off.
TEST_F(AudioPluginTest, TheEffectStateCountsOneOrMore) {
  ASSERT_TRUE(make("a.wav", tone(0.2)));
  EXPECT_EQ(eval("_AudioSetMasterEffect AUDIO_EFFECT_ECHO nil; _AudioEnableSoundEffect snd 2"), 0);
  EXPECT_TRUE(sound()->GetEffectState());
  EXPECT_EQ(eval("_AudioEnableSoundEffect snd nil"), 0);
  EXPECT_FALSE(sound()->GetEffectState());
}

// Passing NIL for both selects the defaults. A wrong rate would shift the pitch: played at 44100,
// these samples would sound at 882 Hz instead of 440.
TEST_F(AudioPluginTest, AStreamWithoutFrequencyOrFormatPlaysEightBitMonoAt22000) {
  ASSERT_EQ(eval("set snd = _CRAudioStream chn \"st\" nil nil; 0"), 0);
  auto samples = audiotest::sine(440, 0.5, 22000, 0.5);
  std::string bytes;
  // Turns signed 16-bit samples into unsigned 8-bit ones, whose silence is 128: -32768 becomes 0,
  // 0 becomes 128 and 32767 becomes 255.
  for (int16_t v : samples) bytes += static_cast<char>((v >> 8) + 128);
  file("tone.raw", bytes);
  EXPECT_EQ(eval("_AudioFillBuffer snd _getpack _checkpack \"tone.raw\"; _AudioPlay snd 0"), 0);
  auto left = audiotest::channel(render(0.3), 0);
  EXPECT_NEAR(audiotest::frequency(left, kRate), 440, 10);
  EXPECT_GT(audiotest::rms(left), 1000);
  // A stream waits for more data instead of ending.
  render(0.4);
  EXPECT_EQ(eval("(_AudioIsPlaying snd)"), 1);
}

// A 16-bit stereo frame has 4 bytes, so a piece of 1001 bytes holds 250 frames and 1 byte over. If
// that byte were lost or played early, all later samples and channels would be misaligned and
// neither channel would measure 440 Hz.
TEST_F(AudioPluginTest, AStreamKeepsAPartialFrameForTheNextFill) {
  ASSERT_EQ(eval("set snd = _CRAudioStream chn \"st\" 22050 AUDIO_16BIT_STEREO; 0"), 0);
  auto samples = audiotest::sine(440, 0.5, 22050, 0.5, 2);
  std::string bytes(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
  SAudioSound* s = sound();
  // Pieces of odd sizes: a frame split across fills must come out whole.
  for (size_t at = 0; at < bytes.size(); at += 1001) {
    std::string piece = bytes.substr(at, 1001);
    s->FillBuffer(piece.data(), static_cast<unsigned int>(piece.size()));
  }
  EXPECT_EQ(eval("_AudioPlay snd 0"), 0);
  auto out = render(0.3);
  EXPECT_NEAR(audiotest::frequency(audiotest::channel(out, 0), kRate), 440, 10);
  EXPECT_NEAR(audiotest::frequency(audiotest::channel(out, 1), kRate), 440, 10);
}

// At 8000 one-byte frames a second, each fill adds exactly one second of silence. The 32 fills
// exceed the thirty-second limit more than once, yet the line may appear a single time.
TEST_F(AudioPluginTest, AStreamDropsItsOldestAudioBeyondThirtySecondsAndSaysSoOnce) {
  ASSERT_EQ(eval("set snd = _CRAudioStream chn \"st\" 8000 AUDIO_8BIT_MONO; 0"), 0);
  std::string second(8000, static_cast<char>(128));
  SAudioSound* s = sound();
  for (int i = 0; i < 32; i++) s->FillBuffer(second.data(), static_cast<unsigned int>(second.size()));
  std::string text = log->text();
  const std::string line = "_AudioFillBuffer: stream buffer full, oldest audio dropped\n";
  size_t first = text.find(line);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(line, first + 1), std::string::npos);
}

// Covers content that is no audio, a file cut inside its header, one cut inside its samples, and a
// missing file.
TEST_F(AudioPluginTest, FilesThatAreNotSoundsGiveNilWithoutACrash) {
  EXPECT_FALSE(make("text.wav", "just some words, not a sound"));
  EXPECT_TRUE(log->contains("SAudioSound Failed : " + folder_.at("text.wav") + " ")) << log->text();
  EXPECT_TRUE(log->contains("_CRAudio : Sound object creation failed. > name s and path " + folder_.at("text.wav")));
  EXPECT_TRUE(log->contains("CAudio log WARNING from AudioManager: Failed to create Audio Source (s): " +
                            folder_.at("text.wav") + " is not WAV or Ogg Vorbis audio\n"));
  std::string whole = tone(0.5);
  EXPECT_FALSE(make("header.wav", whole.substr(0, 30)));
  // A data chunk cut short plays what it holds.
  ASSERT_TRUE(make("cut.wav", whole.substr(0, whole.size() / 2)));
  // With the usual 44-byte header the whole file has 44144 bytes. Half is 22072, leaving 22028
  // bytes of samples; at 88200 bytes a second that is 0.2497 s, which ftoi cuts to 24.
  EXPECT_EQ(eval("ftoi ((_AudioGetTotalTime snd) *. 100.0)"), 24);
  // AddSound answers an object even when loading fails, not null. It is invalid and belongs to the
  // caller, hence the delete.
  SAudioSound* missing = SAudioManager::GetInstance()->AddSound("m", folder_.at("missing.wav"), false);
  EXPECT_FALSE(missing->IsValid());
  delete missing;
  EXPECT_TRUE(log->contains("SAudioSound Failed : " + folder_.at("missing.wav") + " "));
}

// Needs an ffmpeg with libvorbis on the command path to make the file. Adding 0.5 before ftoi
// rounds the length to the nearest tenth, since encoding may change it slightly.
TEST_F(AudioPluginTest, OggVorbisPlaysLikeWavAndACutFileDoesNotCrash) {
  std::string wavPath = folder_.at("tone.wav");
  std::ofstream(wavPath, std::ios::binary) << tone(1.0);
  std::string oggPath = folder_.at("tone.ogg");
  ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -i " + wavPath + " -c:a libvorbis " + oggPath).c_str()), 0);
  std::ifstream in(oggPath, std::ios::binary);
  std::string ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(make("tone.ogg", ogg, 1));
  EXPECT_EQ(eval("ftoi ((_AudioGetTotalTime snd) *. 10.0 +. 0.5)"), 10);
  EXPECT_EQ(eval("_AudioPlay snd 0"), 0);
  auto left = audiotest::channel(render(0.5), 0);
  EXPECT_NEAR(audiotest::frequency(left, kRate), 440, 10);
  EXPECT_GT(audiotest::rms(left), 1000);
  // Either outcome is accepted for the half file: refused at creation, or created and then played
  // past the point where its data ends.
  if (make("half.ogg", ogg.substr(0, ogg.size() / 2), 0, "snd2")) {
    EXPECT_EQ(eval("_AudioPlay snd2 0"), 0);
    render(1.0);
  }
}

// A last argument of 0 seeks to an absolute time, 1 seeks relative to the current one: 0.5, then
// 0.5 + 0.2 = 0.7. Nothing is rendered in between, so playback itself adds no time.
TEST_F(AudioPluginTest, ASeekMovesTheCurrentTime) {
  ASSERT_TRUE(make("a.wav", tone(1.0)));
  EXPECT_EQ(eval("_AudioPlay snd 0; _AudioSeek snd 0.5 0; ftoi ((_AudioGetCurrentTime snd) *. 10.0 +. 0.5)"), 5);
  EXPECT_EQ(eval("_AudioSeek snd 0.2 1; ftoi ((_AudioGetCurrentTime snd) *. 10.0 +. 0.5)"), 7);
  EXPECT_EQ(eval("(_AudioIsPlaying snd)"), 1);
}

// The listener sits at the origin facing negative z, which puts positive x on its right. The
// second half plays the same sound without 3d, so that position does not affect the volume ratio.
TEST_F(AudioPluginTest, A3dSoundOnTheRightIsLouderOnTheRightAndHalfVolumeIsHalfTheAmplitude) {
  ASSERT_TRUE(make("a.wav", tone(1.0)));
  EXPECT_EQ(eval("_AudioSetListenerPosition [0.0 0.0 0.0] [0.0 0.0 (0.0 -. 1.0)];"
                 " _AudioSetPosition snd [5.0 0.0 0.0] [0.0 0.0 0.0]; _AudioPlay3d snd 1.0 0"),
            0);
  render(0.05);
  auto out = render(0.3);
  double left = audiotest::rms(audiotest::channel(out, 0)), right = audiotest::rms(audiotest::channel(out, 1));
  EXPECT_GT(right, 2 * left) << left << " " << right;
  EXPECT_EQ(eval("_AudioIs3d snd"), 1);

  // Looped because the renders that follow add up to 1.05 s, more than the 1.0 s tone; otherwise
  // the final silence could come from the tone ending.
  EXPECT_EQ(eval("_AudioPlay snd 1"), 0);
  render(0.05);
  double full = audiotest::rms(audiotest::channel(render(0.3), 0));
  EXPECT_EQ(eval("_AudioSetVolume snd 50"), 0);
  render(0.05);
  double half = audiotest::rms(audiotest::channel(render(0.3), 0));
  EXPECT_NEAR(half / full, 0.5, 0.05);
  EXPECT_EQ(eval("_AudioSetMasterVolume 0"), 0);
  render(0.05);
  EXPECT_LT(audiotest::rms(render(0.3)), 5);
}

// The second mute finds the volume already at 0; if it stored that as the value to restore,
// unmuting would stay silent.
TEST_F(AudioPluginTest, MutingTwiceThenUnmutingBringsBackTheVolumeFromBeforeTheFirstMute) {
  SAudioManager* am = SAudioManager::GetInstance();
  am->SetMasterVolume(0.6f);
  am->SetMuted(true);
  am->SetMuted(true);
  EXPECT_FLOAT_EQ(am->GetMasterVolume(), 0.0f);
  am->SetMuted(false);
  EXPECT_FLOAT_EQ(am->GetMasterVolume(), 0.6f);
  am->ToggleMute();
  EXPECT_TRUE(am->IsMuted());
  am->ToggleMute();
  EXPECT_FLOAT_EQ(am->GetMasterVolume(), 0.6f);
}

// Once off the list of valid sounds, a sound is refused by the natives, and RemoveSound neither
// releases nor deletes it, so the pointer stays usable here.
TEST_F(AudioPluginTest, ARemovalOfAnUnregisteredSoundDoesNothing) {
  ASSERT_TRUE(make("a.wav", tone(0.2)));
  SAudioManager* am = SAudioManager::GetInstance();
  SAudioSound* s = sound();
  am->RemoveValidSound(s);
  am->RemoveSound(s);  // not registered: left alone
  EXPECT_TRUE(s->IsValid());
  EXPECT_EQ(eval("_AudioPlay snd 0"), -999);
  // Registers the sound again, so that playing works and its destroy callback's RemoveSound will
  // act on it.
  am->AddValidSound(s);
  EXPECT_EQ(eval("_AudioPlay snd 0"), 0);
}

// The rebuild must carry over the requested effect kind, both filter volumes and the sound's own
// filter switch, because it replaces the filter object.
TEST_F(AudioPluginTest, ADeviceChangeRebuildsTheEffectAndFilterAndTheirRouting) {
  ASSERT_TRUE(make("a.wav", tone(0.2)));
  EXPECT_EQ(eval("_AudioSetMasterEffect AUDIO_EFFECT_REVERB \"CAVE\"; _AudioSetMasterFilter AUDIO_FILTER_HIGHPASS 0.3 0.4;"
                 " _AudioEnableSoundFilter snd 1"),
            0);
  SAudioManager* am = SAudioManager::GetInstance();
  // Kept only to compare addresses; after the rebuild it must not be dereferenced.
  cAudio::IFilter* before = am->GetFilter();
  am->onDeviceChange();  // as the kit's thread reports it: the rebuild runs as a posted event
  EXPECT_TRUE(runEventsUntil([&] { return am->GetFilter() != before; }));
  EXPECT_EQ(am->GetFilter()->getType(), cAudio::EFT_HIGHPASS);
  EXPECT_FLOAT_EQ(am->GetFilter()->getLowFrequencyVolume(), 0.3f);
  EXPECT_EQ(am->GetEffect()->getType(), cAudio::EET_EAX_REVERB);
  EXPECT_EQ(am->GetEffectType(), cAudio::EET_REVERB);
  EXPECT_TRUE(sound()->GetFilterState());
}

// Kill releases the audio behind a live sound but leaves the C++ object, since the Zelm object
// still refers to it. That is why IsValid can still be called, and why playing is refused instead
// of failing. _DSAudio then reaches destroyAudioObj, which takes the orphan and deletes it.
TEST_F(AudioPluginTest, UnloadingReleasesLiveSoundsAndTheirObjectsFreeThemAfterwards) {
  ASSERT_TRUE(make("a.wav", tone(0.2)));
  EXPECT_EQ(eval("_AudioPlay snd 1"), 0);
  SAudioSound* s = sound();
  SAudioManager::Kill();
  EXPECT_EQ(SAudioManager::GetInstance(), nullptr);  // no use brings it back during shutdown
  EXPECT_FALSE(s->IsValid());
  EXPECT_EQ(eval("_AudioPlay snd 0"), -999);
  EXPECT_EQ(eval("_DSAudio snd"), 0);
  EXPECT_FALSE(SAudioManager::TakeOrphan(s));  // freed by its destroy callback
  // Kill leaves no manager, and GetInstance does not create one, so it is opened again before
  // TearDown.
  SAudioManager::Open();
}

}  // namespace

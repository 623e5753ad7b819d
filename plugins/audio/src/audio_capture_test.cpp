// Capture from a PulseAudio server of the test's own: a null sink plays a 1000 Hz tone (paplay)
// and its monitor is the default capture source. OpenAL chooses its backends once per process, so
// the checks run in a fresh child process (gtest's threadsafe death-test style re-runs the test).
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio_measures.h"
#include "plugin_fixture.h"
#include "testsupport/temp_folder.h"

// The parent process starts a PulseAudio server and a tone player and publishes the server's
// address in environment variables. EXPECT_EXIT then runs the test again in a child, whose SetUp
// finds ZELM_TEST_PULSE_SERVER and does not start a second server. The child opens, starts, reads
// and stops the capture through script expressions, measures the tone's frequency and compares the
// logged device names with the ones opened. Its result travels back as the exit code, 0 only when
// no check failed.
extern char** environ;

namespace {

// Returns -1 if the program cannot be started. The child gets `environ` as it is at the time of
// the call, so setenv() must come before spawn().
pid_t spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

// The guard matters: kill() with 0 or -1 would signal the process group or every process it may
// reach. Waiting avoids a zombie, and the reset to -1 makes a second call do nothing.
void end(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

class AudioCaptureTest : public PluginTest {
 protected:
  void SetUp() override {
    // The child inherits the server the parent started.
    if (!std::getenv("ZELM_TEST_PULSE_SERVER")) startServer();
    // A failed ASSERT in startServer() returns from that function only, so SetUp has to stop here
    // itself.
    if (HasFatalFailure()) return;
    boot("audio");
    ASSERT_EQ(compile("typeof chn = Chn;;\ntypeof inp = ObjAudioInput;;\n"
                      "fun unplugged() = set chn = _openchannel nil nil nil; 0;;\n"),
              0);
    ASSERT_EQ(evaluate("unplugged"), 1);
  }
  void TearDown() override {
    evaluate("_killchannel chn");
    PluginTest::TearDown();
    // The player and the server end after the plugin that was using them. In the child both pids
    // are still -1, so it leaves the parent's processes alone.
    end(player_);
    end(server_);
  }

  void startServer() {
    std::string dir = folder_.path();
    std::string socket = dir + "/native";
    // Keeps PulseAudio's files and runtime folder inside the temporary folder, away from the
    // user's own server.
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    server_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                     "--load=module-null-sink sink_name=zelm_sink",
                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
    ASSERT_GT(server_, 0);
    std::string server = "unix:" + socket;
    setenv("PULSE_SERVER", server.c_str(), 1);
    bool ready = false;
    // Tries for about 10 s, 100 times 100 ms. pactl fails until the server answers, and the call
    // that succeeds has also set the default source.
    for (int i = 0; i < 100 && !ready; i++) {
      ready = std::system("pactl set-default-source zelm_sink.monitor >/dev/null 2>&1") == 0;
      if (!ready) usleep(100000);
    }
    ASSERT_TRUE(ready) << "the PulseAudio server did not start";
    std::string tone = dir + "/tone.wav";
    // The 20 s of tone must outlast the child's start and its capture loop, which sleeps at most
    // 100 times 30 ms, or 3 s.
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + tone + " synth 20 sine 1000 vol 0.5").c_str()), 0);
    player_ = spawn({"paplay", "--device=zelm_sink", tone});
    ASSERT_GT(player_, 0);
    // Restricts OpenAL Soft to its PulseAudio backend; it must be in the environment before the
    // child opens a device.
    setenv("ALSOFT_DRIVERS", "pulse", 1);
    // Set last, after the checks above, so its presence means that server and player were started.
    setenv("ZELM_TEST_PULSE_SERVER", server.c_str(), 1);
  }

  // -1000 stands for a failed evaluation and -999 for nil, both apart from the 0 and 1 that the
  // checks expect.
  int eval(const std::string& expression) {
    if (evaluate(expression) != 1) return -1000;
    return result() == NIL ? -999 : OTOI(result());
  }

  TempFolder folder_;
  pid_t server_ = -1, player_ = -1;
};

// In the child: every failed check is printed and makes the exit code non-zero.
int checkCapture(const std::function<int(const std::string&)>& eval,
                 const std::function<std::string()>& text, const std::function<bool(const std::string&)>& logged) {
  int failures = 0;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) {
      std::fprintf(stderr, "capture check failed: %s\n", what.c_str());
      failures++;
    }
  };
  check(eval("set inp = _CRAudioInput chn nil 16000 AUDIO_16BIT_MONO; if inp == nil then 0 else 1") == 1, "open");
  check(logged("Audio capture initialized device.\n"), "initialized line");
  check(eval("_AudioGetCaptureBuffer inp") == -999, "a device never started gives nil");
  check(eval("_AudioStartCapture inp") == 0, "start");
  std::string pcm;
  // 32000 bytes are 16000 samples of 16 bits, one second at 16 kHz. The loop ends there, or after
  // 100 rounds.
  for (int i = 0; i < 100 && pcm.size() < 32000; i++) {
    usleep(30000);
    pcm += text();
  }
  // The division drops an odd last byte, and the copy below uses the rounded size.
  std::vector<int16_t> samples(pcm.size() / 2);
  std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
  double hz = audiotest::frequency(samples, 16000);
  check(samples.size() >= 8000, "captured " + std::to_string(samples.size()) + " samples");
  check(hz > 980 && hz < 1020, "frequency " + std::to_string(hz));
  check(eval("_AudioStopCapture inp") == 0, "stop");
  check(eval("set inp = _CRAudioInput chn 99 16000 AUDIO_16BIT_MONO; if inp == nil then 0 else 1") == 1,
        "an index beyond the list opens a device");
  return failures;
}

// The name a line of the log gives after `prefix`, up to the line's end or " [DEFAULT]".
std::string nameAfter(const std::string& text, size_t at, const std::string& prefix) {
  size_t start = at + prefix.size();
  size_t stop = text.find('\n', start);
  std::string name = text.substr(start, stop - start);
  const std::string tag = " [DEFAULT]";
  if (name.size() > tag.size() && name.compare(name.size() - tag.size(), tag.size(), tag) == 0)
    name.resize(name.size() - tag.size());
  return name;
}

// The first open took the device listed as the default, the second (index 99) device 0.
int openedAsListed(const std::string& text) {
  const std::string device = "Audio capture device : ", open = "Audio capture initialize device : ";
  size_t def = text.find("[DEFAULT]\n");
  size_t zero = text.find(device + "0 - ");
  size_t first = text.find(open), second = text.rfind(open);
  // Equal positions cover two cases: no open line, where both are npos, and a single one.
  if (def == std::string::npos || zero == std::string::npos || first == second) {
    std::fprintf(stderr, "capture check failed: the device lines are missing\n");
    return 1;
  }
  // Searching backwards from the tag finds the start of the line that carries it.
  size_t defLine = text.rfind(device, def);
  std::string defName = nameAfter(text, text.find(" - ", defLine) + 3 - 0, "");
  int failures = 0;
  if (nameAfter(text, first, open) != defName) {
    std::fprintf(stderr, "capture check failed: the default \"%s\" was not opened\n", defName.c_str());
    failures++;
  }
  if (nameAfter(text, second, open) != nameAfter(text, zero, device + "0 - ")) {
    std::fprintf(stderr, "capture check failed: device 0 was not opened for index 99\n");
    failures++;
  }
  return failures;
}

TEST_F(AudioCaptureTest, TheDefaultDeviceCapturesTheToneAndABadIndexOpensDeviceZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failures = checkCapture(
            [this](const std::string& e) { return eval(e); },
            [this]() { return evaluate("_AudioGetCaptureBuffer inp") == 1 ? (result() == NIL ? "" : resultString()) : ""; },
            [this](const std::string& line) { return log->contains(line); });
        failures += openedAsListed(log->text());
        std::fflush(stderr);
        _exit(failures == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

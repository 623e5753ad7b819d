// The media player's queues and clocks, and opens of files that hold no playable media (also run
// under AddressSanitizer): each ends in the loaded event with 0 and its log line.
#include "media_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "toolkit_fixture.h"

namespace {

// The caller owns the packet until a queue's Push takes it. EXPECT is used because an ASSERT
// cannot return from a function that has a result.
AVPacket* packetOf(int size) {
  AVPacket* p = av_packet_alloc();
  EXPECT_EQ(av_new_packet(p, size), 0);
  return p;
}

TEST(MediaPacketQueue, BoundedByPayloadBytesWithMarkersUncounted) {
  MediaPlayer::PacketQueue queue(100);
  // The division comes first: 100 / 100 * 5 = 5, and for the player's audio queue 1638400 / 100 *
  // 5 = 81920 bytes.
  EXPECT_EQ(queue.FillThreshold(), 5u);
  EXPECT_TRUE(queue.Push(packetOf(60)));
  EXPECT_TRUE(queue.Push(packetOf(60)));  // below the maximum before the push: taken
  AVPacket* refused = packetOf(1);
  EXPECT_FALSE(queue.Push(refused));
  // A refused push leaves the packet with the caller, who has to free it.
  av_packet_free(&refused);
  EXPECT_EQ(queue.Size(), 120u);
  AVPacket* first = queue.Pop();
  EXPECT_EQ(first->size, 60);
  av_packet_free(&first);
  EXPECT_EQ(queue.Size(), 60u);

  AVPacket* flush = av_packet_alloc();
  flush->data = MediaPlayer::FLUSH_DATA;
  flush->pts = 2000;
  // The 60 bytes still queued are dropped and the marker alone remains, which adds nothing to the
  // size.
  queue.Flush(flush);
  EXPECT_EQ(queue.Size(), 0u);
  AVPacket* marker = queue.Pop();
  EXPECT_EQ(marker->data, MediaPlayer::FLUSH_DATA);
  EXPECT_EQ(marker->pts, 2000);
  EXPECT_EQ(queue.TryPop(), nullptr);
  // The marker's data points at a static array, not at a payload of its own, so it is detached
  // before the packet is freed.
  marker->data = nullptr;
  av_packet_free(&marker);
}

TEST(MediaPacketQueue, PopWaitsForAPushFromAnotherThread) {
  MediaPlayer::PacketQueue queue(1000);
  // Whichever thread runs first, the result is the same: Pop either finds the packet or blocks
  // until it is pushed.
  std::thread pusher([&] { queue.Push(packetOf(10)); });
  AVPacket* p = queue.Pop();
  pusher.join();
  EXPECT_EQ(p->size, 10);
  av_packet_free(&p);
}

TEST(MediaClock, HeldWhilePausedAndResetKeepsWhetherItRuns) {
  MediaPlayer::Clock clock;
  EXPECT_TRUE(clock.IsPaused());
  clock.Reset(1500);
  // An exact value can be expected here because Reset sets the time without starting a held clock.
  EXPECT_EQ(clock.Get(), 1500);
  clock.Resume();
  EXPECT_FALSE(clock.IsPaused());
  // Once the clock runs, the system time moves it on, so only a lower bound holds.
  EXPECT_GE(clock.Get(), 1500);
  clock.Pause();
  int64_t held = clock.Get();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(clock.Get(), held);
  clock.Reset(0);
  EXPECT_TRUE(clock.IsPaused());
  EXPECT_EQ(clock.Get(), 0);
}

// Gives each test a temporary directory of its own, made after the base fixture is set up and
// removed before that is torn down.
class MediaOpenTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/zelm-media-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::system(("rm -rf '" + dir_ + "'").c_str());
    ToolkitTest::TearDown();
  }
  std::string file(const std::string& name, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return dir_ + "/" + name;
  }
  // Opens and waits (bounded) for the open thread to post its event; true when it did.
  static bool openAndWait(MediaPlayer& player, const std::string& path) {
    player.Open(path);
    // At most 1000 steps of 10 ms, so an open that hangs fails the test after about 10 seconds.
    for (int i = 0; i < 1000 && player.IsOpening(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !player.IsOpening();
  }
  std::string dir_;
};

TEST_F(MediaOpenTest, UnplayableFilesCloseThePlayerWithTheirLines) {
  std::string media = dir_ + "/av.mp4";  // its index comes last: a cut file has none
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=64x48:rate=25:duration=1 "
                         "-c:v libx264 -pix_fmt yuv420p '" + media + "'").c_str()),
            0);
  std::ifstream in(media, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A fixed seed makes the noise the same bytes in every run.
  std::mt19937 random(7);
  std::string noise(65536, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    std::string path;
    const char* line;
  };
  // The first three can be opened as files and fail when FFmpeg looks for a container; the
  // directory and the missing path fail before that, with another line.
  const Case cases[] = {
      {file("cut.mp4", whole.substr(0, 600)), "Open input error: "},
      {file("noise.bin", noise), "Open input error: "},
      {file("empty.mkv", ""), "Open input error: "},
      {dir_, "Could not open file "},
      {dir_ + "/missing.mkv", "Could not open file "},
  };
  for (const Case& c : cases) {
    MediaPlayer player;
    // The search starts after the lines already logged, so that an earlier case's line cannot
    // satisfy this one.
    int from = static_cast<int>(log->messages().size());
    ASSERT_TRUE(openAndWait(player, c.path)) << c.path;
    EXPECT_GE(messageIndex(c.line, from), 0) << c.path << "\n" << log->text();
    EXPECT_FALSE(player.IsReady()) << c.path;
    EXPECT_FALSE(player.Play(-1)) << c.path;
    // -1 is also what IsLiveStream tests for, so a closed player reads as a live stream.
    EXPECT_EQ(player.GetLength(), -1) << c.path;
    EXPECT_TRUE(player.GetFrame().empty()) << c.path;
  }
  // The same media uncut does open, which shows that the cut case fails because of its missing
  // end.
  MediaPlayer good;
  ASSERT_TRUE(openAndWait(good, media));
  EXPECT_TRUE(good.IsReady());
  EXPECT_TRUE(good.HasVideo());
  int w = 0, h = 0;
  EXPECT_TRUE(good.GetSize(w, h));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
}

TEST_F(MediaOpenTest, ANewOpenReplacesOneThatIsStillRunning) {
  MediaPlayer player;
  std::string noise = file("noise.bin", std::string(4096, 'x'));
  player.Open(noise);
  // The second open is requested without waiting for the first, so the final state and the
  // expected line must come from the missing file, however far the first one got.
  ASSERT_TRUE(openAndWait(player, dir_ + "/missing.mkv"));
  EXPECT_FALSE(player.IsReady());
  EXPECT_TRUE(logged("Could not open file "));
}

// Waits, bounded, for `done`; true when it came.
template <typename Done>
bool within(int ms, Done done) {
  // A wait of 200 ms makes 40 rounds of 5 ms. `done` is called once more for the result, so a
  // predicate with side effects, such as pulling audio, runs them again there.
  for (int i = 0; i < ms / 5 && !done(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

TEST_F(MediaOpenTest, PlaysPullsSeeksWhilePausedAndStopsAMediaWithAudio) {
  std::string media = dir_ + "/av.mkv";
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=64x48:rate=25:duration=2 "
                         "-f lavfi -i sine=sample_rate=8000:duration=2 -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le '" +
                         media + "'")
                            .c_str()),
            0);
  MediaPlayer player;
  // Set before Play, because DecodingThread starts the audio thread only if a resampler exists
  // when the run begins.
  player.SetAudioFormat(MediaPlayer::AUDIO_8BIT_MONO, 8000);
  ASSERT_TRUE(openAndWait(player, media));
  ASSERT_TRUE(player.HasAudio());
  ASSERT_TRUE(player.Play(-1));
  EXPECT_EQ(player.GetState(), 1);
  // Pictures follow the audio pulls; one byte per sample in this format.
  std::vector<uint8_t> buffer(65535);
  size_t pulled = 0;
  // The pull belongs inside the loop: the ring holds 10 frames and a full one stops AudioThread,
  // while VideoThread times its pictures by the audio clock.
  EXPECT_TRUE(within(5000, [&] {
    int n = player.GetAudioThreaded(buffer.data(), static_cast<int>(buffer.size()));
    pulled += static_cast<size_t>(std::max(n, 0));
    return player.IsUpdated() && pulled > 0;
  }));
  cv::Mat picture(48, 64, CV_8UC3, cv::Scalar::all(0));
  EXPECT_TRUE(player.GetFrame(picture));
  EXPECT_FALSE(player.IsUpdated());

  ASSERT_TRUE(player.Pause());
  EXPECT_EQ(player.GetState(), 2);
  EXPECT_EQ(player.GetAudioThreaded(buffer.data(), static_cast<int>(buffer.size())), 0);
  // The new time reads back at once, but the picture has to be decoded first. At 25 pictures a
  // second, a seek to 1000 ms that lands on a key picture at 0 decodes and drops 25 pictures.
  // ShowPicture publishes before it holds, so the picture arrives although the player stays
  // paused.
  player.SetCurrentTime(1000);
  EXPECT_EQ(player.GetCurrentTime(), 1000);
  EXPECT_TRUE(within(20000, [&] { return player.IsUpdated(); }));
  EXPECT_EQ(player.GetState(), 2);
  cv::Mat delivered = player.GetFrame();
  EXPECT_EQ(delivered.cols, 64);
  EXPECT_EQ(delivered.rows, 48);
  ASSERT_TRUE(player.Play(-1));
  // The format changes while AudioThread may be converting; audioMutex_ keeps the resampler from
  // being replaced in the middle of a conversion.
  player.SetAudioFormat(MediaPlayer::AUDIO_16BIT_STEREO, 44100);
  // The predicate never holds, so this just keeps pulling for 200 ms in the new format.
  within(200, [&] {
    player.GetAudioThreaded(buffer.data(), static_cast<int>(buffer.size()));
    return false;
  });
  player.Stop();
  EXPECT_EQ(player.GetState(), 0);
  // A capacity smaller than any frame drops each frame it meets and pulls nothing.
  ASSERT_TRUE(player.Play(-1));
  int most = 0;
  within(300, [&] {
    most = std::max(most, player.GetAudioThreaded(buffer.data(), 1));
    return false;
  });
  EXPECT_EQ(most, 0);
}

TEST_F(MediaOpenTest, TheGlobalPausePausesPlayersAndItsEndStartsEveryOpenOne) {
  std::string media = dir_ + "/v.mkv";
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=64x48:rate=25:duration=3 "
                         "-c:v libx264 -pix_fmt yuv420p '" + media + "'")
                            .c_str()),
            0);
  // `empty` never opens anything, so it shows that ending the global pause starts only players
  // that have a media.
  MediaPlayer playing, stopped, empty;
  ASSERT_TRUE(openAndWait(playing, media));
  ASSERT_TRUE(openAndWait(stopped, media));
  ASSERT_TRUE(playing.Play(-1));
  MediaPlayer::SetGlobalPause(true);
  // The states seen in these tests are 0 for stopped, 1 for playing and 2 for paused.
  EXPECT_EQ(playing.GetState(), 2);
  EXPECT_EQ(stopped.GetState(), 0);
  MediaPlayer::SetGlobalPause(true);  // already paused: nothing changes
  EXPECT_EQ(playing.GetState(), 2);
  MediaPlayer::SetGlobalPause(false);
  EXPECT_EQ(playing.GetState(), 1);
  EXPECT_EQ(stopped.GetState(), 1);
  EXPECT_EQ(empty.GetState(), 0);
}

}  // namespace

// Camera inputs on the file seam and on capture doubles: the one-time hand-off, size negotiation,
// failed reads, destruction during a read, snapshots and the device list.
#include "camera_input.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "capture_double_test.h"
#include "camera_test_media.h"
#include "toolkit_fixture.h"

namespace {

// Checks the cameras two ways: real video files chosen through an environment variable, and a
// scripted source whose reads the test releases one by one. The fixture holds the script's state,
// which the camera's grab thread and the test both use, so most waits poll a condition instead of
// sleeping. Tests that need exact control push frames, wait on the read counter and then ask the
// camera for its image. A scripted camera must see its reads end before it is destroyed on the
// test's own thread, because destruction waits for the read in progress.
bool exists(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0;
}

class CameraInputTest : public ToolkitTest {
 protected:
  // The first call to cameraMedia() builds the videos for the whole program. Its directory stays
  // empty when no temporary folder could be made, and the test then stops here.
  void SetUp() override {
    ToolkitTest::SetUp();
    ASSERT_FALSE(cameraMedia().dir.empty());
  }
  void TearDown() override {
    // The environment belongs to the process, so a list of files left set would reach the next
    // test.
    unsetenv("ZELM_CAMERA_FILES");
    ToolkitTest::TearDown();
  }
  // Taken before an action and given to messageIndex as the start of the search, so that an equal
  // line logged earlier cannot satisfy the check.
  int mark() const { return static_cast<int>(log->messages().size()); }
  static void useFiles(const std::string& files) { setenv("ZELM_CAMERA_FILES", files.c_str(), 1); }

  // A camera over a fresh double, opened (and so grabbing) unless the double refuses.
  std::unique_ptr<CameraInputOpenCV> doubled(bool open = true) {
    // The double shares `state` with the test, which can therefore feed it while the camera runs
    // and still inspect it after the camera is gone.
    auto camera = std::make_unique<CameraInputOpenCV>(0, std::make_unique<CaptureDouble>(state));
    if (open) EXPECT_TRUE(camera->Initialize());
    return camera;
  }
  // Ends the double's reads first, so that the camera's thread can stop.
  void destroy(std::unique_ptr<CameraInputOpenCV>& camera) {
    // With no step queued, the double's read blocks until end() is called. Resetting the camera
    // first would wait for that read on the very thread that should end it.
    state->end();
    camera.reset();
  }
  cv::Mat firstFrame(CameraInputOpenCV& camera) {
    cv::Mat frame;
    // The assignment inside the condition keeps the frame that ended the polling. It counts as
    // handed out, so the camera will not give it again; after a timeout the result is empty.
    EXPECT_TRUE(eventually([&] { return !(frame = camera.UpdateImage()).empty(); }));
    return frame;
  }

  // Replaced by a fresh object where a test runs several cameras, since end() is permanent for a
  // state.
  std::shared_ptr<DoubleState> state = std::make_shared<DoubleState>();
};

TEST_F(CameraInputTest, EachFrameIsHandedOutOnce) {
  useFiles(cameraMedia().slow);
  CameraInputOpenCV camera(0);
  ASSERT_TRUE(camera.Initialize());
  cv::Mat frame = firstFrame(camera);
  EXPECT_EQ(frame.size(), cv::Size(640, 480));
  EXPECT_EQ(frame.type(), CV_8UC3);
  // The slow file delivers one frame a second: nothing new can have come.
  EXPECT_TRUE(camera.UpdateImage().empty());
}

TEST_F(CameraInputTest, FileCameraStartsAgainAfterTheLastFrame) {
  useFiles(cameraMedia().brief);
  CameraInputOpenCV camera(0);
  ASSERT_TRUE(camera.Initialize());
  int frames = 0;
  EXPECT_TRUE(eventually([&] {
    if (!camera.UpdateImage().empty()) frames++;
    // The file holds three frames, so eight need two restarts: 3 + 3 + 2. Each frame is handed out
    // once, so repeated polling cannot inflate the count.
    return frames >= 8;
  }));
  EXPECT_EQ(camera.GetWidth(), 64);
}

TEST_F(CameraInputTest, FileCameraKeepsItsOwnSize) {
  useFiles(cameraMedia().moving);
  CameraInputOpenCV camera(0);
  ASSERT_TRUE(camera.Initialize());
  for (auto [w, h] : {std::pair{320, 240}, std::pair{0, 480}}) {
    // Both passes expect the same log line, so the second would pass on the first one's message
    // without a new mark.
    int from = mark();
    camera.SetSize(w, h);
    EXPECT_GE(messageIndex("CameraInputOpenCV::SetSize: Creating output buffer with size 640x480", from), 0);
    EXPECT_EQ(camera.GetWidth(), 640);
    EXPECT_EQ(camera.GetHeight(), 480);
  }
  EXPECT_EQ(firstFrame(camera).size(), cv::Size(640, 480));
}

TEST_F(CameraInputTest, ZeroSizeAsksTheDeviceNothing) {
  // Reads fail at once, so that resizing never waits for a frame that will not come.
  state->ended = true;
  state->size = {1280, 720};
  auto camera = doubled();
  // Initialize has already asked the device for a size; clearing leaves only what SetSize asks.
  state->asked.clear();
  int from = mark();
  camera->SetSize(0, 480);
  EXPECT_TRUE(state->asked.empty());
  EXPECT_GE(messageIndex("CameraInputOpenCV::SetSize: Creating output buffer with size 1280x720", from), 0);
  // The double refuses every property and keeps reporting 1280x720, so the camera's width comes
  // from the device and not from the request.
  EXPECT_EQ(camera->GetWidth(), 1280);
  camera->SetSize(320, 240);
  std::vector<std::pair<int, double>> asked = {{cv::CAP_PROP_FRAME_WIDTH, 320}, {cv::CAP_PROP_FRAME_HEIGHT, 240}};
  EXPECT_EQ(state->asked, asked);
  destroy(camera);
}

TEST_F(CameraInputTest, UnopenedCameraKeepsTheSizeForLater) {
  state->ended = true;
  auto camera = doubled(false);
  camera->SetSize(320, 240);
  EXPECT_EQ(camera->GetWidth(), 0);
  EXPECT_EQ(camera->GetHeight(), 0);
  // Taking an image from a camera that was never opened throws, whereas the size getters answer 0
  // and a snapshot answers false.
  EXPECT_THROW(camera->UpdateImage(), std::logic_error);
  EXPECT_FALSE(camera->TakeSnapshot(cameraMedia().dir + "/never.png"));
  // The stored size is the first one asked of the device once it opens.
  ASSERT_TRUE(camera->Initialize());
  // Stops the test before the two entries are indexed if fewer requests were recorded.
  ASSERT_GE(state->asked.size(), 2u);
  EXPECT_EQ(state->asked[0], std::make_pair(int(cv::CAP_PROP_FRAME_WIDTH), 320.0));
  EXPECT_EQ(state->asked[1], std::make_pair(int(cv::CAP_PROP_FRAME_HEIGHT), 240.0));
  destroy(camera);
}

TEST_F(CameraInputTest, FailedReadDropsTheLastFrame) {
  for (bool handedOut : {true, false}) {
    SCOPED_TRACE(handedOut);
    // The previous pass ended its state for good, and reads on it would fail at once instead of
    // blocking for the next step.
    state = std::make_shared<DoubleState>();
    auto camera = doubled();
    state->push(filled(8, 6, 10));
    // In the second pass frame 10 is never taken, which shows that a failure discards a waiting
    // frame whether or not an earlier one was handed out.
    if (handedOut) EXPECT_EQ(firstFrame(*camera).at<cv::Vec3b>(0, 0)[0], 10);
    state->push(filled(8, 6, 20));
    state->push(cv::Mat());
    // The read after the failed one has begun: the failure has been recorded.
    ASSERT_TRUE(eventually([&] { return state->reads >= 4; }));
    EXPECT_TRUE(camera->UpdateImage().empty());
    state->push(filled(8, 6, 30));
    EXPECT_EQ(firstFrame(*camera).at<cv::Vec3b>(0, 0)[0], 30);
    destroy(camera);
  }
}

TEST_F(CameraInputTest, DestructionWaitsForTheReadInProgress) {
  auto camera = doubled();
  // Destruction has to begin while the grab thread is inside read, otherwise there would be
  // nothing to wait for.
  ASSERT_TRUE(eventually([&] { return state->inRead.load(); }));
  std::atomic<bool> gone{false};
  // Destroying on a second thread leaves this one free to observe the wait and then release the
  // read.
  std::thread destroyer([&] {
    camera.reset();
    gone = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(gone);
  // One frame completes the blocked read. A camera that went on to another read would find the
  // queue empty and keep join from returning.
  state->push(filled(8, 6, 1));
  destroyer.join();
  EXPECT_TRUE(gone);
  // The double's destructor copies the in-read flag into the shared state, which outlives it.
  EXPECT_FALSE(state->destroyedDuringRead);
}

TEST_F(CameraInputTest, SnapshotNeedsAFrameNotHandedOut) {
  auto camera = doubled();
  state->push(filled(8, 6, 40));
  // Takes the only frame. The next read blocks, so nothing new can arrive before the snapshot is
  // tried.
  firstFrame(*camera);
  std::string path = cameraMedia().dir + "/after-handoff.png";
  EXPECT_FALSE(camera->TakeSnapshot(path));
  EXPECT_FALSE(exists(path));
  destroy(camera);
}

TEST_F(CameraInputTest, SnapshotWritesTheFrameWhole) {
  // Every frame of this video is the same picture, so it does not matter which one the snapshot
  // catches.
  useFiles(cameraMedia().still);
  CameraInputOpenCV camera(0);
  ASSERT_TRUE(camera.Initialize());
  std::string path = cameraMedia().dir + "/snap.png";
  ASSERT_TRUE(eventually([&] { return camera.TakeSnapshot(path); }));
  EXPECT_TRUE(logged(">> Frame written to : " + path));
  cv::Mat written = cv::imread(path, cv::IMREAD_COLOR);
  cv::Mat pattern = cv::imread(cameraMedia().pattern, cv::IMREAD_COLOR);
  ASSERT_EQ(written.size(), pattern.size());
  // The infinity norm is the largest difference of any channel value, so 0 means that every pixel
  // matches. The sizes are compared first because norm needs matrices of equal size.
  EXPECT_EQ(cv::norm(written, pattern, cv::NORM_INF), 0);

  // No encoder, and a directory that does not exist: false, a line, no file and no temporary.
  const std::pair<std::string, const char*> failures[] = {
      {cameraMedia().dir + "/snap.xyz", "_SAVEcaptureToFile : "},
      {cameraMedia().dir + "/missing/snap.png", "_SAVEcaptureToFile : "},
      {cameraMedia().dir + "/noextension", "_SAVEcaptureToFile : "},
  };
  for (const auto& [bad, line] : failures) {
    SCOPED_TRACE(bad);
    int from = mark();
    bool written = false;
    // Each attempt consumes a frame only when there is one; the failure needs one.
    ASSERT_TRUE(eventually([&] {
      written = camera.TakeSnapshot(bad);
      // An attempt without a frame returns false and logs nothing of this kind, so polling goes on
      // until the expected line appears or a write unexpectedly succeeds.
      return messageIndex(line, from) >= 0 || written;
    }));
    EXPECT_FALSE(written);
    EXPECT_FALSE(exists(bad));
  }
  std::string listing = cameraMedia().dir;
  // The listing includes dot files and drops names ending in .mkv or .png; the shell's test
  // succeeds only if nothing remains.
  EXPECT_EQ(std::system(("test -z \"$(ls -A " + listing + " | grep -v -e '\\.mkv$' -e '\\.png$')\"").c_str()), 0);
}

TEST_F(CameraInputTest, DeviceListStopsAtTheFirstGap) {
  const CameraMedia& media = cameraMedia();
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {media.moving + ":" + media.still, {"cam0", "cam1"}},
      {media.moving + ":" + media.dir + "/none.mkv:" + media.still, {"cam0"}},
      {"", {}},
      {":", {}},
  };
  // In the second case the last file could be opened, but it sits at index 2 behind a missing one,
  // so the list ends after cam0.
  for (const auto& [files, names] : cases) {
    SCOPED_TRACE(files);
    useFiles(files);
    EXPECT_EQ(ICameraInput::GetDevicesList(), names);
  }
}

// An input without a device that records the pause and resume calls it receives, labelled with its
// index. It keeps a reference to the caller's vector, which must outlive it.
class CountingInput : public ICameraInput {
 public:
  CountingInput(int index, std::vector<std::string>& calls) : ICameraInput(index), calls_(calls) {}
  bool Initialize() override { return false; }
  void Close() override {}
  bool IsOpened() override { return false; }
  cv::Mat UpdateImage() override { return cv::Mat(); }
  int GetWidth() override { return 0; }
  int GetHeight() override { return 0; }
  void SetSize(int, int) override {}
  void Pause() override { calls_.push_back("pause " + std::to_string(index)); }
  void Resume() override { calls_.push_back("resume " + std::to_string(index)); }

 private:
  std::vector<std::string>& calls_;
};

TEST_F(CameraInputTest, StateChangesReachLiveInputsInOrder) {
  std::vector<std::string> calls;
  auto first = std::make_unique<CountingInput>(1, calls);
  auto second = std::make_unique<CountingInput>(2, calls);
  {
    // Leaves the list at the end of this block, before the first change of state, so no call with
    // index 3 may appear.
    CountingInput gone(3, calls);
  }
  ICameraInput::SetCameraInputsState(false);
  // Destroyed between the two changes, so input 2 is paused but never resumed.
  second.reset();
  ICameraInput::SetCameraInputsState(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"pause 1", "pause 2", "resume 1"}));
}

}  // namespace

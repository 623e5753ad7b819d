// The detectors' loop with a detector that counts its passes and can be held inside one: no pass
// without a stored frame, one more pass on the newest of the frames stored during a pass, a pending
// frame dropped by a pause, and a thread holder started twice.
#include "ar_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "ar_manager.h"
#include "toolkit_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Done>
bool waitFor(Done done, double seconds = 10.0) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class CountingDetector : public DetectorLoop, private didizuduzar::Thread {
 public:
  CountingDetector() {
    StartThreading([this] { runLoop(*this, copy_, [this](LASTDATA& d) { pass(d); }, "CountingDetector"); });
  }
  ~CountingDetector() override { StopThreading(); }

  // While set, a pass waits inside (at most 10 s).
  std::atomic<bool> hold{false};
  std::atomic<bool> inPass{false};
  std::atomic<int> passes{0};
  std::vector<double> frameTimes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return times_;
  }

 private:
  void pass(LASTDATA& data) {
    inPass = true;
    waitFor([&] { return !hold.load(); });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      times_.push_back(data.time);
    }
    passes++;
    inPass = false;
  }
  LASTDATA copy_;
  std::mutex mutex_;
  std::vector<double> times_;
};

class DetectorLoopTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    ArManager::Kill();
    // Held by the manager like a blob detector, so that every stored frame reaches it.
    detector = static_cast<CountingDetector*>(
        ArManager::GetInstance()->AddBlobDetector(std::make_unique<CountingDetector>()));
  }
  void TearDown() override {
    ArManager::Kill();
    ToolkitTest::TearDown();
  }
  // Stores a frame and answers its time; frames stored one after the other get different times.
  double store() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ArManager::GetInstance()->UpdateMarkers(frame_, camera_, false, false);
    LASTDATA stored;
    ArManager::GetInstance()->GetLastData(stored);
    return stored.time;
  }
  CountingDetector* detector = nullptr;

 private:
  cv::Mat frame_ = cv::Mat(48, 64, CV_8UC3, cv::Scalar(1, 2, 3));
  ArCameraParam camera_ = ArCameraParam(64, 48, 0.1f, 100.f, Vector2(64, 64), Vector2(32, 24));
};

TEST_F(DetectorLoopTest, NoStoredFrameNoPass) {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(detector->passes.load(), 0);
}

TEST_F(DetectorLoopTest, FramesStoredDuringAPassGiveOneMorePassOnTheNewest) {
  detector->hold = true;
  double first = store();
  ASSERT_TRUE(waitFor([&] { return detector->inPass.load(); }));
  store();
  store();
  double newest = store();
  detector->hold = false;
  ASSERT_TRUE(waitFor([&] { return detector->passes.load() == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(detector->passes.load(), 2);
  EXPECT_EQ(detector->frameTimes(), (std::vector<double>{first, newest}));
}

TEST_F(DetectorLoopTest, APauseDropsThePendingFrameAndOnlyALaterOneIsProcessed) {
  detector->hold = true;
  store();
  ASSERT_TRUE(waitFor([&] { return detector->inPass.load(); }));
  store();
  ArManager::GetInstance()->Pause();
  detector->hold = false;
  ASSERT_TRUE(waitFor([&] { return detector->passes.load() == 1; }));
  ArManager::GetInstance()->Resume();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(detector->passes.load(), 1) << "the frame pending at the pause is dropped";
  double later = store();
  ASSERT_TRUE(waitFor([&] { return detector->passes.load() == 2; }));
  EXPECT_EQ(detector->frameTimes().back(), later);
}

TEST(DetectorThread, StartingTwiceRunsOneThreadAndStoppingTwiceIsHarmless) {
  didizuduzar::Thread thread;
  std::atomic<int> started{0};
  auto body = [&] {
    started++;
    while (thread.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  EXPECT_FALSE(thread.IsRunning());
  thread.StartThreading(body);
  thread.StartThreading(body);
  EXPECT_TRUE(thread.IsRunning());
  ASSERT_TRUE(waitFor([&] { return started.load() >= 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(started.load(), 1);
  thread.StopThreading();
  EXPECT_FALSE(thread.IsRunning());
  thread.StopThreading();
  EXPECT_EQ(started.load(), 1);
}

}  // namespace

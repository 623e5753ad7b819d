// Times the natural-feature detector's frame (the frame record's copy, scaling and equalising, and
// the tracking, pose and zone step of each tracked marker) with one and with four tracked markers on
// a sequence of 640 x 480 frames, against the bare kit calls on the same frames (equalising and
// ar2Tracking of each picture), in alternate rounds of the same run; prints the medians and the
// ratios (target 1.2). Run: bench/nft_detector/run
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "ar_manager.h"
#include "ar_tk_detector.h"
#include "ar_tk_marker.h"
#include "nft_data_loader.h"
#include "nft_scene_test.h"
#include "toolkit_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 7;
constexpr int FRAMES = 20;  // each round runs them forward and back, so it ends where it began

struct Sequence {
  std::vector<cv::Mat> frames;                  // grey
  std::vector<std::vector<scene::Pose>> truth;  // per frame, per picture
};

// The pictures side by side (one in the middle when alone), drifting by 0.4 mm a frame.
Sequence render(const std::vector<cv::Mat>& pictures) {
  Sequence s;
  ARParam cam = scene::camera();
  cv::Mat back = scene::background(1);
  for (int f = 0; f < FRAMES; f++) {
    cv::Mat frame = back.clone();
    std::vector<scene::Pose> poses;
    for (size_t i = 0; i < pictures.size(); i++) {
      double dx = pictures.size() == 1 ? 0 : (i % 2 ? 75 : -75), dy = pictures.size() == 1 ? 0 : (i / 2 ? 56 : -56);
      poses.push_back(scene::viewOf(pictures[i], pictures.size() == 1 ? 260 : 330, 10, 5, dx + 0.4 * f, dy));
      frame = scene::render(pictures[i], poses.back(), cam, frame, i + 1 == pictures.size() ? 2.0 : 0.0, f);
    }
    s.frames.push_back(frame);
    s.truth.push_back(poses);
  }
  return s;
}

int order(int step) { return step < FRAMES ? step : 2 * FRAMES - 1 - step; }

class Bench : public ToolkitTest {
 public:
  void run() {
    SetUp();
    TestBody();
    TearDown();
  }
  void TestBody() override {
    std::string pattern = (fs::temp_directory_path() / "nft-detector-XXXXXX").string();
    folder_ = mkdtemp(&pattern[0]);
    std::vector<cv::Mat> pictures;
    for (int i = 0; i < 4; i++) {
      pictures.push_back(scene::texturedPicture(320, 240, 3 + i));
      ArTkMarker trainer(pictures.back(), 1025, 0.1f, 600);
      trainer.WaitTraining();
      trainer.SaveData(stem(i) + ".png");
    }
    for (int count : {1, 4}) measure(std::vector<cv::Mat>(pictures.begin(), pictures.begin() + count));
    fs::remove_all(folder_);
  }

 private:
  std::string stem(int i) const { return (folder_ / ("picture" + std::to_string(i))).string(); }

  void measure(const std::vector<cv::Mat>& pictures) {
    int count = static_cast<int>(pictures.size());
    Sequence sequence = render(pictures);
    std::vector<cv::Mat> colour(FRAMES);
    for (int f = 0; f < FRAMES; f++) cv::cvtColor(sequence.frames[f], colour[f], cv::COLOR_GRAY2BGR);
    ArCameraParam camera(640, 480, 0.1f, 100, Vector2(560, 560), Vector2(319.5f, 239.5f));

    ArManager* ar = ArManager::GetInstance();
    std::vector<ArTkMarker*> markers;
    for (int i = 0; i < count; i++)
      markers.push_back(static_cast<ArTkMarker*>(ar->AddMarker(stem(i) + ".fset", 0.1f, 600)));
    auto* detector = static_cast<ArTkDetector*>(ar->detectorOf(ArMarker::MARKER_NFT));
    // The detector thread stays out of the way; its pass is run here.
    ar->Pause();
    LASTDATA copy;
    // The manager's storing of the frame is the script's side of the hand-off: not timed.
    auto ours = [&](int f) {
      ar->UpdateMarkers(colour[f], camera, false, false);
      auto start = std::chrono::steady_clock::now();
      ar->GetLastData(copy);
      detector->pass(copy);
      return std::chrono::steady_clock::now() - start;
    };
    // Recognition along the sequence until every picture is tracked, back at its first frame.
    for (int step = 0; step < 20 * FRAMES; step++) {
      int tracked = 0;
      for (ArTkMarker* m : markers) tracked += m->IsTracked();
      if (tracked == count && step % (2 * FRAMES) == 0) break;
      ours(order(step % (2 * FRAMES)));
      while (detector->KpmBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int tracked = 0;
    for (ArTkMarker* m : markers) tracked += m->IsTracked();

    // The bare side: the same data sets, handle and settings, started from the true poses.
    ARParam cam = scene::camera();
    ARParamLT* table = arParamLTCreate(&cam, 15);
    AR2HandleT* handle = ar2CreateHandle(table, AR_PIXEL_FORMAT_MONO, -1);
    ar2SetTrackingThresh(handle, 5.0f);
    ar2SetSimThresh(handle, 0.5f);
    ar2SetSearchFeatureNum(handle, 64);
    ar2SetSearchSize(handle, 8);
    ar2SetTemplateSize1(handle, 4);
    ar2SetTemplateSize2(handle, 6);
    std::vector<AR2SurfaceSetT*> surfaces(count, nullptr);
    std::vector<KpmRefDataSet*> refs(count, nullptr);
    std::vector<std::array<float[4], 3>> poses(count);
    for (int i = 0; i < count; i++) {
      NFTDataLoader().LoadData(stem(i), &refs[i], &surfaces[i]);
      float start[3][4];
      sequence.truth[0][i].toTrans(start);
      ar2SetInitTrans(surfaces[i], start);
      std::copy(&start[0][0], &start[0][0] + 12, &poses[i][0][0]);
    }
    cv::Mat grey;
    int bareTracked = 0;
    auto bare = [&](int f) {
      auto start = std::chrono::steady_clock::now();
      sequence.frames[f].copyTo(grey);
      cv::equalizeHist(grey, grey);
      for (int i = 0; i < count; i++) {
        float err;
        float(*pose)[4] = reinterpret_cast<float(*)[4]>(&poses[i][0][0]);
        bareTracked += ar2Tracking(handle, surfaces[i], grey.data, pose, &err) == 0;
      }
      return std::chrono::steady_clock::now() - start;
    };

    std::vector<double> oursTimes, bareTimes;
    for (int round = 0; round < ROUNDS; round++) {
      oursTimes.push_back(perFrame(ours));
      bareTimes.push_back(perFrame(bare));
    }
    int stillTracked = 0;
    for (ArTkMarker* m : markers) stillTracked += m->IsTracked();
    bareTracked = 0;
    bare(0);
    double o = median(oursTimes), b = median(bareTimes);
    std::printf("%d picture(s): %d tracked after recognition, %d after the rounds; %d by the bare calls\n", count,
                tracked, stillTracked, bareTracked);
    std::printf("%-48s %10.3f ms\n", ("detector frame, " + std::to_string(count) + " tracked").c_str(), o * 1e3);
    std::printf("%-48s %10.3f ms\n", ("equalizeHist + ar2Tracking, " + std::to_string(count) + " tracked").c_str(), b * 1e3);
    std::printf("ratio %.2f (target 1.2)\n", o / b);

    for (int i = 0; i < count; i++) {
      ar2FreeSurfaceSet(&surfaces[i]);
      kpmDeleteRefDataSet(&refs[i]);
    }
    ar2DeleteHandle(&handle);
    arParamLTFree(&table);
    ArManager::Kill();
  }

  // `f` answers the time its frame took.
  template <typename F>
  static double perFrame(F&& f) {
    std::chrono::steady_clock::duration total{};
    for (int step = 0; step < 2 * FRAMES; step++) total += f(order(step));
    return std::chrono::duration<double>(total).count() / (2 * FRAMES);
  }
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }

  fs::path folder_;
};

}  // namespace

int main() {
  Bench bench;
  bench.run();
  return 0;
}

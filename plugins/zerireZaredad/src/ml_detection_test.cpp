// The classifier's detection: the window that streamed samples fill, the votes of Evaluate, and
// what the detection thread reports (after a pause, with a full window) or keeps to itself.
#include <gtest/gtest.h>

#include "ml_test_listener.h"

namespace {

const cv::Point3d ACROSS{1, 0, 0};
const cv::Point3d UP{0, 1, 0};

// A classifier of sample size 4 trained on 8 horizontal strokes ("h") and 5 vertical ones ("v"):
// the window holds at most 8 samples and needs at least 5.
std::unique_ptr<MlBench> trainedBench(float threshold = 0.5f, int32_t step = 40) {
  auto bench = std::make_unique<MlBench>(4, threshold);
  for (int i = 0; i < 8; i++) bench->train(stroke(4, {0, 0, 0}, ACROSS, i * 0.01), "h", step);
  for (int i = 0; i < 5; i++) bench->train(stroke(4, {0, 0, 0}, UP, i * 0.01), "v", step);
  bench->network->Train();
  EXPECT_TRUE(bench->recorder->waitTrainings(1));
  return bench;
}

void feed(MlBench& bench, cv::Point3d step, int samples) {
  for (int i = 0; i < samples; i++) bench.detect(stroke(4, {0, 0, 0}, step, i * 0.005), bench.network->AverageInterval());
}

// Moves the clock past the pause of three intervals and lets the detection thread see it.
void pause(MlBench& bench) {
  bench.advance(3 * bench.network->AverageInterval() + 1);
}

TEST(MlDetection, NothingIsAddedBeforeTraining) {
  MlBench bench(4);
  bench.train(stroke(4, {0, 0, 0}, ACROSS), "h");
  feed(bench, ACROSS, 3);
  EXPECT_EQ(bench.network->DetectionWindowSize(), 0u);
  EXPECT_TRUE(bench.recorder->names().empty());
}

TEST(MlDetection, ARecognitionIsReportedAfterAPause) {
  auto bench = trainedBench();
  ASSERT_EQ(bench->network->AverageInterval(), (7 * 40 + 4 * 40) / 13);
  feed(*bench, ACROSS, 5);
  // Five samples do not fill the window of eight: only the pause makes the report.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(bench->recorder->names().empty());
  pause(*bench);
  ASSERT_TRUE(bench->recorder->waitDetections(1));
  EXPECT_EQ(bench->recorder->names(), std::vector<std::string>{"h"});
  EXPECT_EQ(bench->network->DetectionWindowSize(), 0u);
  // The report emptied the window: the next gesture starts afresh.
  feed(*bench, UP, 5);
  pause(*bench);
  ASSERT_TRUE(bench->recorder->waitDetections(2));
  EXPECT_EQ(bench->recorder->names()[1], "v");
}

TEST(MlDetection, AFullWindowIsReportedWithoutAPause) {
  auto bench = trainedBench();
  feed(*bench, UP, 8);
  ASSERT_TRUE(bench->recorder->waitDetections(1));
  EXPECT_EQ(bench->recorder->names(), std::vector<std::string>{"v"});
}

TEST(MlDetection, TooFewSamplesPredictNothing) {
  auto bench = trainedBench();
  feed(*bench, ACROSS, 4);
  pause(*bench);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(bench->recorder->names().empty());
  EXPECT_EQ(bench->network->DetectionWindowSize(), 4u);
  // The fifth sample is enough to recognise the stroke, and the pause then reports it.
  feed(*bench, ACROSS, 1);
  pause(*bench);
  ASSERT_TRUE(bench->recorder->waitDetections(1));
  EXPECT_EQ(bench->recorder->names(), std::vector<std::string>{"h"});
}

TEST(MlDetection, AWindowWithoutRecognitionKeepsSliding) {
  // No confidence reaches 1.5: nothing is ever recognised.
  auto bench = trainedBench(1.5f);
  for (int i = 0; i < 20; i++) {
    feed(*bench, i % 2 ? ACROSS : UP, 1);
    EXPECT_LE(bench->network->DetectionWindowSize(), 8u) << i;
  }
  EXPECT_EQ(bench->network->DetectionWindowSize(), 8u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(bench->recorder->names().empty());
}

TEST(MlDetection, AddsSoonerThanTheAverageIntervalAreIgnored) {
  auto bench = trainedBench(1.5f);
  int32_t interval = bench->network->AverageInterval();
  bench->detect(stroke(8, {0, 0, 0}, ACROSS), interval);
  EXPECT_EQ(bench->network->DetectionWindowSize(), 2u);
  bench->detect(stroke(4, {0, 0, 0}, ACROSS), interval - 1);
  EXPECT_EQ(bench->network->DetectionWindowSize(), 2u);
  bench->detect(stroke(4, {0, 0, 0}, ACROSS), 1);
  EXPECT_EQ(bench->network->DetectionWindowSize(), 3u);
}

// Evaluate's votes over N = 10 rows of two categories.
TEST(MlDetection, VotesAndConfidence) {
  MlBench bench(1);
  for (int i = 0; i < 5; i++) bench.train({{0, 0, 0}}, "a");
  for (int i = 0; i < 5; i++) bench.train({{1, 0, 0}}, "b");
  std::string error;
  ASSERT_TRUE(bench.network->ComputeStatistics(error));
  ASSERT_EQ(bench.network->SampleCount(), 10);
  ASSERT_EQ(bench.network->Threshold(), 0.79999995f);
  struct Case {
    std::vector<float> predictions;
    int category;
    float confidence;
  };
  const Case cases[] = {
      {{1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, 1, 0.8f},
      {{1, 1, 1, 1, 1, 1, 1, 0, 0, 0}, -1, 0.7f},
      {{1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, -1, 0.5f},  // a tie goes to category 0, below the threshold
      {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, -1, -2.0f},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1.7f}, 0, 0.9f},
      {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, -1, -2.0f},  // numbers without a category vote for nothing
  };
  for (const Case& c : cases) {
    cv::Mat results(c.predictions, true);
    float confidence = -2.0f;
    EXPECT_EQ(bench.network->Evaluate(results, confidence), c.category);
    EXPECT_FLOAT_EQ(confidence, c.confidence);
  }
}

TEST(MlDetection, ATieGoesToTheLowerNumber) {
  MlBench bench(1, 0.3f);
  for (int i = 0; i < 3; i++) bench.train({{0, 0, 0}}, "a");
  for (int i = 0; i < 3; i++) bench.train({{1, 0, 0}}, "b");
  for (int i = 0; i < 4; i++) bench.train({{2, 0, 0}}, "c");
  std::string error;
  ASSERT_TRUE(bench.network->ComputeStatistics(error));
  cv::Mat results(std::vector<float>{2, 1, 2, 1, 2, 1, 2, 1, 0, 0}, true);
  float confidence = 0;
  EXPECT_EQ(bench.network->Evaluate(results, confidence), 1);
  EXPECT_FLOAT_EQ(confidence, 0.4f);
}

// Samples 200 s apart make a pause of 200 s: a destruction that waited for it to run out would
// outlast the test's time-out.
TEST(MlDetection, DestructionEndsAPausingDetectionThread) {
  auto bench = trainedBench(0.5f, 200000);
  ASSERT_GT(bench->network->AverageInterval(), 100000);
  feed(*bench, ACROSS, 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  bench->network.reset();
  SUCCEED();
}

TEST(MlDetection, TrainingAgainStopsDetectionAndStartsItAfresh) {
  auto bench = trainedBench();
  feed(*bench, UP, 3);
  bench->network->Train();
  ASSERT_TRUE(bench->recorder->waitTrainings(2));
  feed(*bench, UP, 8);
  ASSERT_TRUE(bench->recorder->waitDetections(1));
  EXPECT_EQ(bench->recorder->names(), std::vector<std::string>{"v"});
}

}  // namespace

// The classifier's data path: samples cut from point lists, categories, the rows ComputeData makes,
// the statistics and matrices of a training, and trainings that fail.
#include "neural_network.h"

#include <gtest/gtest.h>

#include "ml_test_listener.h"

namespace {

size_t sampleTotal(const NeuralNetwork& network) {
  size_t total = 0;
  for (const auto& [number, samples] : network.Samples()) total += samples.size();
  return total;
}

TEST(NeuralNetworkData, PointsAreCutIntoWholeSamples) {
  struct Case {
    size_t points;
    int32_t size;
    size_t samples;
  };
  for (Case c : {Case{10, 4, 2}, Case{3, 4, 0}, Case{8, 4, 2}, Case{5, 1, 5}}) {
    MlBench bench(c.size);
    bench.train(stroke(c.points, {0, 0, 0}, {1, 0, 0}), "a");
    EXPECT_EQ(sampleTotal(*bench.network), c.samples) << c.points << " points, size " << c.size;
    // A call that adds nothing makes no category either.
    EXPECT_EQ(bench.network->GetCategories().size(), c.samples ? 1u : 0u);
    if (c.samples) {
      const MlSample& first = bench.network->Samples().at(0)[0];
      ASSERT_EQ(first.size(), static_cast<size_t>(c.size));
      EXPECT_EQ(first.back().x, static_cast<double>(c.size - 1));
      EXPECT_NE(first[0].time, 0);
    }
  }
}

TEST(NeuralNetworkData, NamesKeepTheirFirstNumbers) {
  MlBench bench(2);
  bench.train(stroke(2, {0, 0, 0}, {1, 0, 0}), "circle");
  bench.train(stroke(2, {0, 0, 0}, {0, 1, 0}), "line");
  bench.train(stroke(4, {0, 0, 0}, {1, 0, 0}), "circle");
  EXPECT_EQ(bench.network->GetCategories(), (std::vector<std::string>{"circle", "line"}));
  EXPECT_EQ(bench.network->Samples().at(0).size(), 3u);
  EXPECT_EQ(bench.network->Samples().at(1).size(), 1u);
  EXPECT_EQ(bench.network->GetCategory(1), "line");
  EXPECT_EQ(bench.network->GetCategory(2), "none");
}

TEST(NeuralNetworkData, AddsCloserThanThirtyMillisecondsAreIgnored) {
  MlBench bench(1);
  bench.train({{1, 0, 0}}, "a");
  bench.train({{2, 0, 0}}, "a", 29);
  EXPECT_EQ(sampleTotal(*bench.network), 1u);
  bench.train({{3, 0, 0}}, "a", 30);
  EXPECT_EQ(sampleTotal(*bench.network), 2u);
}

TEST(NeuralNetworkData, ListsAreStretchedToOneMoreThanTheSampleCount) {
  MlBench bench(1);
  for (int i = 0; i < 5; i++) bench.train({{static_cast<double>(i), 0, 0}}, "five");
  for (int i = 0; i < 4; i++) bench.train({{0, static_cast<double>(i), 0}}, "four");
  std::string error;
  ASSERT_TRUE(bench.network->ComputeStatistics(error));
  ASSERT_EQ(bench.network->SampleCount(), 9);
  MlFeatureLists r = bench.network->ComputeData(bench.network->Samples().at(0));
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].size(), 10u);
  // The ends stay, the inner entries are midpoints of the straight stroke, in order.
  EXPECT_EQ(r[0].front().x, 0.0);
  EXPECT_EQ(r[0].back().x, 4.0);
  for (size_t i = 1; i < r[0].size(); i++) EXPECT_GT(r[0][i].x, r[0][i - 1].x) << i;
  // A list already as long as T is left alone.
  std::vector<MlSample> ten;
  for (int i = 0; i < 10; i++) ten.push_back({{static_cast<double>(i * i), 0, 0, i + 1}});
  MlFeatureLists same = bench.network->ComputeData(ten);
  for (int i = 0; i < 10; i++) EXPECT_EQ(same[0][static_cast<size_t>(i)].x, i * i);
}

TEST(NeuralNetworkData, ShortSamplesAreReadWithZeroFeatures) {
  MlBench bench(3);
  bench.train(stroke(3, {1, 1, 1}, {1, 0, 0}), "a");
  std::string error;
  ASSERT_TRUE(bench.network->ComputeStatistics(error));
  MlFeatureLists r = bench.network->ComputeData({MlSample{{5, 5, 5, 7}}});
  ASSERT_EQ(r.size(), 3u);
  // The missing positions read zero features, which the zero in front then meets.
  EXPECT_EQ(r[2][1].x, 0.0);
  EXPECT_EQ(r[2][1].time, 0);
}

TEST(NeuralNetworkData, ASingleSampleGetsAZeroFeatureInFront) {
  MlBench bench(2);
  bench.train(stroke(2, {4, 4, 4}, {1, 0, 0}), "one");
  bench.train(stroke(2, {0, 0, 0}, {0, 1, 0}), "other");
  bench.train(stroke(2, {0, 0, 0}, {0, 1, 0}), "other");
  std::string error;
  ASSERT_TRUE(bench.network->ComputeStatistics(error));
  cv::Mat data, labels;
  bench.network->MakeTrainingData(data, labels);
  ASSERT_EQ(data.rows, 3 * 2);
  ASSERT_EQ(data.cols, 3 * 2);
  // Category 0 fills rows 0 to 2: its first row comes from the zero feature, time 0.
  EXPECT_EQ(labels.at<float>(0), -1.0f);
  EXPECT_EQ(data.at<float>(0, 0), 0.0f);
  EXPECT_EQ(labels.at<float>(1), 0.0f);
  EXPECT_EQ(labels.at<float>(2), 0.0f);
  EXPECT_EQ(data.at<float>(2, 0), 3.0f);
  EXPECT_EQ(labels.at<float>(3), 1.0f);
}

TEST(NeuralNetworkData, DirectionModeSkipsOneSampleCategories) {
  MlBench bench(1, 0.8f, ML_MODE_DIRECTION);
  bench.train({{1, 1, 1}}, "single");
  bench.train({{0, 0, 0}}, "pair");
  bench.train({{1, 1, 0}}, "pair");
  std::string error;
  ASSERT_TRUE(bench.network->ComputeStatistics(error));
  cv::Mat data, labels;
  bench.network->MakeTrainingData(data, labels);
  ASSERT_EQ(data.rows, 2 * 3);
  for (int row = 0; row < 3; row++) {
    EXPECT_EQ(labels.at<float>(row), -1.0f) << row;
    EXPECT_EQ(cv::countNonZero(data.row(row)), 0) << row;
  }
  for (int row = 3; row < 6; row++) EXPECT_EQ(labels.at<float>(row), 1.0f) << row;
}

TEST(NeuralNetworkData, DirectionStepsAreAnglesInDegrees) {
  MlBench bench(1, 0.8f, ML_MODE_DIRECTION);
  bench.train({{0, 0, 0}}, "a");
  bench.train({{1, 1, 0}}, "a");
  std::string error;
  ASSERT_TRUE(bench.network->ComputeStatistics(error));
  MlFeatureLists r = bench.network->ComputeData(bench.network->Samples().at(0));
  ASSERT_EQ(r[0].size(), 2u);
  for (const MlFeature& step : r[0]) {
    EXPECT_FLOAT_EQ(step.x, 45.0f);
    EXPECT_FLOAT_EQ(step.y, 90.0f);
    EXPECT_EQ(step.z, step.time);
  }
  // The steps' times add up to the 40 ms between the two samples.
  EXPECT_EQ(r[0][0].time + r[0][1].time, 40);
  // Negative angles are turned into [0, 360).
  MlFeatureLists down = bench.network->ComputeData({MlSample{{0, 0, 0, 1}}, MlSample{{-1, -1, 0, 3}}});
  EXPECT_FLOAT_EQ(down[0][0].x, 225.0f);
  EXPECT_FLOAT_EQ(down[0][0].y, 270.0f);
}

TEST(NeuralNetworkData, AverageIntervalOfTheFirstFeatures) {
  struct Case {
    int32_t start;  // the clock's first reading; 0 gives features without time
    int32_t step;
    int32_t average;
  };
  // Three samples 40 apart: two intervals over three samples.
  for (Case c : {Case{1000, 40, 26}, Case{0, 0, 30}, Case{1000, 100, 66}}) {
    MlBench bench(1, 0.8f, ML_MODE_POSITION, 0, c.start);
    for (int i = 0; i < 3; i++) {
      bench.advance(c.step);
      bench.network->AddTrainingData({{static_cast<double>(i), 0, 0}}, "a");
    }
    ASSERT_EQ(sampleTotal(*bench.network), 3u) << c.start;
    std::string error;
    ASSERT_TRUE(bench.network->ComputeStatistics(error));
    EXPECT_EQ(bench.network->AverageInterval(), c.average) << c.start << " " << c.step;
  }
}

TEST(NeuralNetworkTraining, ASuccessfulTrainingIsReportedOnce) {
  MlBench bench(2);
  for (int i = 0; i < 3; i++) bench.train(stroke(2, {0, 0, 0}, {1, 0, 0}, i * 0.01), "a");
  bench.network->Train();
  ASSERT_TRUE(bench.recorder->waitTrainings(1));
  EXPECT_EQ(bench.network->GetTrainingState(), ML_TRAINED);
  EXPECT_EQ(bench.recorder->trainings(), 1);
  // Training again is allowed once the first one ended.
  bench.network->Train();
  ASSERT_TRUE(bench.recorder->waitTrainings(2));
}

TEST(NeuralNetworkTraining, NothingToTrainLeavesTheClassifierUntrained) {
  MlBench bench(2);
  bench.network->Train();
  EXPECT_EQ(bench.network->GetTrainingState(), ML_UNTRAINED);
  EXPECT_TRUE(bench.recorder->lines().empty());
}

TEST(NeuralNetworkTraining, ATrainingErrorKeepsTheData) {
  // The decision trees of the library refuse their default cross-validation folds.
  MlBench bench(2, 0.8f, ML_MODE_POSITION, 3);
  for (int i = 0; i < 3; i++) bench.train(stroke(2, {0, 0, 0}, {1, 0, 0}, i), "a");
  bench.train(stroke(2, {0, 0, 0}, {0, 1, 0}), "b");
  bench.network->Train();
  std::string prefix = "Machine learning - Trainning Error : ";
  ASSERT_EQ(bench.settle(), ML_UNTRAINED);
  ASSERT_EQ(bench.recorder->lines().size(), 1u);
  EXPECT_EQ(bench.recorder->lines()[0].rfind(prefix, 0), 0u) << bench.recorder->lines()[0];
  EXPECT_EQ(bench.recorder->trainings(), 0);
  EXPECT_EQ(sampleTotal(*bench.network), 4u);
  EXPECT_EQ(bench.network->GetCategories(), (std::vector<std::string>{"a", "b"}));
}

// Scripts only reach type 0. The library's normal Bayes classifier (1) and boosting (5) stop the
// process with an arithmetic fault on such small sets, so they stay out of this table.
TEST(NeuralNetworkTraining, EveryModelTypeTrainsOrFailsWithALine) {
  for (MlType type : {0, 2, 3, 4, 6, 7}) {
    MlBench bench(2, 0.8f, ML_MODE_POSITION, type);
    for (int i = 0; i < 4; i++) bench.train(stroke(2, {0, 0, 0}, {1, 0, 0}, i * 0.1), "a");
    for (int i = 0; i < 4; i++) bench.train(stroke(2, {0, 0, 0}, {0, 1, 0}, i * 0.1), "b");
    bench.network->Train();
    TrainingState state = bench.settle();
    EXPECT_NE(state, ML_TRAINING) << type;
    // The listener hears of a training just after its state is set.
    if (state == ML_TRAINED) bench.recorder->waitTrainings(1);
    EXPECT_EQ(state == ML_TRAINED, bench.recorder->trainings() == 1) << type;
    EXPECT_EQ(state == ML_UNTRAINED, bench.recorder->lines().size() == 1) << type;
  }
}

TEST(NeuralNetworkTraining, DestructionWaitsForARunningTraining) {
  MlBench bench(8);
  for (int i = 0; i < 200; i++) bench.train(stroke(8, {0, 0, 0}, {1, 0.5, 0}, i * 0.01), i % 2 ? "a" : "b");
  bench.network->Train();
  bench.network.reset();
  SUCCEED();
}

}  // namespace

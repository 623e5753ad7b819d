// NeuralNetwork: the point-sequence classifier behind the "MltkEngine" natives. Scripts add samples
// under names, train it on a thread of its own, stream samples for recognition to its detection
// thread, and save or load its training data; results leave through an MlListener.
#pragma once

#include <opencv2/ml.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "posted_records.h"

// One point of a sample; `time` is a reading of the classifier's clock (see MlClock).
struct MlFeature {
  double x = 0;
  double y = 0;
  double z = 0;
  int32_t time = 0;
};
using MlSample = std::vector<MlFeature>;
// One list per feature position, as ComputeData turns samples into rows.
using MlFeatureLists = std::vector<std::vector<MlFeature>>;

using MlMode = int32_t;  // 0 position, 1 direction
using MlType = int32_t;  // the model that trains and predicts
using TrainingState = int32_t;

constexpr MlMode ML_MODE_POSITION = 0;
constexpr MlMode ML_MODE_DIRECTION = 1;
constexpr TrainingState ML_UNTRAINED = 0;
constexpr TrainingState ML_TRAINING = 1;
constexpr TrainingState ML_TRAINED = 2;
// Samples longer than this are refused (scripts and data files alike).
constexpr int32_t ML_MAX_SAMPLE_SIZE = 1024;

// Milliseconds of the monotonic clock, kept as their low 32 bits; 0 means "no time", so a reading
// of 0 is given as 1. Differences are taken as signed 32-bit differences.
using MlClock = std::function<int32_t()>;
int32_t mlSteadyMillis();
// The difference of two readings, wrap-around included.
inline int32_t mlTicksBetween(int32_t later, int32_t earlier) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

class NeuralNetwork;

// Where a classifier's results go; called from its training and detection threads.
class MlListener {
 public:
  virtual ~MlListener() = default;
  virtual void trainingFinished(NeuralNetwork& network) = 0;
  virtual void detected(NeuralNetwork& network, const std::string& name) = 0;
  // A level-2 line of the classifier (training, recognition and file errors).
  virtual void log(const std::string& line) = 0;
};

class NeuralNetwork : public zelm::LiveObject {
 public:
  NeuralNetwork(int32_t sampleSize, float threshold, MlMode mode, MlType type, std::unique_ptr<MlListener> listener,
                MlClock clock = mlSteadyMillis);
  ~NeuralNetwork() override;

  void AddTrainingData(const std::vector<cv::Point3d>& points, const std::string& name);
  void Train();
  MlFeatureLists ComputeData(const std::vector<MlSample>& samples) const;
  std::vector<std::string> GetCategories() const;
  std::string GetCategory(uint32_t number) const;
  TrainingState GetTrainingState() const;
  void SetTrainingState(TrainingState state);

  void AddDetectionData(const std::vector<cv::Point3d>& points);
  void Reconize(const cv::Mat& samples, cv::Mat& results);
  int Evaluate(const cv::Mat& results, float& confidence) const;

  // The training thread's first steps: the statistics of the samples (false with `error` set when
  // there is nothing to train on), then the data and label matrices built from them.
  bool ComputeStatistics(std::string& error);
  void MakeTrainingData(cv::Mat& data, cv::Mat& labels) const;

  void Save(const std::string& path) const;
  void Load(const std::string& path);

  uint32_t SampleSize() const { return mSampleSize; }
  float Threshold() const { return mThreshold; }
  MlMode Mode() const { return mMode; }
  int32_t AverageInterval() const { return mAverageInterval; }
  int32_t SampleCount() const { return mSampleCount; }
  const std::map<uint32_t, std::vector<MlSample>>& Samples() const { return mSamples; }
  size_t DetectionWindowSize();

 private:
  void TrainingThread();
  void DetectionThread();
  // Decides whether to report and reports, then pauses; called with `lock` held on mDetectionMutex.
  void ValidateDetectedData(std::unique_lock<std::mutex>& lock);
  void WakeDetection();
  // Joins the training thread and stops the detection thread; the state is left at `state`.
  void StopThreads(TrainingState state);
  std::vector<MlSample> CutSamples(const std::vector<cv::Point3d>& points) const;
  uint32_t CategoryNumber(const std::string& name);
  void TrainModel(const cv::Ptr<cv::ml::TrainData>& data);

  MlType mType;
  MlMode mMode;
  cv::Ptr<cv::ml::KNearest> mKnn;
  int32_t mKnnK = 3;
  cv::Ptr<cv::ml::NormalBayesClassifier> mNormalBayes;
  cv::Ptr<cv::ml::SVM> mSvm;
  cv::Ptr<cv::ml::DTrees> mDTrees;
  cv::Ptr<cv::ml::RTrees> mRTrees;
  cv::Ptr<cv::ml::Boost> mBoost;
  cv::Ptr<cv::ml::ANN_MLP> mAnn;
  std::vector<std::string> mCategories;
  // Names may be added on the VM thread while the detection thread reads them to vote and report.
  mutable std::mutex mCategoriesMutex;
  std::vector<std::pair<float, float>> mDetections;
  std::map<uint32_t, std::vector<MlSample>> mSamples;
  TrainingState mTrainingState = ML_UNTRAINED;
  std::thread mTrainingThread;
  mutable std::mutex mStateMutex;
  std::thread mDetectionThread;
  std::mutex mDetectionMutex;
  // Wakes the detection thread: new samples, a state change, or the end of its pause cut short.
  std::condition_variable mDetectionWake;
  uint32_t mSampleSize;
  int32_t mMaxSamples = 0;
  int32_t mMinSamples = 0;
  int32_t mSampleCount = 0;
  float mThreshold;
  std::atomic<int32_t> mLastAddTick{0};
  int32_t mAverageInterval = 0;
  std::deque<MlSample> mDetectionSamples;
  bool mNewDetectionData = false;

  std::unique_ptr<MlListener> mListener;
  MlClock mClock;
};

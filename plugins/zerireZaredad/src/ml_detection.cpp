// NeuralNetwork's detection: samples streamed in by scripts fill a sliding window that the detection
// thread turns into rows, predicts, votes on, and reports once the input pauses or the window is full.
#include <algorithm>
#include <chrono>

#include "neural_network.h"

void NeuralNetwork::AddDetectionData(const std::vector<cv::Point3d>& points) {
  if (GetTrainingState() != ML_TRAINED || points.empty()) return;
  int32_t last = mLastAddTick;
  // A tick of 0 means that nothing was added since the start or the last reset, so such a call
  // passes at once. Otherwise, at an interval of 33 ms, points arriving after 32 ms are dropped
  // whole.
  if (last != 0 && mlTicksBetween(mClock(), last) < mAverageInterval) return;
  std::lock_guard<std::mutex> lock(mDetectionMutex);
  for (MlSample& sample : CutSamples(points)) {
    mDetectionSamples.push_back(std::move(sample));
    // Set only for a complete sample, so points too few to make one cause no new prediction.
    mNewDetectionData = true;
  }
  while (mDetectionSamples.size() > static_cast<size_t>(std::max(mMaxSamples, 0))) mDetectionSamples.pop_front();
  // Dropped calls never get here, so the interval is measured from the last accepted call.
  mLastAddTick = mClock();
  mDetectionWake.notify_all();
}

size_t NeuralNetwork::DetectionWindowSize() {
  std::lock_guard<std::mutex> lock(mDetectionMutex);
  return mDetectionSamples.size();
}

// Holds the mutex throughout, except while it waits and while it predicts, so scripts can go on
// adding samples during a slow prediction.
void NeuralNetwork::DetectionThread() {
  std::unique_lock<std::mutex> lock(mDetectionMutex);
  // At least one, so an empty window is never turned into rows.
  const size_t needed = static_cast<size_t>(std::max(mMinSamples, 1));
  while (GetTrainingState() == ML_TRAINED) {
    if (mDetectionSamples.size() < needed) {
      mDetectionWake.wait(lock);
      continue;
    }
    if (!mNewDetectionData) {
      ValidateDetectedData(lock);
      continue;
    }
    MlFeatureLists r = ComputeData(std::vector<MlSample>(mDetectionSamples.begin(), mDetectionSamples.end()));
    // Cleared under the same lock as the copy above; samples that arrive during the prediction set
    // it again and get a round of their own.
    mNewDetectionData = false;
    lock.unlock();
    const int n = mSampleCount;
    try {
      cv::Mat data = cv::Mat::zeros(n, 3 * static_cast<int>(mSampleSize), CV_32F);
      // Rows that get no prediction stay at -1, which Evaluate does not count as a vote.
      cv::Mat results(n, 1, CV_32F, cv::Scalar(-1));
      for (size_t p = 0; p < r.size(); p++) {
        size_t used = std::min(r[p].size(), static_cast<size_t>(n));
        for (size_t s = 0; s < used; s++) {
          // A row is one sample with three columns per point, so point 2 fills columns 6 to 8.
          // Places without data keep their zeros.
          float* out = data.ptr<float>(static_cast<int>(s)) + 3 * p;
          out[0] = static_cast<float>(r[p][s].x);
          out[1] = static_cast<float>(r[p][s].y);
          out[2] = static_cast<float>(r[p][s].z);
        }
      }
      Reconize(data, results);
      float confidence = 0;
      int category = Evaluate(results, confidence);
      if (category >= 0) mDetections.emplace_back(static_cast<float>(category), confidence);
    } catch (const std::exception& e) {
      mListener->log(std::string("Machine learning - Recognized Error : ") + e.what());
    }
    lock.lock();
    ValidateDetectedData(lock);
  }
}

void NeuralNetwork::Reconize(const cv::Mat& samples, cv::Mat& results) {
  if (GetTrainingState() != ML_TRAINED) return;
  if (mType == 0) {
    cv::Mat nearest;
    mKnn->findNearest(samples, mKnnK, nearest);
    nearest.convertTo(results, CV_32F);
    return;
  }
  cv::Ptr<cv::ml::StatModel> model;
  switch (mType) {
    case 1: model = mNormalBayes; break;
    case 2: model = mSvm; break;
    case 3: model = mDTrees; break;
    case 5: model = mBoost; break;
    case 6: model = mRTrees; break;
    default: break;
  }
  for (int j = 0; j < samples.rows; j++) results.at<float>(j) = model ? model->predict(samples.row(j)) : 0.0f;
}

int NeuralNetwork::Evaluate(const cv::Mat& results, float& confidence) const {
  std::vector<int> votes(GetCategories().size(), 0);
  for (int j = 0; j < results.rows; j++) {
    float prediction = results.at<float>(j);
    // The range is checked before the cast, which cuts off fractions: with two categories 1.7
    // votes for category 1, while 7 and -1 vote for nothing.
    if (prediction >= 0 && prediction < static_cast<float>(votes.size())) votes[static_cast<size_t>(prediction)]++;
  }
  int winner = -1;
  for (size_t k = 0; k < votes.size(); k++) {
    // Only a strictly greater count replaces the winner, so a tie goes to the lower number.
    if (votes[k] > 0 && (winner < 0 || votes[k] > votes[static_cast<size_t>(winner)])) winner = static_cast<int>(k);
  }
  if (winner < 0) return -1;
  // The divisor is mSampleCount, not the number of valid votes. With 10 rows and a threshold of
  // 0.79999995, 8 votes give 0.8 and win; 7 give 0.7 and return -1 with the confidence still
  // written. Without any vote the caller's confidence stays untouched.
  confidence = mSampleCount > 0 ? static_cast<float>(votes[static_cast<size_t>(winner)]) / static_cast<float>(mSampleCount) : 0.0f;
  return confidence < mThreshold ? -1 : winner;
}

// Called with the mutex held. It reports the latest recognition after a pause or with a full
// window, then sleeps for up to one interval with the mutex released.
void NeuralNetwork::ValidateDetectedData(std::unique_lock<std::mutex>& lock) {
  int32_t last = mLastAddTick;
  // At an interval of 33 ms the pause begins after more than 99 ms; the 64-bit product cannot
  // overflow.
  bool paused = last != 0 && mlTicksBetween(mClock(), last) > 3 * int64_t{mAverageInterval};
  bool report = false;
  if (paused) {
    if (mDetections.empty()) {
      mDetectionSamples.clear();
      mNewDetectionData = false;
      mLastAddTick = 0;
    } else {
      report = true;
    }
  } else {
    report = mDetectionSamples.size() >= static_cast<size_t>(std::max(mMaxSamples, 0)) && !mDetections.empty();
  }
  if (report) {
    std::string name = GetCategory(static_cast<uint32_t>(mDetections.back().first));
    mDetections.clear();
    mDetectionSamples.clear();
    mNewDetectionData = false;
    // Zero lets the next gesture's first points in at once and keeps the pause from being seen
    // again.
    mLastAddTick = 0;
    // The mutex is still held here, so the listener must not call AddDetectionData or
    // DetectionWindowSize from this callback.
    mListener->detected(*this, name);
  }
  // New samples, training and destruction end the pause early, also when they came while the
  // thread predicted without the lock and their wake-up found nobody waiting.
  mDetectionWake.wait_for(lock, std::chrono::milliseconds(std::max(mAverageInterval, 0)),
                          [this] { return mNewDetectionData || GetTrainingState() != ML_TRAINED; });
}

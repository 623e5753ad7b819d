// NeuralNetwork's data and training: the models, samples cut from point lists, the rows that
// ComputeData makes of samples (for training and detection alike), and the training thread.
#include "neural_network.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

// Turns point lists into samples of fixed size and trains an OpenCV model on them in a background
// thread. AddTrainingData files samples under category numbers; Train then starts TrainingThread,
// which computes the statistics, builds the matrix from them, trains the model and starts the
// detection thread. The training state keeps new data and a second Train out while the samples are
// being read. The clock avoids 0 because a time of 0 stands for "none" in the code below.
int32_t mlSteadyMillis() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  auto low = static_cast<int32_t>(static_cast<uint32_t>(ms.count()));
  return low == 0 ? 1 : low;
}

namespace {

// The difference is taken in 64 bits, since two distant 32-bit ticks, such as -2000000000 and
// 2000000000, would overflow it.
int32_t halfway(int32_t a, int32_t b) { return static_cast<int32_t>(a + (int64_t{b} - a) / 2); }

// Degrees of an angle as the rows carry them: single precision, in [0, 360).
double degrees(double angle) {
  auto d = static_cast<float>(angle * 180.0 / 3.1415927410125732);
  // atan2 also returns negative angles: -90 degrees becomes 270.
  if (d < 0) d += 360.0f;
  return d;
}

// Stretches or shrinks one position list to exactly `total` entries.
void bringTo(std::vector<MlFeature>& list, size_t total) {
  if (list.empty()) return;
  if (list.size() < total) {
    // A single entry has no neighbour to interpolate with, so a zero entry goes before it. Its
    // time of 0 later makes MakeTrainingData label that row -1.
    if (list.size() <= 1) list.insert(list.begin(), MlFeature{});
    // Each pass turns n entries into 2n - 1 and the loop runs until the total is exceeded; the
    // merging below trims the surplus. For 3 entries and a total of 7 the sizes are 3, 5, 9 and
    // then back to 7.
    while (list.size() <= total) {
      std::vector<MlFeature> dense;
      dense.reserve(list.size() * 2 - 1);
      for (size_t i = 0; i + 1 < list.size(); i++) {
        const MlFeature& a = list[i];
        const MlFeature& b = list[i + 1];
        dense.push_back(a);
        dense.push_back({a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5, a.z + (b.z - a.z) * 0.5,
                         halfway(a.time, b.time)});
      }
      dense.push_back(list.back());
      list.swap(dense);
    }
  }
  while (list.size() > total && list.size() >= 3) {
    // The first and the last entry keep their places; the closest inner pair becomes one entry.
    size_t best = 1;
    if (list.size() > 3) {
      double bestDistance = std::numeric_limits<double>::infinity();
      // The bound keeps i + 1 off the last entry: with 5 entries the pairs (1, 2) and (2, 3) are
      // compared. Of equally close pairs the first wins.
      for (size_t i = 1; i + 3 <= list.size(); i++) {
        const MlFeature& a = list[i];
        const MlFeature& b = list[i + 1];
        double d = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
    }
    const MlFeature& a = list[best];
    const MlFeature& b = list[best + 1];
    // Built completely before the assignment, because a and b refer into the list that is about to
    // change.
    MlFeature merged{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5,
                     static_cast<int32_t>((int64_t{a.time} + b.time) / 2)};
    list[best] = merged;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
}

// The steps between neighbours, as angles, in direction mode.
std::vector<MlFeature> directions(const std::vector<MlFeature>& list) {
  std::vector<MlFeature> steps;
  // n entries give n - 1 steps, which is why ComputeData asks bringTo for one entry more than it
  // needs.
  for (size_t i = 1; i < list.size(); i++) {
    const MlFeature& prev = list[i - 1];
    const MlFeature& cur = list[i];
    double dx = cur.x - prev.x, dy = cur.y - prev.y, dz = cur.z - prev.z;
    int32_t dt = mlTicksBetween(cur.time, prev.time);
    // The time gap takes the place of z and also becomes the step's time, so a gap of 0 gets the
    // label -1 in MakeTrainingData.
    steps.push_back({degrees(std::atan2(dy, dx)), degrees(std::atan2(dy, dz)), static_cast<double>(dt), dt});
  }
  return steps;
}

}  // namespace

// Every model is created up front and TrainModel picks one by type. The sample size is clamped
// because CutSamples advances by it and would not end with a size of 0.
NeuralNetwork::NeuralNetwork(int32_t sampleSize, float threshold, MlMode mode, MlType type,
                             std::unique_ptr<MlListener> listener, MlClock clock)
    : mType(type),
      mMode(mode),
      mSampleSize(static_cast<uint32_t>(std::clamp(sampleSize, 1, ML_MAX_SAMPLE_SIZE))),
      mThreshold(threshold),
      mListener(std::move(listener)),
      mClock(std::move(clock)) {
  mKnn = cv::ml::KNearest::create();
  mNormalBayes = cv::ml::NormalBayesClassifier::create();
  mSvm = cv::ml::SVM::create();
  mSvm->setType(cv::ml::SVM::C_SVC);
  mSvm->setKernel(cv::ml::SVM::RBF);
  mSvm->setGamma(1.0);
  mSvm->setCoef0(0.0);
  mSvm->setC(0.5);
  mSvm->setNu(0.5);
  mDTrees = cv::ml::DTrees::create();
  mDTrees->setMaxCategories(6);
  mAnn = cv::ml::ANN_MLP::create();
  mBoost = cv::ml::Boost::create();
  mBoost->setBoostType(cv::ml::Boost::DISCRETE);
  mBoost->setWeakCount(20);
  mBoost->setWeightTrimRate(0.0);
  mRTrees = cv::ml::RTrees::create();
  mRTrees->setMaxCategories(6);
  SetTrainingState(ML_UNTRAINED);
}

// The threads use this object, and destroying a joinable std::thread would terminate the program,
// so both are joined first.
NeuralNetwork::~NeuralNetwork() { StopThreads(ML_UNTRAINED); }

TrainingState NeuralNetwork::GetTrainingState() const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mTrainingState;
}

void NeuralNetwork::SetTrainingState(TrainingState state) {
  std::lock_guard<std::mutex> lock(mStateMutex);
  mTrainingState = state;
}

void NeuralNetwork::WakeDetection() {
  // Notifying under the mutex means that a thread which checks its condition under the same lock
  // cannot miss the wake between the check and the wait.
  std::lock_guard<std::mutex> lock(mDetectionMutex);
  mDetectionWake.notify_all();
}

// The training thread is joined first because it sets the state itself and starts the detection
// thread. Setting the state earlier could be undone, and a detection thread started late would not
// be joined.
void NeuralNetwork::StopThreads(TrainingState state) {
  if (mTrainingThread.joinable()) mTrainingThread.join();
  SetTrainingState(state);
  WakeDetection();
  if (mDetectionThread.joinable()) mDetectionThread.join();
}

std::vector<std::string> NeuralNetwork::GetCategories() const {
  std::lock_guard<std::mutex> lock(mCategoriesMutex);
  return mCategories;
}

std::string NeuralNetwork::GetCategory(uint32_t number) const {
  std::lock_guard<std::mutex> lock(mCategoriesMutex);
  return number < mCategories.size() ? mCategories[number] : "none";
}

// Finds or appends a name. New names go to the end, so existing numbers stay valid as keys of
// mSamples and as labels: "a", "b", "a" give 0, 1, 0.
uint32_t NeuralNetwork::CategoryNumber(const std::string& name) {
  std::lock_guard<std::mutex> lock(mCategoriesMutex);
  auto found = std::find(mCategories.begin(), mCategories.end(), name);
  if (found != mCategories.end()) return static_cast<uint32_t>(found - mCategories.begin());
  mCategories.push_back(name);
  return static_cast<uint32_t>(mCategories.size() - 1);
}

std::vector<MlSample> NeuralNetwork::CutSamples(const std::vector<cv::Point3d>& points) const {
  std::vector<MlSample> samples;
  // The subtraction cannot wrap, as first advances only past points that exist. With 10 points and
  // size 4 there are two samples, and the last two points are dropped.
  for (size_t first = 0; points.size() - first >= mSampleSize; first += mSampleSize) {
    MlSample sample;
    sample.reserve(mSampleSize);
    for (size_t i = first; i < first + mSampleSize; i++) {
      sample.push_back({points[i].x, points[i].y, points[i].z, mClock()});
    }
    samples.push_back(std::move(sample));
  }
  return samples;
}

void NeuralNetwork::AddTrainingData(const std::vector<cv::Point3d>& points, const std::string& name) {
  if (GetTrainingState() == ML_TRAINING || points.size() < mSampleSize) return;
  int32_t last = mLastAddTick;
  // A last tick of 0 means that nothing was added yet. Within 29 ms the whole list is dropped,
  // before CategoryNumber, so no empty category appears.
  if (last != 0 && mlTicksBetween(mClock(), last) <= 29) return;
  uint32_t number = CategoryNumber(name);
  std::vector<MlSample>& list = mSamples[number];
  for (MlSample& sample : CutSamples(points)) list.push_back(std::move(sample));
  mLastAddTick = mClock();
}

void NeuralNetwork::Train() {
  if (GetTrainingState() == ML_TRAINING || mCategories.empty()) return;
  // The state leaves its old value before the wake, so that a waiting detection thread finds the
  // new one. The previous training thread is joined first because it may still be about to assign
  // mDetectionThread.
  SetTrainingState(ML_TRAINING);
  WakeDetection();
  if (mTrainingThread.joinable()) mTrainingThread.join();
  if (mDetectionThread.joinable()) mDetectionThread.join();
  mTrainingThread = std::thread([this] { TrainingThread(); });
}

MlFeatureLists NeuralNetwork::ComputeData(const std::vector<MlSample>& samples) const {
  // One list per point position: list p holds point p of each sample, so the stretching in bringTo
  // runs across samples and not along a stroke.
  MlFeatureLists lists(mSampleSize);
  if (samples.empty()) return lists;
  for (uint32_t p = 0; p < mSampleSize; p++) {
    lists[p].reserve(samples.size());
    for (const MlSample& sample : samples) lists[p].push_back(p < sample.size() ? sample[p] : MlFeature{});
    // Uses the count that ComputeStatistics set. With 10 samples each list gets 11 entries;
    // direction mode turns them into 10 steps, while in position mode MakeTrainingData ignores the
    // last.
    bringTo(lists[p], static_cast<size_t>(mSampleCount) + 1);
    if (mMode == ML_MODE_DIRECTION) lists[p] = directions(lists[p]);
  }
  return lists;
}

void NeuralNetwork::TrainModel(const cv::Ptr<cv::ml::TrainData>& data) {
  cv::Ptr<cv::ml::StatModel> model;
  switch (mType) {
    case 0: model = mKnn; break;
    case 1: model = mNormalBayes; break;
    case 2: model = mSvm; break;
    case 3: model = mDTrees; break;
    case 5: model = mBoost; break;
    case 6: model = mRTrees; break;
    default: return;
  }
  // The model object is reused from one training to the next, so the earlier result is cleared
  // first.
  model->clear();
  model->train(data, 0);
}

bool NeuralNetwork::ComputeStatistics(std::string& error) {
  int64_t total = 0, interval = 0;
  int32_t largest = 0, smallest = std::numeric_limits<int32_t>::max();
  for (const auto& [number, samples] : mSamples) {
    auto count = static_cast<int32_t>(samples.size());
    largest = std::max(largest, count);
    smallest = std::min(smallest, count);
    total += count;
    for (size_t i = 0; i + 1 < samples.size(); i++) {
      // A time of 0 marks a missing tick, so that pair adds nothing to the interval sum.
      if (samples[i].empty() || samples[i + 1].empty() || samples[i][0].time == 0) continue;
      interval += mlTicksBetween(samples[i + 1][0].time, samples[i][0].time);
    }
  }
  if (total == 0) {
    error = "no samples";
    return false;
  }
  // The data matrix has N rows per category and must stay addressable by int.
  if (total > std::numeric_limits<int32_t>::max() / static_cast<int64_t>(std::max<size_t>(mCategories.size(), 1))) {
    error = "too many samples";
    return false;
  }
  mMaxSamples = largest;
  mMinSamples = smallest;
  mSampleCount = static_cast<int32_t>(total);
  // Divided by the number of samples, not of gaps: two samples 100 ms apart in one category give
  // 50.
  int64_t average = interval / total;
  // An interval that is not positive (times out of order in a data file) would make every pause
  // test pass at once; it counts as no interval.
  mAverageInterval = average > 0 && average <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(average) : 30;
  return true;
}

void NeuralNetwork::MakeTrainingData(cv::Mat& data, cv::Mat& labels) const {
  const int n = mSampleCount;
  // Each category gets as many rows as there are samples in total, so small ones are stretched to
  // equal weight. With 6 and 4 samples there are 20 rows, and category 1 fills rows 10 to 19.
  const int rows = n * static_cast<int>(mCategories.size());
  data = cv::Mat::zeros(rows, 3 * static_cast<int>(mSampleSize), CV_32F);
  // Rows that are never filled keep the label -1.
  labels = cv::Mat(rows, 1, CV_32F, cv::Scalar(-1));
  for (const auto& [k, samples] : mSamples) {
    // One sample has no step to a next one in direction mode, and a number without a category
    // would index rows beyond the matrix.
    if ((mMode == ML_MODE_DIRECTION && samples.size() < 2) || k >= mCategories.size()) continue;
    MlFeatureLists r = ComputeData(samples);
    for (size_t p = 0; p < r.size(); p++) {
      size_t used = std::min(r[p].size(), static_cast<size_t>(n));
      for (size_t s = 0; s < used; s++) {
        int row = n * static_cast<int>(k) + static_cast<int>(s);
        float* out = data.ptr<float>(row) + 3 * p;
        out[0] = static_cast<float>(r[p][s].x);
        out[1] = static_cast<float>(r[p][s].y);
        out[2] = static_cast<float>(r[p][s].z);
        if (p == 0) labels.at<float>(row) = r[0][s].time == 0 ? -1.0f : static_cast<float>(k);
      }
    }
  }
}

void NeuralNetwork::TrainingThread() {
  // An exception leaving a thread function would end the process. cv::Exception derives from
  // std::exception, so OpenCV failures are caught here too.
  try {
    std::string error;
    if (!ComputeStatistics(error)) {
      mListener->log("Machine learning - Trainning Error : " + error);
      SetTrainingState(ML_UNTRAINED);
      return;
    }
    cv::Mat data, labels;
    // Must follow ComputeStatistics, whose sample count sizes the matrix.
    MakeTrainingData(data, labels);
    TrainModel(cv::ml::TrainData::create(data, cv::ml::ROW_SAMPLE, labels));
  } catch (const std::exception& e) {
    mListener->log(std::string("Machine learning - Trainning Error : ") + e.what());
    SetTrainingState(ML_UNTRAINED);
    return;
  }
  // The state comes first, so that the detection thread starts with training marked as done; the
  // listener is told last, when that thread exists.
  SetTrainingState(ML_TRAINED);
  mDetectionThread = std::thread([this] { DetectionThread(); });
  mListener->trainingFinished(*this);
}

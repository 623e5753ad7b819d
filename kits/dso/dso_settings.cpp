// The odometry kit's settings with their defaults, and the working calibration.
#include "dso_settings.h"

namespace dso {

// Holds the plain globals that tune the odometry, and the image size and camera matrix it works
// at. setGlobalCalib stores size and matrix together and derives pyrLevelsUsed from the size.
// FullSystem copies size and matrix in its constructor, so setGlobalCalib has to run before a
// system is built; a later call does not resize that system. The point density, the frame window
// and pyrLevelsUsed are read while frames are processed, so a change to them acts on a running
// system.
float setting_desiredPointDensity = 2000;
float setting_desiredImmatureDensity = 1500;
int setting_minFrames = 5;
// makeKeyFrame takes the largest of setting_minFrames, this and 1, so the defaults 5 and 7 keep
// seven key frames.
int setting_maxFrames = 7;
int setting_solverMode = 0;
double setting_solverModeDelta = 0.00001;
bool setting_forceAceptStep = true;
bool goStepByStep = false;
bool setting_useExposure = true;
bool setting_realTimeMaxKF = false;
bool setting_use_stereo = false;
double stereo_weight = 0;
bool setting_use_imu_track = false;
bool setting_use_imu = false;
double imu_weight = 0.5;
double imu_weight_tracker = 0.1;
cv::Matx33d AccCov = cv::Matx33d::eye(), AccRandomWalkNoise = cv::Matx33d::eye(), GyrCov = cv::Matx33d::eye(),
            GyrRandomWalkNoise = cv::Matx33d::eye();
bool setting_use_optimize = true;
bool setting_use_Dmargin = true;
bool disableAllDisplay = false;
bool setting_render_plotTrackingFull = false;
bool setting_render_renderWindowFrames = true;
bool setting_logStuff = true;
bool setting_debugout_runquiet = false;
int setting_maxOptIterations = 6;
int setting_minOptIterations = 1;
float setting_minPointsRemaining = 0.05f;
float setting_maxLogAffFacInWindow = 0.7f;
float setting_kfGlobalWeight = 1;
float setting_maxAffineWeight = 2;
int setting_maxIMUSamples = 10000;
float setting_maxPixSearch = 0.027f;
float setting_minTraceQuality = 3;
int setting_minTraceTestRadius = 2;
int setting_GNItsOnPointActivation = 3;
float setting_trace_stepsize = 1;
int setting_trace_GNIterations = 3;
float setting_trace_GNThreshold = 0.1f;
float setting_trace_extraSlackOnTH = 1.2f;
float setting_trace_slackInterval = 1.5f;
float setting_trace_minImprovementFactor = 2;
int setting_photometricCalibration = 2;
bool multiThreading = true;
int sparsityFactor = 5;
float setting_maxShiftWeightT = 0.04f * (640 + 480);
float setting_maxShiftWeightR = 0.0f * (640 + 480);
float setting_maxShiftWeightRT = 0.02f * (640 + 480);

int pyrLevelsUsed = 1;
Sophus::SE3d T_WR_align;

namespace {
int width = 0, height = 0;
cv::Matx33f calibration = cv::Matx33f::eye();
}  // namespace

void setGlobalCalib(int w, int h, const cv::Matx33f& K) {
  width = w;
  height = h;
  calibration = K;
  // Each level halves both sides; it needs even sides and enough pixels left to track on.
  int levels = 1;
  long lw = w, lh = h;
  // The pixel test looks at the level about to be halved: 640x480, 320x240 and 160x120 pass, 80x60
  // has 4800 pixels and stops the loop, giving 4 levels.
  while (levels < 6 && lw % 2 == 0 && lh % 2 == 0 && lw * lh > 5000 && lw > 0 && lh > 0) {
    lw /= 2;
    lh /= 2;
    levels++;
  }
  pyrLevelsUsed = levels;
}

int globalWidth() { return width; }
int globalHeight() { return height; }
cv::Matx33f globalK() { return calibration; }

}  // namespace dso

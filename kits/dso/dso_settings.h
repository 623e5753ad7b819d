// The odometry kit's process-wide settings and working calibration. The SLAM tracker assigns the
// settings before it builds a system; this odometry honours the point density (points of a key
// frame) and the key-frame window (minimum and maximum frames) and keeps the others as given.
#pragma once

#include <opencv2/core.hpp>

#include "sophus_se3.h"

namespace dso {

extern float setting_desiredPointDensity;
extern float setting_desiredImmatureDensity;
extern int setting_minFrames;
extern int setting_maxFrames;
extern int setting_solverMode;
extern double setting_solverModeDelta;
extern bool setting_forceAceptStep;
extern bool goStepByStep;
extern bool setting_useExposure;
extern bool setting_realTimeMaxKF;
extern bool setting_use_stereo;
extern double stereo_weight;
extern bool setting_use_imu_track;
extern bool setting_use_imu;
extern double imu_weight;
extern double imu_weight_tracker;
extern cv::Matx33d AccCov, AccRandomWalkNoise, GyrCov, GyrRandomWalkNoise;
extern bool setting_use_optimize;
extern bool setting_use_Dmargin;
extern bool disableAllDisplay;
extern bool setting_render_plotTrackingFull;
extern bool setting_render_renderWindowFrames;
extern bool setting_logStuff;
extern bool setting_debugout_runquiet;
extern int setting_maxOptIterations;
extern int setting_minOptIterations;
extern float setting_minPointsRemaining;
extern float setting_maxLogAffFacInWindow;
extern float setting_kfGlobalWeight;
extern float setting_maxAffineWeight;
extern int setting_maxIMUSamples;
extern float setting_maxPixSearch;
extern float setting_minTraceQuality;
extern int setting_minTraceTestRadius;
extern int setting_GNItsOnPointActivation;
extern float setting_trace_stepsize;
extern int setting_trace_GNIterations;
extern float setting_trace_GNThreshold;
extern float setting_trace_extraSlackOnTH;
extern float setting_trace_slackInterval;
extern float setting_trace_minImprovementFactor;
extern int setting_photometricCalibration;
extern bool multiThreading;
extern int sparsityFactor;
extern float setting_maxShiftWeightT;
extern float setting_maxShiftWeightR;
extern float setting_maxShiftWeightRT;

// Pyramid levels the working size allows; set by setGlobalCalib.
extern int pyrLevelsUsed;
// World alignment: this odometry aligns with no inertial frame, so it stays the identity.
extern Sophus::SE3d T_WR_align;

// The working image size and its camera matrix, which every system built afterwards uses.
void setGlobalCalib(int w, int h, const cv::Matx33f& K);
int globalWidth();
int globalHeight();
cv::Matx33f globalK();

}  // namespace dso

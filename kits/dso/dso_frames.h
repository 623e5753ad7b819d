// What the odometry kit hands its output wrappers: frame shells with their poses, key frames with
// their points (pixel and inverse depth in the key frame), and the working camera.
#pragma once

#include <memory>
#include <vector>

#include "sophus_se3.h"

namespace dso {

struct FrameShell {
  int id = 0;
  int incoming_id = 0;
  double timestamp = 0;
  Sophus::SE3d camToWorld;
  bool poseValid = false;
};

struct PointHessian {
  enum PtStatus { ACTIVE = 0, INACTIVE, OUTLIER, OOB, MARGINALIZED };
  float u = 0, v = 0;
  float idepth_scaled = 0;
  float idepth = 0;
  int status = ACTIVE;
};

struct FrameHessian {
  FrameShell* shell = nullptr;
  std::vector<PointHessian*> pointHessians;
  // The key frame owns its shell and points.
  std::unique_ptr<FrameShell> ownShell;
  std::vector<std::unique_ptr<PointHessian>> ownPoints;
};

class CalibHessian {
 public:
  CalibHessian(float fx, float fy, float cx, float cy) : fx_(fx), fy_(fy), cx_(cx), cy_(cy) {}
  float fxl() const { return fx_; }
  float fyl() const { return fy_; }
  float cxl() const { return cx_; }
  float cyl() const { return cy_; }

 private:
  float fx_, fy_, cx_, cy_;
};

namespace IOWrap {

// Receives the odometry's results on the thread that feeds it frames.
class Output3DWrapper {
 public:
  virtual ~Output3DWrapper() = default;
  virtual void publishGraph() {}
  virtual void publishKeyframes(std::vector<FrameHessian*>& /*frames*/, bool /*final*/, CalibHessian* /*HCalib*/) {}
  virtual void publishCamPose(FrameShell* /*frame*/, CalibHessian* /*HCalib*/) {}
  virtual void pushLiveFrame(FrameHessian* /*image*/) {}
  virtual void pushDepthImage(void* /*image*/) {}
  virtual bool needPushDepthImage() { return false; }
  virtual void pushDepthImageFloat(void* /*image*/, FrameHessian* /*KF*/) {}
  virtual void join() {}
  virtual void reset() {}
};

}  // namespace IOWrap
}  // namespace dso

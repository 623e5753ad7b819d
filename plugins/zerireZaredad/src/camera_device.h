// The video sources behind a camera input: a device by index through OpenCV's video capture, or,
// when ZELM_CAMERA_FILES lists video files, the i-th file as device i (for machines without a
// camera and for tests). Camera inputs and the device list open them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "opencv_pch.h"

// What a camera input asks of its source; the grab thread calls read, the VM thread the rest while
// no grab thread runs.
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  virtual bool open() = 0;
  virtual bool isOpened() const = 0;
  // Blocks until the next frame is there, like a device's read.
  virtual bool read(cv::Mat& frame) = 0;
  // The capture properties (frame width and height are the ones asked for).
  virtual bool set(int property, double value) = 0;
  virtual double get(int property) const = 0;
  virtual void release() = 0;
};

// The files of ZELM_CAMERA_FILES (":" between names, empty names skipped); false when the variable is
// not set, so that real devices are used.
bool cameraFilesFromEnvironment(std::vector<std::string>& files);

// The source of device `index`, unopened: the index-th file when the variable is set (a source that
// never opens when there is no such file), the device otherwise.
std::unique_ptr<CaptureDevice> makeCaptureDevice(int index);

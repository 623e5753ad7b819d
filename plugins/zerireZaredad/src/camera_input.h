// Camera inputs: the interface of every camera kind with the process-wide list the plugin's pause and
// resume hooks walk, and the OpenCV camera whose grab thread keeps the newest frame for the VM
// thread. The capture natives create, drive and delete them.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera_device.h"
#include "opencv_pch.h"

class ICameraInput {
 public:
  explicit ICameraInput(int index);
  virtual ~ICameraInput();
  ICameraInput(const ICameraInput&) = delete;
  ICameraInput& operator=(const ICameraInput&) = delete;

  virtual bool Initialize() = 0;
  virtual void Close() = 0;
  virtual bool IsOpened() = 0;
  // The newest frame not handed out yet, or an empty matrix.
  virtual cv::Mat UpdateImage() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual void SetSize(int width, int height) = 0;
  virtual bool TakeSnapshot(const std::string& path);
  virtual void RenderToScreen() {}
  virtual bool SetFocusPoint(int, int) { return false; }
  virtual void SetTorchState(bool) {}
  virtual void Pause() {}
  virtual void Resume() {}

  bool GetMirrorMode() const { return mirrorMode; }
  void SetMirrorMode(bool mirror) { mirrorMode = mirror; }

  // Resumes (true) or pauses every live input, in order of construction. VM thread only.
  static void SetCameraInputsState(bool running);
  // "cam%d" for each device that opens, from index 0 up to the first that does not (at most 128).
  static std::vector<std::string> GetDevicesList();

  // Every live input in order of construction; changed and read on the VM thread only.
  static std::vector<ICameraInput*> cameraInputsList;

 protected:
  int index;
  bool mirrorMode = false;
};

class CameraInputOpenCV : public ICameraInput {
 public:
  // The source of device `index` (a file under ZELM_CAMERA_FILES).
  explicit CameraInputOpenCV(int index);
  // Another source, for capture doubles.
  CameraInputOpenCV(int index, std::unique_ptr<CaptureDevice> source);
  // Waits for a read in progress, then releases the device and the frames.
  ~CameraInputOpenCV() override;

  bool Initialize() override;
  void Close() override;
  bool IsOpened() override;
  cv::Mat UpdateImage() override;
  int GetWidth() override;
  int GetHeight() override;
  void SetSize(int width, int height) override;
  bool TakeSnapshot(const std::string& path) override;

 private:
  void UpdateThread();
  void stopThread();
  void startThread();

  std::unique_ptr<CaptureDevice> capture;
  int width = 640;
  int height = 480;
  std::thread updateThread;
  // Admits one owner at a time: the grab thread storing a frame or the VM thread taking one.
  std::mutex frameLock;
  std::atomic<bool> running{false};
  bool newFrame = false;
  cv::Mat grabBuffer;
  cv::Mat lastFrame;
  // Handed to scripts as a pixel region while it keeps its memory.
  cv::Mat outputFrame;
};

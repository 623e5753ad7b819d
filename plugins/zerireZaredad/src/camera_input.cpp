// The camera inputs (see camera_input.h): the list of live inputs, the device scan, and the OpenCV
// camera with its grab thread, its one-time hand-off of the newest frame and its snapshots.
#include "camera_input.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "pixel_regions.h"
#include "plugin_files.h"
#include "plugin_kernel.h"

// Keeps the live camera inputs in one shared list and runs the OpenCV camera on a grab thread.
// UpdateThread reads the source into grabBuffer, then copies it to lastFrame under frameLock and
// raises newFrame. UpdateImage takes that frame once, under the same lock, into outputFrame, whose
// memory is registered as a pixel region. The source is opened, resized or released after
// stopThread has joined the grab thread, and SetSize starts it again.
std::vector<ICameraInput*> ICameraInput::cameraInputsList;

ICameraInput::ICameraInput(int index) : index(index) { cameraInputsList.push_back(this); }

ICameraInput::~ICameraInput() {
  cameraInputsList.erase(std::remove(cameraInputsList.begin(), cameraInputsList.end(), this), cameraInputsList.end());
}

bool ICameraInput::TakeSnapshot(const std::string&) { return false; }

void ICameraInput::SetCameraInputsState(bool running) {
  // Resume and Pause must not create or destroy inputs, since that would change the list during
  // this loop.
  for (ICameraInput* input : cameraInputsList) {
    if (running) {
      input->Resume();
    } else {
      input->Pause();
    }
  }
}

// The scan ends at the first index that does not open, so names have no gaps: with devices 0, 1
// and 3 the answer is cam0 and cam1.
std::vector<std::string> ICameraInput::GetDevicesList() {
  std::vector<std::string> names;
  for (int i = 0; i < 128; i++) {
    std::unique_ptr<CaptureDevice> probe = makeCaptureDevice(i);
    // A device that is slow to wake up gets a second chance before the scan stops.
    bool opened = probe->open() || probe->open();
    probe->release();
    if (!opened) break;
    char name[16];
    std::snprintf(name, sizeof name, "cam%d", i);
    names.emplace_back(name);
  }
  return names;
}

CameraInputOpenCV::CameraInputOpenCV(int index) : CameraInputOpenCV(index, makeCaptureDevice(index)) {}

CameraInputOpenCV::CameraInputOpenCV(int index, std::unique_ptr<CaptureDevice> source)
    : ICameraInput(index), capture(std::move(source)) {}

CameraInputOpenCV::~CameraInputOpenCV() {
  // The thread goes first: it uses the source and the frames, and destroying a std::thread that is
  // still joinable ends the program.
  stopThread();
  capture->release();
  // Buffers handed out of this frame are refused from now on.
  if (outputFrame.data) zelm::releasePixelRegionsAt(outputFrame.data);
}

bool CameraInputOpenCV::Initialize() {
  stopThread();
  if (!capture->open()) return false;
  // Applies the remembered size to the opened source and starts the grab thread.
  SetSize(width, height);
  return true;
}

void CameraInputOpenCV::Close() {
  stopThread();
  capture->release();
}

bool CameraInputOpenCV::IsOpened() { return capture->isOpened(); }

int CameraInputOpenCV::GetWidth() { return IsOpened() ? width : 0; }

int CameraInputOpenCV::GetHeight() { return IsOpened() ? height : 0; }

// On a closed input the size is just remembered for Initialize. On an open one it is a request: if
// 1000 × 700 is asked for and the source reports 1280 × 720, the fields become 1280 × 720. A zero
// side skips the request and keeps the source's current size.
void CameraInputOpenCV::SetSize(int requestedWidth, int requestedHeight) {
  if (!IsOpened()) {
    width = requestedWidth;
    height = requestedHeight;
    if (width > 0 && height > 0) {
      grabBuffer.create(height, width, CV_8UC3);
    } else {
      grabBuffer.release();
    }
    lastFrame.release();
    newFrame = false;
    return;
  }
  stopThread();
  width = requestedWidth;
  height = requestedHeight;
  if (width != 0 && height != 0) {
    try {
      capture->set(cv::CAP_PROP_FRAME_WIDTH, width);
      capture->set(cv::CAP_PROP_FRAME_HEIGHT, height);
    } catch (const std::exception&) {
      // The device keeps a size it offers; the fields take it below.
    }
  }
  width = static_cast<int>(capture->get(cv::CAP_PROP_FRAME_WIDTH));
  height = static_cast<int>(capture->get(cv::CAP_PROP_FRAME_HEIGHT));
  ww->MMechostr(2, "CameraInputOpenCV::SetSize: Creating output buffer with size %dx%d\n", width, height);
  if (width > 0 && height > 0) {
    grabBuffer.create(height, width, CV_8UC3);
  } else {
    grabBuffer.release();
  }
  // Drops the frame of the old size, so that UpdateImage answers empty until a new one is grabbed.
  lastFrame.release();
  newFrame = false;
  startThread();
}

void CameraInputOpenCV::startThread() {
  // Raised before the thread exists, otherwise its loop could end at once. An earlier thread must
  // have been joined, as assigning over a joinable one ends the program.
  running = true;
  updateThread = std::thread(&CameraInputOpenCV::UpdateThread, this);
}

void CameraInputOpenCV::stopThread() {
  running = false;
  // Waits for a read in progress to return. Without a thread this does nothing, so repeated calls
  // are harmless.
  if (updateThread.joinable()) updateThread.join();
}

void CameraInputOpenCV::UpdateThread() {
  while (running) {
    bool read = false;
    try {
      // Read outside the lock, so a source that blocks until its next frame does not hold up
      // UpdateImage.
      read = capture->read(grabBuffer) && !grabBuffer.empty();
    } catch (const std::exception&) {
      // A backend that throws counts as a failed read.
    }
    {
      std::lock_guard<std::mutex> lock(frameLock);
      if (read) {
        // Same size: copyTo copies in place; another size reallocates once.
        grabBuffer.copyTo(lastFrame);
        newFrame = true;
      } else {
        // newFrame may still be set from an earlier read; UpdateImage therefore also checks that
        // lastFrame is not empty.
        lastFrame.release();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A second call before the next grab answers an empty Mat. The Mat returned shares its pixels with
// outputFrame, so the next fresh frame overwrites them.
cv::Mat CameraInputOpenCV::UpdateImage() {
  if (!IsOpened()) throw std::logic_error("Device not initialised");
  std::lock_guard<std::mutex> lock(frameLock);
  bool fresh = newFrame && !lastFrame.empty();
  newFrame = false;
  if (!fresh) return cv::Mat();
  if (outputFrame.size() != lastFrame.size() || outputFrame.type() != lastFrame.type()) {
    // The old memory goes with the reallocation: buffers of it must not be read any more.
    if (outputFrame.data) zelm::releasePixelRegionsAt(outputFrame.data);
    outputFrame = cv::Mat(lastFrame.size(), lastFrame.type());
    zelm::registerPixelRegion(outputFrame.data, outputFrame.total() * outputFrame.elemSize());
  }
  lastFrame.copyTo(outputFrame);
  return outputFrame;
}

// Takes the frame through UpdateImage and so uses it up: an UpdateImage right after it may find
// nothing new, and without a fresh frame the snapshot fails.
bool CameraInputOpenCV::TakeSnapshot(const std::string& path) {
  if (!IsOpened()) return false;
  cv::Mat frame = UpdateImage();
  if (frame.empty()) return false;
  size_t dot = path.find_last_of("./");
  // The last dot or slash decides: "shots/a.png" gives ".png", while "shots.d/a" ends its search
  // at the slash and gives no extension.
  std::string extension = dot == std::string::npos || path[dot] == '/' ? std::string() : path.substr(dot);
  std::vector<uchar> encoded;
  std::string error;
  try {
    if (extension.empty()) {
      error = "no image format for a file without an extension";
    } else if (!cv::imencode(extension, frame, encoded)) {
      error = "the encoder failed";
    }
  } catch (const cv::Exception& e) {
    error = e.err;
  }
  if (error.empty() && !zelm::writeFileAtomically(path, std::string(encoded.begin(), encoded.end()), error)) {
    if (error.empty()) error = "write failed";
  }
  if (!error.empty()) {
    ww->MMechostr(2, "_SAVEcaptureToFile : %s\n", error.c_str());
    return false;
  }
  ww->MMechostr(2, ">> Frame written to : %s\n", path.c_str());
  return true;
}

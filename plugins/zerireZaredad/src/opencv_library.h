// A video capture made by OpenCV's video library, which is opened at the first capture made
// (opencv_library.cpp); null when the library cannot be loaded. Called by the camera sources.
#pragma once

#include <memory>

namespace cv {
class VideoCapture;
}

std::unique_ptr<cv::VideoCapture> makeVideoCapture();

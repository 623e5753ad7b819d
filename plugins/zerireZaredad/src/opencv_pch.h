// The OpenCV headers every file of the toolkit plugin includes, compiled once as its precompiled
// header.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

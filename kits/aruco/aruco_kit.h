// The ArUco kit in one include: markers, camera parameters, dictionary and detector.
#pragma once

#include "aruco_camera.h"
#include "aruco_detector.h"
#include "aruco_dictionary.h"
#include "aruco_marker.h"

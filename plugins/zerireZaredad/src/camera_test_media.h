// Test media made once per test program with ffmpeg and ImageMagick: a moving 640 × 480 video at 30
// frames a second, the same at 1 frame a second, a file of three small frames, and a still picture
// looped into a video whose every frame is that picture.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

struct CameraMedia {
  std::string dir, moving, slow, still, pattern, brief;
  ~CameraMedia() {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }
};

inline const CameraMedia& cameraMedia() {
  static CameraMedia media = [] {
    CameraMedia made;
    char folder[] = "/tmp/zelm-camera-XXXXXX";
    if (!mkdtemp(folder)) return made;
    made.dir = folder;
    made.moving = made.dir + "/moving.mkv";
    made.slow = made.dir + "/slow.mkv";
    made.still = made.dir + "/still.mkv";
    made.pattern = made.dir + "/pattern.png";
    made.brief = made.dir + "/brief.mkv";
    const std::string ff = "ffmpeg -nostdin -loglevel error -y ";
    const std::string commands[] = {
        ff + "-f lavfi -i testsrc=size=640x480:rate=30 -t 2 -c:v ffv1 " + made.moving,
        ff + "-f lavfi -i testsrc=size=640x480:rate=1 -t 4 -c:v ffv1 " + made.slow,
        ff + "-f lavfi -i testsrc=size=64x48:rate=30 -frames:v 3 -c:v ffv1 " + made.brief,
        "convert -size 640x480 gradient:navy-orange -fill white -draw 'circle 320,240 320,120' "
        "-fill red -draw 'rectangle 40,40 200,160' PNG24:" + made.pattern,
        ff + "-loop 1 -i " + made.pattern + " -t 2 -r 30 -c:v ffv1 -pix_fmt bgr0 " + made.still,
    };
    for (const std::string& command : commands) {
      if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << command;
        return made;
      }
    }
    return made;
  }();
  return media;
}

// The pose filter of the NFT markers: a first-order low-pass on a tracked pose's position and
// rotation, so that tracking noise does not shake what is drawn on the marker.
#pragma once

#include "ar.h"

struct ARFilterTransMatInfo {
  double alpha;  // the share of each new pose
  double q[4];   // the filtered rotation as a unit quaternion (x, y, z, w)
  double p[3];   // the filtered position
  bool primed;
};

// A filter for poses arriving `sampleRate` times a second that passes motion below `cutoffFreq`
// hertz; none for rates that are not positive and finite.
ARFilterTransMatInfo* arFilterTransMatInit(double sampleRate, double cutoffFreq);
// With reset, takes the pose as it is; otherwise moves the filtered pose toward it and writes the
// result back into it. 0, or -1 for a missing argument.
int arFilterTransMat(ARFilterTransMatInfo* ftmi, float m[3][4], int reset);
void arFilterTransMatFinal(ARFilterTransMatInfo* ftmi);

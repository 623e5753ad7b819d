// The metric offset between two positions on the WGS-84 ellipsoid (Vincenty's inverse formula), for
// the sensor plugin's _GetLocationOffset.
#pragma once

// Angles in radians. East and north, in metres, of the second position seen from the first, along
// the initial bearing of the geodesic; both 0 for equal positions and when the iteration does not
// converge. False in that last case.
bool geodeticOffsetInv(double lat1, double lon1, double lat2, double lon2, double& east, double& north);

// The resolutions a picture is trained at, one per pyramid level: used by the natural-feature
// marker's training and by the kit's tests, which train pictures the same way.
#pragma once

#include <vector>

// The picture's longer side is taken as 100 mm: its resolutions run from the longer side's dpi
// down to about 28 pixels on the shorter side, a quarter less at each level.
std::vector<float> nftTrainingDpis(int width, int height);

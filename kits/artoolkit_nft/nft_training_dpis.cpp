// The levels of a picture's training (see nft_training_dpis.h).
#include "nft_training_dpis.h"

#include <algorithm>
#include <cmath>

std::vector<float> nftTrainingDpis(int width, int height) {
  float longer = static_cast<float>(std::max(width, height)), shorter = static_cast<float>(std::min(width, height));
  float dpiMax = longer / 3.93701f;
  // The dpi that leaves 28 pixels on the shorter side, cut to three decimals: 640 x 480 gives
  // dpiMax 162.56 and dpiMin 9.482.
  float dpiMin = std::trunc(28.0f / shorter * dpiMax * 1000.0f) / 1000.0f;
  int n = 1;
  if (dpiMin != dpiMax) {
    // Counts the quarter steps until one falls to 95% of dpiMin or less; 640 x 480 stops at k =
    // 11, so 12 levels.
    int k = 1;
    while (dpiMax * std::pow(0.75f, static_cast<float>(k)) > 0.95f * dpiMin) k++;
    n = 1 + k;
  }
  if (longer <= 240) n = std::min(n, 6);
  if (longer >= 800) n = std::min(n, 16);
  std::vector<float> dpis{dpiMax};
  while (static_cast<int>(dpis.size()) < n) {
    float next = dpis.back() * 0.75f;
    dpis.push_back(next <= 0.95f * dpiMin ? dpiMin : next);
  }
  return dpis;
}

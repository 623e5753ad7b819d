// What both stereo frame programs share: the eye spacing, the modes measured with their combining
// materials, and the order of the figures they print.
#pragma once

constexpr float EYE_SPACING = 0.06f;

struct StereoBenchMode {
  const char* label;
  const char* material;  // empty: mono, no eye textures
};

constexpr StereoBenchMode STEREO_BENCH_MODES[] = {
    {"mono", ""},
    {"ANAGLYPH_RC", "Stereo/RedCyanAnaglyph"},
    {"SIDE_BY_SIDE", "Stereo/SideBySide"},
};
constexpr int STEREO_BENCH_MODE_COUNT = sizeof STEREO_BENCH_MODES / sizeof STEREO_BENCH_MODES[0];

// Pictures of windows and their comparison with a reference image, for GoogleTest programs that
// render: sizes first, then ImageMagick's count of pixels that differ beyond a fuzz, as the script
// cases' frames are compared.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct FrameTolerance {
  double fuzzPercent = 2.0;   // colour distance up to which two pixels count as the same
  double sharePercent = 0.1;  // share of the pixels that may differ beyond the fuzz
};

// Passes when `picture` has the size of `reference` and no more than the stated share of its pixels
// differ; otherwise fails saying why, keeping the difference image in `diff` (by default beside the
// picture, named <picture>.diff.png). With ZELM_UPDATE_FRAMES=1 it writes the picture over the
// reference instead, and passes; look at a rewritten reference before committing it.
::testing::AssertionResult framesMatch(const std::string& picture, const std::string& reference,
                                       const FrameTolerance& tolerance = {}, std::string diff = "");

// Takes the picture of an X window of $DISPLAY (import -window) into a PNG file.
::testing::AssertionResult captureWindow(unsigned long window, const std::string& file);

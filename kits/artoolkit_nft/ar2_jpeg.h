// Compressing one grey level into JPEG bytes for the ".iset" writer (the reader is ar2ReadJpegImage2).
#pragma once

#include <string>

#include "ar2_image.h"

// Appends the JPEG of `image` to `out`, its density field holding the level's dpi in dots per inch
// rounded to an integer; false (with a log line) when libjpeg fails.
bool ar2AppendJpeg(const AR2ImageT& image, int quality, std::string& out);

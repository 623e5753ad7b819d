// The bounds of the plugins' image decoders: the machine's "imagemaxpixels", the scans of a
// progressive JPEG, and whether the heap can still give a decoded picture. Refusals log one line
// at level 2 naming the native and the reason; the native then answers as for a failed load.
#pragma once

#include <cstdint>
#include <cstdio>

#include "plugin_kernel.h"

namespace zelm {

// A progressive JPEG of more scans holds the VM thread for a pass over the whole picture each.
constexpr int JPEG_MAX_SCANS = 1000;

// Why a JPEG decoding must stop where it is, or null: past JPEG_MAX_SCANS scans, or the program was
// asked to end (a large picture decodes for a while, and SIGTERM must not wait for it). The text
// lives on, since the decoder leaves by longjmp, past any destructor.
const char* jpegStopReason(int scanNumber);

// The largest image a decoder makes, in pixels.
int64_t imageMaxPixels();
// True when an image of width × height pixels stays within imageMaxPixels; false with the line.
bool imageSizeAllowed(const char* native, int64_t width, int64_t height);
// True when the heap can give a string of `bytes` bytes now (it may collect, as an allocation
// would); false with the line, and the machine is not marked out of memory.
bool heapCanHoldString(Mmachine* m, const char* native, int64_t bytes);
// False when a chunk of the PNG file declares a length that runs past the file's end. libpng
// allocates a chunk's declared length before it reads the chunk, so a few bytes declaring a text
// chunk of nearly 2 GiB would take that much memory; the file bounds every chunk. The file is left
// at its start.
bool pngChunksWithinFile(FILE* file);
// The line of a refused file or stream: "<native> : refused, <reason>\n" at level 2.
void logRefusal(const char* native, const char* reason);

}  // namespace zelm

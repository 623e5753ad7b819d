// The package "CaptureToolkitEngine.pkg-1.0": capture objects over camera inputs, registered by
// LoadCaptureToolkit from one table in the package's order.
#pragma once

#include <cstddef>

#include "conversion_tools.h"
#include "natives.h"
#include "plugin_kernel.h"

// The type number of "OBJCAPTUREZELM", -1 until the toolkit is loaded.
extern int OBJCAPTUREZELM;

extern const NativeDefinition sCaptkDef[];
extern const size_t sCaptkDefRowCount;

int destroyCaptureObj(Mmachine* m, intptr_t handle, int32_t value);

// Copies a frame into a bitmap of its channel count, scaled (bilinear) when the sizes differ; false
// when the channel counts differ. _BLTcapture's work once it holds a frame.
bool blitFrame(const cv::Mat& frame, const ObjBitmap& bitmap);

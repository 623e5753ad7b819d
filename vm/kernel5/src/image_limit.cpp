// The image size limit of image_limit.h.
#include "image_limit.h"

int64_t imageMaxPixels = IMAGE_MAX_PIXELS_DEFAULT;

int64_t SCimageMaxPixels() { return imageMaxPixels; }

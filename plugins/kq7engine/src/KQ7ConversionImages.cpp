// The image side of KQ7::ConversionTools: the extension an image is saved with, and images saved
// by extension through the bridge's writers (each writes a temporary file renamed into place).
#include "KQ7ConversionTools.h"

#include <vector>

#include "OgreBridge.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

const char* const EXTENSIONS[] = {"png", "bmp", "tga", "jpg", "hdr"};

bool known(const std::string& extension) {
  for (const char* e : EXTENSIONS) {
    if (extension == e) return true;
  }
  return false;
}

bool write(const std::string& path, const std::string& format, int width, int height, int components,
           const void* data, int quality) {
  std::string error;
  if (OgreBridge::WriteImage(path, format, width, height, components, data, quality, error)) return true;
  if (ww) ww->MMechostr(2, "ConversionTools: cannot save image %s: %s\n", path.c_str(), error.c_str());
  return false;
}

}  // namespace

std::string ConversionTools::GetValidImageExtension(std::string extension) {
  if (extension.empty()) return "jpg";
  return known(extension) ? extension : "png";
}

bool ConversionTools::SaveImage(const std::string& path, int width, int height, int components, const void* data,
                                int quality) {
  const size_t dot = path.find_last_of('.');
  const std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
  if (!known(extension)) return false;
  return write(path, extension, width, height, components, data, quality);
}

bool ConversionTools::SaveOgreImage(Ogre::Image& image, std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (extension.empty()) return false;
  extension.erase(0, 1);
  if (!known(extension)) return false;
  const Ogre::PixelFormat format = image.getFormat();
  const int width = static_cast<int>(image.getWidth()), height = static_cast<int>(image.getHeight());
  if (!image.getData() || width < 1 || height < 1 || Ogre::PixelUtil::isCompressed(format)) return false;
  // The writers take channels in red, green, blue, alpha order: the image is converted to that
  // layout first (bytes, or floats for HDR), whatever order its own format keeps.
  const size_t components = Ogre::PixelUtil::getComponentCount(format);
  Ogre::PixelFormat layout;
  int channels;
  if (extension == "hdr") {
    const bool alpha = Ogre::PixelUtil::hasAlpha(format);
    layout = alpha ? Ogre::PF_FLOAT32_RGBA : Ogre::PF_FLOAT32_RGB;
    channels = alpha ? 4 : 3;
  } else {
    static const Ogre::PixelFormat BYTES[] = {Ogre::PF_L8, Ogre::PF_BYTE_LA, Ogre::PF_BYTE_RGB, Ogre::PF_BYTE_RGBA};
    channels = static_cast<int>(std::clamp<size_t>(components, 1, 4));
    layout = BYTES[channels - 1];
  }
  const size_t bytes = Ogre::PixelUtil::getMemorySize(image.getWidth(), image.getHeight(), 1, layout);
  std::vector<unsigned char> pixels(bytes);
  // The first slice and face of the image, at its full size.
  const Ogre::PixelBox first(image.getWidth(), image.getHeight(), 1, format, image.getData());
  Ogre::PixelUtil::bulkPixelConversion(first,
                                       Ogre::PixelBox(image.getWidth(), image.getHeight(), 1, layout, pixels.data()));
  return write(path.string(), extension, width, height, channels, pixels.data(), 90);
}

}  // namespace KQ7

// The bridge's image reading (see OgreBridge.h): OGRE 1.12's image codecs wrapped so that every
// image passes the engine's check first, stb_image's formats decoded by the engine's copy into
// OGRE's memory, and the decoding of image files for the engine's own callers.
#include <OgreCodec.h>
#include <OgreImage.h>
#include <OgreImageCodec.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "KQ7ImageDecoder.h"
#include "OgreBridge.h"
#include "plugin_files.h"

namespace OgreBridge {

namespace {

// The types of 1.12's STBI codec, and the file name stb_image also reads.
const char* const STB_TYPES[] = {"jpeg", "jpg", "png", "bmp", "psd", "tga", "gif", "pic", "ppm", "pgm", "pnm", "hdr"};

ImageCheck imageCheck;

void refuseUnchecked(const std::string& name, const std::string& type, const void* data, size_t size) {
  std::string reason;
  if (imageCheck && !imageCheck(name, type, static_cast<const uint8_t*>(data), size, reason)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, name + " refused: " + reason, "OgreBridge::CheckCodecs");
  }
}

// The file decoded by the engine's stb_image into `image`, in OGRE's memory; false, `image`
// untouched, for a file it does not decode.
bool decodeWithStb(const void* data, size_t size, bool grey16, Ogre::Image& image) {
  KQ7::SDecodedImage decoded;
  if (!KQ7::SImageDecoder::Decode(static_cast<const uint8_t*>(data), size, grey16, decoded)) return false;
  static const Ogre::PixelFormat LAYOUTS[] = {Ogre::PF_BYTE_L, Ogre::PF_BYTE_LA, Ogre::PF_BYTE_RGB, Ogre::PF_BYTE_RGBA};
  image.create(decoded.wide ? Ogre::PF_L16 : LAYOUTS[decoded.channels - 1], static_cast<Ogre::uint32>(decoded.width),
               static_cast<Ogre::uint32>(decoded.height));
  std::memcpy(image.getData(), decoded.pixels.get(), decoded.Bytes());
  return true;
}

// The image as 1.12's STBI codec encodes it, a PNG file (the one format it writes): in bytes, its
// pixels in a layout stb_image_write takes (every other format as ABGR).
std::string encodePng(const std::string& type, const Ogre::Image& image) {
  if (type != "png") {
    OGRE_EXCEPT(Ogre::Exception::ERR_NOT_IMPLEMENTED, "currently only encoding to PNG supported", "OgreBridge::CheckCodecs");
  }
  static const Ogre::PixelFormat KEPT[] = {Ogre::PF_A8B8G8R8, Ogre::PF_B8G8R8, Ogre::PF_BYTE_LA, Ogre::PF_L8, Ogre::PF_R8};
  const Ogre::PixelFormat format = std::find(std::begin(KEPT), std::end(KEPT), image.getFormat()) != std::end(KEPT)
                                       ? image.getFormat()
                                       : Ogre::PF_A8B8G8R8;
  const uint32_t width = image.getWidth(), height = image.getHeight();
  std::vector<uint8_t> pixels(size_t(width) * height * Ogre::PixelUtil::getNumElemBytes(format));
  Ogre::PixelUtil::bulkPixelConversion(image.getPixelBox(), Ogre::PixelBox(width, height, 1, format, pixels.data()));
  std::string bytes;
  if (!EncodeImage("png", static_cast<int>(width), static_cast<int>(height),
                   static_cast<int>(Ogre::PixelUtil::getComponentCount(format)), pixels.data(), 0, bytes)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, "Error encoding image", "OgreBridge::CheckCodecs");
  }
  return bytes;
}

// One of OGRE's image codecs, behind the engine's check; the formats of stb_image it decodes and
// encodes itself, in memory OGRE frees as it allocates it.
class CheckedCodec : public Ogre::ImageCodec {
 public:
  explicit CheckedCodec(Ogre::Codec* original) : original(original), type(original->getType()) {}
  Ogre::Codec* Original() const { return original; }

  Ogre::String getType() const override { return type; }
  Ogre::String magicNumberToFileExt(const char* magic, size_t length) const override {
    return original->magicNumberToFileExt(magic, length);
  }
  Ogre::DataStreamPtr encode(const Ogre::Any& input) const override {
    if (!IsStbImageType(type)) return original->encode(input);
    const std::string bytes = encodePng(type, *Ogre::any_cast<Ogre::Image*>(input));
    auto stream = std::make_shared<Ogre::MemoryDataStream>(bytes.size());
    std::memcpy(stream->getPtr(), bytes.data(), bytes.size());
    return stream;
  }
  void encodeToFile(const Ogre::Any& input, const Ogre::String& file) const override {
    if (!IsStbImageType(type)) {
      original->encodeToFile(input, file);
      return;
    }
    std::string error;
    if (!zelm::writeFileAtomically(file, encodePng(type, *Ogre::any_cast<Ogre::Image*>(input)), error)) {
      OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "Can not write " + file + ": " + error,
                  "OgreBridge::CheckCodecs");
    }
  }
  void decode(const Ogre::DataStreamPtr& input, const Ogre::Any& output) const override {
    auto bytes = std::make_shared<Ogre::MemoryDataStream>(input->getName(), input);
    refuseUnchecked(input->getName(), type, bytes->getPtr(), bytes->size());
    if (!IsStbImageType(type)) {
      original->decode(bytes, output);
      return;
    }
    Ogre::Image* image = Ogre::any_cast<Ogre::Image*>(output);
    if (!decodeWithStb(bytes->getPtr(), bytes->size(), false, *image)) {
      OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, "Error decoding image " + input->getName(),
                  "OgreBridge::CheckCodecs");
    }
  }

 private:
  Ogre::Codec* original;
  std::string type;
};

std::vector<std::unique_ptr<CheckedCodec>> checkedCodecs;

}  // namespace

bool IsStbImageType(const std::string& extension) {
  return std::find(std::begin(STB_TYPES), std::end(STB_TYPES), extension) != std::end(STB_TYPES);
}

void CheckCodecs(ImageCheck check) {
  imageCheck = std::move(check);
  for (const Ogre::String& type : Ogre::Codec::getExtensions()) {
    Ogre::Codec* codec = Ogre::Codec::getCodec(type);
    // The mesh codec and codecs already checked stay as they are.
    if (!dynamic_cast<Ogre::ImageCodec*>(codec) || dynamic_cast<CheckedCodec*>(codec)) continue;
    checkedCodecs.push_back(std::make_unique<CheckedCodec>(codec));
    Ogre::Codec::unregisterCodec(codec);
    Ogre::Codec::registerCodec(checkedCodecs.back().get());
  }
}

void UncheckCodecs() {
  for (const std::unique_ptr<CheckedCodec>& codec : checkedCodecs) {
    if (Ogre::Codec::isCodecRegistered(codec->getType())) Ogre::Codec::unregisterCodec(codec.get());
    Ogre::Codec::registerCodec(codec->Original());
  }
  checkedCodecs.clear();
  imageCheck = nullptr;
}

bool ImageFileSize(const std::string& bytes, int& width, int& height) {
  int components = 0;
  return KQ7::SImageDecoder::Info(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), width, height,
                                  components);
}

std::string ImageTypeOfBytes(const void* bytes, size_t size) {
  if (!bytes || size == 0) return "";
  char magic[32];
  const size_t length = std::min(size, sizeof magic);
  std::memcpy(magic, bytes, length);
  if (Ogre::Codec* codec = Ogre::Codec::getCodec(magic, length)) return codec->getType();
  int width = 0, height = 0, components = 0;
  return KQ7::SImageDecoder::Info(static_cast<const uint8_t*>(bytes), size, width, height, components) ? "png" : "";
}

void DecodeImageFile(const std::string& bytes, const std::string& path, Ogre::Image& image) {
  const std::string ext = LowerExtension(path);
  if (!IsStbImageType(ext)) {
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(path, const_cast<char*>(bytes.data()), bytes.size(), false, true));
    image.load(stream, ext);
    return;
  }
  refuseUnchecked(path, ext, bytes.data(), bytes.size());
  if (!decodeWithStb(bytes.data(), bytes.size(), true, image)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Can not decode the image " + path, "OgreBridge::DecodeImageFile");
  }
}

}  // namespace OgreBridge

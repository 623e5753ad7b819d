// OGRE 1.12's spelling of what the engine asks for (see OgreBridge.h).
#include "OgreBridge.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "plugin_files.h"

static_assert(OGRE_VERSION_MAJOR == 1 && OGRE_VERSION_MINOR == 12,
              "the bridge speaks OGRE 1.12; another OGRE needs its own answers here");

namespace OgreBridge {

namespace {

const char* const PLUGINS[] = {"RenderSystem_GL3Plus", "Plugin_ParticleFX", "Plugin_OctreeSceneManager",
                               "Codec_STBI"};

std::string lowerExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

struct Capability {
  int category, bit;
  Ogre::Capabilities capability;
};
const Capability CAPABILITIES[] = {
    {0, 9, Ogre::RSC_VERTEX_PROGRAM},
    {0, 20, Ogre::RSC_NON_POWER_OF_2_TEXTURES},
    {0, 26, Ogre::RSC_GEOMETRY_PROGRAM},
    {1, 0, Ogre::RSC_TEXTURE_COMPRESSION},
    {1, 9, Ogre::RSC_FIXED_FUNCTION},
};

}  // namespace

const std::string& ShaderGeneratorScheme() { return Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME; }
const std::string& DefaultScheme() { return Ogre::MaterialManager::DEFAULT_SCHEME_NAME; }
const std::string& DefaultSceneManagerType() { return Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME; }

const std::string& OpenGLRenderSystemName() {
  static const std::string name = "OpenGL 3+ Rendering Subsystem";
  return name;
}

const std::string& X11ParentWindowKey() {
  static const std::string key = "parentWindowHandle";
  return key;
}

std::string VersionText() {
  return std::to_string(OGRE_VERSION_MAJOR) + "." + std::to_string(OGRE_VERSION_MINOR) + "." +
         std::to_string(OGRE_VERSION_PATCH) + ": " + OGRE_VERSION_NAME;
}

void LoadPlugins(Ogre::Root& root) {
  for (const char* name : PLUGINS) root.loadPlugin(std::string(OGRE_PLUGIN_DIR) + "/" + name);
}

Ogre::Log* CreateSilentLog() {
  Ogre::LogManager* manager = Ogre::LogManager::getSingletonPtr();
  if (!manager) manager = new Ogre::LogManager();
  if (Ogre::Log* log = manager->getDefaultLog()) return log;
  return manager->createLog("KQ7Engine", true, false, true);
}

void DestroySilentLog() { delete Ogre::LogManager::getSingletonPtr(); }

void SetMinLogLevel(Ogre::Log& log, int level) {
  // 1.12 passes a message when the detail plus the message's level reaches 4.
  int detail = 4 - std::clamp(level, 1, 4);
  log.setLogDetail(static_cast<Ogre::LoggingLevel>(detail));
}

bool HasStereoModeOption() { return false; }

const std::string& PerVertexLightingType() { return Ogre::RTShader::FFPLighting::Type; }

void ResetRenderState(Ogre::RTShader::RenderState& state) { state.reset(); }

void SetNoLights(Ogre::RTShader::RenderState& state) {
  state.setLightCount(Ogre::Vector3i(0, 0, 0));
  state.setLightCountAutoUpdate(true);
}

bool HasCapability(const Ogre::RenderSystemCapabilities& caps, int category, int bit) {
  for (const Capability& c : CAPABILITIES) {
    if (c.category != category || c.bit != bit) continue;
    if (c.capability == Ogre::RSC_NON_POWER_OF_2_TEXTURES) {
      return caps.hasCapability(c.capability) && !caps.getNonPOW2TexturesLimited();
    }
    return caps.hasCapability(c.capability);
  }
  return false;
}

bool CanSaveImage(const std::string& path) {
  const std::string ext = lowerExtension(path);
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp" || ext == "tga";
}

void SaveImage(const std::string& path, const unsigned char* rgba, int width, int height) {
  const std::string ext = lowerExtension(path);
  if (!CanSaveImage(path)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Can not find codec for '" + ext + "' image format",
                "OgreBridge::SaveImage");
  }
  if (width <= 0 || height <= 0 || !rgba) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "No pixels to save to " + path, "OgreBridge::SaveImage");
  }
  std::string bytes;
  int ok = 0;
  const int stride = width * 4;
  if (ext == "png") {
    ok = stbi_write_png_to_func(appendBytes, &bytes, width, height, 4, rgba, stride);
  } else if (ext == "bmp") {
    ok = stbi_write_bmp_to_func(appendBytes, &bytes, width, height, 4, rgba);
  } else if (ext == "tga") {
    ok = stbi_write_tga_to_func(appendBytes, &bytes, width, height, 4, rgba);
  } else {
    // JPEG has no alpha: the colour channels only.
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(height); i < n; i++) {
      rgb[i * 3] = rgba[i * 4];
      rgb[i * 3 + 1] = rgba[i * 4 + 1];
      rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    ok = stbi_write_jpg_to_func(appendBytes, &bytes, width, height, 3, rgb.data(), 95);
  }
  if (!ok) OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, "Can not encode " + path, "OgreBridge::SaveImage");
  std::string error;
  if (!zelm::writeFileAtomically(path, bytes, error)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "Can not write " + path + ": " + error,
                "OgreBridge::SaveImage");
  }
}

}  // namespace OgreBridge

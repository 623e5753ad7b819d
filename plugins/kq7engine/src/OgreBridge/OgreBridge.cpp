// OGRE 1.12's spelling of what the engine asks for (see OgreBridge.h).
#include "OgreBridge.h"

#include <OgreCodec.h>
#include <OgreImage.h>
#include <OgreRectangle2D.h>
#include <OgreRenderSystem.h>
#include <RTShaderSystem/OgreShaderFFPAlphaTest.h>
#include <OgreTerrainMaterialGeneratorA.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
// The engine's one stb_image: OGRE's own image codec keeps its copy hidden, so nothing clashes.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include "plugin_files.h"

// Answers the engine's requests in the terms of one OGRE version, so that names, casts and enum
// values tied to that version stay in one place. Two objects shared by the whole file hook into
// OGRE's resource manager: one finds and filters streams, the other decides which scripts are
// skipped. The functions that install them need that manager to exist. Images being written are
// encoded in memory and then go to disk in one atomic write. Images being read try the 16-bit
// decoder, then the 8-bit one, then OGRE's own codecs.
static_assert(OGRE_VERSION_MAJOR == 1 && OGRE_VERSION_MINOR == 12,
              "the bridge speaks OGRE 1.12; another OGRE needs its own answers here");

namespace OgreBridge {

namespace {

// Bare library names; LoadPlugins puts OGRE_PLUGIN_DIR in front of each and loads them in this
// order.
const char* const PLUGINS[] = {"RenderSystem_GL3Plus", "Plugin_ParticleFX", "Plugin_OctreeSceneManager",
                               "Codec_STBI"};

// The extension in lower case without its dot: "pics/Photo.JPG" gives "jpg". A dot before the last
// slash belongs to a directory, so "a.b/file" gives an empty string. Only '/' counts as a
// separator.
std::string lowerExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// stb_image_write may hand over its output in several pieces, so each call appends to the string
// passed as context.
void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Encodes pixels with stb_image_write into `bytes`; false for an unknown format or a failed encoding.
bool encode(const std::string& format, int width, int height, int components, const void* pixels, int quality,
            std::string& bytes) {
  // Rows are taken as tightly packed. The format must be in lower case, and "jpeg" is not known
  // here, so callers translate it to "jpg".
  const int stride = width * components;
  if (format == "png") return stbi_write_png_to_func(appendBytes, &bytes, width, height, components, pixels, stride);
  if (format == "bmp") return stbi_write_bmp_to_func(appendBytes, &bytes, width, height, components, pixels);
  if (format == "tga") return stbi_write_tga_to_func(appendBytes, &bytes, width, height, components, pixels);
  if (format == "jpg") {
    // Quality counts for JPEG only and is brought into range: 0 becomes 1 and 150 becomes 100.
    return stbi_write_jpg_to_func(appendBytes, &bytes, width, height, components, pixels, std::clamp(quality, 1, 100));
  }
  if (format == "hdr") {
    // This is the one format whose pixels are read as floats; the others take bytes, so the
    // caller's buffer must match the format.
    return stbi_write_hdr_to_func(appendBytes, &bytes, width, height, components, static_cast<const float*>(pixels));
  }
  return false;
}

// Asks the locations of one archive type for a name that a group's index does not hold, and hands
// each opened stream to the filter. OGRE has one loading listener: both jobs are this one's.
class ArchiveSearch : public Ogre::ResourceLoadingListener {
 public:
  // A null answer sends OGRE on to its normal lookup, so this adds a source without replacing any.
  Ogre::DataStreamPtr resourceLoading(const Ogre::String& name, const Ogre::String& group,
                                      Ogre::Resource*) override {
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // An empty type turns the search off. A name the group already indexes is left to OGRE, and a
    // group that does not exist is ruled out before its locations are asked for.
    if (type.empty() || !groups.resourceGroupExists(group) || groups.resourceExists(group, name)) return nullptr;
    // Locations are tried in the group's order, and the first archive of the type that has the
    // name wins.
    for (const Ogre::ResourceGroupManager::ResourceLocation& location : groups.getResourceLocationList(group)) {
      if (location.archive->getType() == type && location.archive->exists(name)) {
        return location.archive->open(name);
      }
    }
    return nullptr;
  }
  void resourceStreamOpened(const Ogre::String& name, const Ogre::String&, Ogre::Resource*,
                            Ogre::DataStreamPtr& stream) override {
    // The stream comes by reference, so a filter can put another in its place. With no filter set
    // it stays as OGRE opened it.
    if (filter) filter(name, stream);
  }
  std::string type;
  StreamFilter filter = nullptr;
};

ArchiveSearch archiveSearch;

// Skips, while a group other than the owner parses its scripts, the files of the archives it
// shares with the owner. OGRE names a script by its file name alone, and asks for the files of a
// name in the order of the group's locations: each name keeps, in that order, whether each of its
// files is to be skipped, so that a script of the group's own that shares a name with one of a
// shared archive is still parsed.
class SharedArchiveScripts : public Ogre::ResourceGroupListener {
 public:
  // Prepares the answers for one group. If its locations are a shared archive and then its own,
  // both holding "a.material", the entry becomes {true, false}: the first file of that name is
  // skipped and the second is parsed. For the owner itself, or when the owner group does not
  // exist, the table stays empty and nothing is skipped.
  void resourceGroupScriptingStarted(const Ogre::String& group, size_t) override {
    skipped.clear();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (group == owner || !groups.resourceGroupExists(owner)) return;
    std::set<const Ogre::Archive*> shared;
    // Sharing is recognised by the Archive pointer, which works because OGRE's archive manager
    // keeps one object for each archive name.
    for (const auto& location : groups.getResourceLocationList(owner)) shared.insert(location.archive);
    for (const auto& location : groups.getResourceLocationList(group)) {
      // Listed with the location's own recursive flag, so that files in subdirectories count only
      // where the group includes them.
      Ogre::StringVectorPtr names = location.archive->list(location.recursive);
      for (const std::string& name : *names) skipped[name].push_back(shared.count(location.archive) != 0);
    }
  }
  // Each question uses up one entry, so the answers stay in step with OGRE's order only if it asks
  // once for each file. A name without entries leaves `skip` as it came.
  void scriptParseStarted(const Ogre::String& script, bool& skip) override {
    auto found = skipped.find(script);
    if (found == skipped.end() || found->second.empty()) return;
    skip = found->second.front();
    found->second.pop_front();
  }
  void resourceGroupScriptingEnded(const Ogre::String&) override { skipped.clear(); }
  std::string owner;

 private:
  std::map<std::string, std::deque<bool>> skipped;
};

SharedArchiveScripts sharedArchiveScripts;

// Maps the engine's pair of category and bit to OGRE's capability; HasCapability answers false for
// a pair that has no row.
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

// A 16-bit PNG or PNM file as 16-bit grey; false, `image` untouched, for any other file.
bool decodeGrey16(const std::string& bytes, Ogre::Image& image) {
  // stb_image takes the length as an int, so a larger buffer has to be refused before the cast
  // below.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  if (!stbi_is_16_bit_from_memory(data, size)) return false;
  int width = 0, height = 0, components = 0;
  // The final 1 asks for a single channel, so a colour file is reduced to grey, while `components`
  // still reports the file's own count. The deleter frees the samples on every way out.
  std::unique_ptr<stbi_us, void (*)(void*)> samples(
      stbi_load_16_from_memory(data, size, &width, &height, &components, 1), stbi_image_free);
  if (!samples) return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // PNM stores its samples big-endian; this stb_image (2.27) hands them over unswapped.
  if (bytes[0] == 'P') {
    // PNG data starts with the byte 0x89, so a first byte of 'P' tells PNM apart. Each sample has
    // its two bytes swapped, 0x1234 becoming 0x3412; the cast drops the bits that the shift moves
    // above 16.
    stbi_us* sample = samples.get();
    for (size_t i = 0; i < count; i++) sample[i] = static_cast<stbi_us>((sample[i] >> 8) | (sample[i] << 8));
  }
  // The image is touched only here, after decoding has worked, so a false answer leaves it free
  // for the next decoder.
  image.create(Ogre::PF_L16, static_cast<Ogre::uint32>(width), static_cast<Ogre::uint32>(height));
  std::memcpy(image.getData(), samples.get(), count * sizeof(stbi_us));
  return true;
}

// An 8-bit image file of a format stb_image reads, named by `extension`, decoded into memory of
// OGRE's allocator; false, `image` untouched, for any other file. 1.12's image codec hands OGRE's
// image stb_image's malloc'd pixels, which the image frees with delete[].
bool decodeBytes8(const std::string& bytes, const std::string& extension, Ogre::Image& image) {
  static const char* const FORMATS[] = {"png", "jpg", "jpeg", "bmp", "tga", "gif", "psd", "pnm", "ppm", "pgm"};
  // The extension, expected in lower case, decides whether stb_image is tried at all; its content
  // decides how it is read. Other extensions fall through to OGRE.
  if (std::find(std::begin(FORMATS), std::end(FORMATS), extension) == std::end(FORMATS)) return false;
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, components = 0;
  // The final 0 keeps the file's own channel count, from which the pixel format is chosen below.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, size, &width, &height, &components, 0),
                                                   stbi_image_free);
  if (!pixels || components < 1 || components > 4) return false;
  static const Ogre::PixelFormat LAYOUTS[] = {Ogre::PF_L8, Ogre::PF_BYTE_LA, Ogre::PF_BYTE_RGB, Ogre::PF_BYTE_RGBA};
  // Indexed by channel count less one: three channels take LAYOUTS[2], PF_BYTE_RGB. A 4 by 2 image
  // of that kind is then copied as 4 * 2 * 3 = 24 bytes.
  image.create(LAYOUTS[components - 1], static_cast<Ogre::uint32>(width), static_cast<Ogre::uint32>(height));
  std::memcpy(image.getData(), pixels.get(),
              static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(components));
  return true;
}

// Deletes the composite map plane, a member inherited from the base, before the base's own
// destructor runs. The delete needs the full Rectangle2D type, which is why its header is
// included; a plane that was not created is null, and deleting null does nothing.
class CompleteTerrainMaterialGenerator : public Ogre::TerrainMaterialGeneratorA {
 public:
  ~CompleteTerrainMaterialGenerator() override { delete mCompositeMapPlane; }
};

}  // namespace

const std::string& ShaderGeneratorScheme() { return Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME; }
const std::string& DefaultScheme() { return Ogre::MaterialManager::DEFAULT_SCHEME_NAME; }
// The static inside the function gives the returned reference something that outlives the call.
const std::string& OctreeSceneManagerType() {
  static const std::string name = "OctreeSceneManager";
  return name;
}
const std::string& DefaultSceneManagerType() { return Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME; }

// Must match, letter for letter, the name under which the GL3Plus plugin registers its render
// system, since OGRE looks it up by name.
const std::string& OpenGLRenderSystemName() {
  static const std::string name = "OpenGL 3+ Rendering Subsystem";
  return name;
}

const std::string& X11ParentWindowKey() {
  static const std::string key = "parentWindowHandle";
  return key;
}

// Built from header macros, so it tells which OGRE the plugin was compiled against, not which
// library is loaded at run time.
std::string VersionText() {
  return std::to_string(OGRE_VERSION_MAJOR) + "." + std::to_string(OGRE_VERSION_MINOR) + "." +
         std::to_string(OGRE_VERSION_PATCH) + ": " + OGRE_VERSION_NAME;
}

// OGRE throws when a plugin cannot be loaded, so a missing library ends the loop and the exception
// reaches the caller.
void LoadPlugins(Ogre::Root& root) {
  for (const char* name : PLUGINS) root.loadPlugin(std::string(OGRE_PLUGIN_DIR) + "/" + name);
}

// Shares one listener object with FilterOpenedStreams, because OGRE holds a single loading
// listener. Either may be called first, and neither undoes the other's setting.
void SearchArchivesOfType(const std::string& archiveType) {
  archiveSearch.type = archiveType;
  Ogre::ResourceGroupManager::getSingleton().setLoadingListener(&archiveSearch);
}

void FilterOpenedStreams(StreamFilter filter) {
  archiveSearch.filter = filter;
  Ogre::ResourceGroupManager::getSingleton().setLoadingListener(&archiveSearch);
}

void ParseSharedArchiveScriptsOnlyIn(const std::string& owner) {
  sharedArchiveScripts.owner = owner;
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  // Added once, however often this is called.
  groups.removeResourceGroupListener(&sharedArchiveScripts);
  groups.addResourceGroupListener(&sharedArchiveScripts);
}

// To be called before the OGRE root is created: a root makes its own log manager, with a log file,
// only when none exists yet. The last two flags turn off debugger output and file output. A
// default log that is already there is returned unchanged.
Ogre::Log* CreateSilentLog() {
  Ogre::LogManager* manager = Ogre::LogManager::getSingletonPtr();
  if (!manager) manager = new Ogre::LogManager();
  if (Ogre::Log* log = manager->getDefaultLog()) return log;
  return manager->createLog("KQ7Engine", true, false, true);
}

// A root does not own a log manager that was made before it, so it is deleted here, after the
// root, which still logs while it shuts down. Without a manager this does nothing.
void DestroySilentLog() { delete Ogre::LogManager::getSingletonPtr(); }

// Level 1 gives detail 3, which lets everything through, while level 4 gives detail 0, which
// leaves only critical messages. Values outside 1 to 4 are clamped first.
void SetMinLogLevel(Ogre::Log& log, int level) {
  // 1.12 passes a message when the detail plus the message's level reaches 4.
  int detail = 4 - std::clamp(level, 1, 4);
  log.setLogDetail(static_cast<Ogre::LoggingLevel>(detail));
}

bool HasStereoModeOption() { return false; }

const std::string& PerVertexLightingType() { return Ogre::RTShader::FFPLighting::Type; }

const std::string& PerPixelLightingType() { return Ogre::RTShader::PerPixelLighting::Type; }
const std::string& NormalMapLightingType() { return Ogre::RTShader::NormalMapLighting::Type; }
const std::string& LayeredBlendingType() { return Ogre::RTShader::LayeredBlending::Type; }
const std::string& AlphaTestType() { return Ogre::RTShader::FFPAlphaTest::Type; }
const std::string& VertexColourType() { return Ogre::RTShader::FFPColour::Type; }

// The cast is unchecked, so the state passed must really be a layered blending one, as created
// under LayeredBlendingType.
void SetLayerBlendAdd(Ogre::RTShader::SubRenderState& layeredBlending, unsigned short index) {
  static_cast<Ogre::RTShader::LayeredBlending&>(layeredBlending).setBlendMode(index, Ogre::RTShader::LayeredBlending::LB_BlendAdd);
}

void ResetRenderState(Ogre::RTShader::RenderState& state) { state.reset(); }

// The three counts stand for point, directional and spot lights.
void SetNoLights(Ogre::RTShader::RenderState& state) {
  state.setLightCount(Ogre::Vector3i(0, 0, 0));
  state.setLightCountAutoUpdate(true);
}

// For textures whose sides are not powers of two, limited support counts as none, because the
// engine's question is about unrestricted use.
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

bool MultiTargetSurfacesMayDiffer(const Ogre::RenderSystemCapabilities& caps) {
  return caps.hasCapability(Ogre::RSC_MRT_DIFFERENT_BIT_DEPTHS);
}

// Does nothing when either pointer is null.
void UseMainContext(Ogre::RenderSystem* system, Ogre::RenderTarget* primary) {
  if (!system || !primary) return;
  // The viewport goes first: a later read-back through the same viewport would otherwise be taken
  // as already bound and read the primary window.
  system->_setViewport(nullptr);
  system->_setRenderTarget(primary);
}

// HDR is left out although encode knows it, because SaveImage hands over bytes and that encoder
// reads floats.
bool CanSaveImage(const std::string& path) {
  const std::string ext = lowerExtension(path);
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp" || ext == "tga";
}

// Expects four bytes a pixel in tightly packed rows and reports each failure as an OGRE exception.
// The whole file is encoded in memory before the path is touched, so a failed encoding leaves an
// existing file as it was.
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
  // JPEG keeps the colour channels only.
  if (!encode(ext == "jpeg" ? "jpg" : ext, width, height, 4, rgba, 95, bytes)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, "Can not encode " + path, "OgreBridge::SaveImage");
  }
  std::string error;
  if (!zelm::writeFileAtomically(path, bytes, error)) {
    OGRE_EXCEPT(Ogre::Exception::ERR_CANNOT_WRITE_TO_FILE, "Can not write " + path + ": " + error,
                "OgreBridge::SaveImage");
  }
}

// Unlike SaveImage, it takes the format from the caller and not from the path, and reports failure
// by its answer and `error` instead of throwing.
bool WriteImage(const std::string& path, const std::string& format, int width, int height, int components,
                const void* pixels, int quality, std::string& error) {
  if (width <= 0 || height <= 0 || components < 1 || components > 4 || !pixels) {
    error = "no pixels to write";
    return false;
  }
  std::string bytes;
  if (!encode(format, width, height, components, pixels, quality, bytes)) {
    error = "cannot encode as " + format;
    return false;
  }
  return zelm::writeFileAtomically(path, bytes, error);
}

// Reads the header only and decodes no pixels, so a true answer does not prove that the rest of
// the file is intact.
bool ImageFileSize(const std::string& bytes, int& width, int& height) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  int components = 0;
  return stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                               &width, &height, &components) != 0;
}

std::string ImageTypeOfBytes(const void* bytes, size_t size) {
  if (!bytes || size == 0) return "";
  char magic[32];
  // OGRE's codecs recognise a file by its first bytes and take a non-const pointer, hence the copy
  // of at most 32 bytes.
  const size_t length = std::min(size, sizeof magic);
  std::memcpy(magic, bytes, length);
  if (Ogre::Codec* codec = Ogre::Codec::getCodec(magic, length)) return codec->getType();
  int width = 0, height = 0, components = 0;
  // Reached when no codec knows the signature, as with TGA, which has none at its start. Whatever
  // stb_image can read is then reported as "png", a name that stands for its decoder and not for
  // the file's real format.
  if (size <= static_cast<size_t>(INT_MAX) &&
      stbi_info_from_memory(static_cast<const stbi_uc*>(bytes), static_cast<int>(size), &width, &height, &components))
    return "png";
  return "";
}

// The 16-bit decoder goes first, because the 8-bit one would also read such a file and throw away
// the lower half of each sample. If both decline, OGRE's codec for the extension decides and
// throws when it fails.
void DecodeImageFile(const std::string& bytes, const std::string& path, Ogre::Image& image) {
  if (!decodeGrey16(bytes, image) && !decodeBytes8(bytes, lowerExtension(path), image)) {
    // The stream borrows the string's memory: false keeps it from freeing the buffer and true
    // makes it read-only, which is what makes the const_cast acceptable.
    Ogre::DataStreamPtr stream(
        new Ogre::MemoryDataStream(const_cast<char*>(bytes.data()), bytes.size(), false, true));
    image.load(stream, lowerExtension(path));
  }
}

// make_shared remembers the concrete type, so the plane is released even though callers hold a
// pointer to the base.
std::shared_ptr<Ogre::TerrainMaterialGenerator> TerrainMaterialGenerator() {
  return std::make_shared<CompleteTerrainMaterialGenerator>();
}

}  // namespace OgreBridge

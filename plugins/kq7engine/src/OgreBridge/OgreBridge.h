// The one place that knows which OGRE the engine runs on (Debian's 1.12): engine code names the
// concept, the bridge answers with 1.12's spelling. Used by the root, the windows and the tests.
#pragma once

#include <memory>
#include <string>

namespace Ogre {
template <class T>
class SharedPtr;
class DataStream;
class GpuProgram;
class Image;
class Log;
class Root;
class RenderSystem;
class RenderSystemCapabilities;
class RenderTarget;
class TerrainMaterialGenerator;
namespace RTShader {
class RenderState;
class SubRenderState;
}
}  // namespace Ogre

namespace OgreBridge {

// The scheme of generated techniques, and OGRE's default scheme.
const std::string& ShaderGeneratorScheme();
const std::string& DefaultScheme();
// The type name of OGRE's default scene manager.
const std::string& DefaultSceneManagerType();
// The type name of OGRE's octree scene manager, which every engine scene uses.
const std::string& OctreeSceneManagerType();
// The OGRE name of the engine's OpenGL render system (GL3Plus on 1.12).
const std::string& OpenGLRenderSystemName();
// The window parameter that puts OGRE's X11 window inside a window of ours.
const std::string& X11ParentWindowKey();
// "1.12.10: Rhagorthua".
std::string VersionText();

// Loads the engine's OGRE plugins (GL3Plus, ParticleFX, Octree, STBI) into the root; OGRE's root
// unloads them itself when it is deleted.
void LoadPlugins(Ogre::Root& root);
// Has OGRE's resource groups ask their locations of `archiveType` for names their index lacks
// (1.12 looks names up in the index only; the engine's archives resolve names of their own, such
// as the lower-case form). Call once OGRE's root exists; lasts as long as it does.
void SearchArchivesOfType(const std::string& archiveType);
// Has every other group that shares an archive with the group `owner` skip that archive's scripts
// when it initialises: 1.12 parses a group's scripts into that group, but keeps the samplers they
// define in one table for all groups, so a second parse of one script fails the whole group. The
// archive's other files stay reachable from each group sharing it. Call once OGRE's root exists;
// lasts as long as it does.
void ParseSharedArchiveScriptsOnlyIn(const std::string& owner);
// Has every stream OGRE opens for a resource (named as it was asked for) pass `filter`, which may
// replace it, before OGRE reads it; null passes them as they are. Call once OGRE's root exists.
using StreamFilter = void (*)(const std::string& name, Ogre::SharedPtr<Ogre::DataStream>& stream);
void FilterOpenedStreams(StreamFilter filter);
// Makes OGRE's log manager and its default log before OGRE's root exists, with no file and no
// console output (1.12's root would otherwise print its whole log to stdout). Answers the log.
Ogre::Log* CreateSilentLog();
// Deletes the log manager CreateSilentLog made (after OGRE's root is gone).
void DestroySilentLog();
// Lets messages of `level` (1 trivial ... 4 critical) and above through the log.
void SetMinLogLevel(Ogre::Log& log, int level);
// Whether the render system has the "Stereo Mode" option (1.12's GL render systems do not).
bool HasStereoModeOption();

// The run-time shader system's per-vertex lighting state type.
const std::string& PerVertexLightingType();
// The states the engine's shader set-up adds to a pass: per-pixel lighting, normal-map lighting
// (itself a lighting model on 1.12), layered blending, alpha test and vertex colour.
const std::string& PerPixelLightingType();
const std::string& NormalMapLightingType();
const std::string& LayeredBlendingType();
const std::string& AlphaTestType();
const std::string& VertexColourType();
// Has a layered-blending state add texture layer `index` to the colour below it.
void SetLayerBlendAdd(Ogre::RTShader::SubRenderState& layeredBlending, unsigned short index);
// Back to the built-in stages (1.12 adds the fixed-function stages per pass itself).
void ResetRenderState(Ogre::RTShader::RenderState& state);
// No light, with automatic light-count update on.
void SetNoLights(Ogre::RTShader::RenderState& state);

// Generated programs (1.12 makes programs from source text through its high-level manager; its
// low-level manager takes assembly syntax codes): a vertex or fragment program of `language` in
// `group`, not yet loaded; whether `name` exists in `group`; removing `name` from any group.
Ogre::GpuProgram* CreateGpuProgram(const std::string& name, const std::string& group, const std::string& language,
                                   bool vertex);
bool GpuProgramExists(const std::string& name, const std::string& group);
void RemoveGpuProgram(const std::string& name);

// The largest width or height of a texture `system` makes; 0 when it can't be told. 1.12's
// capabilities do not hold it, so the GL render system is asked through GL (GL_MAX_TEXTURE_SIZE),
// with one of its contexts current on the calling thread (none current, or another render system:
// 0).
int MaxTextureSize(const Ogre::RenderSystem* system);

// A capability named by its category and bit, as scripts ask for them; false for unknown pairs.
bool HasCapability(const Ogre::RenderSystemCapabilities& caps, int category, int bit);
// Whether the surfaces of one multiple render target may have different bit depths (1.12 names
// that capability; newer OGREs name its opposite).
bool MultiTargetSurfacesMayDiffer(const Ogre::RenderSystemCapabilities& caps);
// Makes the context of `primary` (the render system's first window, whose context is the main one)
// current. 1.12's GL render systems tie a render texture to the context current when it is made,
// and a renderable drawn under two contexts in one frame crashes Mesa: after a window's frame or
// read-back has made its own context current, the main one is given back before anything else runs.
void UseMainContext(Ogre::RenderSystem* system, Ogre::RenderTarget* primary);

// Writes RGBA pixels (rows top first, 4 bytes a pixel) to `path`, the format chosen by the
// extension (png, jpg, bmp, tga, in any letter case). An extension without writer throws OGRE's
// invalid-parameters exception before any file is touched; a failed write throws too and leaves
// the file that was there.
void SaveImage(const std::string& path, const unsigned char* rgba, int width, int height);
// Whether SaveImage knows the extension of `path`.
bool CanSaveImage(const std::string& path);
// Writes `components` channels a pixel (1 to 4; bytes, floats for "hdr"), rows top first and
// tightly packed, in `format` ("png", "bmp", "tga", "jpg" at `quality`, "hdr") to `path` under a
// temporary name renamed into place. False with the reason in `error`; no file is left then.
bool WriteImage(const std::string& path, const std::string& format, int width, int height, int components,
                const void* pixels, int quality, std::string& error);

// The width and height an image file's header declares, for the formats stb_image reads (PNG,
// JPEG, BMP, TGA, GIF, PSD, HDR, PNM); false for another format or a broken header.
bool ImageFileSize(const std::string& bytes, int& width, int& height);
// Decodes the image file held in `bytes` into `image`: 16-bit PNG and PNM files as 16-bit grey
// (PF_L16: 1.12's codecs keep 8 of their bits), the 8-bit formats stb_image reads by the bridge's
// own decoder, in OGRE's memory (1.12's codec gives memory the image frees the wrong way), others
// by OGRE's codec for the extension of `path` (1.12's codecs are not found by a file's first
// bytes). Throws OGRE's exception for no image.
void DecodeImageFile(const std::string& bytes, const std::string& path, Ogre::Image& image);
// The type to decode an image file held in memory with when its name gives none: that of the codec
// whose magic number the bytes carry, else "png" for any format stb_image reads (1.12's image
// codec knows no magic number, but decodes every such format whatever type it is asked for);
// empty for bytes no codec knows.
std::string ImageTypeOfBytes(const void* bytes, size_t size);

// OGRE's default terrain material generator, which on 1.12 never deletes the rectangle it draws
// composite maps with: this one deletes it with itself.
std::shared_ptr<Ogre::TerrainMaterialGenerator> TerrainMaterialGenerator();

}  // namespace OgreBridge

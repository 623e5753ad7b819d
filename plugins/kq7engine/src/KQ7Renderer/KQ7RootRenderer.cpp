// The root's render system and renderer start-up: plugins, the render system chosen from the
// configuration, the first window's set-up (resource groups, shared shader parameters, shader
// system, default materials, bone marker) and the questions about the renderer (see KQ7Root.h).
#include "KQ7BaseMeshsTools.h"
#include "KQ7PostProcessSeams.h"
#include "KQ7ResourceChecks.h"
#include "KQ7Root.h"
#include "KQ7ShadowCompositor.h"
#include "KQ7Window.h"
#include "KQ7ZelmFileSystem.h"
#include "OgreBridge.h"
#include "plugin_kernel.h"

namespace KQ7 {

namespace {

// One resource group made at start-up. A null archive means the group gets no location and holds
// only what code creates in it. The pool flag goes straight to OGRE, where it decides whether
// resources of the group can be found from outside it.
struct EngineGroup {
  const char* name;
  bool globalPool;
  const char* archive;
};
// InitRenderer walks this table twice, first to create the groups and then to add the archives.
// Paths are appended to execDir(), hence the leading slash.
const EngineGroup ENGINE_GROUPS[] = {
    {"KQ7/Internal", false, "/ogre_redist/kq7core.zip"},
    {"KQ7/Internal/DynResource", false, nullptr},
    {"KQ7/Internal/GlobalPool", true, nullptr},
    {"Hydrax", true, "/ogre_redist/hydrax.zip"},
    {"SkyX", true, "/ogre_redist/skyx.zip"},
    {"KQ7/Internal/EntitySelector", true, "/ogre_redist/kq7selectionbuffer.zip"},
};
// These go into OGRE's own internal group, which already exists, so they need no row in the table
// above.
const char* const INTERNAL_ARCHIVES[] = {"/ogre_redist/ogrecore.zip", "/ogre_redist/rtshaderlib.zip"};

// In these four tables position is priority: GetRttPixelFormat takes the first format the hardware
// supports. Reordering a table changes the format chosen on machines that support several.
const Ogre::PixelFormat RTT_PLAIN[] = {Ogre::PF_R8G8B8,   Ogre::PF_B8G8R8,   Ogre::PF_A8R8G8B8, Ogre::PF_A8B8G8R8,
                                       Ogre::PF_R8G8B8A8, Ogre::PF_B8G8R8A8, Ogre::PF_X8R8G8B8, Ogre::PF_X8B8G8R8};
// The X8 formats carry no alpha and stand last, as a fallback for hardware that can render to none
// of the four with alpha.
const Ogre::PixelFormat RTT_ALPHA[] = {Ogre::PF_A8R8G8B8, Ogre::PF_A8B8G8R8, Ogre::PF_R8G8B8A8,
                                       Ogre::PF_B8G8R8A8, Ogre::PF_X8R8G8B8, Ogre::PF_X8B8G8R8};
// Runs from three or four channels down to one, so a caller may be given fewer channels than RGB.
const Ogre::PixelFormat RTT_FLOAT[] = {Ogre::PF_FLOAT32_RGB, Ogre::PF_FLOAT32_RGBA, Ogre::PF_FLOAT16_RGB,
                                       Ogre::PF_FLOAT16_RGBA, Ogre::PF_FLOAT32_GR,  Ogre::PF_FLOAT16_GR,
                                       Ogre::PF_FLOAT32_R,    Ogre::PF_FLOAT16_R};
// The two RGBA formats come first; the rest have no alpha channel and serve only when neither is
// supported.
const Ogre::PixelFormat RTT_FLOAT_ALPHA[] = {Ogre::PF_FLOAT32_RGBA, Ogre::PF_FLOAT16_RGBA, Ogre::PF_FLOAT32_RGB,
                                             Ogre::PF_FLOAT16_RGB,  Ogre::PF_R11G11B10_FLOAT, Ogre::PF_FLOAT32_GR,
                                             Ogre::PF_FLOAT16_GR};

// The OGRE name of each render-system value; the OpenGL one is the bridge's.
std::string renderSystemName(int type) {
  // A value without a case yields an empty name, which SetRenderSystem takes as "do not look one
  // up".
  switch (type) {
    case SRoot::RS_DIRECTX9: return "Direct3D9 Rendering Subsystem";
    case SRoot::RS_DIRECTX11: return "Direct3D11 Rendering Subsystem";
    case SRoot::RS_OPENGL: return OgreBridge::OpenGLRenderSystemName();
    case SRoot::RS_VULKAN: return "Vulkan Rendering Subsystem";
    case SRoot::RS_METAL: return "Metal Rendering Subsystem";
    case SRoot::RS_TINY: return "Tiny Rendering Subsystem";
    default: return "";
  }
}

std::string execDir() {
  // The kernel may have no value for this; the fallback "." makes the archive paths relative to
  // the working directory, as in "./ogre_redist/ogrecore.zip".
  const char* dir = static_cast<const char*>(ww->SCgetExtra("zelmExecDir"));
  return dir ? dir : ".";
}

// Changes a material OGRE already made, in place, so whatever uses it by name gets the engine's
// programs. It must run after the resource groups are initialised, because scripts declare their
// programs then. A missing material throws.
void setDefaultMaterial(const char* name, const char* vertexProgram, bool lit) {
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_INTERNAL);
  if (!material) {
    OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND, std::string("Can not find material ") + name,
                "SRoot::InitRenderer");
  }
  material->setAmbient(lit ? Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f) : Ogre::ColourValue::White);
  material->setDiffuse(Ogre::ColourValue::White);
  material->setSpecular(Ogre::ColourValue::White);
  material->setShininess(40);
  if (!lit) material->setReceiveShadows(false);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  // The true resets the pass's parameters, so none set for a previous program are carried over to
  // this one.
  pass->setVertexProgram(vertexProgram, true);
  pass->setFragmentProgram("KQ7/Internal/Default_fp", true);
  material->load();
}

}  // namespace

// Has to come before SetRenderSystem, which finds only render systems that a plugin has
// registered. The archive factory is owned here through a raw pointer and freed in
// UnloadOgrePlugins; it is registered with OGRE before its type is used for searches.
bool SRoot::LoadOgrePlugins() {
  OgreBridge::LoadPlugins(*ogreRoot);
  archiveFactory = new KQ7ZelmFileSystemArchiveFactory();
  Ogre::ArchiveManager::getSingleton().addArchiveFactory(archiveFactory);
  OgreBridge::SearchArchivesOfType(archiveFactory->getType());
  // OGRE's internal group parses the scripts of the archives it shares with the groups scripts make.
  OgreBridge::ParseSharedArchiveScriptsOnlyIn(Ogre::RGN_INTERNAL);
  SResourceChecks::Install();
  return true;
}

bool SRoot::UnloadOgrePlugins() {
  // OGRE's root unloaded the plugins it loaded when it was deleted, and its archive manager gave
  // back every archive of ours: the factory goes last.
  delete archiveFactory;
  // Cleared so that a second call deletes a null pointer, which does nothing.
  archiveFactory = nullptr;
  return true;
}

// Works once per run: after a choice is made, another call throws. If the wanted system is absent
// or refuses an option, OpenGL is taken instead and renderSystem then holds RS_OPENGL rather than
// the requested type. Callers should therefore read the member back, as ParseConfigFile does. The
// vsync member must be set beforehand, since it is applied here.
void SRoot::SetRenderSystem(const RenderSystem& type, const bool& quadBuffer) {
  if (type == RS_NONE) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "Cannot set render system to \"none\", invalid render system.",
                "SRoot::SetRenderSystem");
  }
  if (renderSystem != RS_NONE) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                "Render system is still setted, cannot change render system while running.", "SRoot::SetRenderSystem");
  }
  if (ogreRoot->getAvailableRenderers().empty()) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, "No supported render system found!", "SRoot::SetRenderSystem");
  }
  try {
    const std::string name = renderSystemName(type);
    // A type without a name keeps the current render system pointer; if that is null, the OpenGL
    // fallback below applies.
    Ogre::RenderSystem* found = name.empty() ? ogreRenderSystem : ogreRoot->getRenderSystemByName(name);
    if (found && type == RS_DIRECTX9) {
      found->setConfigOption("Use Multihead", "Auto");
      found->setConfigOption("Resource Creation Policy", "Create on all devices");
      found->setConfigOption("Auto hardware buffer management", "Yes");
    } else if (found && type == RS_OPENGL) {
      // The quad-buffer request matters only for OpenGL; for the other types it is ignored without
      // a message.
      ww->MMechostr(2, quadBuffer ? "Rendering Stereo mode : QuadBuffer\n" : "Rendering Stereo mode : Mono\n");
      if (quadBuffer) {
        if (OgreBridge::HasStereoModeOption()) {
          found->setConfigOption("Stereo Mode", "QuadBuffer");
        } else {
          ww->MMechostr(2, "Rendering Stereo mode : Not supported\n");
        }
      }
    }
    renderSystem = type;
    if (!found) {
      renderSystem = RS_OPENGL;
      found = ogreRoot->getRenderSystemByName(OgreBridge::OpenGLRenderSystemName());
    }
    ogreRenderSystem = found;
    ogreRoot->setRenderSystem(ogreRenderSystem);
  } catch (const Ogre::Exception&) {
    // OGRE throws on an option or value it doesn't know, so a system that was found can still end
    // up here. An exception from this second attempt goes to the caller.
    renderSystem = RS_OPENGL;
    ogreRenderSystem = ogreRoot->getRenderSystemByName(OgreBridge::OpenGLRenderSystemName());
    ogreRoot->setRenderSystem(ogreRenderSystem);
  }
  // The render system's own default would pace frames behind the engine's back.
  if (ogreRenderSystem) ogreRenderSystem->setConfigOption("VSync", vsync ? "Yes" : "No");
  // The false keeps OGRE from opening a window of its own; InitRenderer adopts or creates the
  // first one.
  ogreRoot->initialise(false, "OGRE Render Window");
  ogreRenderSystem->addListener(this);
}

// Only the first call starts the renderer. Once primaryWindow is set, a call merely redraws that
// window, even if it is given a different one. The window comes first because OGRE has no device
// to query or compile shaders for until one exists.
void SRoot::InitRenderer(SWindow* window) {
  if (primaryWindow) {
    primaryWindow->update(true);
    return;
  }
  if (window) {
    primaryWindow = window->GetOgreRenderWindowPointer();
  } else {
    // Without a window, as when CreateScene starts the renderer, a hidden window of 1 by 1 pixel
    // provides the device.
    Ogre::NameValuePairList params;
    params["hidden"] = "Yes";
    params["Resource Creation Policy"] = "Create on all devices";
    params["Multi device memory hint"] = "Auto hardware buffers management";
    params["vsync"] = "No";
    primaryWindow = ogreRoot->createRenderWindow("OgreDummyWindow", 1, 1, false, &params);
    // Keeps OGRE's frame loop from drawing the hidden window, and the next line keeps it active
    // when the application loses focus.
    primaryWindow->setAutoUpdated(false);
    primaryWindow->setDeactivateOnFocusChange(false);
    OgreBridge::MissingVertexColourIsWhite(ogreRenderSystem, primaryWindow);
  }
  CSMGpuConstants::getSingleton();
  ShadowCompositorPass::Register();

  // The shared sets are created before the groups are initialised, since a program script that
  // refers to a shared set by name needs it to exist when it is parsed.
  Ogre::GpuProgramManager& programs = Ogre::GpuProgramManager::getSingleton();
  slicePlaneParams = programs.createSharedParameters("KQ7SlicePlaneParams");
  slicePlaneParams->addConstantDefinition("slicePlane", Ogre::GCT_FLOAT4);
  // A zero vector stands for "no slice plane", the same value SetSlicePlaneState sends when it
  // switches the plane off.
  slicePlaneParams->setNamedConstant("slicePlane", slicePlaneEnabled ? slicePlane : Ogre::Vector4::ZERO);
  cameraParams = programs.createSharedParameters("KQ7CameraParams");
  cameraParams->addConstantDefinition("cameraProjection", Ogre::GCT_FLOAT4);
  cameraParams->setNamedConstant("cameraProjection", Ogre::Vector4::ZERO);
  cameraParams->addConstantDefinition("cameraParams", Ogre::GCT_FLOAT4);
  cameraParams->setNamedConstant("cameraParams", Ogre::Vector4::ZERO);

  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  for (const EngineGroup& group : ENGINE_GROUPS) groups.createResourceGroup(group.name, group.globalPool);
  ww->MMechostr(16, ">> Add Ogre ressource locations\n");
  const std::string dir = execDir();
  try {
    for (const char* archive : INTERNAL_ARCHIVES) {
      // Both flags are true: the archive's subfolders are searched as well, and it is opened
      // read-only.
      groups.addResourceLocation(dir + archive, "Zip", Ogre::RGN_INTERNAL, true, true);
    }
    for (const EngineGroup& group : ENGINE_GROUPS) {
      if (group.archive) groups.addResourceLocation(dir + group.archive, "Zip", group.name, true, true);
    }
  } catch (const Ogre::Exception& e) {
    // Whatever OGRE reported is turned into one file-not-found error naming the folder, with
    // OGRE's own text kept at the end.
    OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND,
                "the engine's resources are missing (" + dir + "/ogre_redist/ must hold its archives): " +
                    e.getDescription(),
                "SRoot::InitRenderer");
  }
  // Placed between adding the locations and parsing them: the shader system finds its library in
  // the archives, and its script translator must be registered before material scripts are read.
  initialiseRTShaderSystem();
  ww->MMechostr(16, ">> Initialise Ogre ressource groups\n");
  groups.initialiseAllResourceGroups();
  for (const std::string& syntax : programs.getSupportedSyntax()) {
    ww->MMechostr(16, ">>> Ogre Supported shader syntax %s\n", syntax.c_str());
  }
  setDefaultMaterial("BaseWhite", "KQ7/Internal/Default_vp", true);
  setDefaultMaterial("BaseWhiteNoLighting", "KQ7/Internal/Default_nolight_vp", false);
  // OGRE refuses a second resource of the same name in a group, so the flag limits the marker to
  // one creation.
  if (!boneHelperCreated) {
    CreateBoneHelperMesh();
    boneHelperCreated = true;
  }
  // CreateScene tests this flag, so it is raised only once groups, shaders and default materials
  // are ready.
  renderInitialised = true;
  primaryWindow->update(true);
}

// Needs the "KQ7/Internal" group to exist.
void SRoot::CreateBoneHelperMesh() {
  SBaseMeshsTools::CreateOctahedron("KQ7/Bone/Helper/Mesh", 0.2f, 0.1f, 1.0f, "KQ7/Internal");
  Ogre::MaterialPtr material =
      Ogre::MaterialManager::getSingleton().create("KQ7/Bone/Helper/Material", "KQ7/Internal", false);
  material->setReceiveShadows(false);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setLightingEnabled(true);
  // Without the depth test, the marker shows through the mesh around the bone.
  pass->setDepthCheckEnabled(false);
  pass->setAmbient(1, 0, 0);
  pass->setDiffuse(1, 0, 0, 1);
  // Self-illumination keeps the marker red even where no light reaches it.
  pass->setSelfIllumination(1, 0, 0);
}

// Compares the text exactly with the values the active render system offers; without a render
// system or an "FSAA" option the answer is false.
bool SRoot::checkFSAA(const std::string& fsaa) {
  if (!ogreRenderSystem) return false;
  std::string value = fsaa;
  size_t p = fsaa.find("[Quality]");
  // Drops the tag and the two characters before it: in "8x [Quality]" the tag starts at 3, so
  // substr(0, 1) leaves "8". The test p >= 2 stops the unsigned subtraction from wrapping.
  if (p != std::string::npos && p >= 2) value = fsaa.substr(0, p - 2);
  const Ogre::ConfigOptionMap& options = ogreRenderSystem->getConfigOptions();
  auto option = options.find("FSAA");
  if (option == options.end()) return false;
  for (const std::string& possible : option->second.possibleValues) {
    if (possible == value) return true;
  }
  return false;
}

// Asks by type and leaves the active system alone, so it can be used before SetRenderSystem. The
// list is empty for an unknown type, a system that isn't loaded or one without such an option;
// only RS_NONE throws.
std::vector<std::string> SRoot::GetMultisamplingMode(const RenderSystem& type) {
  std::string name;
  switch (type) {
    case RS_NONE:
      OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                  "Cannot get render system multisampling information for \"none\", invalid render system.",
                  "SRoot::GetMultisamplingMode");
    case RS_DIRECTX9:
    // Direct3D 11 is answered with the Direct3D 9 list, and the group below with the OpenGL list.
    case RS_DIRECTX11: name = renderSystemName(RS_DIRECTX9); break;
    case RS_OPENGL:
    case RS_VULKAN:
    case RS_METAL:
    case RS_TINY: name = renderSystemName(RS_OPENGL); break;
    default: return {};
  }
  Ogre::RenderSystem* system = ogreRoot->getRenderSystemByName(name);
  if (!system) return {};
  const Ogre::ConfigOptionMap& options = system->getConfigOptions();
  auto option = options.find("FSAA");
  // Some render systems list the setting under this other name.
  if (option == options.end()) option = options.find("Anti aliasing");
  if (option == options.end()) return {};
  return std::vector<std::string>(option->second.possibleValues.begin(), option->second.possibleValues.end());
}

// Writes format only on success; on false the caller's value is unchanged. With alpha and no
// floating point, if A8R8G8B8 is unsupported and A8B8G8R8 is supported, the second is returned.
bool SRoot::GetRttPixelFormat(Ogre::PixelFormat& format, bool alpha, bool floatingPoint) {
  const Ogre::PixelFormat* first = alpha ? (floatingPoint ? RTT_FLOAT_ALPHA : RTT_ALPHA)
                                         : (floatingPoint ? RTT_FLOAT : RTT_PLAIN);
  // Must choose the same table as the line above, or the loop would read past the end of a shorter
  // one.
  const size_t count = alpha ? (floatingPoint ? std::size(RTT_FLOAT_ALPHA) : std::size(RTT_ALPHA))
                             : (floatingPoint ? std::size(RTT_FLOAT) : std::size(RTT_PLAIN));
  for (size_t i = 0; i < count; i++) {
    // When rttFormatSupport is set it replaces OGRE's answer entirely, and the texture manager
    // isn't consulted.
    const bool supported = rttFormatSupport ? rttFormatSupport(first[i])
                                            : Ogre::TextureManager::getSingleton().isFormatSupported(
                                                  Ogre::TEX_TYPE_2D, first[i], Ogre::TU_RENDERTARGET);
    if (supported) {
      format = first[i];
      return true;
    }
  }
  return false;
}

}  // namespace KQ7

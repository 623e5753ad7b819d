// The generators of the shared ambient-occlusion resources, run once per process by the first
// KQ7::SSsaoHandler: the program builder, the render-quad and G-buffer programs, the input and
// G-buffer compositors, and one generator for every compositor drawn by a row's fragment program.
#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreGpuProgramManager.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include "KQ7Root.h"
#include "OgreBridge.h"
#include "KQ7SsaoHandler.h"
#include "KQ7SsaoPrograms.h"

namespace KQ7 {

namespace {

const std::string GROUP = "KQ7/Internal";
// The G-buffer materials and the G-buffer target pass both carry this scheme; it is what makes
// OGRE choose those techniques while that target is drawn.
const std::string SCHEME = "KQ7/Internal/Ssao/GBuffer/NormalPosition";
// The one texture through which the stages hand occlusion on. The input compositor defines it, and
// the method and later stages refer to it by this name.
const std::string OCCLUSION = "KQ7/Internal/Ssao/Input/Texture/Occlusion";

std::string renderSystemName() { return Ogre::Root::getSingleton().getRenderSystem()->getName(); }

bool direct3D(const std::string& system) {
  return system == "Direct3D9 Rendering Subsystem" || system == "Direct3D11 Rendering Subsystem";
}

// Every system not named here, desktop OpenGL included, falls through to "glsl".
std::string languageOf(const std::string& system) {
  if (system == "OpenGL ES 2.x Rendering Subsystem" || system == "Metal Rendering Subsystem") return "glsles";
  if (system == "Vulkan Rendering Subsystem") return "glslang";
  if (direct3D(system)) return "hlsl";
  return "glsl";
}

Ogre::CompositionPass* quadPass(Ogre::CompositionTargetPass* target, const Ogre::MaterialPtr& material) {
  Ogre::CompositionPass* pass = target->createPass(Ogre::CompositionPass::PT_RENDERQUAD);
  pass->setType(Ogre::CompositionPass::PT_RENDERQUAD);
  pass->setMaterial(material);
  return pass;
}

}  // namespace

// Finds or creates. A program that already has this name is returned as it is, its source argument
// ignored and its name not recorded again. A new one comes back with its source set but not
// loaded, so the caller can fill in the default parameters first and then load it.
Ogre::GpuProgramPtr SSsaoHandler::createGpuProgram(const std::string& name, const bool& fragment,
                                                   const std::string& source) {
  const std::string system = renderSystemName();
  Ogre::GpuProgramPtr program = gpuProgramManager->getByName(name, GROUP);
  if (program) return program;
  OgreBridge::CreateGpuProgram(name, GROUP, languageOf(system), !fragment);
  program = gpuProgramManager->getByName(name, GROUP);
  createdPrograms.push_back(name);
  program->setSource(source);
  // Only Direct3D needs compile targets; the list gives OGRE a second profile to try when the
  // first is not supported.
  if (direct3D(system)) program->setParameter("target", fragment ? "ps_3_0 ps_2_a" : "vs_3_0 vs_2_a");
  programs[name] = program;
  return program;
}

// Unlike createGpuProgram this does not look for an existing material: creating the same name
// twice throws, so each name may be generated once. A new OGRE material comes with one technique
// and one pass, which the callers rely on when they take element 0 of each.
Ogre::MaterialPtr SSsaoHandler::makeMaterial(const std::string& name) {
  Ogre::MaterialPtr material = materialManager->create(name, GROUP);
  createdMaterials.push_back(name);
  return material;
}

// The quad materials refer to this program by name, so it has to run before
// generateQuadCompositor.
void SSsaoHandler::GenerateRenderQuadVertexShader() {
  Ogre::GpuProgramPtr program =
      createGpuProgram("KQ7/Internal/Ssao/RenderQuad_VP", false, SsaoRenderQuadVertexText());
  program->getDefaultParameters()->setNamedAutoConstant("cWorldViewProj",
                                                        Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  program->load();
}

// The head of the chain. Its first target keeps a copy of what has been drawn so far, and its
// second clears the occlusion texture for the method that follows. Both textures have chain scope,
// so compositors placed later in the same chain can read them.
void SSsaoHandler::GenerateSsaoCompositor() {
  const std::string name = "KQ7/Internal/Ssao/Input";
  Ogre::CompositorPtr compositor = compositorManager->create(name, GROUP);
  createdCompositors.push_back(name);
  Ogre::CompositionTechnique* technique = compositor->createTechnique();
  Ogre::PixelFormat colour = Ogre::PF_A8B8G8R8;
  SRoot::getSingleton().GetRttPixelFormat(colour, true, false);
  // The 32-bit depth format is used where it can be a render target, the 16-bit one everywhere
  // else.
  const Ogre::PixelFormat depth =
      Ogre::TextureManager::getSingleton().isFormatSupported(Ogre::TEX_TYPE_2D, Ogre::PF_DEPTH32, Ogre::TU_RENDERTARGET)
          ? Ogre::PF_DEPTH32
          : Ogre::PF_DEPTH16;
  const std::pair<std::string, Ogre::PixelFormatList> textures[] = {
      {name + "/Texture/Previous", {colour, depth}}, {OCCLUSION, {colour}}};
  for (const auto& texture : textures) {
    Ogre::CompositionTechnique::TextureDefinition* definition = technique->createTextureDefinition(texture.first);
    // Zero for width and height makes OGRE size the texture after the viewport.
    definition->width = 0;
    definition->height = 0;
    definition->formatList = texture.second;
    definition->scope = Ogre::CompositionTechnique::TS_CHAIN;
  }
  Ogre::CompositionTargetPass* scene = technique->createTargetPass();
  scene->setShadowsEnabled(false);
  scene->setOutputName(name + "/Texture/Previous");
  scene->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
  Ogre::CompositionTargetPass* clear = technique->createTargetPass();
  clear->setShadowsEnabled(false);
  clear->setOutputName(OCCLUSION);
  clear->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
  clear->createPass(Ogre::CompositionPass::PT_RENDERQUAD)->setType(Ogre::CompositionPass::PT_CLEAR);
}

// Builds everything for drawing normals and positions into one texture: two vertex programs, two
// fragment programs, three materials for solid, transparent and alpha-rejected surfaces, and the
// compositor that draws the scene with their scheme. The programs come first because the materials
// name them.
void SSsaoHandler::GenerateNormalPositionCompositor() {
  const bool byName = !direct3D(renderSystemName());
  const std::string solidVp = "KQ7/Internal/NormalPositionGenerator_VP";
  const std::string alphaVp = "KQ7/Internal/normalPositionAlphaRejectionGenerator_VP";
  const SsaoProgramRow& solidRow = SsaoProgram("KQ7/InternalNormalPositionGenerator_FP");
  const SsaoProgramRow& alphaRow = SsaoProgram("KQ7/InternalNormalPositionAlphaGenerator_FP");
  for (const auto& vertex : {std::make_pair(solidVp, false), std::make_pair(alphaVp, true)}) {
    Ogre::GpuProgramPtr program = createGpuProgram(vertex.first, false, SsaoGBufferVertexText(vertex.second));
    Ogre::GpuProgramParametersSharedPtr defaults = program->getDefaultParameters();
    defaults->setNamedAutoConstant("cWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
    defaults->setNamedAutoConstant("cWorldView", Ogre::GpuProgramParameters::ACT_WORLDVIEW_MATRIX);
    // Despite its name, this constant receives the whole world matrix and not a position.
    defaults->setNamedAutoConstant("cWorldPos", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
    program->load();
  }
  for (const SsaoProgramRow* row : {&solidRow, &alphaRow}) {
    Ogre::GpuProgramPtr program = createGpuProgram(row->program, true, SsaoFragmentText(*row));
    // Refers to the shared set by name, so the set has to be registered before this generator
    // runs; OGRE throws for an unknown one.
    program->getDefaultParameters()->addSharedParameters("KQ7SlicePlaneParams");
    // Outside Direct3D a sampler is tied to its texture unit by setting the unit's number as a
    // constant. The alpha texture is read from unit 0, and a row without samplers has no such
    // constant to set.
    if (byName && !row->samplers.empty()) program->getDefaultParameters()->setNamedConstant("sAlpha", 0);
    program->load();
  }
  const std::string base = "KQ7/Internal/Ssao/GBuffer/NormalPosition/Material/";
  gbufferSolid = makeMaterial(base + "Solid");
  Ogre::Technique* solid = gbufferSolid->getTechniques().at(0);
  solid->setSchemeName(SCHEME);
  solid->setLightingEnabled(false);
  solid->getPasses().at(0)->setName("KQ7/SSAO/NORMAPPASS");
  solid->getPasses().at(0)->setVertexProgram(solidVp, true);
  solid->getPasses().at(0)->setFragmentProgram(solidRow.program, true);
  gbufferSolid->load();
  gbufferTransparent = makeMaterial(base + "Transparent");
  Ogre::Technique* transparent = gbufferTransparent->getTechniques().at(0);
  transparent->setSchemeName(SCHEME);
  // With colour and depth writes both off, a transparent surface leaves no trace in the G-buffer,
  // and what lies behind it keeps its normal and position.
  transparent->setColourWriteEnabled(false);
  transparent->setDepthCheckEnabled(false);
  transparent->setDepthWriteEnabled(false);
  transparent->getPasses().at(0)->setName("KQ7/SSAO/TRANSPARENT/NORMALPASS");
  transparent->getPasses().at(0)->setVertexProgram("KQ7/Internal/Default_nolight_vp", true);
  transparent->getPasses().at(0)->setFragmentProgram("KQ7/Internal/Default_fp", true);
  gbufferTransparent->load();
  gbufferAlphaRejection = makeMaterial(base + "Solid/AlphaRejection");
  Ogre::Technique* alpha = gbufferAlphaRejection->getTechniques().at(0);
  alpha->setSchemeName(SCHEME);
  alpha->setLightingEnabled(false);
  alpha->getPasses().at(0)->setVertexProgram(alphaVp, true);
  alpha->getPasses().at(0)->setFragmentProgram(alphaRow.program, true);
  // A blank unit 0, the one that the alpha program's sampler reads.
  alpha->getPasses().at(0)->createTextureUnitState();

  const std::string name = "KQ7/Internal/Ssao/GBuffer/NormalPosition";
  Ogre::CompositorPtr compositor = compositorManager->create(name, GROUP);
  createdCompositors.push_back(name);
  Ogre::CompositionTechnique* technique = compositor->createTechnique();
  Ogre::CompositionTechnique::TextureDefinition* definition = technique->createTextureDefinition(name + "/Texture");
  definition->width = 0;
  definition->height = 0;
  // Three quarters of the viewport in each direction: 1920 by 1080 gives 1440 by 810, about 56
  // percent of the pixels.
  definition->widthFactor = 0.75f;
  definition->heightFactor = 0.75f;
  // The position surface carries the distance in w, so both take a float format with alpha.
  Ogre::PixelFormat format = Ogre::PF_FLOAT32_RGBA;
  SRoot::getSingleton().GetRttPixelFormat(format, true, true);
  // Two formats in the list make one texture with two surfaces, which the fragment programs fill
  // in a single drawing of the scene.
  definition->formatList = {format, format};
  definition->scope = Ogre::CompositionTechnique::TS_CHAIN;
  Ogre::CompositionTargetPass* target = technique->createTargetPass();
  target->setShadowsEnabled(false);
  target->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
  target->setOutputName(name + "/Texture");
  target->setMaterialScheme(SCHEME);
  Ogre::CompositionPass* clear = target->createPass(Ogre::CompositionPass::PT_CLEAR);
  clear->setClearColour(Ogre::ColourValue(0, 0, 0, 1));
  Ogre::CompositionPass* scene = target->createPass(Ogre::CompositionPass::PT_RENDERSCENE);
  // Both ends are included. OGRE's background queue 0 and overlay queue 100 lie outside the range,
  // so neither a sky drawn in the first nor overlays enter the occlusion.
  scene->setFirstRenderQueue(25);
  scene->setLastRenderQueue(80);
}

// Fills a row's program with its defaults before loading it. Uniforms that name an auto constant
// are updated by OGRE at every draw; the rest start from the row's initial value and keep it until
// someone sets another.
Ogre::GpuProgramPtr SSsaoHandler::generateFragmentProgram(const SsaoProgramRow& row) {
  Ogre::GpuProgramPtr program = createGpuProgram(row.program, true, SsaoFragmentText(row));
  Ogre::GpuProgramParametersSharedPtr defaults = program->getDefaultParameters();
  for (const SsaoUniform& uniform : row.uniforms) {
    if (uniform.autoConstant.empty()) continue;
    // The lookup gives null for a name OGRE does not know, so a row may use only OGRE's own auto
    // constant names.
    const Ogre::GpuProgramParameters::AutoConstantDefinition* constant =
        Ogre::GpuProgramParameters::getAutoConstantDefinition(uniform.autoConstant);
    defaults->setNamedAutoConstant(uniform.name, constant->acType, 0);
  }
  for (const SsaoUniform& uniform : row.uniforms) {
    if (uniform.autoConstant.empty()) defaults->setNamedConstant(uniform.name, uniform.initial);
  }
  // Sampler number i reads texture unit i. This holds because generateQuadCompositor creates the
  // units in the same order as row.samplers, so the two loops have to stay in step.
  if (!direct3D(renderSystemName())) {
    for (size_t unit = 0; unit < row.samplers.size(); unit++) {
      defaults->setNamedConstant(row.samplers[unit].name, static_cast<int>(unit));
    }
  }
  program->load();
  return program;
}

// Turns one row into a program, a material and a compositor that draws a full-screen quad. The
// program is made first, since the pass looks it up by name.
void SSsaoHandler::generateQuadCompositor(const SsaoProgramRow& row) {
  generateFragmentProgram(row);
  Ogre::MaterialPtr material = makeMaterial(row.material);
  Ogre::Pass* pass = material->getTechniques().at(0)->getPasses().at(0);
  pass->setDepthCheckEnabled(false);
  for (const SsaoSampler& sampler : row.samplers) {
    Ogre::TextureUnitState* unit = nullptr;
    // A sampler without a file reads a surface of another compositor's texture, clamped so that
    // lookups past the edge do not wrap round to the other side of the screen. One with a file
    // repeats its image instead. Both are unfiltered, so the shader gets exact texels.
    if (sampler.file.empty()) {
      unit = pass->createTextureUnitState();
      unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
      unit->setTextureFiltering(Ogre::TFO_NONE);
      unit->setContentType(Ogre::TextureUnitState::CONTENT_COMPOSITOR);
      unit->setCompositorReference(sampler.compositor, sampler.texture, sampler.target);
    } else {
      unit = pass->createTextureUnitState(sampler.file, 0);
      unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
      unit->setTextureFiltering(Ogre::TFO_NONE);
    }
  }
  pass->setVertexProgram("KQ7/Internal/Ssao/RenderQuad_VP", true);
  pass->setFragmentProgram(row.program, true);

  for (SsaoTechnique method : {SSAO_TECHNIQUE_CRYTEK, SSAO_TECHNIQUE_HEMISPHERIC, SSAO_TECHNIQUE_CREASE_SHADING}) {
    // Only the rows of the three occlusion methods pass this test. The handler keeps their
    // materials and registers their default parameters; for other rows the loop does nothing.
    if (row.material != methodMaterialName(method)) continue;
    methodMaterial(method) = material;
    registerParameters(method, DefaultTechniqueParameters(method));
  }

  Ogre::CompositorPtr compositor = compositorManager->create(row.compositor, GROUP);
  createdCompositors.push_back(row.compositor);
  Ogre::CompositionTechnique* technique = compositor->createTechnique();
  // Every layout but OUTPUT gets a local name for the input compositor's occlusion texture. It is
  // a reference and takes no memory of its own, but the input compositor has to come earlier in
  // the same chain.
  if (row.layout != SsaoLayout::OUTPUT) {
    Ogre::CompositionTechnique::TextureDefinition* reference = technique->createTextureDefinition(OCCLUSION);
    reference->width = 0;
    reference->height = 0;
    reference->refCompName = "KQ7/Internal/Ssao/Input";
    reference->refTexName = OCCLUSION;
  }
  Ogre::CompositionTargetPass* target = technique->getOutputTargetPass();
  // A method writes its result into the shared occlusion texture through a target of its own; the
  // other layouts draw to the compositor's output, which passes on to the next one in the chain.
  if (row.layout == SsaoLayout::METHOD) {
    target = technique->createTargetPass();
    target->setOutputName(OCCLUSION);
  }
  // The quad covers the whole target, so the previous content need not be drawn into it first.
  target->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
  target->setShadowsEnabled(false);
  quadPass(target, material);
}

}  // namespace KQ7

// The peer of ssao_frame: a plain OGRE 1.12 program drawing the benchmark's spheres on the same
// plane with the same plugins and arrangement as plain_ogre_frame, and the engine's ambient
// occlusion chain built with OGRE calls from the engine's own program rows (KQ7SsaoPrograms):
// the input compositor (scene colour and depth, cleared occlusion), the G-buffer compositor with a
// scheme listener that gives each material the solid G-buffer technique, the three methods and the
// box filter, added once to the viewport and switched per measure. Prints the medians in
// milliseconds; with --child it measures what each line of its input names (MEASURE_REQUESTS).
// Run: build/bench/ssao_frame/plain_ssao_frame [--pictures DIR]
#include <Ogre.h>
#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreRTShaderSystem.h>

#include "KQ7SsaoPrograms.h"
#include "bench_scene.h"
#include "frame_timing.h"
#include "peer_figures.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"
#include "ssao_bench.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

namespace {

// These names are lookup keys shared by the functions below, and each string is built from the
// ones above it, so their order matters. A compositor, texture or scheme is found only by an exact
// match.
const std::string GROUP = "KQ7/Internal";
const std::string P = "KQ7/Internal/Ssao/";
const std::string INPUT = P + "Input";
const std::string OCCLUSION = INPUT + "/Texture/Occlusion";
const std::string GBUFFER = P + "GBuffer/NormalPosition";
// Indexed by SsaoMeasure. The first entry is empty because NO_SSAO has no compositor, so loops
// that build names from this table start at CRYTEK.
const char* const METHODS[MEASURE_COUNT] = {"", "Method/Crytek", "Method/Hemispheric", "Method/CreaseShading"};

// Takes the formats in order of preference and returns the first that can be a 2D render target,
// or PF_UNKNOWN when none can. If the first of three is refused and the second accepted, the third
// is never asked about.
Ogre::PixelFormat firstRenderable(std::initializer_list<Ogre::PixelFormat> formats) {
  for (Ogre::PixelFormat f : formats) {
    if (Ogre::TextureManager::getSingleton().isFormatSupported(Ogre::TEX_TYPE_2D, f, Ogre::TU_RENDERTARGET)) return f;
  }
  return Ogre::PF_UNKNOWN;
}

// Creates the program and sets its source without loading it, so callers can fill in the default
// parameters first and then call load() themselves.
Ogre::GpuProgramPtr program(const std::string& name, Ogre::GpuProgramType type, const std::string& source) {
  Ogre::HighLevelGpuProgramPtr p = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(name, GROUP, "glsl", type);
  p->setSource(source);
  return p;
}

Ogre::GpuProgramPtr fragmentProgram(const KQ7::SsaoProgramRow& row) {
  Ogre::GpuProgramPtr p = program(row.program, Ogre::GPT_FRAGMENT_PROGRAM, KQ7::SsaoFragmentText(row));
  Ogre::GpuProgramParametersSharedPtr defaults = p->getDefaultParameters();
  for (const KQ7::SsaoUniform& u : row.uniforms) {
    // A uniform without an auto constant keeps its initial value. The others are bound by name to
    // a value OGRE refreshes while drawing, so the row must use a name OGRE knows: the looked-up
    // definition is dereferenced directly.
    if (u.autoConstant.empty()) {
      defaults->setNamedConstant(u.name, u.initial);
    } else {
      defaults->setNamedAutoConstant(u.name, Ogre::GpuProgramParameters::getAutoConstantDefinition(u.autoConstant)->acType, 0);
    }
  }
  // A GLSL sampler holds the index of its texture unit. quadCompositor creates the units from the
  // same list in the same order, so the third sampler gets 2 here and reads the third unit there.
  for (size_t unit = 0; unit < row.samplers.size(); unit++) defaults->setNamedConstant(row.samplers[unit].name, int(unit));
  p->load();
  return p;
}

// A row's material and compositor: one quad pass, into the occlusion texture for a method.
void quadCompositor(const std::string& program) {
  const KQ7::SsaoProgramRow& row = KQ7::SsaoProgram(program);
  // The returned pointer can be dropped because the program manager keeps the program, and the
  // pass below finds it by row.program.
  fragmentProgram(row);
  Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(row.material, GROUP);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  // The quad must reach each pixel whatever depth the target already holds.
  pass->setDepthCheckEnabled(false);
  for (const KQ7::SsaoSampler& s : row.samplers) {
    // A sampler with a file is an ordinary texture and wraps, so it can tile over the screen. One
    // without a file reads another compositor's texture and clamps, so samples past the border
    // repeat the edge texel. Both are unfiltered, which keeps neighbouring depths or normals from
    // being blended.
    Ogre::TextureUnitState* unit = s.file.empty() ? pass->createTextureUnitState() : pass->createTextureUnitState(s.file, 0);
    unit->setTextureFiltering(Ogre::TFO_NONE);
    unit->setTextureAddressingMode(s.file.empty() ? Ogre::TextureUnitState::TAM_CLAMP : Ogre::TextureUnitState::TAM_WRAP);
    if (s.file.empty()) {
      unit->setContentType(Ogre::TextureUnitState::CONTENT_COMPOSITOR);
      // The last argument picks the surface when the referenced texture has several, such as
      // colour 0 and depth 1 of the input compositor.
      unit->setCompositorReference(s.compositor, s.texture, s.target);
    }
  }
  pass->setVertexProgram(P + "RenderQuad_VP");
  pass->setFragmentProgram(row.program);
  Ogre::CompositionTechnique* technique = Ogre::CompositorManager::getSingleton().create(row.compositor, GROUP)->createTechnique();
  // The occlusion texture belongs to the input compositor, so this definition is only a reference
  // to it under the same name. Rows with the OUTPUT layout do without it.
  if (row.layout != KQ7::SsaoLayout::OUTPUT) {
    Ogre::CompositionTechnique::TextureDefinition* reference = technique->createTextureDefinition(OCCLUSION);
    reference->refCompName = INPUT;
    reference->refTexName = OCCLUSION;
  }
  // Starts from the compositor's output and redirects only METHOD rows into the occlusion texture.
  // A row of another layout that holds the reference still draws to the output.
  Ogre::CompositionTargetPass* target = technique->getOutputTargetPass();
  if (row.layout == KQ7::SsaoLayout::METHOD) {
    target = technique->createTargetPass();
    target->setOutputName(OCCLUSION);
  }
  target->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
  target->setShadowsEnabled(false);
  target->createPass(Ogre::CompositionPass::PT_RENDERQUAD)->setMaterial(material);
}

void inputCompositor() {
  Ogre::CompositionTechnique* technique = Ogre::CompositorManager::getSingleton().create(INPUT, GROUP)->createTechnique();
  const Ogre::PixelFormat colour = firstRenderable({Ogre::PF_A8R8G8B8, Ogre::PF_A8B8G8R8, Ogre::PF_R8G8B8A8});
  const Ogre::PixelFormat depth = firstRenderable({Ogre::PF_DEPTH32, Ogre::PF_DEPTH16});
  // Two formats in one definition give two surfaces, colour at index 0 and depth at index 1. The
  // order matters to the samplers that select one by index.
  const std::pair<std::string, Ogre::PixelFormatList> textures[] = {{INPUT + "/Texture/Previous", {colour, depth}},
                                                                    {OCCLUSION, {colour}}};
  for (const auto& t : textures) {
    Ogre::CompositionTechnique::TextureDefinition* definition = technique->createTextureDefinition(t.first);
    definition->formatList = t.second;
    // Chain scope lets the other compositors of the viewport refer to these textures; with local
    // scope the references made in quadCompositor could not reach them.
    definition->scope = Ogre::CompositionTechnique::TS_CHAIN;
  }
  Ogre::CompositionTargetPass* scene = technique->createTargetPass();
  scene->setShadowsEnabled(false);
  scene->setOutputName(INPUT + "/Texture/Previous");
  // As the first compositor of the chain, this one receives the rendered scene itself as its
  // previous image.
  scene->setInputMode(Ogre::CompositionTargetPass::IM_PREVIOUS);
  // Runs each frame before the methods, so no occlusion is left over from an earlier frame or
  // another method.
  Ogre::CompositionTargetPass* clear = technique->createTargetPass();
  clear->setShadowsEnabled(false);
  clear->setOutputName(OCCLUSION);
  clear->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
  clear->createPass(Ogre::CompositionPass::PT_CLEAR);
}

// The G-buffer's solid material and compositor: normals and view positions at 0.75 of the size.
Ogre::MaterialPtr gbufferCompositor() {
  const std::string vp = "KQ7/Internal/NormalPositionGenerator_VP";
  Ogre::GpuProgramPtr vertex = program(vp, Ogre::GPT_VERTEX_PROGRAM, KQ7::SsaoGBufferVertexText(false));
  Ogre::GpuProgramParametersSharedPtr defaults = vertex->getDefaultParameters();
  defaults->setNamedAutoConstant("cWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  defaults->setNamedAutoConstant("cWorldView", Ogre::GpuProgramParameters::ACT_WORLDVIEW_MATRIX);
  defaults->setNamedAutoConstant("cWorldPos", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX);
  vertex->load();
  const KQ7::SsaoProgramRow& row = KQ7::SsaoProgram("KQ7/InternalNormalPositionGenerator_FP");
  Ogre::GpuProgramPtr fragment = program(row.program, Ogre::GPT_FRAGMENT_PROGRAM, KQ7::SsaoFragmentText(row));
  // The shared set must already exist under this name, so main creates it before calling this
  // function.
  fragment->getDefaultParameters()->addSharedParameters("KQ7SlicePlaneParams");
  fragment->load();
  Ogre::MaterialPtr solid = Ogre::MaterialManager::getSingleton().create(GBUFFER + "/Material/Solid", GROUP);
  Ogre::Technique* technique = solid->getTechnique(0);
  // The same string names the scheme here, on the target pass below and at the listener's
  // registration. If one differed, objects would not be drawn with this technique.
  technique->setSchemeName(GBUFFER);
  technique->setLightingEnabled(false);
  technique->getPass(0)->setVertexProgram(vp);
  technique->getPass(0)->setFragmentProgram(row.program);
  solid->load();

  Ogre::CompositionTechnique* chain = Ogre::CompositorManager::getSingleton().create(GBUFFER, GROUP)->createTechnique();
  Ogre::CompositionTechnique::TextureDefinition* definition = chain->createTextureDefinition(GBUFFER + "/Texture");
  // A 640 x 480 viewport gives a 480 x 360 G-buffer.
  definition->widthFactor = definition->heightFactor = 0.75f;
  // Normals and view positions have negative components and positions go beyond 1, so both
  // surfaces need a floating-point format; half floats are the second choice.
  const Ogre::PixelFormat format = firstRenderable({Ogre::PF_FLOAT32_RGBA, Ogre::PF_FLOAT16_RGBA});
  definition->formatList = {format, format};
  definition->scope = Ogre::CompositionTechnique::TS_CHAIN;
  Ogre::CompositionTargetPass* target = chain->createTargetPass();
  target->setShadowsEnabled(false);
  target->setInputMode(Ogre::CompositionTargetPass::IM_NONE);
  target->setOutputName(GBUFFER + "/Texture");
  target->setMaterialScheme(GBUFFER);
  target->createPass(Ogre::CompositionPass::PT_CLEAR)->setClearColour(Ogre::ColourValue(0, 0, 0, 1));
  Ogre::CompositionPass* scene = target->createPass(Ogre::CompositionPass::PT_RENDERSCENE);
  // Both bounds are inclusive. Entities are in OGRE's main queue, 50, unless moved, so they are
  // drawn, while early skies (5) and overlays (100) stay out of the G-buffer.
  scene->setFirstRenderQueue(25);
  scene->setLastRenderQueue(80);
  return solid;
}

// Every material drawn in the G-buffer scheme takes a copy of the solid G-buffer technique.
struct GBufferTechniques : Ogre::MaterialManager::Listener {
  Ogre::MaterialPtr solid;
  Ogre::Technique* handleSchemeNotFound(unsigned short, const Ogre::String&, Ogre::Material* material, unsigned short,
                                        const Ogre::Renderable*) override {
    // The new technique belongs to the material that was asked for. The assignment also copies the
    // scheme name, so the material then has its own technique for that scheme. solid must be set
    // before the first G-buffer frame.
    Ogre::Technique* made = material->createTechnique();
    *made = *solid->getTechnique(0);
    return made;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = roundCounts(parseCounts(argc, argv));
  const std::string pictures = picturesDir(argc, argv);
  // Declared outside the callbacks because OGRE holds a raw pointer to it while it is registered.
  GBufferTechniques gbuffer;
  const bool ran = runPlainOgre(
      [&](Ogre::ResourceGroupManager& groups) {
        groups.createResourceGroup(GROUP);
        groups.addResourceLocation(programDir() + "/ogre_redist/kq7core.zip", "Zip", GROUP);
      },
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        // Must come before gbufferCompositor, whose fragment program attaches this set by name.
        Ogre::GpuProgramManager::getSingleton().createSharedParameters("KQ7SlicePlaneParams")->addConstantDefinition(
            "slicePlane", Ogre::GCT_FLOAT4);
        // All the quad passes share this vertex program by name, so it is made before the first
        // quadCompositor call.
        Ogre::GpuProgramPtr quad = program(P + "RenderQuad_VP", Ogre::GPT_VERTEX_PROGRAM, KQ7::SsaoRenderQuadVertexText());
        quad->getDefaultParameters()->setNamedAutoConstant("cWorldViewProj", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
        quad->load();
        inputCompositor();
        gbuffer.solid = gbufferCompositor();
        for (int m = CRYTEK; m < MEASURE_COUNT; m++) quadCompositor(P + METHODS[m] + "/Compositor_FP");
        quadCompositor(P + "Filter/Box_FP");
        Ogre::MaterialManager::getSingleton().addListener(&gbuffer, GBUFFER);

        BenchScene scene = buildBenchScene(*root, *window);
        Ogre::Entity* plane = scene.scene->createEntity(Ogre::SceneManager::PT_PLANE);
        plane->setMaterialName("Bench/Diffuse");
        Ogre::SceneNode* node = scene.scene->getRootSceneNode()->createChildSceneNode(PLANE_POSITION);
        node->setScale(PLANE_SCALE);
        node->attachObject(plane);
        Ogre::CompositorManager& compositors = Ogre::CompositorManager::getSingleton();
        // Compositors run in the order they are added: the scene and G-buffer first, then the
        // methods that read them, then the filter over the occlusion. Enabling one later does not
        // change its place.
        const std::vector<std::string> chain = {INPUT, GBUFFER, P + METHODS[CRYTEK], P + METHODS[HEMISPHERIC],
                                                P + METHODS[CREASE_SHADING], P + "Filter/Box"};
        for (const std::string& name : chain) compositors.addCompositor(scene.viewport, name);
        auto measure = [&](int m) {
          std::vector<std::string> on;
          if (m != NO_SSAO) on = {INPUT, P + METHODS[m], P + "Filter/Box"};
          // Crytek has layout 1 and needs only the scene's depth, so it runs three compositors.
          // Hemispheric and crease shading have layout 2 and pay for the G-buffer pass as well.
          if (m != NO_SSAO && gbufferLayoutOf(m) == 2) on.push_back(GBUFFER);
          for (const std::string& name : on) compositors.setCompositorEnabled(scene.viewport, name, true);
          const double ms = medianFrameMs(counts, [root] { root->renderOneFrame(); });
          // The window still holds the last timed frame, so no further one is drawn. The Crytek
          // picture is plain_crytek.png.
          if (!pictures.empty()) window->writeContentsToFile(pictures + "/plain_" + MEASURE_REQUESTS[m] + ".png");
          // Leaves the whole chain off again, so requests can come in any order without one
          // method's cost leaking into the next.
          for (const std::string& name : on) compositors.setCompositorEnabled(scene.viewport, name, false);
          return ms;
        };
        if (counts.child) {
          serveRequests({MEASURE_REQUESTS, MEASURE_REQUESTS + MEASURE_COUNT}, READY_REQUEST, measure);
        } else {
          for (int m = 0; m < MEASURE_COUNT; m++) printf("%s: %.3f ms\n", MEASURE_REQUESTS[m], measure(m));
        }
        // The listener goes first, since it reads solid. The pointer is then released by hand
        // because gbuffer outlives this callback and would otherwise hold a material after OGRE
        // has shut down.
        Ogre::MaterialManager::getSingleton().removeListener(&gbuffer, GBUFFER);
        gbuffer.solid.reset();
        destroyBenchScene(*root, *window, scene);
      });
  return ran ? 0 : 1;
}

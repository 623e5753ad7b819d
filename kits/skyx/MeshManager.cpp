// The dome's mesh, its per-scene programs and material, and its placement (see MeshManager.h).
#include "MeshManager.h"

#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

#include "CallLog.h"
#include "SkyX.h"

namespace SkyX {

namespace {

// Builds the sky sphere for one sky, centres it on the camera about to draw, and takes it down
// again. create() loads a table of GLSL programs under names prefixed for this sky, then makes a
// material that uses two of them, a mesh that names the material, and finally the entity and node,
// so each step finds what it refers to. A non-null entity means the dome exists, and create() and
// remove() test it first, so repeated calls do nothing. updateGeometry() only moves and scales the
// node, so one mesh of radius 1 serves cameras with different far distances.
Ogre::HighLevelGpuProgramPtr makeProgram(const std::string& name, const std::string& file, Ogre::GpuProgramType type) {
  Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  Ogre::HighLevelGpuProgramPtr program = programs.createProgram(name, SkyX::GROUP, "glsl", type);
  program->setSourceFile(file);
  program->load();
  return program;
}

struct Program {
  const char* name;
  const char* file;
  Ogre::GpuProgramType type;
};
// The dome's vertex program also serves the clouds, which are drawn on the dome's sphere.
const Program PROGRAMS[] = {{"Dome_vp", "SkyX_Dome_vp.glsl", Ogre::GPT_VERTEX_PROGRAM},
                            {"Dome_fp", "SkyX_Dome_fp.glsl", Ogre::GPT_FRAGMENT_PROGRAM},
                            {"CloudLayer_fp", "SkyX_CloudLayer_fp.glsl", Ogre::GPT_FRAGMENT_PROGRAM},
                            {"VClouds_fp", "SkyX_VClouds_fp.glsl", Ogre::GPT_FRAGMENT_PROGRAM},
                            {"VCloudsComposite_vp", "SkyX_VCloudsComposite_vp.glsl", Ogre::GPT_VERTEX_PROGRAM},
                            {"VCloudsComposite_fp", "SkyX_VCloudsComposite_fp.glsl", Ogre::GPT_FRAGMENT_PROGRAM},
                            {"Lightning_vp", "SkyX_Lightning_vp.glsl", Ogre::GPT_VERTEX_PROGRAM},
                            {"Lightning_fp", "SkyX_Lightning_fp.glsl", Ogre::GPT_FRAGMENT_PROGRAM}};

}  // namespace

void MeshManager::create() {
  if (entity) return;
  Ogre::SceneManager* scene = skyx->getSceneManager();
  // The whole table is loaded here, not just the dome's pair, because VClouds::create() and
  // createComposite() later look up their programs by these names.
  for (const Program& program : PROGRAMS) makeProgram(skyx->resourceName(program.name), program.file, program.type);
  const std::string vertex = skyx->resourceName("Dome_vp");
  const std::string fragment = skyx->resourceName("Dome_fp");
  material = Ogre::MaterialManager::getSingleton().create(skyx->resourceName("Dome"), SkyX::GROUP);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  pass->setVertexProgram(vertex);
  pass->setFragmentProgram(fragment);
  // The sphere leaves no depth behind, so geometry drawn after it is not rejected, even where it
  // lies farther away than the dome.
  pass->setDepthWriteEnabled(false);
  pass->setLightingEnabled(false);
  // Seen from inside: the sphere's faces turn away from the camera.
  pass->setCullingMode(Ogre::CULL_NONE);
  pass->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj",
                                                           Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
  material->load();
  meshName = skyx->resourceName("DomeMesh");
  buildMesh(meshName);
  entity = scene->createEntity(skyx->resourceName("Dome"), meshName, SkyX::GROUP);
  entity->setMaterial(material);
  entity->setRenderQueueGroup(RENDER_QUEUE);
  entity->setCastShadows(false);
  node = scene->getRootSceneNode()->createChildSceneNode(skyx->resourceName("DomeNode"));
  node->attachObject(entity);
}

// Makes 33 * 65 = 2145 vertices and 32 * 64 = 2048 quads. The radius is 1, so the node's scale is
// the dome's radius. The material must exist by now, since its name goes into the mesh.
void MeshManager::buildMesh(const std::string& name) {
  Ogre::ManualObject sphere(name + "/Builder");
  sphere.begin(material->getName(), Ogre::RenderOperation::OT_TRIANGLE_LIST, SkyX::GROUP);
  for (int ring = 0; ring <= RINGS; ring++) {
    const float theta = Ogre::Math::PI * ring / RINGS;
    // The last segment repeats the position of the first, so the index arithmetic below needs no
    // wrap-around at the seam.
    for (int segment = 0; segment <= SEGMENTS; segment++) {
      const float phi = Ogre::Math::TWO_PI * segment / SEGMENTS;
      sphere.position(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    }
  }
  for (int ring = 0; ring < RINGS; ring++) {
    for (int segment = 0; segment < SEGMENTS; segment++) {
      // Vertices lie ring by ring, 65 to a ring: ring 2, segment 3 gives a = 133, and b = 198 is
      // the vertex below it.
      const Ogre::uint32 a = ring * (SEGMENTS + 1) + segment;
      const Ogre::uint32 b = a + SEGMENTS + 1;
      sphere.quad(a, a + 1, b + 1, b);
    }
  }
  sphere.end();
  Ogre::MeshPtr mesh = sphere.convertToMesh(name, SkyX::GROUP);
  // The dome moves with every camera: it is never culled.
  mesh->_setBounds(Ogre::AxisAlignedBox::BOX_INFINITE);
}

void MeshManager::remove() {
  if (!entity) return;
  Ogre::SceneManager* scene = skyx->getSceneManager();
  // The volumetric clouds hang on this node too; SkyX::remove() destroys them before it calls
  // this.
  node->detachAllObjects();
  scene->destroySceneNode(node);
  scene->destroyEntity(entity);
  node = nullptr;
  entity = nullptr;
  Ogre::MeshManager::getSingleton().remove(meshName, SkyX::GROUP);
  Ogre::MaterialManager::getSingleton().remove(material);
  material.reset();
  Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
  for (const Program& program : PROGRAMS) programs.remove(skyx->resourceName(program.name), SkyX::GROUP);
}

void MeshManager::setRadiusMultiplier(const float& multiplier) {
  CallLog::call("MeshManager::setRadiusMultiplier", multiplier);
  radiusMultiplier = multiplier;
}

// With the default multiplier of 0.9, a far clip of 1000 gives 900, just inside the far plane, and
// a far clip of 0 gives 90000.
float MeshManager::getSkydomeRadius(const Ogre::Camera* camera) const {
  const float far = camera->getFarClipDistance();
  return radiusMultiplier * (far > 0 ? far : 100000.0f);
}

// The node is a child of the root, so the camera's derived position can be used as it is. The
// placement holds only until the next camera's call.
void MeshManager::updateGeometry(const Ogre::Camera* camera) {
  if (!node) return;
  node->setPosition(camera->getDerivedPosition());
  node->setScale(Ogre::Vector3(getSkydomeRadius(camera)));
}

}  // namespace SkyX

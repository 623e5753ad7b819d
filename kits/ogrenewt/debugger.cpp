// The debug lines: the edges of every body's collision faces (and the recorded rays) in one manual
// object of line lists, drawn with the unlit, vertex-coloured material "newtondebug".
#include "ogrenewt_debugger.h"

#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>

#include "kit_shapes.h"
#include "ogrenewt_body.h"
#include "ogrenewt_world.h"

namespace OgreNewt {

namespace {

const char* const kMaterial = "newtondebug";

struct Line {
  Ogre::Vector3 from, to;
  Ogre::ColourValue colour;
};

}  // namespace

void Debugger::ensureMaterial() {
  Ogre::MaterialManager& manager = Ogre::MaterialManager::getSingleton();
  // The material outlives any one debugger, and creating the same name twice is an error in Ogre,
  // so a later init reuses it.
  if (manager.resourceExists(kMaterial, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME)) return;
  Ogre::MaterialPtr material = manager.create(kMaterial, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
  Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
  // Lines have no normals to light; their colour comes from the vertices alone.
  pass->setLightingEnabled(false);
  pass->setVertexColourTracking(Ogre::TVC_AMBIENT | Ogre::TVC_DIFFUSE | Ogre::TVC_EMISSIVE);
}

namespace {

Ogre::ColourValue colourOf(const Body* body) {
  // Triggers are tested first, so one that is also static still shows blue. Of the rest, static
  // bodies are grey, sleeping ones green and awake ones yellow.
  if (body->isTrigger()) return Ogre::ColourValue(0.2f, 0.4f, 1.0f);
  if (body->rigid()->isStaticObject()) return Ogre::ColourValue(0.6f, 0.6f, 0.6f);
  return body->isFrozen() ? Ogre::ColourValue(0.2f, 0.8f, 0.2f) : Ogre::ColourValue(1.0f, 1.0f, 0.0f);
}

}  // namespace

// The lines of one showing, gathered before the manual object is filled.
class Debugger::Batch {
 public:
  // Kept between showings, so that clearing it lets the next one reuse the memory.
  std::vector<Line> lines;
};

Debugger::Debugger(const World* world) : world(world), batch(std::make_unique<Batch>()) {}

// Destroys the scene objects through the scene manager, which must therefore still exist unless
// deInit was called before.
Debugger::~Debugger() { deInit(); }

void Debugger::init(Ogre::SceneManager* sceneManager) {
  // A second init, even for another scene manager, first removes the old node and lines. With a
  // null manager nothing is created and showing does nothing.
  deInit();
  if (!sceneManager) return;
  ensureMaterial();
  manager = sceneManager;
  lines = manager->createManualObject();
  // The contents are replaced at every showing.
  lines->setDynamic(true);
  lines->setCastShadows(false);
  node = manager->getRootSceneNode()->createChildSceneNode();
  node->attachObject(lines);
}

void Debugger::deInit() {
  if (!manager) return;
  // The lines are taken off the node before either is destroyed. The pointers are cleared
  // afterwards, so another call finds no manager and returns.
  node->detachAllObjects();
  manager->destroySceneNode(node);
  manager->destroyManualObject(lines);
  manager = nullptr;
  node = nullptr;
  lines = nullptr;
}

void Debugger::showDebugInformation() {
  if (!lines) return;
  std::vector<Line>& out = batch->lines;
  out.clear();
  for (const Body* body : world->bodies()) {
    if (!body->isSimulationEnabled()) continue;
    const Ogre::ColourValue colour = colourOf(body);
    // The faces arrive in world coordinates, which fits the untransformed node under the scene's
    // root.
    detail::forEachFace(body->rigid()->getCollisionShape(), body->rigid()->getWorldTransform(),
                        [&](const detail::Face& face) {
                          for (size_t i = 0; i < face.size(); i++) {
                            const btVector3& a = face[i];
                            // The remainder closes the outline: in a face of four, vertex 3 joins
                            // vertex 0. An edge shared by two faces is listed twice.
                            const btVector3& b = face[(i + 1) % face.size()];
                            out.push_back({{a.x(), a.y(), a.z()}, {b.x(), b.y(), b.z()}, colour});
                          }
                        });
  }
  for (const Ray& ray : rays) {
    // The ray is split where it hit: from 0 to 10 with a fraction of 0.35, it is red up to 3.5 and
    // dark red beyond. A fraction of 1 leaves it wholly red.
    const Ogre::Vector3 hit = ray.start + (ray.end - ray.start) * ray.fraction;
    out.push_back({ray.start, hit, Ogre::ColourValue::Red});
    if (ray.fraction < 1) out.push_back({hit, ray.end, Ogre::ColourValue(0.5f, 0, 0)});
  }
  // Comes before the check for an empty list, so that old lines vanish when nothing is left to
  // draw.
  lines->clear();
  if (out.empty()) return;
  lines->begin(kMaterial, Ogre::RenderOperation::OT_LINE_LIST);
  for (const Line& line : out) {
    lines->position(line.from);
    lines->colour(line.colour);
    lines->position(line.to);
    lines->colour(line.colour);
  }
  lines->end();
}

void Debugger::hideDebugInformation() {
  // Recorded rays are kept and appear again at the next showing.
  if (lines) lines->clear();
}

void Debugger::startRaycastRecording(bool) {
  // Adds to the rays already recorded; they go only when cleared, and stopping keeps them too.
  recording = true;
}

void Debugger::stopRaycastRecording() { recording = false; }

void Debugger::clearRaycastsRecorded() { rays.clear(); }

void Debugger::recordRaycast(const Ogre::Vector3& start, const Ogre::Vector3& end, float fraction) {
  // The fraction is held to 0 to 1 so that the drawn hit point never leaves the ray.
  if (recording) rays.push_back(Ray{start, end, std::min(std::max(fraction, 0.0f), 1.0f)});
}

}  // namespace OgreNewt

// The kit world's debug lines: the edges of every body's collision faces in one manual object of
// line lists on the scene manager it was initialised with, and the ray casts recorded meanwhile.
#pragma once

#include <OgreVector.h>

#include <memory>
#include <vector>

namespace Ogre {
class SceneManager;
class SceneNode;
class ManualObject;
}  // namespace Ogre

namespace OgreNewt {

class World;

class Debugger {
 public:
  explicit Debugger(const World* world);
  virtual ~Debugger();
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  // The material "newtondebug" the lines are drawn with, made in OGRE's default group when missing;
  // the engine's own debug lines use it too.
  static void ensureMaterial();
  void init(Ogre::SceneManager* manager);
  void deInit();
  // Draws the outlines of every body (and the recorded rays) now; hiding clears them.
  void showDebugInformation();
  void hideDebugInformation();
  void startRaycastRecording(bool markHitBodies = false);
  void stopRaycastRecording();
  void clearRaycastsRecorded();
  bool isRecording() const { return recording; }
  void recordRaycast(const Ogre::Vector3& start, const Ogre::Vector3& end, float fraction);
  Ogre::ManualObject* getLines() const { return lines; }

 private:
  struct Ray {
    Ogre::Vector3 start, end;
    float fraction;
  };
  class Batch;
  const World* world;
  Ogre::SceneManager* manager = nullptr;
  Ogre::SceneNode* node = nullptr;
  Ogre::ManualObject* lines = nullptr;
  std::unique_ptr<Batch> batch;
  bool recording = false;
  std::vector<Ray> rays;
};

}  // namespace OgreNewt

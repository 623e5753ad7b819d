// The arrangement of the stereo output tests: a 320 x 240 window onto lit cubes of several colours
// at several depths, seen by a perspective camera at the origin; the two eyes rendered without
// stereo by the same engine with the camera placed as the stereo manager places it, and frames read
// back as RGBA rows for comparisons pixel by pixel.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "engine_fixture.h"

// A frame of a window: width x height RGBA pixels, top row first.
struct Frame {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

class StereoTest : public EngineTest {
 protected:
  void stage(int width = 320, int height = 240, bool cubes = true) {
    window = makeRenderWindow(width, height);
    scene = root().CreateScene("stereo");
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    camera = scene->CreateCamera("eye");
    viewport = window->CreateViewport(camera, 0, 0, 0, 1, 1);
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.2f, 0.3f, 0.4f));
    scene->SetFrameClock([](bool) { return 16000; });
    Ogre::Light* light = manager->createLight("lamp");
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    light->setDirection(Ogre::Vector3(-0.4f, -0.6f, -1).normalisedCopy());
    manager->getRootSceneNode()->attachObject(light);
    if (cubes) cube("near", Ogre::Vector3(-0.6f, 0.3f, -3), 0.5f, Ogre::ColourValue(0.9f, 0.5f, 0.1f));
    if (cubes) cube("middle", Ogre::Vector3(0.8f, -0.4f, -6), 1.2f, Ogre::ColourValue(0.2f, 0.8f, 0.6f));
    if (cubes) cube("far", Ogre::Vector3(0, 1.5f, -14), 4.0f, Ogre::ColourValue(0.7f, 0.3f, 0.9f));
    frame();
  }
  // A lit cube of side `size` turned so that three faces show.
  void cube(const std::string& name, const Ogre::Vector3& position, float size, const Ogre::ColourValue& colour) {
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name + "Colour", Ogre::RGN_DEFAULT);
    material->getTechnique(0)->getPass(0)->setDiffuse(colour);
    material->getTechnique(0)->getPass(0)->setAmbient(colour * 0.3f);
    Ogre::Entity* entity = manager->createEntity(name, Ogre::SceneManager::PT_CUBE);
    entity->setMaterial(material);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(position);
    node->setScale(Ogre::Vector3(size / 100));
    node->yaw(Ogre::Degree(35));
    node->pitch(Ogre::Degree(25));
    node->attachObject(entity);
  }
  // The pixels of an eye texture, top row first, as RGBA.
  static Frame eyePixels(const Ogre::TexturePtr& texture) {
    Frame f;
    f.width = static_cast<int>(texture->getWidth());
    f.height = static_cast<int>(texture->getHeight());
    f.rgba.resize(static_cast<size_t>(f.width) * f.height * 4);
    texture->getBuffer()->blitToMemory(Ogre::PixelBox(texture->getWidth(), texture->getHeight(), 1,
                                                      Ogre::PF_A8B8G8R8, f.rgba.data()));
    return f;
  }
  void frame() {
    for (int i = 0; i < 2; i++) root().Update();
  }
  Ogre::Camera* ogreCamera() const { return camera->GetOgreCameraPointer(); }
  Ogre::SceneNode* cameraNode() const { return ogreCamera()->getParentSceneNode(); }

  Frame grab() {
    Ogre::RenderWindow* w = window->GetOgreRenderWindowPointer();
    Frame f;
    f.width = static_cast<int>(w->getWidth());
    f.height = static_cast<int>(w->getHeight());
    f.rgba.resize(static_cast<size_t>(f.width) * f.height * 4);
    Ogre::PixelBox box(w->getWidth(), w->getHeight(), 1, Ogre::PF_A8B8G8R8, f.rgba.data());
    w->copyContentsToMemory(Ogre::Box(0, 0, w->getWidth(), w->getHeight()), box, Ogre::RenderTarget::FB_AUTO);
    KQ7::SRoot::getSingleton().UseMainContext();
    return f;
  }
  // The window's frame, also kept as a picture under the name for a look.
  Frame shot(const std::string& name) {
    frame();
    window->WriteContentsToFile(::testing::TempDir() + "stereo_" + name + ".png");
    return grab();
  }
  // One eye without stereo: the camera's node moved by e along its X axis and the frustum's window
  // by -e (so that both eyes' windows meet at the focal plane), then both given back.
  Frame eye(float e, const std::string& name) {
    const Ogre::Vector3 saved = cameraNode()->getPosition();
    const Ogre::Vector2 offset = ogreCamera()->getFrustumOffset();
    cameraNode()->setPosition(saved + e * (cameraNode()->getOrientation() * Ogre::Vector3::UNIT_X));
    ogreCamera()->setFrustumOffset(offset - Ogre::Vector2(e, 0));
    Frame f = shot(name);
    cameraNode()->setPosition(saved);
    ogreCamera()->setFrustumOffset(offset);
    return f;
  }
  static bool close(const unsigned char* a, const unsigned char* b, int channels, int fuzz = 3) {
    for (int c = 0; c < 3; c++) {
      if ((channels >> c & 1) && std::abs(a[c] - b[c]) > fuzz) return false;
    }
    return true;
  }
  // The share in percent of pixels of `out` for which `matches` fails.
  static double differing(const Frame& out, const std::function<bool(int, int)>& matches) {
    size_t bad = 0;
    for (int y = 0; y < out.height; y++) {
      for (int x = 0; x < out.width; x++) bad += matches(x, y) ? 0 : 1;
    }
    return 100.0 * static_cast<double>(bad) / (static_cast<double>(out.width) * out.height);
  }
  // How many pixels of two frames differ at all.
  static size_t changed(const Frame& a, const Frame& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) n += close(&a.rgba[i], &b.rgba[i], 7, 0) ? 0 : 1;
    return n;
  }

  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  KQ7::SCamera* camera = nullptr;
  KQ7::SViewPort* viewport = nullptr;
};

// What the live environment tests share: the frame events they hand the environment, the count of
// a render target's listeners, the call log's lines as one text, and the sky tests' stage (a
// window onto a dark scene whose environment stands at 45 degrees north on the prime meridian, and the
// one camera and viewport a test may add). environment_test takes the helpers only, as it checks a
// new environment's own values on a scene of its own; sky_test and sky_clouds_test derive from
// SkyWindowTest.
#pragma once

#include <Ogre.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KQ7Camera.h"
#include "KQ7Environment.h"
#include "KQ7Scene.h"
#include "KQ7Sky.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "engine_fixture.h"

// The listeners OGRE holds for a render target, read through the member a subclass may name.
struct TargetListeners : Ogre::RenderTarget {
  static int count(const Ogre::RenderTarget* target, const Ogre::RenderTargetListener* listener) {
    const RenderTargetListenerList& list = target->*(&TargetListeners::mListeners);
    return static_cast<int>(std::count(list.begin(), list.end(), listener));
  }
};

inline Ogre::FrameEvent frameOf(float seconds) {
  Ogre::FrameEvent event;
  event.timeSinceLastEvent = seconds;
  event.timeSinceLastFrame = seconds;
  return event;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class SkyWindowTest : public EngineTest {
 protected:
  // The scene is named `sceneName`, which the environment's internal names carry.
  explicit SkyWindowTest(const char* sceneName) : sceneName_(sceneName) {}

  KQ7::SScene* scene = nullptr;
  KQ7::SWindow* window = nullptr;
  KQ7::SCamera* camera = nullptr;
  KQ7::SViewPort* viewport = nullptr;

  void SetUp() override {
    EngineTest::SetUp();
    onVm([&] {
      window = makeRenderWindow(320, 240);
      scene = root().CreateScene(sceneName_);
      scene->SetAmbientLight(Ogre::ColourValue::Black);
      KQ7::SEnvironment* env = environment();
      env->SetLatitude(Ogre::Degree(45));
      env->SetLongitude(Ogre::Degree(0));
    });
  }
  void TearDown() override {
    onVm([&] {
      if (viewport) window->DeleteViewport(viewport);
      if (scene) root().DeleteScene(scene);
      root().DeleteRenderWindow(window);
    });
    EngineTest::TearDown();
  }
  KQ7::SEnvironment* environment() const { return scene->GetEnvironment(); }
  KQ7::SSky* sky() const { return environment()->GetSky(); }

  std::string shot(const std::string& name) {
    const std::string file = ::testing::TempDir() + name + ".png";
    window->WriteContentsToFile(file);
    return file;
  }

 private:
  const char* const sceneName_;
};

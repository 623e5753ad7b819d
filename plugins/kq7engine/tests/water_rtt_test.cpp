// The water's render-to-texture passes in a real scene: their sizes, formats and schemes, resizing,
// the outside listeners, and what the reflection pass does to the clip planes and the camera.
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderQueueListener.h>
#include <OgreRenderTexture.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>

#include <memory>
#include <vector>

#include "OgreBridge.h"
#include "water_fixture.h"

namespace {

using Hydrax::MaterialManager;
using Hydrax::RttManager;
using Hydrax::Size;
using namespace water_test;

// Records what it is told, and where the planes node and the water camera stand at that moment.
class RecordingListener : public RttManager::RttListener {
 public:
  // Without a water the listener records events only. The tag tells several listeners apart in
  // comparisons.
  explicit RecordingListener(Hydrax::Hydrax* water = nullptr, int tag = 0) : water(water), tag(tag) {}
  void preRenderTargetUpdate(const RttManager::RttType& type) override { record(type, true); }
  void postRenderTargetUpdate(const RttManager::RttType& type) override { record(type, false); }
  // The plane and camera state is sampled only just before the reflection is drawn. It is
  // temporary, and by the end of the frame both are back in their usual state, so a test looking
  // afterwards could not see it.
  void record(const RttManager::RttType& type, bool pre) {
    events.push_back({tag, type, pre});
    if (water && type == RttManager::RTT_REFLECTION && pre) {
      planesHeight = water->getRttManager()->getPlanesSceneNode()->_getDerivedPosition().y;
      reflecting = water->getCamera()->isReflected();
      clipped = water->getCamera()->isCustomNearClipPlaneEnabled();
    }
  }
  struct Event {
    int tag;
    RttManager::RttType type;
    bool pre;
    bool operator==(const Event& o) const { return tag == o.tag && type == o.type && pre == o.pre; }
  };
  Hydrax::Hydrax* water;
  int tag;
  std::vector<Event> events;
  // These starting values differ from what the reflection test expects, so a pass that never ran
  // fails there instead of passing unnoticed.
  float planesHeight = 0;
  bool reflecting = false, clipped = false;
};

// Whether the water camera used its custom near clip plane when each queue group started.
class ClipWatcher : public Ogre::RenderQueueListener {
 public:
  explicit ClipWatcher(Ogre::Camera* camera) : camera(camera) {}
  // The listener hangs on the scene manager and so hears the queue groups of other renderings too.
  // The camera is reflected only during the reflection pass, which makes that flag the filter. The
  // skip argument is left alone, so watching does not change what is drawn.
  void renderQueueStarted(Ogre::uint8 group, const Ogre::String&, bool&) override {
    if (camera->isReflected()) clipped.push_back({group, camera->isCustomNearClipPlaneEnabled()});
  }
  Ogre::Camera* camera;
  std::vector<std::pair<int, bool>> clipped;
};

class WaterRttTest : public WaterTest {
 protected:
  // Leaves water.create() to the body, so that a test can first choose components, move the camera
  // or start catching log lines. The inner block destroys the water before its scene and window
  // go. With registerView false the water gets a null viewport and has no size to copy.
  void withWater(int width, int height, const std::function<void(Hydrax::Hydrax&, View&)>& body,
                 bool registerView = true) {
    KQ7::SScene* scene = root().CreateScene("rtt");
    View view = makeView(scene, "eye", 2, width, height);
    {
      Hydrax::Hydrax water(scene->GetOgreScenePointer(), registerView ? view.ogre() : nullptr);
      water.setModule(new Hydrax::Module::ProjectedGrid(&water, new TestNoise, waterPlane(),
                                                        MaterialManager::NM_VERTEX, gridOptions(16)));
      body(water, view);
    }
    root().DeleteScene(scene);
    root().DeleteRenderWindow(view.window);
  }
  // The texture is dereferenced without a check, so this may be called only for a pass that
  // exists, after create() and not after removeAll().
  static Ogre::RenderTarget* target(Hydrax::Hydrax& water, RttManager::RttType type) {
    return water.getRttManager()->getTexture(type)->getBuffer()->getRenderTarget();
  }
};

TEST_F(WaterRttTest, PassesTakeTheFirstViewportsSizeEightBitRgbAndTheirSchemes) {
  onVm([&] {
    withWater(1280, 720, [&](Hydrax::Hydrax& water, View& view) {
      // Components have to be chosen before create() for the depth pass to be made with the
      // others. A water created without this call has no depth texture, as the resizing test
      // shows.
      water.setComponents(Hydrax::HYDRAX_COMPONENT_DEPTH);
      water.create();
      RttManager* rtt = water.getRttManager();
      for (RttManager::RttType type : {RttManager::RTT_REFLECTION, RttManager::RTT_REFRACTION, RttManager::RTT_DEPTH}) {
        const Ogre::TexturePtr& texture = rtt->getTexture(type);
        ASSERT_TRUE(texture) << type;
        EXPECT_EQ(texture->getWidth(), 1280u) << type;
        EXPECT_EQ(texture->getHeight(), 720u) << type;
        EXPECT_EQ(texture->getFormat(), Ogre::PF_B8G8R8) << type;
        EXPECT_EQ(texture->getGroup(), "Hydrax");
        Ogre::Viewport* viewport = target(water, type)->getViewport(0);
        EXPECT_EQ(viewport->getCamera(), water.getCamera());
        // With auto-update off, Ogre does not redraw these targets by itself when it updates its
        // render targets.
        EXPECT_FALSE(target(water, type)->isAutoUpdated());
        EXPECT_TRUE(rtt->isRttViewport(viewport));
        EXPECT_EQ(viewport->getMaterialScheme(),
                  type == RttManager::RTT_DEPTH ? std::string("HydraxDepth") : view.ogre()->getMaterialScheme());
      }
      // Makes the scheme comparison in the loop meaningful: the view really carries the shader
      // generator's scheme, and the colour passes have taken it over from there.
      EXPECT_EQ(view.ogre()->getMaterialScheme(), OgreBridge::ShaderGeneratorScheme());
      EXPECT_FALSE(rtt->getTexture(RttManager::RTT_DEPTH_REFLECTION));
      EXPECT_FALSE(rtt->isRttViewport(view.ogre()));
      ASSERT_NE(rtt->getPlanesSceneNode(), nullptr);
      // The planes face opposite ways because the reflection needs what lies above the water and
      // the refraction what lies below it.
      EXPECT_EQ(rtt->getPlane(RttManager::RTT_REFLECTION)->normal, Ogre::Vector3::UNIT_Y);
      EXPECT_EQ(rtt->getPlane(RttManager::RTT_REFRACTION)->normal, Ogre::Vector3::NEGATIVE_UNIT_Y);
      EXPECT_TRUE(Ogre::MeshManager::getSingleton().resourceExists("HydraxReflectionMapClipPlane", "Hydrax"));

      // The update switch reaches every pass; removing all drops textures, meshes and the node.
      rtt->setAutoUpdate(true);
      EXPECT_TRUE(target(water, RttManager::RTT_REFRACTION)->isAutoUpdated());
      rtt->setAutoUpdate(false);
      rtt->removeAll();
      EXPECT_EQ(rtt->getPlanesSceneNode(), nullptr);
      EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("HydraxReflectionMap", "Hydrax"));
      EXPECT_FALSE(Ogre::MeshManager::getSingleton().resourceExists("HydraxDepthMapClipPlane", "Hydrax"));
      // Type 4 and values past 5 make nothing.
      rtt->initialize(RttManager::RTT_DEPTH_AIP);
      rtt->initialize(static_cast<RttManager::RttType>(6));
      EXPECT_FALSE(Ogre::TextureManager::getSingleton().resourceExists("HydraxAPIMap", "Hydrax"));
      // The planes node was gone after removeAll(). Initialising a type that makes no texture
      // still brings the node back, so its presence does not prove that a pass exists.
      EXPECT_NE(rtt->getPlanesSceneNode(), nullptr);
    });
  });
}

TEST_F(WaterRttTest, PixelFormatsFollowChannelsAndBits) {
  onVm([&] {
    // No create() is called here: formats and options can be asked for before any texture exists.
    withWater(64, 48, [&](Hydrax::Hydrax& water, View&) {
      // Defaults only: every pass is 8-bit RGB but the GPU normal map, which its manager asks in
      // 16-bit floats; the table's other rows are reached by the configuration file's options.
      for (uint32_t type = 0; type < 6; type++) {
        EXPECT_EQ(water.getRttManager()->getPixelFormat(static_cast<RttManager::RttType>(type)),
                  type == RttManager::RTT_GPU_NORMAL_MAP ? Ogre::PF_FLOAT16_RGB : Ogre::PF_B8G8R8);
        // A stored size of 0 x 0 means that none was set. Such a pass takes the viewport's size
        // when it is created, as the 1280 x 720 test shows.
        EXPECT_EQ(water.getRttManager()->getOptions(static_cast<RttManager::RttType>(type)).TextureSize, Size(0, 0));
      }
      EXPECT_EQ(water.getRttManager()->getOptions(RttManager::RTT_GPU_NORMAL_MAP).Name, "HydraxNormalMap");
    });
  });
}

TEST_F(WaterRttTest, ResizingRecreatesExistingPassesAndOnlyStoresForMissingOnes) {
  onVm([&] {
    withWater(320, 240, [&](Hydrax::Hydrax& water, View&) {
      water.create();
      RttManager* rtt = water.getRttManager();
      // An existing pass is recreated at once with the new size, and only that one: the refraction
      // keeps the viewport's 320. The texture is fetched from the manager again after each change,
      // since a pointer kept from before would refer to the replaced one.
      rtt->setTextureSize(RttManager::RTT_REFLECTION, Size(512, 512));
      ASSERT_TRUE(rtt->getTexture(RttManager::RTT_REFLECTION));
      EXPECT_EQ(rtt->getTexture(RttManager::RTT_REFLECTION)->getWidth(), 512u);
      EXPECT_EQ(rtt->getTexture(RttManager::RTT_REFLECTION)->getHeight(), 512u);
      EXPECT_EQ(rtt->getTexture(RttManager::RTT_REFRACTION)->getWidth(), 320u);

      // This water has no depth component, so the size is only stored for a later creation and no
      // texture appears.
      rtt->setTextureSize(RttManager::RTT_DEPTH, Size(128, 64));
      EXPECT_FALSE(rtt->getTexture(RttManager::RTT_DEPTH));
      EXPECT_EQ(rtt->getOptions(RttManager::RTT_DEPTH).TextureSize, Size(128, 64));

      rtt->setTexturesSize(Size(256, 128));
      for (RttManager::RttType type : {RttManager::RTT_REFLECTION, RttManager::RTT_REFRACTION}) {
        EXPECT_EQ(rtt->getTexture(type)->getWidth(), 256u);
        EXPECT_EQ(rtt->getTexture(type)->getHeight(), 128u);
      }
      // The common size reaches types 0 to 4, whether or not their texture exists, and overwrites
      // the 128 x 64 stored for depth. The GPU normal map, type 5, keeps its own setting of 0 x 0.
      for (uint32_t type = 0; type < 5; type++) {
        EXPECT_EQ(rtt->getOptions(static_cast<RttManager::RttType>(type)).TextureSize, Size(256, 128));
      }
      EXPECT_EQ(rtt->getOptions(RttManager::RTT_GPU_NORMAL_MAP).TextureSize, Size(0, 0));
    });
  });
}

TEST_F(WaterRttTest, APassWithoutAViewportIs512Square) {
  onVm([&] {
    withWater(
        64, 48,
        [&](Hydrax::Hydrax& water, View&) {
          // Must exist before create(), because the fallback messages are written while the passes
          // are being made.
          HydraxLines log;
          water.create();
          const Ogre::TexturePtr& texture = water.getRttManager()->getTexture(RttManager::RTT_REFLECTION);
          ASSERT_TRUE(texture);
          EXPECT_EQ(texture->getWidth(), 512u);
          EXPECT_EQ(texture->getHeight(), 512u);
          EXPECT_TRUE(log.has("HydraxReflectionMap: no viewport size, 512x512 used"));
          EXPECT_TRUE(log.has("HydraxRefractionMap: no viewport size, 512x512 used"));
        },
        false);
  });
}

TEST_F(WaterRttTest, ASizeAboveTheLargestTextureIsClampedToItAndStoredAsAsked) {
  // Declared outside the lambda so that the same render system can be asked again at the end from
  // the test's own thread, where no GL context is current.
  const Ogre::RenderSystem* system = nullptr;
  onVm([&] {
    system = Ogre::Root::getSingleton().getRenderSystem();
    withWater(64, 48, [&](Hydrax::Hydrax& water, View&) {
      const int largest = OgreBridge::MaxTextureSize(system);
      // GL's own figure: at least the 2048 every GL 3 driver must make, a power of two on Mesa.
      ASSERT_GE(largest, 2048);
      // A power of two shares no bit with the number below it: 16384 & 16383 is 0, while 16000 &
      // 15999 is not.
      EXPECT_EQ(largest & (largest - 1), 0) << largest;
      water.create();
      RttManager* rtt = water.getRttManager();
      HydraxLines log;
      // Only the width is too large. With a limit of 16384, the request is 17384 x 16 and the
      // texture becomes 16384 x 16. The options still hold 17384, so the clamp applies to the
      // texture and not to the setting.
      rtt->setTextureSize(RttManager::RTT_REFLECTION, Size(largest + 1000, 16));
      const Ogre::TexturePtr& reflection = rtt->getTexture(RttManager::RTT_REFLECTION);
      ASSERT_TRUE(reflection);
      EXPECT_EQ(reflection->getWidth(), static_cast<unsigned>(largest));
      EXPECT_EQ(reflection->getHeight(), 16u);
      EXPECT_EQ(rtt->getOptions(RttManager::RTT_REFLECTION).TextureSize, Size(largest + 1000, 16));
      const std::string big = std::to_string(largest + 1000), most = std::to_string(largest);
      EXPECT_TRUE(log.has("HydraxReflectionMap: " + big + "x16 above the largest texture, " + most + "x16 used"))
          << (log.lines.empty() ? "" : log.lines.back());
      // Each side on its own; a size within the limit is taken as it is, without a line.
      rtt->setTexturesSize(Size(8, largest * 2));
      EXPECT_EQ(rtt->getTexture(RttManager::RTT_REFRACTION)->getWidth(), 8u);
      EXPECT_EQ(rtt->getTexture(RttManager::RTT_REFRACTION)->getHeight(), static_cast<unsigned>(largest));
      EXPECT_TRUE(log.has("HydraxRefractionMap: 8x" + std::to_string(largest * 2) +
                          " above the largest texture, 8x" + most + " used"));
      // The limit itself is still allowed. A width of exactly the largest size must not add a log
      // line, so the count is taken just before the call.
      const size_t lines = log.lines.size();
      rtt->setTextureSize(RttManager::RTT_REFLECTION, Size(largest, 8));
      EXPECT_EQ(rtt->getTexture(RttManager::RTT_REFLECTION)->getWidth(), static_cast<unsigned>(largest));
      EXPECT_EQ(log.lines.size(), lines);
    });
  });
  // No render system, or no GL context current on the asking thread (this one never has one):
  // nothing to tell.
  EXPECT_EQ(OgreBridge::MaxTextureSize(nullptr), 0);
  // The render system is valid this time, so the 0 comes from the missing context on this thread
  // and not from a null pointer.
  EXPECT_EQ(OgreBridge::MaxTextureSize(system), 0);
}

TEST_F(WaterRttTest, OutsideListenersAreToldInOrderAndRemovedByIdentity) {
  onVm([&] {
    withWater(64, 48, [&](Hydrax::Hydrax& water, View&) {
      RttManager* rtt = water.getRttManager();
      RecordingListener stranger;
      std::vector<int> order;
      // Only the call before an update is overridden. The call with false below therefore adds
      // nothing, and each round leaves one entry per registered listener, in the order of
      // registration.
      struct Ordered : RttManager::RttListener {
        Ordered(std::vector<int>* order, int tag) : order(order), tag(tag) {}
        void preRenderTargetUpdate(const RttManager::RttType&) override { order->push_back(tag); }
        std::vector<int>* order;
        int tag;
      } a(&order, 1), b(&order, 2);
      rtt->addRttListener(&a);
      rtt->addRttListener(&b);
      rtt->_invokeRttListeners(RttManager::RTT_DEPTH, true);
      rtt->_invokeRttListeners(RttManager::RTT_DEPTH, false);
      EXPECT_EQ(order, (std::vector<int>{1, 2}));
      // Removing a listener that was never added changes nothing. The flag is false for listeners
      // on the stack, since true would have the manager delete an object it must not free.
      rtt->removeRttListener(&stranger, false);
      rtt->_invokeRttListeners(RttManager::RTT_DEPTH, true);
      EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
      rtt->removeRttListener(&a, false);
      rtt->_invokeRttListeners(RttManager::RTT_DEPTH, true);
      EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 2}));
      // A listener handed over for deletion is deleted; the sanitizer build would see a leak.
      rtt->removeRttListener(&b, false);
      // These two belong to the manager once added: nothing here keeps their pointers, and
      // removeAllRttListeners(true) deletes them.
      rtt->addRttListener(new RecordingListener);
      rtt->addRttListener(new RecordingListener);
      rtt->removeAllRttListeners(true);
      rtt->addRttListener(&b);
      rtt->removeAllRttListeners(false);
      rtt->_invokeRttListeners(RttManager::RTT_DEPTH, true);
      // The fifth entry came from the last round with b alone. b was added again and removed
      // without being deleted, so the final call finds no listener.
      EXPECT_EQ(order.size(), 5u);
    });
  });
}

TEST_F(WaterRttTest, TheReflectionLowersItsPlaneUnderALowCameraAndFreesOnlyTheSkyGroups) {
  onVm([&] {
    withWater(160, 120, [&](Hydrax::Hydrax& water, View& view) {
      // A camera 1 under the water without the underwater component stands "above water" for
      // the pass but below its plane: the plane goes down by the difference and the offset.
      view.camera->SetPosition(Ogre::Vector3(0, -1, 0));
      water.create();
      Ogre::SceneManager* scene = water.getSceneManager();
      Ogre::Entity* main = scene->createEntity(Ogre::SceneManager::PT_CUBE);
      Ogre::Entity* sky = scene->createEntity(Ogre::SceneManager::PT_CUBE);
      Ogre::Entity* other = scene->createEntity(Ogre::SceneManager::PT_CUBE);
      main->setMaterialName("BaseWhiteNoLighting");
      sky->setMaterialName("BaseWhiteNoLighting");
      other->setMaterialName("BaseWhiteNoLighting");
      sky->setRenderQueueGroup(Ogre::RENDER_QUEUE_SKIES_EARLY);
      other->setRenderQueueGroup(Ogre::RENDER_QUEUE_3);
      for (Ogre::Entity* entity : {main, sky, other}) {
        // The three cubes share one place and one material and differ only in their queue group,
        // so a difference in clipping can come only from the group.
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 3, -20));
        node->attachObject(entity);
      }
      RecordingListener listener(&water);
      water.getRttManager()->addRttListener(&listener);
      // Watches the water's own camera, not the view's, because that is the one the passes draw
      // with.
      ClipWatcher watcher(water.getCamera());
      scene->addRenderQueueListener(&watcher);
      root().Update();
      // Both listeners live on the stack of this body, so they are unhooked before it ends, and
      // before an ASSERT below can leave it early.
      scene->removeRenderQueueListener(&watcher);
      water.getRttManager()->removeRttListener(&listener, false);

      // The water lies at 0 and the camera 1 below it, so the plane goes down by 1 and by a
      // further 0.005, to -1.005.
      EXPECT_NEAR(listener.planesHeight, -1.005f, 1e-4f);
      EXPECT_TRUE(listener.reflecting);
      EXPECT_TRUE(listener.clipped);
      // What the pass changed is undone by the end of the frame: the plane is back at the water's
      // height and the camera is neither reflected nor clipped. Anything left over would carry
      // into the next pass.
      EXPECT_NEAR(water.getRttManager()->getPlanesSceneNode()->_getDerivedPosition().y, 0, 1e-6f);
      EXPECT_FALSE(water.getCamera()->isReflected());
      EXPECT_FALSE(water.getCamera()->isCustomNearClipPlaneEnabled());
      EXPECT_TRUE(water.getMesh()->getEntity()->getVisible());
      ASSERT_FALSE(listener.events.empty());
      // The reflection must be the first pass of the frame to be announced. The ASSERT above keeps
      // front() from being called on an empty vector.
      EXPECT_EQ(listener.events.front(), (RecordingListener::Event{0, RttManager::RTT_REFLECTION, true}));

      // The flags prove that both groups were drawn during the reflection; otherwise the checks in
      // the loop could pass without running. The early skies come before queue 3, so the pair also
      // shows that the clip plane is switched on again after the sky.
      bool sawSky = false, sawOther = false;
      for (const auto& seen : watcher.clipped) {
        if (seen.first == Ogre::RENDER_QUEUE_SKIES_EARLY) {
          sawSky = true;
          EXPECT_FALSE(seen.second);
        }
        if (seen.first == Ogre::RENDER_QUEUE_3) {
          sawOther = true;
          EXPECT_TRUE(seen.second);
        }
      }
      EXPECT_TRUE(sawSky);
      EXPECT_TRUE(sawOther);
    });
  });
}

}  // namespace

// The peer of hdr_compositor_capture: a plain OGRE 1.12 program drawing the benchmark's scene with
// the same plugins and arrangement as plain_ogre_frame, without effect, with the HDR compositor of
// bench_effects.h (the engine's passes and kq7core.zip's materials) and with the copy compositor,
// each added with CompositorManager::addCompositor, then a 3000 x 2000 screenshot of the same tiles
// with the same frustum extents: each tile rendered into a texture of the viewport's size, copied
// into the large image, which Ogre::Image::scale scales linearly before OGRE saves the PNG. Prints
// the medians in milliseconds; with --child it measures what each line of its input names instead
// (see MEASURE_REQUESTS), for hdr_compositor_capture's rounds.
// Run: build/bench/hdr_compositor_capture/plain_hdr_compositor_capture
#include <Ogre.h>
#include <OgreRTShaderSystem.h>
#include <unistd.h>

#include "bench_effects.h"
#include "bench_scene.h"
#include "frame_timing.h"
#include "peer_figures.h"
#include "plain_ogre_start.h"
#include "plain_rtss_resolver.h"

// Last: Xlib's macros must not reach the headers above.
#include "plain_ogre_run.h"

namespace {

const char* const GROUP = "KQ7/Internal";

double effectFrameMs(Ogre::Root& root, Ogre::Viewport* viewport, const char* name, const FrameCounts& counts) {
  Ogre::CompositorManager& manager = Ogre::CompositorManager::getSingleton();
  if (!manager.addCompositor(viewport, name)) return -1;
  manager.setCompositorEnabled(viewport, name, true);
  const double ms = medianFrameMs(counts, [&root] { root.renderOneFrame(); });
  manager.removeCompositor(viewport, name);
  return ms;
}

// The engine's capture step by step: tiles of the viewport's size across the frustum, the large
// image, its scaling and the PNG.
void screenshot(Ogre::Camera* camera, Ogre::Viewport* shown, const std::string& path) {
  const unsigned int w = shown->getActualWidth(), h = shown->getActualHeight();
  const unsigned int across = (SHOT_WIDTH + w - 1) / w, down = (SHOT_HEIGHT + h - 1) / h;
  Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
      "plain/ScreenShotTex", GROUP, Ogre::TEX_TYPE_2D, w, h, 1, 0, Ogre::PF_B8G8R8, Ogre::TU_RENDERTARGET, nullptr,
      false, 4, "");
  Ogre::RenderTarget* target = texture->getBuffer()->getRenderTarget();
  Ogre::Viewport* capture = target->addViewport(camera);
  capture->setBackgroundColour(shown->getBackgroundColour());
  capture->setMaterialScheme(shown->getMaterialScheme());
  capture->setOverlaysEnabled(false);
  const Ogre::Real aspect = camera->getAspectRatio();
  camera->setAutoAspectRatio(false);
  camera->setAspectRatio(static_cast<float>(SHOT_WIDTH) / static_cast<float>(SHOT_HEIGHT));
  camera->setLodBias(10.0f);
  const Ogre::PixelFormat format = target->suggestPixelFormat();
  const size_t bytes = Ogre::PixelUtil::getNumElemBytes(format);
  std::vector<unsigned char> large(static_cast<size_t>(across) * w * down * h * bytes), tile(static_cast<size_t>(w) * h * bytes);
  const Ogre::PixelBox largeBox(Ogre::Box(0, 0, 0, across * w, down * h, 1), format, large.data());
  const Ogre::PixelBox tileBox(w, h, 1, format, tile.data());
  const Ogre::RealRect extents = camera->getFrustumExtents();
  const Ogre::Real tw = 2 * extents.right / static_cast<Ogre::Real>(across), th = 2 * extents.top / static_cast<Ogre::Real>(down);
  for (unsigned int r = 0; r < down; r++) {
    for (unsigned int c = 0; c < across; c++) {
      const Ogre::Real left = extents.left + static_cast<Ogre::Real>(c) * tw, top = extents.top - static_cast<Ogre::Real>(r) * th;
      camera->setFrustumExtents(left, left + tw, top, top - th);
      target->update(true);
      texture->getBuffer()->blitToMemory(tileBox);
      Ogre::PixelUtil::bulkPixelConversion(tileBox, largeBox.getSubVolume(Ogre::Box(c * w, r * h, (c + 1) * w, (r + 1) * h)));
    }
  }
  camera->resetFrustumExtents();
  std::vector<unsigned char> scaled(static_cast<size_t>(SHOT_WIDTH) * SHOT_HEIGHT * bytes);
  const Ogre::PixelBox scaledBox(SHOT_WIDTH, SHOT_HEIGHT, 1, format, scaled.data());
  Ogre::Image::scale(largeBox, scaledBox, Ogre::Image::FILTER_LINEAR);
  Ogre::Image image;
  image.loadDynamicImage(scaled.data(), SHOT_WIDTH, SHOT_HEIGHT, 1, format, false);
  image.save(path);
  camera->setLodBias(1.0f);
  camera->setAspectRatio(aspect);
  camera->setAutoAspectRatio(true);
  Ogre::TextureManager::getSingleton().remove(texture);
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts parsed = parseCounts(argc, argv);
  const bool smoke = parsed.frames < 300;
  const FrameCounts counts = roundCounts(parsed);
  const bool ran = runPlainOgre(
      [&](Ogre::ResourceGroupManager& groups) {
        groups.createResourceGroup(GROUP);
        groups.addResourceLocation(programDir() + "/ogre_redist/kq7core.zip", "Zip", GROUP);
      },
      [&](Ogre::Root* root, Ogre::RenderWindow* window) {
        const std::string dir = programDir();
        parseScript(hdrScript(), "bench_hdr.compositor", GROUP);
        parseScript(copyScript(), "bench_copy.compositor", GROUP);
        BenchScene scene = buildBenchScene(*root, *window);
        const std::string shot = dir + "/plain_hdr_compositor_capture.png";
        auto measure = [&](int m) {
          switch (m) {
            case PLAIN_FRAME: return medianFrameMs(counts, [root] { root->renderOneFrame(); });
            case HDR_FRAME: return effectFrameMs(*root, scene.viewport, HDR_COMPOSITOR, counts);
            case COPY_FRAME: return effectFrameMs(*root, scene.viewport, COPY_COMPOSITOR, counts);
            case SCREENSHOT:
              return medianFrameMs({0, smoke ? 1 : 3, 1, false}, [&] { screenshot(scene.camera, scene.viewport, shot); });
          }
          return -1.0;
        };
        if (counts.child) {
          serveRequests({MEASURE_REQUESTS, MEASURE_REQUESTS + MEASURE_COUNT}, READY_REQUEST, measure);
        } else {
          for (int m = 0; m < MEASURE_COUNT; m++) printf("%.3f ms\n", measure(m));
        }
        destroyBenchScene(*root, *window, scene);
      });
  if (!ran) return 1;
  return 0;
}

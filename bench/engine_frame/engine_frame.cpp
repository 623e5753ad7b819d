// The engine's frame against plain OGRE's, measured in the same run on one display: the plugin's
// root and a render window inside an SDL window drawing the benchmark's scene in an engine scene
// (its spheres engine entities of OGRE's prefab sphere, seen through an engine camera and viewport), frames through
// SRoot::Update; then the same frames with the mouse over the spheres, the window picking under it
// through the scene's ray query after every rendering; then with GPU picking on (the window's
// selection buffer drawn every frame and read under the mouse), and one read-back of a pixel alone;
// and the triangle ray cast of a pick against a mesh of 100,352 triangles. plain_ogre_frame (beside
// this program) runs as a child process before and after, and once more drawing a quarter-size
// colour target too and copying it to memory to read one pixel; the plain loop of OGRE's triangle
// test over the same locked buffers runs here. Prints the medians and the ratios.
// Run: build/bench/engine_frame/engine_frame [--smoke]
#include <sys/wait.h>
#include <unistd.h>

#include "KQ7Camera.h"
#include "KQ7Entity.h"
#include "KQ7Raycast.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7ViewPort.h"
#include "KQ7Window.h"
#include "KQ7ZELM.h"
#include "engine_bench_scene.h"
#include "engine_machine.h"
#include "frame_timing.h"
#include "log.h"
#include "machine.h"
#include "machine_setup.h"
#include "paths.h"
#include "plugin_loader.h"
#include "plugin_requests.h"
#include "peer_figures.h"

namespace {

struct PeerFigures {
  double frameMs = -1, copyUs = -1;
};

// The peer's medians, from its output; negative values when it failed.
PeerFigures runPeer(bool smoke, bool selection = false) {
  const std::vector<double> figures = peerFigures(
      programDir() + "/plain_ogre_frame --child" + (smoke ? " --smoke" : "") + (selection ? " --selection" : ""), 2);
  return figures.empty() ? PeerFigures() : PeerFigures{figures[0], figures[1]};
}

// A grid of 224 x 224 squares (100,352 triangles) of side 4 in the XY plane, facing +Z.
Ogre::MeshPtr gridMesh() {
  const int n = 224;
  Ogre::ManualObject grid("BenchGrid");
  grid.begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST);
  for (int y = 0; y <= n; y++) {
    for (int x = 0; x <= n; x++) grid.position(4.0f * x / n - 2.0f, 4.0f * y / n - 2.0f, 0.0f);
  }
  for (int y = 0; y < n; y++) {
    for (int x = 0; x < n; x++) {
      const uint32_t corner = static_cast<uint32_t>(y * (n + 1) + x);
      grid.quad(corner, corner + 1, corner + n + 2, corner + n + 1);
    }
  }
  grid.end();
  return grid.convertToMesh("BenchGrid.mesh");
}

// The plain form of the cast: every triangle of the sub-mesh through Ogre::Math::intersects, its
// corners read from the locked buffers; the nearest distance.
float plainCast(const Ogre::Ray& ray, Ogre::SubMesh* subMesh) {
  Ogre::VertexData* data = subMesh->useSharedVertices ? subMesh->parent->sharedVertexData : subMesh->vertexData;
  const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
  Ogre::HardwareVertexBufferSharedPtr vertices = data->vertexBufferBinding->getBuffer(element->getSource());
  Ogre::HardwareIndexBufferSharedPtr indices = subMesh->indexData->indexBuffer;
  const auto* base = static_cast<const unsigned char*>(vertices->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
  const void* index = indices->lock(Ogre::HardwareBuffer::HBL_READ_ONLY);
  const bool wide = indices->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
  const auto at = [&](size_t i) {
    return wide ? static_cast<const uint32_t*>(index)[i] : uint32_t{static_cast<const uint16_t*>(index)[i]};
  };
  const size_t stride = vertices->getVertexSize();
  const auto corner = [&](uint32_t i) {
    const auto* p = reinterpret_cast<const float*>(base + i * stride + element->getOffset());
    return Ogre::Vector3(p[0], p[1], p[2]);
  };
  float best = -1;
  for (size_t i = 0; i + 2 < subMesh->indexData->indexCount; i += 3) {
    const auto hit = Ogre::Math::intersects(ray, corner(at(i)), corner(at(i + 1)), corner(at(i + 2)), true, false);
    if (hit.first && (best < 0 || hit.second < best)) best = hit.second;
  }
  indices->unlock();
  vertices->unlock();
  return best;
}

struct CastFigures {
  double engineMs = -1, plainMs = -1;
};

// The camera form of the triangle cast against the grid, and the plain loop, each the median of
// batches; both must hit.
CastFigures castFigures(KQ7::SScene* scene, const FrameCounts& counts) {
  KQ7::SEntity* grid = scene->CreateEntity("BenchGrid", Ogre::RGN_DEFAULT, gridMesh());
  Ogre::Camera* eye = scene->GetOgreScenePointer()->createCamera("BenchCastCamera");
  Ogre::SceneNode* eyeNode =
      scene->GetOgreScenePointer()->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0.1f, 0.2f, 5));
  eyeNode->attachObject(eye);
  eye->setNearClipDistance(0.1f);
  Ogre::SubEntity* sub = grid->getOgreEntityPointer()->getSubEntity(0);
  const FrameCounts casts{2, counts.batches, std::max(counts.frames / 30, 1), counts.child};
  CastFigures figures;
  float engineHit = -1, plainHit = -1;
  figures.engineMs = medianFrameMs(casts, [&] { engineHit = KQ7::SRaycast::Cast(eye, 0.5f, 0.5f, sub, false).distance; });
  const Ogre::Ray ray = eye->getCameraToViewportRay(0.5f, 0.5f);
  figures.plainMs = medianFrameMs(casts, [&] { plainHit = plainCast(ray, sub->getSubMesh()); });
  if (engineHit < 0 || plainHit < 0) fprintf(stderr, "cast missed: %f %f\n", engineHit, plainHit);
  if (engineHit < 0 || plainHit < 0) figures = CastFigures();
  scene->GetOgreScenePointer()->destroyCamera(eye);
  scene->GetOgreScenePointer()->destroySceneNode(eyeNode);
  scene->DeleteEntity(grid);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const FrameCounts counts = parseCounts(argc, argv);
  const bool smoke = counts.frames < 300;
  const PeerFigures before = runPeer(smoke), selectionPeer = runPeer(smoke, true);
  double ms = -1, pickingMs = -1, gpuPickingMs = -1, pickUs = -1;
  CastFigures cast;
  const bool started = runOnEngineThread([&](SDL_Window* sdl) {
    KQ7::SRoot& root = KQ7::SRoot::getSingleton();
    KQ7::SWindow* window = root.CreateRenderWindow(sdl, "bench", 640, 480, "0");
    KQ7::SScene* engineScene = root.CreateScene("bench");
    KQ7::SViewPort* viewport = fillEngineBenchScene(window, engineScene);
    // The plain frame draws no selection buffer.
    window->SetSelectorEnable(false);
    ms = medianFrameMs(counts, [&root] { root.Update(); });
    // The mouse over the sphere at (0.25, 0.2), amid the others; picking by the camera's ray
    // through the scene query, as without GPU selection buffer.
    KQ7::iLastMousePos = int64_t(217) << 32 | 349;
    root.Update();
    if (window->GetLastRayCast().entity) pickingMs = medianFrameMs(counts, [&root] { root.Update(); });
    // The same through the GPU selection buffer, drawn every frame and read under the mouse.
    window->InvalidateRayCast();
    window->SetSelectorEnable(true);
    root.Update();
    root.Update();
    if (window->GetSelectorBuffer() && window->GetLastRayCast().entity) {
      gpuPickingMs = medianFrameMs(counts, [&root] { root.Update(); });
      KQ7::SSubEntitySelectorBuffer* buffer = window->GetSelectorBuffer();
      bool found = true;
      pickUs = 1000.0 * medianFrameMs(counts, [&] { found = found && buffer->GetSelectedSubEntity(349, 217); });
      if (!found) pickUs = -1;
    }
    KQ7::iLastMousePos = -1;
    window->SetSelectorEnable(false);
    cast = castFigures(engineScene, counts);
    window->DeleteViewport(viewport);
    root.DeleteScene(engineScene);
    root.DeleteRenderWindow(window);
  });
  if (!started) return 1;
  const PeerFigures after = runPeer(smoke);
  if (ms < 0 || pickingMs < 0 || gpuPickingMs < 0 || pickUs < 0 || cast.engineMs < 0 || before.frameMs < 0 ||
      after.frameMs < 0 || selectionPeer.frameMs < 0) {
    fprintf(stderr,
            "a run failed (or picked nothing): engine %.3f, picking %.3f, GPU picking %.3f, pick %.3f us, cast %.3f, "
            "plain %.3f / %.3f / %.3f\n",
            ms, pickingMs, gpuPickingMs, pickUs, cast.engineMs, before.frameMs, after.frameMs, selectionPeer.frameMs);
    return 1;
  }
  const double plain = (before.frameMs + after.frameMs) / 2;
  printf("%-28s %10s\n", "frame of 100 spheres", "ms/frame");
  printf("%-28s %10.3f\n", "plain OGRE 1.12", plain);
  printf("%-28s %10.3f\n", "engine (SRoot::Update)", ms);
  printf("%-28s %10.3f\n", "engine picking each frame", pickingMs);
  printf("%-28s %10.2f\n", "ratio engine / plain", ms / plain);
  printf("%-28s %10.2f\n", "ratio picking / plain", pickingMs / plain);
  printf("%-36s %10.3f\n", "plain OGRE with selection target", selectionPeer.frameMs);
  printf("%-36s %10.3f\n", "engine GPU picking each frame", gpuPickingMs);
  printf("%-36s %10.3f\n", "plain copy of target, pixel (us)", selectionPeer.copyUs);
  printf("%-36s %10.3f\n", "engine one GPU pick (us)", pickUs);
  printf("%-36s %10.3f\n", "plain intersects loop (ms)", cast.plainMs);
  printf("%-36s %10.3f\n", "engine triangle cast (ms)", cast.engineMs);
  return 0;
}

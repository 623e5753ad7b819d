// Shadow maps as drawn: boxes over a ground seen in perspective under a directional light, whose
// shadows must be the boxes' silhouettes projected along the light onto the ground, for every
// technique and in every cascade or split; and switching techniques leaves the scene's materials and
// frame exactly as they were without shadows.
#include <cmath>
#include <vector>

#include "KQ7CSMGpuConstants.h"
#include "KQ7LightingManager.h"
#include "KQ7Light.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7Shadow.h"
#include "KQ7ShadowCameraSetups.h"
#include "engine_fixture.h"

namespace {

using KQ7::SShadowManager;

const int WIDTH = 320;
const int HEIGHT = 240;
// Not of unit length: y is -2, so a point at height h meets the ground h / 2 of these vectors
// further on. From height 1 that moves it 0.5 in x and 0.25 in z.
const Ogre::Vector3 LIGHT(1, -2, 0.5f);

using Frame = std::vector<unsigned char>;
using Polygon = std::vector<Ogre::Vector2>;

// The convex hull of ground points, counter-clockwise seen from above (x right, z down).
Polygon hull(std::vector<Ogre::Vector2> points) {
  // The scan below needs the points in order of x, then y; it walks them once forwards and once
  // backwards, and each walk yields one side of the hull.
  std::sort(points.begin(), points.end(), [](const Ogre::Vector2& a, const Ogre::Vector2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  // Positive when b lies to the left of the line from o to a. Zero means the three are in line or
  // two coincide.
  const auto cross = [](const Ogre::Vector2& o, const Ogre::Vector2& a, const Ogre::Vector2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  // Room for both walks at their longest; k counts the entries in use.
  Polygon h(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); i++) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], points[i]) <= 0) k--;
    // The pop above removes points that do not turn left, collinear and repeated ones included, so
    // no hull edge has zero length.
    h[k++] = points[i];
  }
  // Starts from the last point but one, since the last already ends the first side. The limit t
  // keeps this walk from removing points of the first side.
  for (size_t i = points.size() - 1, t = k + 1; i > 0; i--) {
    while (k >= t && cross(h[k - 2], h[k - 1], points[i - 1]) <= 0) k--;
    h[k++] = points[i - 1];
  }
  // The second walk ends at the point the first began with, so the repeated last entry is dropped.
  h.resize(k - 1);
  return h;
}

// Signed distance from the polygon's edge: positive inside.
float insideBy(const Polygon& polygon, const Ogre::Vector2& p) {
  float nearest = 1e9f;
  bool inside = true;
  for (size_t i = 0; i < polygon.size(); i++) {
    const Ogre::Vector2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const Ogre::Vector2 edge = b - a;
    // Relies on the turning direction hull() gives: a point to the right of even one edge is
    // outside.
    if (edge.crossProduct(p - a) < 0) inside = false;
    // Clamping to the edge's ends makes the distance go to the corner when the point lies beyond
    // them. The division needs edges of non-zero length, which hull() provides.
    const float t = std::max(0.0f, std::min(1.0f, (p - a).dotProduct(edge) / edge.squaredLength()));
    nearest = std::min(nearest, (a + edge * t - p).length());
  }
  return inside ? nearest : -nearest;
}

// The shadow of a unit box standing at `centre` (its base 0.5 above the ground).
Polygon shadowOf(const Ogre::Vector3& centre) {
  std::vector<Ogre::Vector2> ground;
  // The three low bits of the counter choose the sign on x, y and z, so 0 to 7 visit each corner
  // once.
  for (int corner = 0; corner < 8; corner++) {
    const Ogre::Vector3 p = centre + Ogre::Vector3(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                                   corner & 4 ? 0.5f : -0.5f);
    // How many LIGHT vectors lead down to y = 0. A top corner at height 1.5 has t = 0.75 and moves
    // by 0.75 in x and 0.375 in z; a bottom corner at 0.5 has t = 0.25.
    const float t = p.y / -LIGHT.y;
    ground.emplace_back(p.x + LIGHT.x * t, p.z + LIGHT.z * t);
  }
  // The box is convex, so its shadow is the hull of its projected corners.
  return hull(ground);
}

// Holds one staged scene and the measuring tools for it. A test calls stage() first, since the
// other methods use the members it fills, then takes frames with frame() and compares them, and
// calls finish() last. The expected shadows are computed from the box centres alone, independently
// of the shadow code under test.
class ShadowMapsFramesTest : public EngineTest {
 protected:
  // Builds the window, the camera, the ground, one unit box per centre and a directional light. An
  // empty list leaves the bare ground, on which a test can place casters of its own.
  void stage(const std::vector<Ogre::Vector3>& boxCentres) {
    window = makeRenderWindow(WIDTH, HEIGHT);
    scene = root().CreateScene("f");
    sm = scene->GetOgreScenePointer();
    scene->SetAmbientLight(Ogre::ColourValue::White);
    camera = sm->createCamera("eye");
    camera->setNearClipDistance(0.5f);
    camera->setFarClipDistance(100);
    // Must match the window's shape, because the pixel rays of groundOf() and boxesKept() come
    // from this camera.
    camera->setAspectRatio(static_cast<float>(WIDTH) / HEIGHT);
    eye = sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(-0.5f, 3, 3.5f));
    eye->attachObject(camera);
    eye->lookAt(Ogre::Vector3(0.5f, 0, -1.5f), Ogre::Node::TS_WORLD);
    Ogre::Viewport* viewport = window->GetOgreRenderWindowPointer()->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue::Black);

    Ogre::Entity* plane = sm->createEntity("ground", Ogre::SceneManager::PT_PLANE);
    plane->setMaterial(sceneMaterial("Frames/Ground", Ogre::ColourValue(0.8f, 0.9f, 1.0f)));
    // The ground receives but does not cast, so the darkening measured on it comes from the
    // casters above.
    plane->setCastShadows(false);
    Ogre::SceneNode* ground = sm->getRootSceneNode()->createChildSceneNode();
    ground->attachObject(plane);
    ground->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    // The 200 unit prefab plane becomes 40 by 40.
    ground->setScale(Ogre::Vector3(0.2f, 0.2f, 1));
    Ogre::MaterialPtr boxes = sceneMaterial("Frames/Box", Ogre::ColourValue(1, 0.5f, 0.2f));
    for (const Ogre::Vector3& centre : boxCentres) {
      // Created without a name, so OGRE makes one up and several boxes do not clash.
      Ogre::Entity* cube = sm->createEntity(Ogre::SceneManager::PT_CUBE);
      cube->setMaterial(boxes);
      cube->setCastShadows(true);
      Ogre::SceneNode* box = sm->getRootSceneNode()->createChildSceneNode(centre);
      box->setScale(Ogre::Vector3(0.01f));
      box->attachObject(cube);
      // Records the box for groundOf(), tally() and boxesKept(), which know nothing of the
      // entities.
      centres.push_back(centre);
    }
    light = scene->CreateLight("sun");
    light->SetType(KQ7::SLight::LT_DIRECTIONAL);
    // The light shines along its node's +z, so this rotation turns that axis onto LIGHT, the
    // direction shadowOf() projects along.
    light->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(LIGHT.normalisedCopy()));
  }
  // Makes an unlit OGRE material and also enters it in the scene through CreateMaterial, after its
  // colours are set. Without lighting a surface keeps one colour whichever way it faces, so a
  // changed colour means a shadow.
  Ogre::MaterialPtr sceneMaterial(const std::string& name, const Ogre::ColourValue& colour) {
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, "fGeneral");
    ogre->setLightingEnabled(false);
    ogre->setDiffuse(colour);
    ogre->setAmbient(colour);
    ogre->setSelfIllumination(colour);
    scene->CreateMaterial("fGeneral", name, false);
    return ogre;
  }
  // The viewports go before the scene, which owns the camera they show. The members are stale
  // afterwards.
  void finish() {
    window->GetOgreRenderWindowPointer()->removeAllViewports();
    root().DeleteScene(scene);
    root().DeleteRenderWindow(window);
  }
  // Draws twice and reads the window back, so a change made just before the call has had two
  // frames to take effect. Each pixel is four bytes, red first on a little-endian machine.
  Frame frame() {
    for (int i = 0; i < 2; i++) root().Update();
    Frame pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    Ogre::PixelBox box(WIDTH, HEIGHT, 1, Ogre::PF_A8B8G8R8, pixels.data());
    window->GetOgreRenderWindowPointer()->copyContentsToMemory(Ogre::Box(0, 0, WIDTH, HEIGHT), box,
                                                               Ogre::RenderTarget::FB_AUTO);
    return pixels;
  }
  // Where a pixel's ray meets the ground, unless a box is in the way or it misses.
  bool groundOf(int px, int py, Ogre::Vector2& at) const {
    // Half a pixel is added to aim at the centre, and the division gives the 0 to 1 viewport
    // coordinates OGRE expects: column 0 becomes 0.5 / 320.
    const Ogre::Ray ray = camera->getCameraToViewportRay((px + 0.5f) / WIDTH, (py + 0.5f) / HEIGHT);
    const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0));
    if (!hit.first) return false;
    for (const Ogre::Vector3& c : centres) {
      // A little wider than the box, so that its antialiased outline counts as the box.
      const Ogre::AxisAlignedBox around(c - Ogre::Vector3(0.56f), c + Ogre::Vector3(0.56f));
      // The distance along the ray is not looked at: touching the widened box is enough to drop
      // the pixel. The output stays unset whenever the result is false.
      if (ray.intersects(around).first) return false;
    }
    const Ogre::Vector3 p = ray.getPoint(hit.second);
    at = Ogre::Vector2(p.x, p.z);
    return true;
  }
  // Pairs each count of examined pixels with the count of those that had the expected colour, so a
  // test can check both the ratio and that enough pixels were seen.
  struct Tally {
    int inside = 0, insideRight = 0, outside = 0, outsideRight = 0;
  };
  // Counts per box how many ground pixels well inside its shadow are the lit colour times the
  // shadow colour, and overall how many well outside every shadow stayed lit.
  std::vector<Tally> tally(const Frame& lit, const Frame& shadowed, float margin, Tally& outsideAll) const {
    std::vector<Polygon> polygons;
    for (const Ogre::Vector3& c : centres) polygons.push_back(shadowOf(c));
    // Taken from the scene manager, so the expected colour follows the setting in force.
    const Ogre::ColourValue shade = sm->getShadowColour();
    std::vector<Tally> boxes(centres.size());
    for (int py = 0; py < HEIGHT; py++) {
      for (int px = 0; px < WIDTH; px++) {
        Ogre::Vector2 g;
        if (!groundOf(px, py, g)) continue;
        const size_t at = (static_cast<size_t>(py) * WIDTH + px) * 4;
        bool outside = true;
        for (size_t b = 0; b < polygons.size(); b++) {
          // Signed depth sorts the pixel into three zones: beyond the margin inside, beyond it
          // outside, and a band around the edge that is judged as neither.
          const float depth = insideBy(polygons[b], g);
          // One nearby shadow is enough to disqualify the pixel from the lit count.
          if (depth > -margin) outside = false;
          if (depth <= margin) continue;
          bool right = true;
          for (int ch = 0; ch < 3; ch++) {
            // A lit 204 under a shade of 0.25 should be 51, so 47 to 55 pass. Where two shadows
            // overlap the pixel counts for both boxes, and a single darkening is expected.
            const float want = lit[at + ch] * (ch == 0 ? shade.r : ch == 1 ? shade.g : shade.b);
            right = right && std::fabs(shadowed[at + ch] - want) <= 4.5f;
          }
          boxes[b].inside++;
          boxes[b].insideRight += right;
        }
        if (!outside) continue;
        bool right = true;
        // Outside the shadows the wanted colour is the lit one itself, with four steps of
        // tolerance.
        for (int ch = 0; ch < 3; ch++) right = right && std::abs(shadowed[at + ch] - lit[at + ch]) <= 4;
        outsideAll.outside++;
        outsideAll.outsideRight += right;
      }
    }
    return boxes;
  }

  // Of the pixels well inside the boxes' outlines, how many there are and how many kept their
  // colour: a box's faces that turn away from the light coincide with its own back faces in the
  // map, and must not shadow themselves in bands.
  std::pair<int, int> boxesKept(const Frame& lit, const Frame& shadowed) const {
    int inside = 0, kept = 0;
    for (int py = 0; py < HEIGHT; py++) {
      for (int px = 0; px < WIDTH; px++) {
        const Ogre::Ray ray = camera->getCameraToViewportRay((px + 0.5f) / WIDTH, (py + 0.5f) / HEIGHT);
        bool onBox = false;
        for (const Ogre::Vector3& c : centres) {
          // The boxes are shrunk from 0.5 to 0.44 to leave out their antialiased outlines, the
          // opposite of the widening in groundOf().
          onBox = onBox || ray.intersects(Ogre::AxisAlignedBox(c - Ogre::Vector3(0.44f), c + Ogre::Vector3(0.44f))).first;
        }
        if (!onBox) continue;
        const size_t at = (static_cast<size_t>(py) * WIDTH + px) * 4;
        bool same = true;
        for (int ch = 0; ch < 3; ch++) same = same && std::abs(shadowed[at + ch] - lit[at + ch]) <= 4;
        inside++;
        kept += same;
      }
    }
    // First the pixels examined, then those unchanged; the two are equal when no box face was
    // shadowed.
    return {inside, kept};
  }

  // Filled by stage() and null before it. These are borrowed pointers: the engine and OGRE own the
  // objects, and finish() has them destroyed.
  KQ7::SWindow* window = nullptr;
  KQ7::SScene* scene = nullptr;
  Ogre::SceneManager* sm = nullptr;
  Ogre::Camera* camera = nullptr;
  Ogre::SceneNode* eye = nullptr;
  KQ7::SLight* light = nullptr;
  std::vector<Ogre::Vector3> centres;
};

TEST_F(ShadowMapsFramesTest, EveryTechniqueShadowsTheGroundAlongTheLightInEveryCascade) {
  onVm([&] {
    // At about 3.5, 5 and 6.5 from the eye: each cascade and split boundary lies between two of them.
    stage({{-1.5f, 1, 1.0f}, {0, 1, -0.8f}, {-1.8f, 1, -2.6f}});
    // The reference for the cases below, taken before a shadow type is first set.
    const Frame lit = frame();
    struct Case {
      const char* name;
      SShadowManager::ShadowType type;
      SShadowManager::ShadowQuality quality;
    };
    // The cascaded type appears twice, at two qualities, while the others run at MEDIUM only.
    const Case cases[] = {
        {"lispsm", SShadowManager::SHADOW_LISPSM, SShadowManager::MEDIUM},
        {"pssm", SShadowManager::SHADOW_PSSM, SShadowManager::MEDIUM},
        {"csm_veryhigh", SShadowManager::SHADOW_CSM, SShadowManager::VERYHIGH},
        {"csm_medium", SShadowManager::SHADOW_CSM, SShadowManager::MEDIUM},
    };
    for (const Case& c : cases) {
      // Set while shadows are off, so the technique is created with the quality of this case.
      scene->GetShadowManager()->SetShadowQuality(c.quality);
      scene->SetShadowType(c.type);
      ASSERT_EQ(scene->GetShadowManager()->GetShadowType(), c.type);
      const Frame shadowed = frame();
      window->WriteContentsToFile(::testing::TempDir() + "shadow_maps_" + c.name + ".png");
      Tally outside;
      // A margin of 0.12 units keeps the soft or stair-stepped edge of the map out of the count.
      const std::vector<Tally> boxes = tally(lit, shadowed, 0.12f, outside);
      for (size_t b = 0; b < boxes.size(); b++) {
        EXPECT_GT(boxes[b].inside, 100) << c.name << " box " << b;
        // The ratio is taken per box, so a cascade that failed at one distance cannot hide behind
        // the good pixels of the other boxes.
        EXPECT_GE(boxes[b].insideRight, 0.98 * boxes[b].inside) << c.name << " box " << b;
      }
      EXPECT_GT(outside.outside, 20000) << c.name;
      EXPECT_GE(outside.outsideRight, 0.99 * outside.outside) << c.name;
      const std::pair<int, int> faces = boxesKept(lit, shadowed);
      EXPECT_GT(faces.first, 2000) << c.name;
      // Stricter than on the ground: not a single pixel of the boxes' faces may change.
      EXPECT_EQ(faces.second, faces.first) << c.name;
      // Takes the technique away, so each case starts from the unshadowed scene.
      scene->SetShadowType(SShadowManager::SHADOW_NONE);
    }

    // Additive lighting: the texture technique OGRE runs changes, the shadow still darkens.
    scene->GetShadowManager()->SetLightingTechnique(SShadowManager::ADDITIVE);
    scene->SetShadowType(SShadowManager::SHADOW_CSM);
    EXPECT_EQ(sm->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
    const Frame additive = frame();
    Tally outside;
    const std::vector<Tally> boxes = tally(lit, additive, 0.12f, outside);
    // Looks at the middle box alone; the lit frame from the start still serves, as the scene has
    // not changed.
    EXPECT_GE(boxes[1].insideRight, 0.98 * boxes[1].inside);
    scene->SetShadowType(SShadowManager::SHADOW_NONE);
    finish();
  });
}

TEST_F(ShadowMapsFramesTest, AnAlphaTestedQuadCastsItsChecker) {
  onVm([&] {
    // With no centres recorded groundOf() would not know of the quad, so this test casts its own
    // rays and masks the quad itself.
    stage({});
    Ogre::TexturePtr checker = Ogre::TextureManager::getSingleton().createManual(
        "FramesQuadChecker", "fGeneral", Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    // Opaque in the cells whose column equals their row, clear in the two others.
    unsigned char texels[16] = {255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 255};
    checker->getBuffer()->blitFromMemory(Ogre::PixelBox(2, 2, 1, Ogre::PF_BYTE_RGBA, texels));
    Ogre::MaterialPtr leaf = Ogre::MaterialManager::getSingleton().create("Frames/Leaf", "fGeneral");
    Ogre::Pass* pass = leaf->getTechnique(0)->getPass(0);
    // Texels with alpha 255 pass and those with 0 are cut out, both on screen and, as the test
    // expects, in the shadow map.
    pass->setAlphaRejectSettings(Ogre::CMPF_GREATER_EQUAL, 128);
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setLightingEnabled(false);
    // Without filtering the alpha jumps from 255 to 0 at the cell border, so the cut stays at the
    // middle of the quad.
    pass->createTextureUnitState("FramesQuadChecker")->setTextureFiltering(Ogre::TFO_NONE);
    scene->CreateMaterial("fGeneral", "Frames/Leaf", false);
    Ogre::Entity* quad = sm->createEntity("quad", Ogre::SceneManager::PT_PLANE);
    quad->setMaterial(leaf);
    Ogre::SceneNode* node = sm->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 1, 0));
    node->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    // The plane becomes 2 by 2 and lies flat at height 1, over x and z from -1 to 1.
    node->setScale(Ogre::Vector3(0.01f, 0.01f, 1));
    node->attachObject(quad);
    const Frame lit = frame();
    const Ogre::ColourValue shade = sm->getShadowColour();
    for (SShadowManager::ShadowType type :
         {SShadowManager::SHADOW_CSM, SShadowManager::SHADOW_PSSM, SShadowManager::SHADOW_LISPSM}) {
      scene->SetShadowType(type);
      const Frame shadowed = frame();
      window->WriteContentsToFile(::testing::TempDir() + "shadow_maps_checker_" + std::to_string(type) + ".png");
      int inside = 0, insideRight = 0, outside = 0, outsideRight = 0;
      for (int py = 0; py < HEIGHT; py++) {
        for (int px = 0; px < WIDTH; px++) {
          const Ogre::Ray ray = camera->getCameraToViewportRay((px + 0.5f) / WIDTH, (py + 0.5f) / HEIGHT);
          const std::pair<bool, Ogre::Real> atQuad = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 1));
          const Ogre::Vector3 q = ray.getPoint(atQuad.second);
          // Skips pixels that look at the quad, its clear cells included, with 0.05 units to spare
          // at the outline. The point q is used only when the plane was really hit.
          if (atQuad.first && std::fabs(q.x) < 1.05f && std::fabs(q.z) < 1.05f) continue;
          const std::pair<bool, Ogre::Real> atGround = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0));
          if (!atGround.first) continue;
          // Back along the light to the quad's height: the cell that casts onto this point.
          const Ogre::Vector3 p = ray.getPoint(atGround.second) - LIGHT * 0.5f;
          // Maps -1 to 1 onto 0 to 1 across the quad: the example point has u = 0.75 and v =
          // 0.625, both in the upper half, so an opaque cell casts there.
          const float u = (p.x + 1) / 2, v = (p.z + 1) / 2;
          // Distance to the nearest of the cell borders at 0 and the outer edges at 1; beyond the
          // quad it is negative.
          const float edge = std::min({std::fabs(p.x), std::fabs(p.z), 1 - std::fabs(p.x), 1 - std::fabs(p.z)});
          // The second half of the test matters: far outside the quad the distance is small or
          // negative too, but those points must still be checked as lit.
          if (edge < 0.12f && std::fabs(p.x) < 1.12f && std::fabs(p.z) < 1.12f) continue;
          const bool onQuad = u > 0 && u < 1 && v > 0 && v < 1;
          // The opaque cells lie on the diagonal, where both coordinates fall in the same half.
          const bool casting = onQuad && ((u < 0.5f) == (v < 0.5f));
          const size_t at = (static_cast<size_t>(py) * WIDTH + px) * 4;
          bool asShadow = true, asLit = true;
          for (int ch = 0; ch < 3; ch++) {
            const float want = lit[at + ch] * (ch == 0 ? shade.r : ch == 1 ? shade.g : shade.b);
            asShadow = asShadow && std::fabs(shadowed[at + ch] - want) <= 4.5f;
            asLit = asLit && std::abs(shadowed[at + ch] - lit[at + ch]) <= 4;
          }
          if (casting) {
            inside++;
            insideRight += asShadow;
          } else {
            // Gathers the ground under the clear cells as well as the ground beside the quad; both
            // must stay lit.
            outside++;
            outsideRight += asLit;
          }
        }
      }
      EXPECT_GT(inside, 1000) << type;
      EXPECT_GE(insideRight, 0.98 * inside) << type;
      EXPECT_GE(outsideRight, 0.99 * outside) << type;
      scene->SetShadowType(SShadowManager::SHADOW_NONE);
    }
    finish();
  });
}

// LiSPSM gives every casting light one map: the receivers read the maps lights cast into in the
// frame, no more, and a light that stops casting takes its shadow with it.
TEST_F(ShadowMapsFramesTest, LiSPSMReceiversReadTheMapsOfTheLightsThatCast) {
  onVm([&] {
    stage({{0, 1, -0.8f}});
    scene->GetShadowManager()->SetShadowQuality(SShadowManager::MEDIUM);
    scene->SetShadowType(SShadowManager::SHADOW_LISPSM);
    ASSERT_EQ(scene->GetShadowManager()->GetShadowType(), SShadowManager::SHADOW_LISPSM);
    Ogre::Technique* ground = Ogre::MaterialManager::getSingleton().getByName("Frames/Ground", "fGeneral")->getTechnique(0);
    // Searches the passes anew at each call, since the receiver pass can be replaced between
    // frames and a remembered pointer could go stale.
    const auto receiverProgram = [ground] {
      for (Ogre::Pass* pass : ground->getPasses()) {
        if (pass->getName() == "LISPSM/PASS") return pass->getFragmentProgramName();
      }
      // A text no program is named by, so a missing receiver pass fails the comparison with a
      // readable value.
      return std::string("no receiver");
    };
    const Frame one = frame();
    // The digit in the program's name follows the number of casting lights: 1 here, 2 with the
    // second light, and 1 again when that stops casting.
    EXPECT_EQ(receiverProgram(), "KQ7/FP/LISPSMReceiver1/basic");

    KQ7::SLight* second = scene->CreateLight("moon");
    second->SetType(KQ7::SLight::LT_DIRECTIONAL);
    // LIGHT with x and z reversed, so this shadow falls on the other side of the box.
    second->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3(-1, -2, -0.5f).normalisedCopy()));
    const Frame two = frame();
    window->WriteContentsToFile(::testing::TempDir() + "shadow_maps_lispsm_two_lights.png");
    EXPECT_EQ(receiverProgram(), "KQ7/FP/LISPSMReceiver2/basic");
    // The second shadow falls where the first did not: only darker pixels are added.
    int darker = 0, lighter = 0;
    // Steps a whole pixel at a time and compares the red channel, with 8 steps of slack against
    // noise.
    for (size_t i = 0; i < one.size(); i += 4) {
      darker += two[i] + 8 < one[i];
      lighter += two[i] > one[i] + 8;
    }
    EXPECT_GT(darker, 500);
    EXPECT_EQ(lighter, 0);

    // The light stays in the scene and merely stops casting, so its map has to drop out of the
    // receivers without the light being removed.
    second->SetCastShadows(false);
    const Frame again = frame();
    EXPECT_EQ(receiverProgram(), "KQ7/FP/LISPSMReceiver1/basic");
    size_t differing = 0;
    // Compares each byte, alpha included, and lets it differ by 2.
    for (size_t i = 0; i < one.size(); i++) differing += std::abs(again[i] - one[i]) > 2;
    EXPECT_EQ(differing, 0u);
    scene->SetShadowType(SShadowManager::SHADOW_NONE);
    finish();
  });
}

// The cascade cameras without the texel snap: each follows the main camera's motion exactly.
class SwimmingSetUp : public KQ7::StableCSMShadowCameraSetup {
 public:
  using KQ7::StableCSMShadowCameraSetup::StableCSMShadowCameraSetup;
  void getShadowCamera(const Ogre::SceneManager* sm, const Ogre::Camera* cam, const Ogre::Viewport* vp,
                       const Ogre::Light* light, Ogre::Camera* texCam, size_t iteration) const override {
    // The base does the whole set-up first; what follows replaces just the position it chose.
    KQ7::StableCSMShadowCameraSetup::getShadowCamera(sm, cam, vp, light, texCam, iteration);
    Ogre::SceneNode* node = texCam->getParentSceneNode();
    // The arrays below have four slots, and without a node there is no position to set; in both
    // cases the base's result stands.
    if (iteration >= 4 || !node) return;
    // The first call for a cascade records where the camera and the eye were, and later calls
    // measure from there.
    if (!started[iteration]) {
      started[iteration] = true;
      first[iteration] = node->getPosition();
      eyeAtFirst[iteration] = cam->getDerivedPosition();
    }
    // The shadow camera moves by exactly the eye's own motion: an eye that went 0.03 along x takes
    // it 0.03 along x, where snapping would hold it to whole texels.
    node->setPosition(first[iteration] + cam->getDerivedPosition() - eyeAtFirst[iteration]);
    // Has to follow the move, so that the receivers' constants describe the camera's final
    // position.
    constants()->updateCascade(*texCam, static_cast<unsigned int>(iteration));
  }

 private:
  static KQ7::CSMGpuConstants* constants() { return KQ7::CSMGpuConstants::getSingletonPtr(); }
  // Mutable because getShadowCamera is const. One entry per cascade, since each has a position of
  // its own.
  mutable bool started[4] = {false, false, false, false};
  mutable Ogre::Vector3 first[4], eyeAtFirst[4];
};

TEST_F(ShadowMapsFramesTest, CascadedShadowsStayPutWhileTheCameraMovesByWholePixels) {
  onVm([&] {
    stage({{0, 1, 0}});
    // Looking straight down from here, every pixel covers the same width of ground, so a sideways
    // move of the eye shifts the picture without distorting it.
    const float height = 8;
    camera->setFOVy(Ogre::Degree(45));
    // The camera holds the vertical field of view; the horizontal one follows from it and the
    // aspect ratio.
    const float fovX = 2 * std::atan(std::tan(camera->getFOVy().valueRadians() / 2) * camera->getAspectRatio());
    // The width of ground one pixel shows. At 45 degrees and 4:3 the half-width factor is 0.414 *
    // 4 / 3 = 0.552, so a pixel is 16 * 0.552 / 320 = 0.0276 units.
    const float pixel = height * 2 * std::tan(fovX / 2) / WIDTH;
    eye->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
    // Differing pixels over the common part of frame 0 and frame k shifted back by k pixels.
    const auto worstShift = [&] {
      std::vector<Frame> frames;
      std::vector<std::vector<bool>> boxAt;
      for (int k = 0; k <= 20; k++) {
        // Each frame moves the eye one pixel to the right; the twentieth stands about 0.55 units
        // from the start.
        eye->setPosition(-1 + k * pixel, height, 0.5f);
        frames.push_back(frame());
        std::vector<bool> mask(static_cast<size_t>(WIDTH) * HEIGHT);
        for (int py = 0; py < HEIGHT; py++) {
          for (int px = 0; px < WIDTH; px++) {
            Ogre::Vector2 g;
            // True where a pixel does not show open ground. A box has height, so it does not shift
            // by whole pixels as the ground does.
            mask[static_cast<size_t>(py) * WIDTH + px] = !groundOf(px, py, g);
          }
        }
        boxAt.push_back(mask);
      }
      double worst = 0;
      for (int k = 1; k <= 20; k++) {
        int compared = 0, differing = 0;
        for (int py = 0; py < HEIGHT; py++) {
          for (int px = k; px < WIDTH; px++) {
            // The eye moved right by k pixels, so ground seen at column px in frame 0 is at px - k
            // in frame k. Starting at px = k keeps that inside the row.
            const size_t here = static_cast<size_t>(py) * WIDTH + px, there = here - k;
            if (boxAt[0][here] || boxAt[k][there]) continue;
            compared++;
            bool same = true;
            for (int ch = 0; ch < 3; ch++) same = same && std::abs(frames[0][here * 4 + ch] - frames[k][there * 4 + ch]) <= 5;
            differing += !same;
          }
        }
        // The worst frame counts, so a jump at a single step cannot be averaged away.
        worst = std::max(worst, static_cast<double>(differing) / compared);
      }
      return worst;
    };
    scene->SetShadowType(SShadowManager::SHADOW_CSM);
    const double snapped = worstShift();
    // At most one ground pixel in 200 may differ in the worst of the twenty frames.
    EXPECT_LE(snapped, 0.005);
    window->WriteContentsToFile(::testing::TempDir() + "shadow_maps_stable.png");
    // Built while the cascaded type is on, as it works with the constants object that type uses.
    auto swimming = std::make_shared<SwimmingSetUp>(sm, KQ7::CSMGpuConstants::getSingletonPtr());
    // The split points and the padding are set before the set-up is handed over, so the first
    // frame that uses it finds them ready.
    swimming->calculateSplitPoints(2, 1.01f, sm->getShadowFarDistance() + 1, 0.9999f);
    swimming->setSplitPadding(0.5f);
    // Changes the set-up within the running technique; the maps and the receivers stay the same,
    // so the snap is the difference measured.
    scene->GetShadowManager()->GetShadowTechnique()->SetCameraSetup(swimming);
    // The shadow edges then move against the ground: the same comparison sees more of them differ.
    const double unsnapped = worstShift();
    EXPECT_GT(unsnapped, snapped + 0.0002) << snapped << " " << unsnapped;
    scene->SetShadowType(SShadowManager::SHADOW_NONE);
    finish();
  });
}

// OGRE's own light-space perspective fit over the main camera clipped to a far distance of our
// choosing and given back: what the engine's set-up must equal when it clips the same way.
class ClippedLiSPSM : public Ogre::LiSPSMShadowCameraSetup {
 public:
  // The fit's own settings are fixed here and in the body, and the far clip is the one input that
  // varies between the comparisons.
  explicit ClippedLiSPSM(float farClip) : LiSPSMShadowCameraSetup(0.1f, true, Ogre::Degree(25.840395f)), farClip(farClip) {
    setOptimalAdjustFactor(10);
    setCameraLightDirectionThreshold(Ogre::Degree(25));
  }
  void getShadowCamera(const Ogre::SceneManager* sm, const Ogre::Camera* cam, const Ogre::Viewport* vp,
                       const Ogre::Light* light, Ogre::Camera* texCam, size_t iteration) const override {
    // The base fits to the clip distances of the camera it is given, so they are changed on the
    // real main camera for the time of the call.
    auto* main = const_cast<Ogre::Camera*>(cam);
    const float nearBefore = main->getNearClipDistance(), farBefore = main->getFarClipDistance();
    // Raises a near distance under 0.1 to 0.1; the staged camera's 0.5 stays as it is.
    main->setNearClipDistance(std::max(nearBefore, 0.1f));
    main->setFarClipDistance(farClip);
    // Null when there is no separate culling frustum or it is not a camera. When there is one, it
    // takes the focused fit without the light-space perspective.
    if (Ogre::Camera* culling = dynamic_cast<Ogre::Camera*>(texCam->getCullingFrustum())) {
      FocusedShadowCameraSetup::getShadowCamera(sm, main, vp, light, culling, iteration);
    }
    LiSPSMShadowCameraSetup::getShadowCamera(sm, main, vp, light, texCam, iteration);
    // Given back before returning, so the next fit and the next frame see the camera unclipped.
    main->setNearClipDistance(nearBefore);
    main->setFarClipDistance(farBefore);
  }

 private:
  float farClip;
};

TEST_F(ShadowMapsFramesTest, ASpotLightsShadowCameraSeesTheMainCameraClippedToTheSquaredRange) {
  onVm([&] {
    // A spot light of range 4 lighting the ground 17 to 19 in front of the eye: the main camera
    // clipped at 16 ends before the light's cone, clipped at 20 it reaches into it.
    stage({{0, 0.5f, -13.5f}});
    // Leaves the spot light as the single caster, so shadow texture 0 belongs to it.
    light->GetOgreLight()->setCastShadows(false);
    KQ7::SLight* spot = scene->CreateLight("lamp");
    spot->SetType(KQ7::SLight::LT_SPOT);
    Ogre::Light* ogreSpot = spot->GetOgreLight();
    // Range 4, whose square is the 16 that the engine's clip is expected to equal.
    ogreSpot->setAttenuation(4, 1, 0, 0);
    ogreSpot->setSpotlightRange(Ogre::Degree(30), Ogre::Degree(60));
    spot->SetPosition(Ogre::Vector3(0, 3, -13));
    spot->SetOrientation(Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3(0, -1, -0.3f).normalisedCopy()));
    sm->setShadowFarDistance(20);
    scene->GetShadowManager()->SetShadowQuality(SShadowManager::MEDIUM);
    scene->SetShadowType(SShadowManager::SHADOW_LISPSM);
    // Needed before the comparison: it makes OGRE create the shadow texture and gather the caster
    // and receiver bounds that the fits read.
    frame();
    window->WriteContentsToFile(::testing::TempDir() + "shadow_maps_spot.png");
    // The shadow camera as the last frame left it, with the bounds OGRE gathered for it.
    Ogre::Camera* texCam = sm->getShadowTexture(0)->getBuffer()->getRenderTarget()->getViewport(0)->getCamera();
    const Ogre::Viewport* vp = window->GetOgreRenderWindowPointer()->getViewport(0);
    // Runs any set-up on the same camera, light and bounds and returns copies of the two matrices,
    // so a later fit that overwrites the camera leaves earlier results intact.
    const auto fit = [&](const Ogre::ShadowCameraSetup& setup) {
      setup.getShadowCamera(sm, camera, vp, ogreSpot, texCam, 0);
      return std::make_pair(texCam->getViewMatrix(), texCam->getProjectionMatrix());
    };
    // Equal but for the rounding of the field of view taken back from the projection.
    const auto same = [](const std::pair<Ogre::Matrix4, Ogre::Matrix4>& a, const std::pair<Ogre::Matrix4, Ogre::Matrix4>& b) {
      float largest = 0, apart = 0;
      // One counter walks both 4 by 4 matrices: 6 is row 1, column 2.
      for (int i = 0; i < 16; i++) {
        for (const auto& m : {std::make_pair(a.first[i / 4][i % 4], b.first[i / 4][i % 4]),
                              std::make_pair(a.second[i / 4][i % 4], b.second[i / 4][i % 4])}) {
          largest = std::max({largest, std::fabs(m.first), std::fabs(m.second)});
          apart = std::max(apart, std::fabs(m.first - m.second));
        }
      }
      // Relative to the largest entry of the two matrices, so the tolerance grows with their
      // scale.
      return apart <= 1e-4f * largest;
    };
    const auto engine = fit(*scene->GetShadowManager()->GetShadowTechnique()->GetCameraSetup());
    // The engine's set-up must hand the main camera back with the far distance stage() gave it.
    EXPECT_FLOAT_EQ(camera->getFarClipDistance(), 100);
    EXPECT_TRUE(same(engine, fit(ClippedLiSPSM(16))));
    // The clip shows: the shadow far distance or no clip at all fit another projection.
    EXPECT_FALSE(same(engine, fit(ClippedLiSPSM(20))));
    EXPECT_FALSE(same(engine, fit(ClippedLiSPSM(100))));
    scene->SetShadowType(SShadowManager::SHADOW_NONE);
    finish();
  });
}

// Each technique's passes by name, in order, for every technique of the scene's materials.
std::vector<std::string> passList(KQ7::SScene* scene) {
  // One line for each technique: the material's name, the scheme and the pass names, for example
  // Frames/Mixed1, its scheme, then first,second, with a comma after each.
  std::vector<std::string> names;
  for (const auto& group : scene->GetMaterials()) {
    for (const auto& entry : *group.second) {
      Ogre::MaterialPtr material = entry.second->getOgreMaterialPointer();
      for (Ogre::Technique* technique : material->getTechniques()) {
        std::string line = material->getName() + ":" + technique->getSchemeName() + ":";
        for (Ogre::Pass* pass : technique->getPasses()) line += pass->getName() + ",";
        names.push_back(line);
      }
    }
  }
  // Sorted so that two lists compare equal whatever order the scene's containers were walked in;
  // within a line the pass order still counts.
  std::sort(names.begin(), names.end());
  return names;
}

// Notes the passes and the frame without shadows, switches through the map types, and expects both
// back once shadows are off.
TEST_F(ShadowMapsFramesTest, SwitchingThroughTheTechniquesLeavesTheMaterialsAndTheFrameAsTheyWere) {
  onVm([&] {
    stage({{0, 1, 0}});
    Ogre::TexturePtr checker = Ogre::TextureManager::getSingleton().createManual(
        "FramesChecker", "fGeneral", Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    unsigned char texels[16] = {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    checker->getBuffer()->blitFromMemory(Ogre::PixelBox(2, 2, 1, Ogre::PF_BYTE_RGBA, texels));
    // Ten materials in all: lit, scripted-style with two passes, alpha-tested.
    for (int i = 0; i < 8; i++) {
      const std::string name = "Frames/Mixed" + std::to_string(i);
      Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, "fGeneral");
      Ogre::Pass* pass = ogre->getTechnique(0)->getPass(0);
      pass->setName("first");
      // Numbers 1, 4 and 7 get a second pass, 2 and 5 alpha testing with a texture, and 0, 3 and 6
      // stay plain.
      if (i % 3 == 1) ogre->getTechnique(0)->createPass()->setName("second");
      if (i % 3 == 2) {
        pass->setAlphaRejectSettings(Ogre::CMPF_GREATER_EQUAL, 128);
        pass->createTextureUnitState("FramesChecker");
      }
      // Number 7 has a second technique too, so the list must also hold for a material with more
      // than one.
      if (i == 7) ogre->createTechnique()->createPass()->setName("other");
      scene->CreateMaterial("fGeneral", name, false);
    }
    // After a first frame, so that the generated techniques of the drawn materials are there.
    const Frame plain = frame();
    const std::vector<std::string> before = passList(scene);
    // The ten materials bring one technique each and number 7 one more, which makes 11; the two
    // materials on screen, Ground and Box, add a generated one each, giving 13.
    ASSERT_EQ(before.size(), 13u);
    for (SShadowManager::ShadowType type : {SShadowManager::SHADOW_CSM, SShadowManager::SHADOW_PSSM,
                                            SShadowManager::SHADOW_LISPSM, SShadowManager::SHADOW_NONE}) {
      // Goes from one map type straight to the next, so each must clear the passes of the one
      // before without SHADOW_NONE in between.
      scene->SetShadowType(type);
      const Frame drawn = frame();
      // While a map type is on the passes must differ; otherwise finding them unchanged at the end
      // would prove nothing.
      if (type != SShadowManager::SHADOW_NONE) EXPECT_NE(passList(scene), before) << type;
    }
    EXPECT_EQ(passList(scene), before);
    // Exact, byte for byte, with no tolerance.
    EXPECT_TRUE(frame() == plain);
    finish();
  });
}

}  // namespace

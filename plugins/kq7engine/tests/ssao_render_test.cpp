// What the ambient-occlusion chain draws at 320 x 240 on unlit scenes: a plane facing the camera,
// a concave right-angle corner and a convex edge, a near quad before a far plane; the three methods,
// the merge, the box filters against ImageMagick's mean and the weights worked out by hand, the
// G-buffer's normal, position and depth views with the slice plane's cut, and the input depth view
// against the window depth of the plane's distance.
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "KQ7Scene.h"
#include "KQ7SsaoHandler.h"
#include "stereo_fixture.h"

namespace {

using H = KQ7::SSsaoHandler;
// The window depth expected further down is derived from these two distances, so changing either
// one changes that value with it.
const float NEAR = 1, FAR = 100;

// Supplies the scenes, handler settings and pixel checks that the tests share. A test calls build
// first, then places squares, then takes frames with ssaoOnly or with select followed by shot.
// Handler settings stay as the last call left them, so the order of select and shot decides what a
// frame shows.
class SsaoRenderTest : public StereoTest {
 protected:
  // White ambient light together with the black diffuse and specular of square makes a surface
  // show its material colour whatever its angle to the view. With a 45 degree vertical field of
  // view, the visible half height at distance 20 is 20 * tan(22.5) = 8.3, so a square of size 200
  // fills the frame.
  void build() {
    stage(320, 240, false);
    scene->SetAmbientLight(Ogre::ColourValue::White);
    ogreCamera()->setNearClipDistance(NEAR);
    ogreCamera()->setFarClipDistance(FAR);
    ogreCamera()->setFOVy(Ogre::Degree(45));
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue::White);
  }
  // A 20 x 20 square (the prefab plane scaled), facing +z before its turn about the vertical axis.
  Ogre::SceneNode* square(const std::string& name, const Ogre::Vector3& centre, float yawDegrees,
                          const Ogre::ColourValue& colour, float size = 20) {
    Ogre::SceneManager* manager = scene->GetOgreScenePointer();
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name + "Colour", Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setAmbient(colour);
    pass->setDiffuse(Ogre::ColourValue::Black);
    pass->setSpecular(Ogre::ColourValue::Black);
    Ogre::Entity* entity = manager->createEntity(name, Ogre::SceneManager::PT_PLANE);
    entity->setMaterial(material);
    Ogre::SceneNode* node = manager->getRootSceneNode()->createChildSceneNode(centre);
    // Ogre's prefab plane is 200 units wide, so size 20 gives a scale of 0.1. It lies in its local
    // xy plane, which leaves the z scale without effect on its shape.
    node->setScale(Ogre::Vector3(size / 200, size / 200, 1));
    node->yaw(Ogre::Degree(yawDegrees));
    node->attachObject(entity);
    return node;
  }
  // Two walls meeting along the vertical line x = 0, z = -10, seen from inside.
  void corner(const Ogre::ColourValue& colour = Ogre::ColourValue::White) {
    // h is the x and z offset of a wall's centre when half its width, 10, runs at 45 degrees:
    // 7.07. The left wall's centre is then (-7.07, 0, -2.93), and 10 units along its width lead to
    // (0, 0, -10), where the right wall ends too.
    const float h = 10 * std::sqrt(0.5f);
    square("left", Ogre::Vector3(-h, 0, -10 + h), 45, colour);
    square("right", Ogre::Vector3(h, 0, -10 + h), -45, colour);
  }
  // Switches SSAO on as well as setting the three choices, so a frame of the plain scene has to be
  // taken before the first select or after an explicit SetSSAOEnable(false).
  void select(H::SsaoTechnique technique, H::SsaoFilter filter, H::SsaoDebugMode debug) {
    H& h = *viewport->GetSSAOhandler();
    viewport->SetSSAOEnable(true);
    h.SetTechnique(technique);
    h.SetFilter(filter);
    h.SetDebugMode(debug);
  }
  // Leaves the handler in the unfiltered occlusion view, so a later bare shot shows the same view
  // with whatever parameters have changed since.
  Frame ssaoOnly(H::SsaoTechnique technique, const std::string& name) {
    select(technique, H::SSAO_FILTER_NONE, H::SSAO_DEBUG_MODE_SSAO_ONLY);
    return shot(name);
  }
  // The mean red of a block of pixels.
  static double mean(const Frame& f, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) sum += f.at(x, y)[0];
    }
    return sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
  }
  // Stops at the first pixel that fails and reports its place and colour. The predicate gets a
  // pointer into the frame's own rgba data, so a caller can subtract rgba.data() to get a byte
  // offset and look up the same pixel in another frame of equal size.
  static ::testing::AssertionResult everywhere(const Frame& f, const std::function<bool(const unsigned char*)>& ok,
                                               const std::string& what) {
    for (int y = 0; y < f.height; y++) {
      for (int x = 0; x < f.width; x++) {
        if (!ok(f.at(x, y))) {
          return ::testing::AssertionFailure() << what << ": pixel (" << x << ", " << y << ") is " << int(f.at(x, y)[0])
                                               << " " << int(f.at(x, y)[1]) << " " << int(f.at(x, y)[2]);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  // Expected channels run from 0 to 1 and are scaled by 255, while the tolerance is in 8-bit
  // steps: 0.5 with a tolerance of 1.5 accepts 126 to 129. Alpha is not compared.
  static ::testing::AssertionResult pixelNear(const Frame& f, int x, int y, std::array<float, 3> expected, float tolerance) {
    for (int c = 0; c < 3; c++) {
      if (std::fabs(f.at(x, y)[c] - expected[c] * 255) > tolerance) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(f.at(x, y)[0]) << " "
                                             << int(f.at(x, y)[1]) << " " << int(f.at(x, y)[2]) << ", expected "
                                             << expected[0] * 255 << " " << expected[1] * 255 << " " << expected[2] * 255;
      }
    }
    return ::testing::AssertionSuccess();
  }
  static Frame readPng(const std::string& path) {
    Ogre::Image image;
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The false keeps ownership of the buffer with the string, so bytes has to outlive the load.
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false));
    image.load(stream, "png");
    Frame f;
    f.width = static_cast<int>(image.getWidth());
    f.height = static_cast<int>(image.getHeight());
    f.rgba.resize(static_cast<size_t>(f.width) * f.height * 4);
    for (int y = 0; y < f.height; y++) {
      for (int x = 0; x < f.width; x++) {
        const Ogre::ColourValue c = image.getColourAt(x, y, 0);
        unsigned char* p = f.rgba.data() + (static_cast<size_t>(y) * f.width + x) * 4;
        // getColourAt returns floats, and rounding brings back the stored byte where truncation
        // could land one below it.
        p[0] = static_cast<unsigned char>(std::lround(c.r * 255));
        p[1] = static_cast<unsigned char>(std::lround(c.g * 255));
        p[2] = static_cast<unsigned char>(std::lround(c.b * 255));
        p[3] = 255;
      }
    }
    return f;
  }
};

TEST_F(SsaoRenderTest, APlaneIsUniformAndAnInnerCornerIsOccludedAlongItsCrease) {
  // Hemispheric sampling finds part of a plane turned away from the view closed, so only the other
  // two give a turned wall the value of a plane facing the camera.
  const struct {
    H::SsaoTechnique technique;
    const char* name;
    bool turnedAsFacing;
  } methods[] = {{H::SSAO_TECHNIQUE_CRYTEK, "crytek", true},
                 {H::SSAO_TECHNIQUE_HEMISPHERIC, "hemispheric", false},
                 {H::SSAO_TECHNIQUE_CREASE_SHADING, "crease", true}};
  onVm([&] {
    build();
    Ogre::SceneNode* plane = square("plane", Ogre::Vector3(0, 0, -20), 0, Ogre::ColourValue::White, 200);
    std::map<std::string, double> flat;
    for (const auto& m : methods) {
      const Frame f = ssaoOnly(m.technique, std::string("ssao_flat_") + m.name);
      flat[m.name] = mean(f, 0, 0, f.width - 1, f.height - 1);
      if (m.technique == H::SSAO_TECHNIQUE_CRYTEK) {
        // This method is held to uniformity rather than to white: each pixel must lie within 5.1
        // steps of the frame's own mean. The other two must come out nearly white, at 250 or more.
        const double level = flat[m.name];
        EXPECT_TRUE(everywhere(f, [&](const unsigned char* p) { return std::fabs(p[0] - level) <= 0.02 * 255; },
                               m.name)) << "mean " << level;
      } else {
        EXPECT_TRUE(everywhere(f, [](const unsigned char* p) { return p[0] >= 250; }, m.name));
      }
    }
    plane->setVisible(false);
    corner();
    // The corner's left wall alone: what each method gives away from any crease.
    Ogre::SceneNode* right = scene->GetOgreScenePointer()->getEntity("right")->getParentSceneNode();
    // Hiding the right wall takes the crease away while the left wall stays in place, so the same
    // pixel block can be measured with and without its neighbour.
    right->setVisible(false);
    std::map<std::string, double> wall;
    for (const auto& m : methods) {
      wall[m.name] = mean(ssaoOnly(m.technique, std::string("ssao_wall_") + m.name), 40, 100, 50, 140);
      if (m.turnedAsFacing) EXPECT_NEAR(wall[m.name], flat[m.name], 0.02 * 255) << m.name;
    }
    right->setVisible(true);
    for (const auto& m : methods) {
      const Frame f = ssaoOnly(m.technique, std::string("ssao_corner_") + m.name);
      // The crease at x = 0 projects between columns 159 and 160, so both are averaged. Columns 40
      // to 50 see the left wall about 4 units from the crease, where adding the right wall must
      // not change the mean by more than 5.1 steps.
      const double crease = mean(f, 159, 100, 160, 140), away = mean(f, 40, 100, 50, 140);
      EXPECT_LT(crease, 0.9 * 255) << m.name;
      EXPECT_NEAR(away, wall[m.name], 0.02 * 255) << m.name;
    }
  });
}

TEST_F(SsaoRenderTest, CreaseShadingLeavesAConvexEdgeUnoccluded) {
  onVm([&] {
    // Compared with corner, the centres move back by h instead of forward and the turns swap sign.
    // The left wall runs from (0, 0, -10) to (-14.14, 0, -24.14), so both walls fall away from the
    // camera and still fill the frame.
    build();
    // Two walls meeting along x = 0, z = -10, their edge turned towards the camera.
    const float h = 10 * std::sqrt(0.5f);
    square("left", Ogre::Vector3(-h, 0, -10 - h), -45, Ogre::ColourValue::White);
    square("right", Ogre::Vector3(h, 0, -10 - h), 45, Ogre::ColourValue::White);
    const Frame f = ssaoOnly(H::SSAO_TECHNIQUE_CREASE_SHADING, "ssao_convex_crease");
    EXPECT_TRUE(everywhere(f, [](const unsigned char* p) { return p[0] >= 250; }, "convex"));
  });
}

TEST_F(SsaoRenderTest, MergingMultipliesTheSceneByTheOcclusion) {
  onVm([&] {
    build();
    viewport->GetOgreViewPortPointer()->setBackgroundColour(Ogre::ColourValue(0.5f, 0.7f, 0.9f));
    corner(Ogre::ColourValue(0.8f, 0.6f, 0.4f));
    // Taken before ssaoOnly, whose select would switch SSAO on and spoil the plain colour.
    const Frame colour = shot("ssao_merge_scene");
    const Frame occlusion = ssaoOnly(H::SSAO_TECHNIQUE_CRYTEK, "ssao_merge_only");
    select(H::SSAO_TECHNIQUE_CRYTEK, H::SSAO_FILTER_NONE, H::SSAO_DEBUG_MODE_NONE);
    const Frame merged = shot("ssao_merge");
    EXPECT_TRUE(everywhere(merged,
                           [&](const unsigned char* p) {
                             const size_t i = static_cast<size_t>(p - merged.rgba.data());
                             for (int c = 0; c < 3; c++) {
                               // The occlusion's red scales all three channels. A scene red of 204
                               // (0.8) under an occlusion of 200 should merge to 204 * 200 / 255 =
                               // 160, give or take 2.
                               const double want = colour.rgba[i + c] * occlusion.rgba[i] / 255.0;
                               if (std::fabs(p[c] - want) > 2) return false;
                             }
                             return true;
                           },
                           "merge"));
  });
}

TEST_F(SsaoRenderTest, TheBoxFilterIsTheMeanOfFiveByFive) {
  onVm([&] {
    build();
    corner();
    // This path has to match the file that shot writes for the name "ssao_box_only" below, since
    // ImageMagick reads the unfiltered frame from disk.
    const std::string only = ::testing::TempDir() + "stereo_ssao_box_only.png";
    const std::string mean5 = ::testing::TempDir() + "ssao_box_mean.png";
    ssaoOnly(H::SSAO_TECHNIQUE_CRYTEK, "ssao_box_only");
    // Edge virtual pixels repeat the border for taps outside the image, which fixes what the mean
    // is along the frame's rim. The test needs the convert command on the path and stops here if
    // it fails.
    const std::string command = "convert " + only + " -virtual-pixel edge -statistic Mean 5x5 " + mean5;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Frame expected = readPng(mean5);
    // The merged output can be compared with a mean of the bare occlusion because the walls are
    // white: multiplying by 255 / 255 leaves the filtered value as it is.
    select(H::SSAO_TECHNIQUE_CRYTEK, H::SSAO_FILTER_BOX, H::SSAO_DEBUG_MODE_NONE);
    const Frame box = shot("ssao_box");
    ASSERT_EQ(expected.width, box.width);
    EXPECT_TRUE(everywhere(box,
                           [&](const unsigned char* p) {
                             const size_t i = static_cast<size_t>(p - box.rgba.data());
                             return std::abs(p[0] - expected.rgba[i]) <= 2;
                           },
                           "box"));
  });
}

TEST_F(SsaoRenderTest, BoxSmartWeighsTapsByTheirDistance) {
  onVm([&] {
    build();
    // Over one depth box smart is box.
    Ogre::SceneNode* plane = square("plane", Ogre::Vector3(0, 0, -20), 0, Ogre::ColourValue::White, 200);
    select(H::SSAO_TECHNIQUE_CRYTEK, H::SSAO_FILTER_BOX, H::SSAO_DEBUG_MODE_NONE);
    const Frame box = shot("ssao_equal_box");
    select(H::SSAO_TECHNIQUE_CRYTEK, H::SSAO_FILTER_BOX_SMART, H::SSAO_DEBUG_MODE_NONE);
    const Frame smart = shot("ssao_equal_smart");
    EXPECT_LT(differing(smart, [&](int x, int y) { return close(smart.at(x, y), box.at(x, y), 7, 2); }), 0.001);

    // A near quad at distance 10 over the left half, the plane at 20 behind it, told apart by their
    // colours in the frame without SSAO.
    plane->setVisible(false);
    square("far", Ogre::Vector3(0, 0, -20), 0, Ogre::ColourValue(0.9f, 0.9f, 0.9f), 200);
    square("near", Ogre::Vector3(-10, 0, -10), 0, Ogre::ColourValue::White, 20);
    // The earlier selects left SSAO on, and the colours must be unshaded for the distance lookup
    // to work.
    viewport->SetSSAOEnable(false);
    const Frame colour = shot("ssao_edge_scene");
    const Frame occlusion = ssaoOnly(H::SSAO_TECHNIQUE_CRYTEK, "ssao_edge_only");
    select(H::SSAO_TECHNIQUE_CRYTEK, H::SSAO_FILTER_BOX_SMART, H::SSAO_DEBUG_MODE_NONE);
    const Frame filtered = shot("ssao_edge_smart");
    // Red 255 marks the white near quad and the 0.9 grey marks the far plane. The white background
    // would also read as near, so the far plane has to cover the whole frame.
    auto distance = [&](int x, int y) { return colour.at(x, y)[0] == 255 ? 10.0 : 20.0; };
    int edge = -1;
    for (int x = 1; x < colour.width && edge < 0; x++) {
      if (distance(x, 120) != distance(x - 1, 120)) edge = x;
    }
    // Also catches the -1 of an edge that was not found, and keeps the leftmost tap, at edge - 6,
    // inside the frame.
    ASSERT_GT(edge, 10);
    for (int x = edge - 4; x <= edge + 4; x++) {
      for (int y = 100; y <= 140; y += 10) {
        double occ = 0, weight = 0;
        for (int dx = -2; dx <= 2; dx++) {
          for (int dy = -2; dy <= 2; dy++) {
            // A tap across the edge weighs 1 / 11.5 = 0.087 against 0.667 on the same side. For
            // the last near column, 15 near taps add up to 10 and 10 far taps to 0.87, so the far
            // side contributes 8 percent instead of the plain box's 40.
            const double w = 1.0 / (std::fabs(distance(x, y) - distance(x + dx, y + dy)) + 1.5);
            occ += w * occlusion.at(x + dx, y + dy)[0];
            weight += w;
          }
        }
        const double want = colour.at(x, y)[0] * occ / weight / 255.0;
        EXPECT_NEAR(filtered.at(x, y)[0], want, 2) << x << ", " << y;
      }
    }
  });
}

TEST_F(SsaoRenderTest, TheInputDepthViewShowsTheWindowDepth) {
  onVm([&] {
    build();
    square("facing", Ogre::Vector3(0, 0, -20), 0, Ogre::ColourValue::White, 200);
    select(H::SSAO_TECHNIQUE_CRYTEK, H::SSAO_FILTER_BOX, H::SSAO_DEBUG_MODE_DEPTH);
    const Frame f = shot("ssao_depth");
    // For distance 20 this is 100 / 99 * (1 - 1 / 20) = 0.96, or about 245 in the frame. Depth is
    // measured along the view axis, so the pixel near the frame's corner must show the same value
    // as the centre.
    const float window = FAR / (FAR - NEAR) * (1 - NEAR / 20);
    EXPECT_TRUE(pixelNear(f, 160, 120, {window, window, window}, 2));
    EXPECT_TRUE(pixelNear(f, 10, 230, {window, window, window}, 2));
  });
}

TEST_F(SsaoRenderTest, TheGBufferViewsShowNormalsPositionsAndDistance) {
  const float s60 = std::sin(Ogre::Math::PI / 3), c60 = std::cos(Ogre::Math::PI / 3);
  const struct {
    float yaw;
    H::SsaoDebugMode view;
    std::array<float, 3> expected;
    const char* name;
  } views[] = {
      {0, H::SSAO_DEBUG_MODE_NORMAL, {0.5f, 0.5f, 1.0f}, "normal_facing"},
      {60, H::SSAO_DEBUG_MODE_NORMAL, {s60 / 2 + 0.5f, 0.5f, c60 / 2 + 0.5f}, "normal_turned"},
      {0, H::SSAO_DEBUG_MODE_POSITION, {0, 0, 0.2f}, "position"},
      {0, H::SSAO_DEBUG_MODE_DEPTH, {0.617f, 0.617f, 0.617f}, "gbuffer_depth"},
  };
  onVm([&] {
    build();
    for (const auto& v : views) {
      // The plane's colour differs from each expected value, so a frame that merely showed the
      // scene would fail.
      Ogre::SceneNode* plane = square(std::string("plane_") + v.name, Ogre::Vector3(0, 0, -20), v.yaw,
                                      Ogre::ColourValue(0.3f, 0.6f, 0.9f), 200);
      select(H::SSAO_TECHNIQUE_HEMISPHERIC, H::SSAO_FILTER_NONE, v.view);
      const Frame f = shot(std::string("ssao_view_") + v.name);
      // The centre pixel lies on the plane at distance 20 whatever its turn.
      EXPECT_TRUE(pixelNear(f, 160, 120, v.expected, 1.5f)) << v.name;
      // The second pixel is checked for facing planes, whose normal and depth are the same across
      // the frame; a turned plane's depth varies from pixel to pixel.
      if (v.yaw == 0) {
        EXPECT_TRUE(pixelNear(f, 10, 230, v.expected, 1.5f)) << v.name;
      }
      plane->setVisible(false);
    }
  });
}

TEST_F(SsaoRenderTest, TheSlicePlaneCutsTheGBuffer) {
  const struct {
    Ogre::Vector4 plane;
    // The expectations fit a cut where the dot product of xyz with the point exceeds w: 0 > 5
    // holds nowhere, and x > 0 holds in the right half of the view.
    bool rightCut;
  } planes[] = {{Ogre::Vector4(0, 0, 0, 5), false}, {Ogre::Vector4(1, 0, 0, 0), true}};
  onVm([&] {
    build();
    square("facing", Ogre::Vector3(0, 0, -20), 0, Ogre::ColourValue::White, 200);
    root().SetSlicePlaneState(true);
    for (const auto& p : planes) {
      root().SetSlicePlane(p.plane);
      select(H::SSAO_TECHNIQUE_HEMISPHERIC, H::SSAO_FILTER_NONE, H::SSAO_DEBUG_MODE_NORMAL);
      const Frame f = shot(p.rightCut ? "ssao_slice_cut" : "ssao_slice_whole");
      EXPECT_TRUE(pixelNear(f, 80, 120, {0.5f, 0.5f, 1.0f}, 1.5f));
      // The cleared G-buffer's normal is zero, which the view shows as grey.
      const std::array<float, 3> right = p.rightCut ? std::array<float, 3>{0.5f, 0.5f, 0.5f}
                                                    : std::array<float, 3>{0.5f, 0.5f, 1.0f};
      EXPECT_TRUE(pixelNear(f, 240, 120, right, 1.5f)) << p.plane;
    }
    // The expectations in the loop do not return on failure, so this reset is reached even when a
    // pixel is wrong.
    root().SetSlicePlaneState(false);
  });
}

TEST_F(SsaoRenderTest, ACrytekParameterChangesTheOcclusion) {
  onVm([&] {
    build();
    corner();
    const Frame before = ssaoOnly(H::SSAO_TECHNIQUE_CRYTEK, "ssao_parameter_before");
    viewport->GetSSAOhandler()->SetTechniqueParameterValue(H::SSAO_TECHNIQUE_CRYTEK, "cSampleLengthScreenSpace", 0.05f);
    // A bare shot is enough, as the technique and view set by ssaoOnly still hold and the
    // parameter is the one thing that differs. The frame has 76800 pixels, so the limit of 1000 is
    // about 1.3 percent.
    const Frame after = shot("ssao_parameter_after");
    EXPECT_GT(changed(before, after), 1000u);
  });
}

TEST_F(SsaoRenderTest, AfterANewRootTheDefaultParametersApplyAgain) {
  // Declared outside the lambdas because the frames are compared after the engine that drew them
  // has ended.
  Frame defaults, changedFrame, again;
  onVm([&] {
    build();
    corner();
    defaults = ssaoOnly(H::SSAO_TECHNIQUE_CRYTEK, "ssao_root_defaults");
    viewport->GetSSAOhandler()->SetTechniqueParameterValue(H::SSAO_TECHNIQUE_CRYTEK, "cSampleLengthScreenSpace", 0.05f);
    changedFrame = shot("ssao_root_changed");
  });
  // The engine's end resets the handler's process state; the next boot makes a new root.
  onVm([&] { PluginTest::TearDown(); });
  EXPECT_FALSE(H::IsCompositorCreated());
  // The test must leave a running engine behind, since googletest still runs the fixture's own
  // TearDown after the body. build then has to run again before viewport is used.
  bootEngine();
  onVm([&] {
    build();
    EXPECT_TRUE(H::IsCompositorCreated());
    EXPECT_FLOAT_EQ(
        viewport->GetSSAOhandler()->GetTechniqueParameterValue(H::SSAO_TECHNIQUE_CRYTEK, "cSampleLengthScreenSpace"), 0.25f);
    corner();
    again = ssaoOnly(H::SSAO_TECHNIQUE_CRYTEK, "ssao_root_again");
  });
  // Shows that the changed parameter is visible at all; without it, the exact match on the next
  // line would also pass if the parameter had no effect.
  EXPECT_GT(changed(defaults, changedFrame), 1000u);
  EXPECT_EQ(changed(defaults, again), 0u);
}

}  // namespace

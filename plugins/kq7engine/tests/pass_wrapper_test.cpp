// The pass wrapper: shininess, points, transparent shadow casting, vertex colours, program
// constants; its texture units: roles guessed from names, their order, textures put by index and
// by role, per-unit transforms and the manual blend factor.
#include <cmath>

#include "KQ7ConversionTools.h"
#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7Texture.h"
#include "engine_fixture.h"

namespace {

using Role = KQ7::SShaderGenerator::ShaderMapType;

// The fixture adds no state of its own: scene, wrapper and log text are fetched again on each
// call, so a test can call the helpers in whatever order suits it. A typical test passes OGRE-side
// settings to wrap() and then compares what the wrapper answers with what the OGRE pass under it
// holds.
class PassWrapperTest : public EngineTest {
 protected:
  // The scene is looked up by name and created only when the lookup finds none, so repeated calls
  // within a test, those inside wrap() included, work on one scene.
  KQ7::SScene* scene() { return root().GetScene("s") ? root().GetScene("s") : root().CreateScene("s"); }
  // The pass wrapper of a new material whose OGRE pass `prepare` set up before wrapping.
  KQ7::SPass* wrap(const std::string& name, const std::function<void(Ogre::Pass*)>& prepare = nullptr) {
    // Called for its effect, the result being dropped: the scene has to exist before a material is
    // created in its group.
    scene();
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, "sGeneral");
    // A material fresh from OGRE's manager already has one technique with one pass, so index 0 is
    // valid for both. The callback has to run before CreateMaterial below, because several tests
    // check what wrapping itself does to a prepared pass: replacing shininess, ordering units,
    // blanking a missing texture.
    if (prepare) prepare(ogre->getTechnique(0)->getPass(0));
    return scene()->CreateMaterial("sGeneral", name, false)->GetTechnique(0)->GetPass(0);
  }
  // Names come back in unit index order, so comparing the vector checks the number of units, their
  // order and their names at once.
  static std::vector<std::string> unitNames(KQ7::SPass* pass) {
    std::vector<std::string> names;
    for (int i = 0; i < pass->GetNumTextureUnitStates(); i++) names.push_back(pass->GetTextureUnitName(i));
    return names;
  }
  // Works on one copy of the log text taken at the start. The search resumes one character after
  // each hit, so overlapping matches count too; text that does not occur gives 0.
  size_t occurrences(const std::string& part) const {
    size_t count = 0;
    const std::string text = log->text();
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
  }
};

TEST_F(PassWrapperTest, ShininessZeroAndNaNBecomeOneHundredth) {
  onVm([&] {
    // The zero goes straight into the OGRE pass before the wrapper exists, so the 0.01 read next
    // comes from wrapping and not from the setter.
    KQ7::SPass* pass = wrap("shiny", [](Ogre::Pass* p) { p->setShininess(0); });
    EXPECT_FLOAT_EQ(pass->GetShininess(), 0.01f);
    // Only zero and NaN are replaced; -1 goes through untouched. The NaN row follows the -1 row on
    // purpose of proof: had the setter ignored NaN, the getter would still answer -1 and not 0.01.
    const std::pair<float, float> cases[] = {{0.0f, 0.01f}, {-1.0f, -1.0f}, {NAN, 0.01f}, {20.0f, 20.0f}};
    for (const auto& c : cases) {
      pass->SetShininess(c.first);
      EXPECT_FLOAT_EQ(pass->GetShininess(), c.second) << c.first;
    }
  });
}

TEST_F(PassWrapperTest, PointSizeWaitsForThePointsMode) {
  onVm([&] {
    KQ7::SPass* pass = wrap("points");
    Ogre::Pass* ogre = pass->GetOgrePassPointer();
    // The size is remembered but held back: 5 is set here and 1 is read until points mode is on,
    // then 5, then 1 again once the mode is solid.
    pass->SetPointSize(5);
    EXPECT_EQ(pass->GetPointSize(), 1.0f);
    pass->SetPolygonMode(KQ7::SPass::PM_POINTS);
    EXPECT_EQ(pass->GetPointSize(), 5.0f);
    EXPECT_TRUE(pass->IsPointCloud());
    // In points mode the camera's polygon mode may no longer override that of the pass; going back
    // to solid gives the permission back.
    EXPECT_FALSE(ogre->getPolygonModeOverrideable());
    pass->SetPolygonMode(KQ7::SPass::PM_SOLID);
    EXPECT_EQ(pass->GetPointSize(), 1.0f);
    EXPECT_TRUE(ogre->getPolygonModeOverrideable());
    EXPECT_EQ(pass->GetPolygonMode(), KQ7::SPass::PM_SOLID);
  });
}

TEST_F(PassWrapperTest, DepthWritingAndCullingDecideTransparentShadows) {
  onVm([&] {
    KQ7::SPass* pass = wrap("shadows");
    // A pass's parent is its technique and the technique's parent is the material. The shadow flag
    // belongs to the material, so what is set through one pass counts for the whole material.
    Ogre::Material* material = pass->GetOgrePassPointer()->getParent()->getParent();
    // Turning depth writing off is enough to set the flag. Culling then decides while depth
    // writing stays off: on clears the flag, off sets it again.
    pass->SetDepthWriteEnabled(false);
    EXPECT_TRUE(material->getTransparencyCastsShadows());
    pass->SetCullingMode(true);
    EXPECT_FALSE(material->getTransparencyCastsShadows());
    EXPECT_TRUE(pass->GetCullingMode());
    pass->SetCullingMode(false);
    EXPECT_TRUE(material->getTransparencyCastsShadows());
    EXPECT_FALSE(pass->GetCullingMode());
    pass->SetDepthWriteEnabled(true);
    // The same call that set the flag a few steps earlier now leaves it cleared, because depth
    // writing is back on.
    pass->SetCullingMode(false);
    EXPECT_FALSE(material->getTransparencyCastsShadows());
  });
}

TEST_F(PassWrapperTest, VertexColourTrackingReadsAmbientOrDiffuseAlone) {
  onVm([&] {
    KQ7::SPass* specular = wrap("tracked", [](Ogre::Pass* p) { p->setVertexColourTracking(Ogre::TVC_SPECULAR); });
    EXPECT_FALSE(specular->GetUseVertexColor());
    specular->SetUseVertexColor(true);
    EXPECT_EQ(specular->GetOgrePassPointer()->getVertexColourTracking(), Ogre::TVC_AMBIENT | Ogre::TVC_DIFFUSE);
    EXPECT_TRUE(specular->GetUseVertexColor());
    // Diffuse counts by itself but not together with specular, while ambient counts even next to
    // emissive. With the ambient and diffuse pair checked above, a plain test for either bit would
    // fail the second row.
    const std::pair<Ogre::TrackVertexColourType, bool> masks[] = {
        {Ogre::TVC_DIFFUSE, true}, {Ogre::TVC_DIFFUSE | Ogre::TVC_SPECULAR, false}, {Ogre::TVC_EMISSIVE, false},
        {Ogre::TVC_AMBIENT | Ogre::TVC_EMISSIVE, true}};
    for (const auto& mask : masks) {
      // The mask is set on the OGRE pass behind the wrapper's back, so the getter has to work from
      // the pass's present mask and not from a flag kept by the setter.
      specular->GetOgrePassPointer()->setVertexColourTracking(mask.first);
      EXPECT_EQ(specular->GetUseVertexColor(), mask.second) << mask.first;
    }
    // The last row left ambient and emissive on. Switching off has to clear both, not just the two
    // bits that switching on sets.
    specular->SetUseVertexColor(false);
    EXPECT_EQ(specular->GetOgrePassPointer()->getVertexColourTracking(), Ogre::TVC_NONE);
    specular->SetAmbientColor(0x3F8000FF);
    EXPECT_EQ(specular->GetOgrePassPointer()->getAmbient(), KQ7::ConversionTools::ZelmToOgreColorRGBA(0x3F8000FF));
    // The expected value takes the same trip through OGRE's float colour as the stored one, so the
    // check does not demand that the packed number survive that trip unchanged.
    EXPECT_EQ(specular->GetAmbientColor(),
              KQ7::ConversionTools::OgreToZelmColorRGBA(KQ7::ConversionTools::ZelmToOgreColorRGBA(0x3F8000FF)));
  });
}

TEST_F(PassWrapperTest, ProgramConstantsParseByTypeAndIntegerVectorsStayIntegers) {
  onVm([&] {
    // A GLSL program needs a GL context to compile, and in OGRE a context comes with a render
    // window, so the window is made before the program.
    makeRenderWindow(16, 16);
    scene();
    Ogre::HighLevelGpuProgramPtr program = Ogre::HighLevelGpuProgramManager::getSingleton().createProgram(
        "passTestVertex", "sGeneral", "glsl", Ogre::GPT_VERTEX_PROGRAM);
    // Each uniform contributes to gl_Position. A GLSL compiler may drop a uniform that has no
    // effect, and its name would then be absent from the constant definitions the test looks up.
    program->setSource(
        "#version 150\n"
        "uniform float f; uniform int i1; uniform vec3 v3; uniform ivec3 i3; uniform ivec4 i4; uniform mat4 m;\n"
        "uniform vec4 arr[3];\n"
        "in vec4 vertex;\n"
        "void main() { gl_Position = m * vertex * f + vec4(v3, 0.0) + vec4(i3, 0.0) + vec4(i4) + vec4(float(i1))"
        " + arr[0] + arr[1] + arr[2]; }\n");
    program->load();
    // In the "basic" scheme a pass with one program of its own keeps it (the engine would give a
    // default-scheme pass both programs of its own making).
    KQ7::SPass* pass = wrap("programmed", [](Ogre::Pass* p) {
      p->getParent()->setSchemeName("basic");
      p->setVertexProgram("passTestVertex");
    });
    // GL3Plus lists an array once; OGRE's element entries (arr[0], arr[1], ...) come from its own
    // generator, as other program kinds list them.
    auto& definitions = const_cast<Ogre::GpuNamedConstants&>(program->getConstantDefinitions());
    // A copy of the array's definition serves as the pattern for its elements; at() throws if the
    // program does not list the array.
    Ogre::GpuConstantDefinition element = definitions.map.at("arr");
    element.arraySize = 1;
    // The indices advance after each insertion. With four floats to a vec4, arr[0] starts where
    // arr starts, arr[1] 4 floats further and arr[2] 8 further. An entry already in the map is
    // left as it is by emplace.
    for (int i = 0; i < 3; i++, element.physicalIndex += element.elementSize, element.logicalIndex += element.elementSize) {
      definitions.map.emplace("arr[" + std::to_string(i) + "]", element);
    }
    Ogre::GpuProgramParametersSharedPtr params = pass->GetOgrePassPointer()->getVertexProgramParameters();
    // Reads the values straight from the pass's parameters, bypassing the wrapper under test. The
    // pointer is fetched anew on each call and the values are copied out, so an earlier result can
    // be compared with a later one.
    auto floatsOf = [&](const char* name, size_t n) {
      const float* at = params->getFloatPointer(params->getConstantDefinition(name).physicalIndex);
      return std::vector<float>(at, at + n);
    };
    auto intsOf = [&](const char* name, size_t n) {
      const int* at = params->getIntPointer(params->getConstantDefinition(name).physicalIndex);
      return std::vector<int>(at, at + n);
    };

    pass->SetVertexProgramParameter("f", "2.5");
    EXPECT_EQ(floatsOf("f", 1), std::vector<float>{2.5f});
    // A scalar that does not parse keeps its last value, here 2.5; the int constant below behaves
    // alike and stays 7.
    pass->SetVertexProgramParameter("f", "not a number");
    EXPECT_EQ(floatsOf("f", 1), std::vector<float>{2.5f});
    pass->SetVertexProgramParameter("v3", "1 2 3");
    EXPECT_EQ(floatsOf("v3", 3), (std::vector<float>{1, 2, 3}));
    // Vectors differ from scalars: text that does not parse overwrites the earlier 1 2 3 with
    // zeros.
    pass->SetVertexProgramParameter("v3", "not a number");
    EXPECT_EQ(floatsOf("v3", 3), (std::vector<float>{0, 0, 0}));
    pass->SetVertexProgramParameter("i1", "7");
    EXPECT_EQ(intsOf("i1", 1), std::vector<int>{7});
    pass->SetVertexProgramParameter("i1", "seven");
    EXPECT_EQ(intsOf("i1", 1), std::vector<int>{7});
    // Integer vectors land in the integer buffer and leave the float constants alone.
    const std::vector<float> floatsBefore = floatsOf("m", 16);
    pass->SetVertexProgramParameter("i3", "4 5 6");
    EXPECT_EQ(intsOf("i3", 3), (std::vector<int>{4, 5, 6}));
    pass->SetVertexProgramParameter("i4", "-1 2 -3 4");
    EXPECT_EQ(intsOf("i4", 4), (std::vector<int>{-1, 2, -3, 4}));
    // Two numbers for a four-part vector count as a failed parse: all four parts become 0, and the
    // 1 and 2 are not kept.
    pass->SetVertexProgramParameter("i4", "1 2");
    EXPECT_EQ(intsOf("i4", 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(floatsOf("m", 16), floatsBefore);
    // A matrix that does not parse falls back to neither zeros nor its old content: its first two
    // floats are 1 and 0, as in an identity matrix.
    pass->SetVertexProgramParameter("m", "broken");
    EXPECT_EQ(floatsOf("m", 16)[0], 1.0f);
    EXPECT_EQ(floatsOf("m", 16)[1], 0.0f);
    // An unknown constant, and a parameter for a fragment program the pass does not have, only
    // have to return without throwing; there is no value to check.
    pass->SetVertexProgramParameter("absent", "1");
    pass->SetFragmentProgramParameter("f", "1");
    pass->SetVertexProgramAutoParameter("m", Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX, 0);
    EXPECT_TRUE(params->findAutoConstantEntry("m"));
    pass->SetVertexProgramAutoParameter("absent", Ogre::GpuProgramParameters::ACT_WORLD_MATRIX, 0);

    // The listing: everything but the first element entry of the array.
    const Ogre::GpuNamedConstants listed = pass->GetVertexProgramParameters();
    const Ogre::GpuNamedConstants& all = params->getConstantDefinitions();
    // Compared by difference and not by a fixed number, so constants listed beyond those declared
    // above do not matter. A listing that dropped arr[1] or arr[2] as well would be short by more
    // than one.
    EXPECT_EQ(listed.map.size() + 1, all.map.size());
    EXPECT_TRUE(all.map.count("arr[0]"));
    EXPECT_FALSE(listed.map.count("arr[0]"));
    EXPECT_TRUE(listed.map.count("arr"));
    EXPECT_EQ(listed.map.count("arr[1]"), all.map.count("arr[1]"));
    EXPECT_TRUE(pass->GetFragmentProgramParameters().map.empty());
  });
}

TEST_F(PassWrapperTest, RolesComeFromTheUnitNameOrElseTheTextureName) {
  onVm([&] {
    struct Case {
      const char* unit;
      const char* texture;
      bool environment;
      // What the unit is taken for when asked about directly.
      Role role;
      // The role under which a search of the pass finds the unit. It differs from the direct
      // answer in three rows: units of no known role are found as diffuse, and "diffuse_normal"
      // reads as diffuse but is found as normal.
      Role lookedUp;
    };
    // Rows with two hints fix the precedence. An environment map turns "ambient_env" into
    // reflection but leaves "normal_env" normal; "spec_opacity" is opacity, not specular. A
    // texture name such as "Wall_DDN.png" decides when the unit name says nothing, and letter case
    // does not matter.
    const Case cases[] = {
        {"Normal_Map", "", false, KQ7::SShaderGenerator::MAP_NORMAL, KQ7::SShaderGenerator::MAP_NORMAL},
        {"layer0", "Wall_DDN.png", false, KQ7::SShaderGenerator::MAP_NORMAL, KQ7::SShaderGenerator::MAP_NORMAL},
        {"bump", "", false, KQ7::SShaderGenerator::MAP_OTHER, KQ7::SShaderGenerator::MAP_DIFFUSE},
        {"ambient_env", "", true, KQ7::SShaderGenerator::MAP_REFLECTION, KQ7::SShaderGenerator::MAP_REFLECTION},
        {"ambient_env", "", false, KQ7::SShaderGenerator::MAP_AMBIENT, KQ7::SShaderGenerator::MAP_AMBIENT},
        {"normal_env", "", true, KQ7::SShaderGenerator::MAP_NORMAL, KQ7::SShaderGenerator::MAP_NORMAL},
        {"detail", "rock_spec.png", false, KQ7::SShaderGenerator::MAP_SPECULAR, KQ7::SShaderGenerator::MAP_SPECULAR},
        {"spec_opacity", "", false, KQ7::SShaderGenerator::MAP_OPACITY, KQ7::SShaderGenerator::MAP_OPACITY},
        {"diffuse_normal", "", false, KQ7::SShaderGenerator::MAP_DIFFUSE, KQ7::SShaderGenerator::MAP_NORMAL},
        {"layer1", "plain.png", false, KQ7::SShaderGenerator::MAP_OTHER, KQ7::SShaderGenerator::MAP_DIFFUSE},
        {"glow", "lamp_illum.png", false, KQ7::SShaderGenerator::MAP_EMISSIVE, KQ7::SShaderGenerator::MAP_EMISSIVE},
        {"layer2", "Metal_ORM.png", false, KQ7::SShaderGenerator::MAP_ROUGHNESS, KQ7::SShaderGenerator::MAP_ROUGHNESS},
    };
    int n = 0;
    for (const Case& c : cases) {
      // The running number gives each row its own material, since OGRE refuses a second one of the
      // same name in a group. The unit is added after wrapping, so both lookups have to see the
      // pass as it is now.
      KQ7::SPass* pass = wrap("roles" + std::to_string(n++));
      Ogre::TextureUnitState* unit = pass->GetOgrePassPointer()->createTextureUnitState();
      unit->setName(c.unit);
      if (*c.texture) unit->setTextureName(c.texture);
      if (c.environment) unit->setEnvironmentMap(true);
      EXPECT_EQ(KQ7::SPass::GetTextureUnitType(unit), c.role) << c.unit << " " << c.texture;
      EXPECT_EQ(pass->GetTextureUnitByType(c.lookedUp), 0) << c.unit << " " << c.texture;
    }
    KQ7::SPass* pass = wrap("bumps");
    EXPECT_EQ(pass->GetTextureUnitByType(KQ7::SShaderGenerator::MAP_DIFFUSE), -1);
    // The search does not find bump units, not even right after one was added, so the second call
    // adds another unit where other roles would reuse theirs.
    pass->SetTextureByType(nullptr, KQ7::SShaderGenerator::MAP_BUMP);
    pass->SetTextureByType(nullptr, KQ7::SShaderGenerator::MAP_BUMP);
    EXPECT_EQ(unitNames(pass), (std::vector<std::string>{"bump", "bump"}));
    EXPECT_EQ(pass->GetTextureUnitByType(KQ7::SShaderGenerator::MAP_BUMP), -1);
    EXPECT_EQ(pass->GetTextureUnitNameByType(KQ7::SShaderGenerator::MAP_REFMASK), "reflection_mask");
    EXPECT_EQ(pass->GetTextureUnitNameByType(KQ7::SShaderGenerator::MAP_OTHER), "");
    EXPECT_EQ(pass->GetTextureUnitNameByType(static_cast<Role>(512)), "");
  });
}

TEST_F(PassWrapperTest, UnitsAreOrderedByRoleWhenWrapped) {
  onVm([&] {
    // The returned lambda copies the initializer_list, not the pairs it refers to; those live
    // until the end of the full expression that calls units(). Use the result directly as an
    // argument of wrap(), as below: kept in a variable, it would refer to pairs that are gone.
    auto units = [](std::initializer_list<std::pair<const char*, const char*>> list) {
      return [list](Ogre::Pass* p) {
        for (const auto& entry : list) {
          Ogre::TextureUnitState* unit = p->createTextureUnitState();
          unit->setName(entry.first);
          if (*entry.second) unit->setTextureName(entry.second);
        }
      };
    };
    // The unit without a recognised role goes to the end, behind those that have one.
    KQ7::SPass* mixed = wrap("ordered", units({{"normal", ""}, {"diffuse", ""}, {"detail", "plain.png"}, {"ambient", ""}}));
    EXPECT_EQ(unitNames(mixed), (std::vector<std::string>{"ambient", "diffuse", "normal", "detail"}));
    // Two diffuse units do not end up side by side: one leads and the other comes after specular,
    // in third place. The remaining roles follow, with opacity last.
    KQ7::SPass* full = wrap("full", units({{"opacity", ""}, {"roughness", ""}, {"emissive", ""}, {"reflection", ""},
                                           {"specular", ""}, {"diffuse", ""}, {"diffuse", "second.png"}}));
    EXPECT_EQ(unitNames(full),
              (std::vector<std::string>{"diffuse", "specular", "diffuse", "reflection", "emissive", "roughness", "opacity"}));
    // Units of the same role are not gathered together either: the one between the two specular
    // names keeps its place.
    KQ7::SPass* kept = wrap("kept", units({{"specular1", ""}, {"y", ""}, {"specular2", ""}}));
    EXPECT_EQ(unitNames(kept), (std::vector<std::string>{"specular1", "y", "specular2"}));
  });
}

TEST_F(PassWrapperTest, TexturesPutByIndex) {
  onVm([&] {
    KQ7::SScene* s = scene();
    KQ7::STexture* texture = s->CreateTexture("sGeneral", "blank", "", 8, 8);
    ASSERT_TRUE(texture->getOgreTexturePointer());
    KQ7::SPass* pass = wrap("indexed", [](Ogre::Pass* p) { p->createTextureUnitState()->setName("diffuse"); });
    // The pass has one unit and index 3 is asked for, so the gap is filled until there are four.
    // The texture goes to one of them only, and a filler is named after its index, as "2" shows
    // below.
    pass->SetTexture(3, texture, "");
    ASSERT_EQ(pass->GetNumTextureUnitStates(), 4);
    int withTexture = 0;
    for (int i = 0; i < 4; i++) withTexture += pass->GetTextureName(i) == texture->getOgreTexturePointer()->getName();
    EXPECT_EQ(withTexture, 1);
    EXPECT_EQ(pass->GetTextureUnitName(2), "2");
    EXPECT_EQ(pass->GetTextureUnitName(9), "");
    EXPECT_EQ(pass->GetTextureUnitIndexByName("diffuse"), 0);
    EXPECT_EQ(pass->GetTextureUnitIndexByName("nothing"), -1);
    // With four units the valid indices are 0 to 3. The first one past the end gives null or an
    // empty string and does not throw.
    EXPECT_EQ(pass->GetTextureUnitState(4), nullptr);
    EXPECT_EQ(pass->GetTextureName(4), "");
    EXPECT_EQ(pass->GetTexture(4), nullptr);

    // A null texture removes only the last unit.
    pass->SetTexture(0, nullptr, "x");
    EXPECT_EQ(pass->GetNumTextureUnitStates(), 4);
    pass->SetTexture(3, nullptr, "");
    EXPECT_EQ(pass->GetNumTextureUnitStates(), 3);
    pass->SetTexture(8, nullptr, "");
    EXPECT_EQ(pass->GetNumTextureUnitStates(), 3);
    // OGRE's limit of units a pass holds.
    pass->SetTexture(OGRE_MAX_TEXTURE_LAYERS, texture, "far");
    EXPECT_EQ(pass->GetNumTextureUnitStates(), 3);
    // The number in the message is OGRE_MAX_TEXTURE_LAYERS, so the expected text fits an OGRE
    // built with a limit of 16 and has to change along with it.
    EXPECT_TRUE(logged("[WARNING] Texture unit index out of range: 16"));
    // Index 15 is the highest one accepted; reaching it fills the pass from 3 units to the full
    // 16.
    pass->SetTexture(OGRE_MAX_TEXTURE_LAYERS - 1, texture, "last");
    EXPECT_EQ(pass->GetNumTextureUnitStates(), OGRE_MAX_TEXTURE_LAYERS);
    EXPECT_EQ(pass->GetTextureUnitIndexByName("last"), OGRE_MAX_TEXTURE_LAYERS - 1);
    // Unlike SetTexture with null, RemoveTexture also takes out a unit that is not the last. The
    // index past the end changes nothing, so 15 units remain.
    pass->RemoveTexture(0);
    pass->RemoveTexture(99);
    EXPECT_EQ(pass->GetNumTextureUnitStates(), OGRE_MAX_TEXTURE_LAYERS - 1);

    KQ7::SPass* single = wrap("single", [](Ogre::Pass* p) { p->createTextureUnitState(); });
    // On a pass with a single unit, index 0 is also the last one, so here null does remove it.
    single->SetTexture(0, nullptr, "");
    EXPECT_EQ(single->GetNumTextureUnitStates(), 0);
    // The scene's wrapper of a unit's texture, made on first use.
    single->SetTexture(0, texture, "");
    // Compares pointers: the scene hands back the very wrapper CreateTexture returned, not a
    // second one for the same OGRE texture.
    EXPECT_EQ(single->GetTexture(0), texture);
  });
}

TEST_F(PassWrapperTest, TexturesPutByRoleBlendByRole) {
  onVm([&] {
    KQ7::STexture* texture = scene()->CreateTexture("sGeneral", "roleTexture", "", 8, 8);
    KQ7::SPass* pass = wrap("byRole", [](Ogre::Pass* p) { p->createTextureUnitState()->setName("normal"); });
    // The roles are put in a different order from the one they end up in, so the expected names
    // show that units take their place by role. The indices used below rely on that order.
    pass->SetTextureByType(texture, KQ7::SShaderGenerator::MAP_EMISSIVE);
    pass->SetTextureByType(texture, KQ7::SShaderGenerator::MAP_DIFFUSE);
    pass->SetTextureByType(nullptr, KQ7::SShaderGenerator::MAP_REFLECTION);
    pass->SetTextureByType(texture, KQ7::SShaderGenerator::MAP_OPACITY);
    EXPECT_EQ(unitNames(pass), (std::vector<std::string>{"diffuse", "normal", "reflection", "emissive", "opacity"}));
    Ogre::Pass* ogre = pass->GetOgrePassPointer();
    EXPECT_EQ(ogre->getTextureUnitState(0)->getColourBlendMode().operation, Ogre::LBX_MODULATE);
    EXPECT_EQ(ogre->getTextureUnitState(3)->getColourBlendMode().operation, Ogre::LBX_ADD);
    EXPECT_EQ(ogre->getTextureUnitState(4)->getColourBlendMode().operation, Ogre::LBX_BLEND_TEXTURE_ALPHA);
    // Null for a role the pass lacked still made a unit: a blank one, already set up as an
    // environment map because its role is reflection.
    EXPECT_TRUE(ogre->getTextureUnitState(2)->isBlank());
    EXPECT_EQ(ogre->getTextureUnitState(2)->getEffects().count(Ogre::TextureUnitState::ET_ENVIRONMENT_MAP), 1u);
    // The unit of a role found again is reused.
    pass->SetTextureByType(nullptr, KQ7::SShaderGenerator::MAP_DIFFUSE);
    // Null by role blanks the unit and keeps it, so the count stays 5; null by index would remove
    // a last unit.
    EXPECT_EQ(pass->GetNumTextureUnitStates(), 5);
    EXPECT_TRUE(ogre->getTextureUnitState(0)->isBlank());
  });
}

TEST_F(PassWrapperTest, TransformsOfAMissingUnitThrowAndTheBlendFactorIgnoresIt) {
  onVm([&] {
    // Two units make index 1 the last valid one and index 2 the first missing one.
    KQ7::SPass* pass = wrap("moved", [](Ogre::Pass* p) {
      p->createTextureUnitState();
      p->createTextureUnitState();
    });
    pass->SetTextureUScroll(1, 0.25f);
    pass->SetTextureVScale(1, 2.0f);
    pass->SetTextureRotate(1, 0.5f);
    EXPECT_FLOAT_EQ(pass->GetTextureUScroll(1), 0.25f);
    EXPECT_FLOAT_EQ(pass->GetTextureVScale(1), 2.0f);
    EXPECT_FLOAT_EQ(pass->GetTextureRotate(1), 0.5f);
    // Getters, setters and both animation calls are listed together, since all of them must throw
    // the same text. The loop index in the failure message tells which call went wrong.
    const std::vector<std::function<void()>> calls = {
        [&] { pass->GetTextureUScroll(2); },  [&] { pass->GetTextureVScroll(2); },
        [&] { pass->GetTextureUScale(2); },   [&] { pass->GetTextureVScale(2); },
        [&] { pass->GetTextureRotate(2); },   [&] { pass->SetTextureUScroll(2, 1); },
        [&] { pass->SetTextureVScroll(2, 1); }, [&] { pass->SetTextureUScale(2, 1); },
        [&] { pass->SetTextureVScale(2, 1); }, [&] { pass->SetTextureRotate(2, 1); },
        [&] { pass->SetTextureScrollAnimation(2, 1, 1); }, [&] { pass->SetTextureRotateAnimation(2, 1); }};
    for (size_t i = 0; i < calls.size(); i++) {
      EXPECT_EQ(errorText(calls[i]), "Texture unit not found on material.") << "call " << i;
    }
    // The blend factor is more lenient than the transforms: setting it on a missing unit does
    // nothing, and reading it there gives 1.
    pass->SetTextureUnitColorBlendModeFactor(9, 0.5f);
    EXPECT_FLOAT_EQ(pass->GetTextureUnitColorBlendModeFactor(9), 1.0f);
    pass->SetTextureUnitColorBlendModeFactor(1, 0.5f);
    EXPECT_FLOAT_EQ(pass->GetTextureUnitColorBlendModeFactor(1), 0.5f);
    // Setting the factor also switches the unit to manual blending, the OGRE operation that uses
    // such a factor.
    EXPECT_EQ(pass->GetOgrePassPointer()->getTextureUnitState(1)->getColourBlendMode().operation, Ogre::LBX_BLEND_MANUAL);
  });
}

TEST_F(PassWrapperTest, AUnitWhoseFileNoGroupHoldsIsBlankedWithOneWarning) {
  onVm([&] {
    // The second unit names no texture at all. It must not add a warning, which is why the exact
    // count is checked below and not just the presence of the text.
    KQ7::SPass* pass = wrap("missing", [](Ogre::Pass* p) {
      p->createTextureUnitState("no such texture.png");
      p->createTextureUnitState();
    });
    EXPECT_TRUE(pass->GetOgrePassPointer()->getTextureUnitState(0)->isBlank());
    EXPECT_EQ(occurrences("[WARNING] Could not find the texture file : no such texture.png"), 1u);
  });
}

}  // namespace

// The engine's own programs: the analysis of a pass into a variant name and feature mask, the
// programs that every kind of pass gets (compiled by OGRE, shared by variant), their script texts,
// projected units, when a pass wrapper builds them, and what they draw.
#include <cmath>

#include "KQ7Material.h"
#include "KQ7Scene.h"
#include "KQ7ShaderGeneratorUnified.h"
#include "engine_fixture.h"

namespace {

using Generator = KQ7::SShaderGenerator;
// The length constructor is needed: std::string built from the literal "\0" would stop at the zero
// byte and be empty. In a fragment program's name this byte stands for coordinate set 0, right
// after the unit's tag.
const std::string Z(1, '\0');
// Coordinate set 1 in the same raw form. As a separate string it cannot run into digits that
// follow it, as an octal escape inside one longer literal could.
const std::string ONE(1, '\1');

// A pass's texture unit, named for its role, on a coordinate set; cube units sample cube maps. The
// textures are the small ones GeneratedShadersTest::makeTextures makes.
struct Unit {
  const char* name;
  unsigned int set;
  // Picks the default texture when `texture` is null, and has no effect when a texture is named.
  bool cube;
  // Null stands for cube_texture or flat_texture, by `cube`. The name can matter to the generator:
  // a reflection unit on fresnel_env is tagged REFFresnel, where one on flat_texture is tagged
  // REF.
  const char* texture;
};

// The frustum projected units are shown through, while a test's body that makes one runs (after
// the render system starts, before OGRE ends).
Ogre::Frustum* projector = nullptr;
// The preparations read the global pointer when they run, not when they are written, so a table of
// cases can be built before a Projector exists. One must be alive by the time such a preparation
// is called. Use one at a time: a second would take over the pointer and clear it when it ends.
struct Projector {
  Projector() { projector = &frustum; }
  ~Projector() { projector = nullptr; }
  Ogre::Frustum frustum{"projector"};
};

// Units are appended in list order, so on a pass without units the place in the list is the unit
// index that shows up in program names and in uniforms such as texMat0 or texViewProj1.
void addUnits(Ogre::Pass* pass, const std::vector<Unit>& units) {
  for (const Unit& u : units) {
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    unit->setName(u.name);
    // Textures are looked up and not created here, so makeTextures has to run first; ogrePass and
    // wrap both call it before the preparation.
    unit->setTexture(Ogre::TextureManager::getSingleton().getByName(
        u.texture ? u.texture : (u.cube ? "cube_texture" : "flat_texture"), Ogre::RGN_DEFAULT));
    unit->setTextureCoordSet(u.set);
  }
}

// While it lives, OGRE cannot open the header of the engine's programs, so loading one throws.
class UnreadableHeader : public Ogre::ResourceLoadingListener {
 public:
  // The current listener is read before this one is installed; the other way round, `next` would
  // point to this object and the forwarding below would never end.
  UnreadableHeader() : next(Ogre::ResourceGroupManager::getSingleton().getLoadingListener()) {
    Ogre::ResourceGroupManager::getSingleton().setLoadingListener(this);
  }
  // Puts the earlier listener back, so the header can be opened again as soon as the object leaves
  // its scope.
  ~UnreadableHeader() override { Ogre::ResourceGroupManager::getSingleton().setLoadingListener(next); }
  Ogre::DataStreamPtr resourceLoading(const Ogre::String& name, const Ogre::String& group,
                                      Ogre::Resource* resource) override {
    // The exception leaves OGRE's attempt to open the file, and its text "no header" is what the
    // test later looks for in the log. Other names go to the earlier listener; with none, the null
    // stream tells OGRE to open the file its usual way.
    if (name == "OgreUnifiedShader.h") OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, "no header", "test");
    return next ? next->resourceLoading(name, group, resource) : Ogre::DataStreamPtr();
  }
  void resourceStreamOpened(const Ogre::String& name, const Ogre::String& group, Ogre::Resource* resource,
                            Ogre::DataStreamPtr& stream) override {
    if (next) next->resourceStreamOpened(name, group, resource, stream);
  }
  bool resourceCollision(Ogre::Resource* resource, Ogre::ResourceManager* manager) override {
    // True is the answer that does not ask OGRE to skip registering the new resource, so
    // collisions are handled as if no listener were set.
    return next ? next->resourceCollision(resource, manager) : true;
  }

 private:
  // Not owned, and null when no listener was set before; that is why each forwarder tests it.
  Ogre::ResourceLoadingListener* next;
};

// The helpers reach OGRE through its singletons, so the tests call them inside onVm and after
// makeRenderWindow.
class GeneratedShadersTest : public EngineTest {
 protected:
  // Created on first use and found by name afterwards, so helpers can call this repeatedly within
  // a test and get the same scene.
  KQ7::SScene* scene() { return root().GetScene("g") ? root().GetScene("g") : root().CreateScene("g"); }
  // A plain OGRE pass of a new material, set up by `prepare` (never wrapped).
  Ogre::Pass* ogrePass(const std::string& name, const std::function<void(Ogre::Pass*)>& prepare) {
    // The result is not used: the call makes sure that scene "g" exists before a material is put
    // into the group gGeneral.
    scene();
    makeTextures();
    // OGRE refuses a second material of the same name in a group, so each call needs a fresh name;
    // tests that loop append a counter. A new material starts with one technique holding one pass,
    // which is the one prepared here.
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, "gGeneral");
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    prepare(pass);
    return pass;
  }
  // The pass wrapper of a new material whose OGRE pass `prepare` set up before wrapping.
  KQ7::SPass* wrap(const std::string& name, const std::function<void(Ogre::Pass*)>& prepare = nullptr) {
    scene();
    makeTextures();
    Ogre::MaterialPtr ogre = Ogre::MaterialManager::getSingleton().create(name, "gGeneral");
    // Preparation must come before CreateMaterial: with the default scheme the wrapper builds its
    // programs as it is made, so units or lighting set afterwards would be missing from the chosen
    // variant.
    if (prepare) prepare(ogre->getTechnique(0)->getPass(0));
    // The same group and name as above, so the wrapper takes over the prepared OGRE material
    // instead of an empty one.
    return scene()->CreateMaterial("gGeneral", name, false)->GetTechnique(0)->GetPass(0);
  }
  // Small textures the units above name: a flat one and a cube one.
  void makeTextures() {
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // One check covers all three textures because they are created together. Without it, a second
    // call in the same test would fail on the duplicate name.
    if (!textures.getByName("flat_texture", Ogre::RGN_DEFAULT)) {
      textures.createManual("flat_texture", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
      textures.createManual("cube_texture", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_CUBE_MAP, 2, 2, 0, Ogre::PF_BYTE_RGBA);
      textures.createManual("fresnel_env", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 2, 2, 0, Ogre::PF_BYTE_RGBA);
    }
  }
  static Ogre::GpuProgramPtr program(const std::string& name) {
    return Ogre::GpuProgramManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT);
  }
  // Counts matches in the whole log so far, moving on by one character, so overlapping matches
  // count too: "aa" occurs twice in "aaa". Since earlier steps also write to the log, callers that
  // look for new lines compare with a count taken before.
  size_t occurrences(const std::string& part) const {
    size_t count = 0;
    const std::string text = log->text();
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
  }
};

// A fragment name lists each tagged unit as index, tag and raw coordinate set byte: diffuse on
// unit 0 with set 0 gives "0DIFF" and a zero byte, and a cube map adds C. A vertex name has the
// normal map's unit, then the sets in use, each once, then one C per cube unit or PROJ and the
// projected unit's index. So cube units on sets 0, 1 and 1 give "01CC".
TEST_F(GeneratedShadersTest, VariantNamesAndFeatureMasks) {
  struct Case {
    const char* label;
    // Runs inside onVm, once the window, the textures and the projector exist.
    std::function<void(Ogre::Pass*)> prepare;
    // Passed to both generators, but it shows in the fragment name alone, as NOSLP; the vertex
    // name stays the same.
    bool noSlicePlane;
    // A std::string and not a char pointer, since the expected name may contain zero bytes.
    std::string fragment;
    std::string vertex;
    // A sum of bits, as the cases show together: diffuse 0x4, normal 0x10, ambient 0x2, reflection
    // 0x100, a Fresnel reflection 0x200 more, and a further diffuse unit 0x1. Normal with Fresnel
    // is thus 0x10 + 0x100 + 0x200 = 0x310. Vertex colour, alpha rejection and projection leave it
    // unchanged.
    Ogre::uint32 mask;
  };
  // The units are copied into each preparation: an initializer list's array ends with its expression.
  const auto lit = [](std::initializer_list<Unit> list) {
    // Lighting is not switched on here because a new OGRE pass has it on.
    return [units = std::vector<Unit>(list)](Ogre::Pass* p) { addUnits(p, units); };
  };
  const auto unlit = [](std::initializer_list<Unit> list) {
    return [units = std::vector<Unit>(list)](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      addUnits(p, units);
    };
  };
  // The table is built before OGRE starts, so it holds names and functions and no OGRE objects.
  // Some cases mark limits: alpha rejection enters the name at 121 and not at 120, a second normal
  // map is tagged as DIFF while its bit is the diffuse one, and a second diffuse unit changes the
  // mask but not the fragment name.
  const std::vector<Case> cases = {
      {"diffuse and normal", lit({{"diffuse", 0, false, nullptr}, {"normal", 0, false, nullptr}}), false,
       "KQ7fpLightGEN0DIFF" + Z + "1NORM" + Z + "L6", "KQ7vsLightGEN1NORM0", 0x14},
      {"empty lit", lit({}), false, "KQ7fpLightGENL6", "KQ7vsLightGEN", 0},
      {"empty unlit", unlit({}), false, "KQ7fpNoLightGEN", "KQ7vsNoLightGEN", 0},
      {"no slice plane, vertex colour", [](Ogre::Pass* p) { p->setVertexColourTracking(Ogre::TVC_DIFFUSE); }, true,
       "KQ7fpLightGENNOSLPVCOLORL6", "KQ7vsLightGENVCOLOR", 0},
      {"reject 120", [](Ogre::Pass* p) { p->setAlphaRejectValue(120); }, false, "KQ7fpLightGENL6", "KQ7vsLightGEN", 0},
      {"reject 121", [](Ogre::Pass* p) { p->setAlphaRejectValue(121); }, false, "KQ7fpLightGENREJECTL6",
       "KQ7vsLightGEN", 0},
      {"two normal maps", lit({{"normal", 0, false, nullptr}, {"normal2", 1, false, nullptr}}), false,
       "KQ7fpLightGEN0NORM" + Z + "1DIFF" + ONE + "L6", "KQ7vsLightGEN0NORM01", 0x14},
      {"normal and Fresnel, unlit", unlit({{"normal", 0, false, nullptr}, {"reflection", 0, false, "fresnel_env"}}),
       false, "KQ7fpNoLightGEN0NORM" + Z + "1REFFresnel" + Z + "L4", "KQ7vsNoLightGEN0NORM0", 0x310},
      {"cube units", lit({{"diffuse", 0, false, nullptr}, {"reflection", 1, true, nullptr}, {"ambient", 1, true, nullptr}}),
       false, "KQ7fpLightGEN0DIFF" + Z + "1REF" + ONE + "C2AMB" + ONE + "CL6", "KQ7vsLightGEN01CC", 0x106},
      {"further diffuse units", lit({{"diffuse", 0, false, nullptr}, {"detail", 0, false, nullptr}}), false,
       "KQ7fpLightGEN0DIFF" + Z + "L6", "KQ7vsLightGEN0", 0x5},
      {"projected reflection",
       [](Ogre::Pass* p) {
         addUnits(p, {{"diffuse", 0, false, nullptr}, {"reflection", 0, false, nullptr}});
         // Unit 1 is projected, so both names gain PROJ1. In the vertex name the 0 before it is
         // the set that the diffuse unit still needs.
         p->getTextureUnitState(1)->setProjectiveTexturing(true, projector);
       },
       false, "KQ7fpLightGEN0DIFF" + Z + "1REF" + Z + "PROJ1L6", "KQ7vsLightGEN0PROJ1", 0x104},
      {"projected cube keeps its look-up",
       [](Ogre::Pass* p) {
         addUnits(p, {{"reflection", 0, true, nullptr}});
         // A cube map is looked up by direction, so projecting it adds no PROJ part: both names
         // are those of a plain cube reflection.
         p->getTextureUnitState(0)->setProjectiveTexturing(true, projector);
       },
       false, "KQ7fpLightGEN0REF" + Z + "CL6", "KQ7vsLightGEN0C", 0x100},
  };
  onVm([&] {
    makeRenderWindow(16, 16);
    // Must be made before the loop, because the projected cases read the global pointer as they
    // are prepared.
    Projector lens;
    int n = 0;
    for (const Case& c : cases) {
      Ogre::Pass* pass = ogrePass("names" + std::to_string(n++), c.prepare);
      // No scene is passed, so the name depends on the pass and the slice plane flag alone. The
      // pass is a bare OGRE pass that no wrapper has given programs to.
      Generator fragment(nullptr, pass->getParent(), pass, Generator::SHADER_FRAGMENT, c.noSlicePlane);
      Generator vertex(nullptr, pass->getParent(), pass, Generator::SHADER_VERTEX, c.noSlicePlane);
      // Comparing std::string objects takes in the full length, including what follows a zero
      // byte, which a C string comparison would miss.
      EXPECT_EQ(fragment.GetShaderName(), c.fragment) << c.label;
      EXPECT_EQ(vertex.GetShaderName(), c.vertex) << c.label;
      EXPECT_EQ(fragment.GetConfig(), c.mask) << c.label;
      // The rejection flag and the REJECT part of the name have to agree, or a pass could share a
      // program that treats alpha differently.
      EXPECT_EQ(fragment.IsAlphaRejected(), fragment.GetShaderName().find("REJECT") != std::string::npos) << c.label;
    }
  });
}

// Twelve kinds of pass times eight combinations of lighting, vertex colour and slice plane make 96
// wrapped materials, each built through the normal route of the wrapper and compiled by OGRE.
TEST_F(GeneratedShadersTest, EveryKindOfPassGetsProgramsThatCompile) {
  struct Kind {
    const char* label;
    std::function<void(Ogre::Pass*)> prepare;
  };
  const auto units = [](std::initializer_list<Unit> list) {
    return [copy = std::vector<Unit>(list)](Ogre::Pass* p) { addUnits(p, copy); };
  };
  const std::vector<Kind> maps = {
      {"none", [](Ogre::Pass*) {}},
      {"ambient", units({{"ambient", 0, false, nullptr}})},
      {"diffuse", units({{"diffuse", 0, false, nullptr}})},
      {"normal", units({{"diffuse", 0, false, nullptr}, {"normal", 1, false, nullptr}})},
      {"specular", units({{"specular", 0, false, nullptr}})},
      {"emissive", units({{"emissive", 0, false, nullptr}})},
      {"sphere reflection", units({{"reflection", 0, false, nullptr}})},
      {"cube reflection", units({{"reflection", 0, true, nullptr}})},
      {"Fresnel", units({{"normal", 0, false, nullptr}, {"reflection", 0, false, "fresnel_env"}})},
      {"reflection mask", units({{"reflection", 0, true, nullptr}, {"reflection_mask", 1, false, nullptr}})},
      {"animated", [](Ogre::Pass* p) {
         addUnits(p, {{"diffuse", 0, false, nullptr}});
         // A scrolling unit needs a texture matrix, so its coordinates take another path through
         // the vertex program than those of the plain diffuse kind.
         p->getTextureUnitState(0)->setScrollAnimation(0.1f, 0.0f);
       }},
      {"projected", [](Ogre::Pass* p) {
         addUnits(p, {{"diffuse", 0, false, nullptr}, {"reflection", 1, false, nullptr}});
         // Here the diffuse unit is projected as well, so two projected coordinates have to fit
         // beside each other in one program pair.
         p->getTextureUnitState(0)->setProjectiveTexturing(true, projector);
         p->getTextureUnitState(1)->setProjectiveTexturing(true, projector);
       }},
  };
  onVm([&] {
    makeRenderWindow(16, 16);
    Projector lens;
    makeTextures();
    int n = 0;
    for (const Kind& kind : maps) {
      for (int variant = 0; variant < 8; variant++) {
        // Each bit is one switch: variant 5 is binary 101, so it is lit, without vertex colour and
        // with a slice plane.
        const bool lit = variant & 1, colour = variant & 2, slice = variant & 4;
        // Has to be set before wrap, since the wrapper builds at once and the root's state decides
        // whether the fragment program gets the slice plane test.
        root().SetSlicePlaneState(slice);
        const std::string label = std::string(kind.label) + (lit ? " lit" : " unlit") + (colour ? " vcolour" : "") +
                                  (slice ? " slice" : "");
        // The counter gives each combination its own material name, matrix0 to matrix95.
        KQ7::SPass* pass = wrap("matrix" + std::to_string(n++), [&](Ogre::Pass* p) {
          p->setLightingEnabled(lit);
          if (colour) p->setVertexColourTracking(Ogre::TVC_DIFFUSE);
          kind.prepare(p);
        });
        Ogre::Pass* ogre = pass->GetOgrePassPointer();
        EXPECT_TRUE(pass->IsShaderGenerated()) << label;
        // Ends the test body when a program is missing, since the next two lines call methods on
        // both programs.
        ASSERT_TRUE(ogre->hasVertexProgram() && ogre->hasFragmentProgram()) << label;
        EXPECT_FALSE(ogre->getVertexProgram()->hasCompileError()) << label;
        EXPECT_FALSE(ogre->getFragmentProgram()->hasCompileError()) << label;
      }
    }
    // The last variant, 7, left the slice plane on.
    root().SetSlicePlaneState(false);
    // This is the start of the line that a failed generation logs, so a failure that some pass hid
    // would still show here.
    EXPECT_EQ(occurrences("Could not compute shader"), 0u);
  });
}

// Passes of one variant share program objects, while values such as the reflectivity live in the
// parameters of each pass. A value written into the shared program instead would make the second
// pass change the look of the first.
TEST_F(GeneratedShadersTest, OneVariantIsOneProgramWithValuesOfEachPass) {
  onVm([&] {
    makeRenderWindow(16, 16);
    makeTextures();
    // The factor travels as the manual blend value of the reflection unit's colour operation,
    // which is where the generator takes the reflectivity from.
    const auto reflective = [](float factor) {
      return [factor](Ogre::Pass* p) {
        p->setShininess(51);
        addUnits(p, {{"reflection", 0, false, "fresnel_env"}});
        p->getTextureUnitState(0)->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                                                        Ogre::ColourValue::White, Ogre::ColourValue::White, factor);
      };
    };
    // The collection is static and may already hold programs, so the test looks at its growth.
    const size_t before = Generator::mGeneratedShaders.size();
    KQ7::SPass* first = wrap("shared1", reflective(0.5f));
    KQ7::SPass* second = wrap("shared2", reflective(0.25f));
    // One vertex and one fragment program serve both passes; without sharing there would be four
    // new entries.
    EXPECT_EQ(Generator::mGeneratedShaders.size(), before + 2);
    Ogre::Pass* a = first->GetOgrePassPointer();
    Ogre::Pass* b = second->GetOgrePassPointer();
    EXPECT_EQ(a->getFragmentProgramName(), b->getFragmentProgramName());
    // Equal pointers prove one shared object, not just two programs of the same name.
    EXPECT_EQ(a->getFragmentProgram().get(), b->getFragmentProgram().get());
    // Looks up where the named constant lies in this pass's own float buffer and returns its first
    // float. OGRE throws for an unknown name, so a missing uniform fails the test and does not
    // read a stray value.
    const auto value = [](Ogre::Pass* p, const char* name) {
      const Ogre::GpuProgramParametersSharedPtr params = p->getFragmentProgramParameters();
      const Ogre::GpuConstantDefinition& at = params->getConstantDefinition(name);
      return *params->getFloatPointer(at.physicalIndex);
    };
    EXPECT_FLOAT_EQ(value(a, "reflectivity"), 0.5f);
    EXPECT_FLOAT_EQ(value(b, "reflectivity"), 0.25f);
    EXPECT_FLOAT_EQ(value(a, "fresnelMul"), 0.75f);
    // The shininess of 51 gives 51 / 255 = 0.2, and 0.2 times 5 is 1.0.
    EXPECT_FLOAT_EQ(value(a, "fresnelPow"), 51.0f / 255.0f * 5.0f);
  });
}

// Pins the script form of a variant: an HLSL and a GLSL program, a unified one that delegates to
// whichever is supported, and the block by which a pass refers to it.
TEST_F(GeneratedShadersTest, ScriptTextsOfALitNormalMappedFresnelPass) {
  onVm([&] {
    makeRenderWindow(16, 16);
    Ogre::Pass* pass = ogrePass("texts", [](Ogre::Pass* p) {
      p->setShininess(51);
      addUnits(p, {{"normal", 0, false, nullptr}, {"reflection", 0, false, "fresnel_env"}});
    });
    KQ7::SShaderGeneratorUnified fragment(nullptr, pass->getParent(), pass, Generator::SHADER_FRAGMENT, false);
    KQ7::SShaderGeneratorUnified vertex(nullptr, pass->getParent(), pass, Generator::SHADER_VERTEX, false);
    // The expected texts are put together from this name, so the zero bytes inside it must come
    // through into the script as well.
    const std::string n = fragment.GetShaderName();
    EXPECT_EQ(n, "KQ7fpLightGEN0NORM" + Z + "1REFFresnel" + Z + "L4");
    // The GLSL program binds its samplers by number, normalMap to unit 0 and reflectMap to unit 1,
    // following the order of the units. The light arrays ask for 4 entries, in step with the L4
    // that ends the name. The last four parameters are defaults of 1 that a pass can override.
    EXPECT_EQ(fragment.GetProgram(),
              "fragment_program " + n + "_HLSL hlsl\n{\n\tsource " + n + "FP.glsl\n\ttarget ps_3_0\n}\n" +
                  "fragment_program " + n + "_GL glsl glsles glslang\n{\n\tsource " + n + "FP.glsl\n" +
                  "\tdefault_params\n\t{\n\t\tparam_named normalMap int 0\n\t\tparam_named reflectMap int 1\n\t}\n}\n" +
                  "fragment_program " + n + " unified\n{\n\tdelegate " + n + "_HLSL\n\tdelegate " + n + "_GL\n" +
                  "\tdefault_params\n\t{\n"
                  "\t\tparam_named_auto fogParams fog_params\n"
                  "\t\tparam_named_auto fogColor fog_colour\n"
                  "\t\tparam_named_auto ambient ambient_light_colour\n"
                  "\t\tparam_named_auto lightDif light_diffuse_colour_power_scaled_array 4\n"
                  "\t\tparam_named_auto lightPos light_position_array 4\n"
                  "\t\tparam_named_auto lightAtt light_attenuation_array 4\n"
                  "\t\tparam_named_auto spotlightParams spotlight_params_array 4\n"
                  "\t\tparam_named_auto spotlightDir light_direction_array 4\n"
                  "\t\tparam_named_auto lightCount light_count\n"
                  "\t\tparam_named_auto camPos camera_position\n"
                  "\t\tparam_named_auto matAmb surface_ambient_colour\n"
                  "\t\tparam_named_auto matDif surface_diffuse_colour\n"
                  "\t\tparam_named_auto matEmissive surface_emissive_colour\n"
                  "\t\tparam_named_auto matSpec surface_specular_colour\n"
                  "\t\tparam_named_auto matShininess surface_shininess\n"
                  "\t\tparam_named_auto iTWMat inverse_transpose_world_matrix\n"
                  "\t\tparam_named normalMul float 1\n"
                  "\t\tparam_named reflectivity float 1.0\n"
                  "\t\tparam_named fresnelMul float 1.0\n"
                  "\t\tparam_named fresnelPow float 1.0\n"
                  "\t}\n}\n");
    // The same four parameters, now with this pass's values. They stand in the reference and not
    // in the program, which other passes of the variant also use.
    EXPECT_EQ(fragment.GetUniformParams(), "\t\t\tfragment_program_ref " + n +
                                               "\n\t\t\t{\n"
                                               "\t\t\t\tparam_named normalMul float 1\n"
                                               "\t\t\t\tparam_named reflectivity float 0.8\n"
                                               "\t\t\t\tparam_named fresnelMul float 0.8\n"
                                               "\t\t\t\tparam_named fresnelPow float 0.4\n"
                                               "\t\t\t}\n");
    const std::string v = vertex.GetShaderName();
    // For this normal-mapped pass the inverse transpose world matrix is asked for on the fragment
    // side, as iTWMat, so the vertex script binds just the world and the combined matrix. It
    // samples no texture, so its GLSL part has no sampler numbers.
    EXPECT_EQ(vertex.GetProgram(), "vertex_program " + v + "_HLSL hlsl\n{\n\tsource " + v + "VP.glsl\n\ttarget vs_3_0\n}\n" +
                                       "vertex_program " + v + "_GL glsl glsles glslang\n{\n\tsource " + v + "VP.glsl\n}\n" +
                                       "vertex_program " + v + " unified\n{\n\tdelegate " + v + "_HLSL\n\tdelegate " + v +
                                       "_GL\n\tdefault_params\n\t{\n\t\tparam_named_auto wMat world_matrix\n"
                                       "\t\tparam_named_auto wvpMat worldviewproj_matrix\n\t}\n}\n");
    // An empty block: nothing in this vertex program varies from pass to pass apart from what OGRE
    // fills in by itself.
    EXPECT_EQ(vertex.GetUniformParams(), "\t\t\tvertex_program_ref " + v + "\n\t\t\t{\n\t\t\t}\n");
  });
}

// Compares both sources character by character, so a deliberate change to the generated code has
// to be repeated here. The outputs of the vertex text and the inputs of the fragment text must
// keep the same types and TEXCOORD numbers, or the pair no longer fits together.
TEST_F(GeneratedShadersTest, ProgramTextsOfALitDiffusePass) {
  onVm([&] {
    makeRenderWindow(16, 16);
    Ogre::Pass* pass = ogrePass("lines", [](Ogre::Pass* p) {
      addUnits(p, {{"diffuse", 0, false, nullptr}});
      // The rotation gives the unit a texture matrix: the vertex name gains "0A" for unit 0, and
      // the source gets texMat0.
      p->getTextureUnitState(0)->setTextureRotate(Ogre::Radian(0.5f));
    });
    KQ7::SShaderGeneratorUnified vertex(nullptr, pass->getParent(), pass, Generator::SHADER_VERTEX, true);
    // The build call writes the text that GetProgramSource returns, so it has to come first.
    vertex.BuildVertexShader();
    KQ7::SShaderGeneratorUnified fragment(nullptr, pass->getParent(), pass, Generator::SHADER_FRAGMENT, false);
    fragment.BuildFragmentShader();
    const std::string header =
        "\n#ifdef GL_ES\n    precision mediump int;\n    precision highp float;\n#endif\n\n"
        "#define USE_OGRE_FROM_FUTURE\n#include <OgreUnifiedShader.h>\nOGRE_UNIFORMS(\n";
    EXPECT_EQ(vertex.GetShaderName(), "KQ7vsLightGEN00A");
    // The unused w components carry the fog inputs: oWp.w gets the projected z, read by linear
    // fog, and oNorm.w gets the projected w, read by exponential fog. oWp.w is overwritten after
    // the full world position has been assigned.
    EXPECT_EQ(vertex.GetProgramSource(), header +
                                          "uniform mat4 wMat;\n"
                                          "uniform mat4 witMat;\n"
                                          "uniform mat4 wvpMat;\n"
                                          "uniform mat4 texMat0;\n"
                                          ")\n\n"
                                          "MAIN_PARAMETERS\n"
                                          "IN(vec4 vertex, POSITION)\n"
                                          "IN(vec3 normal, NORMAL)\n"
                                          "IN(vec2 uv0, TEXCOORD0)\n"
                                          "OUT(vec4 oNorm, TEXCOORD0)\n"
                                          "OUT(vec4 oWp, TEXCOORD1)\n"
                                          "OUT(vec2 oUv0, TEXCOORD2)\n"
                                          "MAIN_DECLARATION\n"
                                          "{\n"
                                          "\toWp = mul(wMat, vertex);\n"
                                          "\tvec4 vPos = mul(wvpMat, vertex);\n"
                                          "\tgl_Position = vPos;\n"
                                          "\toWp.w = vPos.z;\n"
                                          "\toNorm.w = vPos.w;\n"
                                          "\toUv0 = mul(texMat0, vec4(uv0, 0.0, 1.0)).xy;\n"
                                          "\toNorm.xyz = normalize(mul(witMat, vec4(normal, 1.0)).xyz);\n"
                                          "}\n");
    // Built without a scene, so both fog formulas and all six light slots stay in. The loop has a
    // constant bound and leaves once i reaches lightCount. A position with w 0 is a direction,
    // because multiplying by w then drops the surface point. The 0.1 added to the shininess keeps
    // pow away from zero to the power of zero. An attenuated light beyond its range is skipped by
    // continue.
    EXPECT_EQ(fragment.GetProgramSource(),
              header +
                  "uniform vec4 fogParams;\n"
                  "uniform vec4 fogColor;\n"
                  "\tuniform vec4 slicePlane;\n"
                  "uniform vec3 ambient;\n"
                  "uniform vec4 lightDif[6];\n"
                  "uniform vec4 lightPos[6];\n"
                  "uniform vec4 lightAtt[6];\n"
                  "uniform vec4 spotlightParams[6];\n"
                  "uniform vec4 spotlightDir[6];\n"
                  "uniform float lightCount;\n"
                  "uniform vec3 camPos;\n"
                  "uniform vec4 matAmb;\n"
                  "uniform vec4 matDif;\n"
                  "uniform vec4 matEmissive;\n"
                  "uniform vec4 matSpec;\n"
                  "uniform float matShininess;\n"
                  ")\n\n"
                  "SAMPLER2D(diffuseMap, 0);\n"
                  "\n"
                  "MAIN_PARAMETERS\n"
                  "IN(vec4 oNorm, TEXCOORD0)\n"
                  "IN(vec4 oWp, TEXCOORD1)\n"
                  "IN(vec2 oUv0, TEXCOORD2)\n"
                  "MAIN_DECLARATION\n"
                  "{\n"
                  "\tif (((slicePlane.x + slicePlane.y + slicePlane.z) != 0.0) && (slicePlane.x * oWp.x + slicePlane.y * "
                  "oWp.y + slicePlane.z * oWp.z + slicePlane.w > 0.0))\n"
                  "\t\tdiscard;\n"
                  "\tfloat fog = 1.0;\n"
                  "\tif(fogParams.x == 0.0)\n"
                  "\t{\n"
                  "\t\tif (fogParams.w > 0.0)\n"
                  "\t\t\tfog = (fogParams.z - oWp.w) * fogParams.w;\n"
                  "\t}\n"
                  "\telse\n"
                  "\t\tfog = exp2(-fogParams.x * abs(oNorm.w));\n"
                  "\tfog = saturate(fog);\n"
                  "\tvec3 normal = normalize(oNorm.xyz);\n"
                  "\tvec3 camDir = normalize(camPos - oWp.xyz);\n"
                  "\tvec3 diffuseLight = vec3_splat(0.0);\n"
                  "\tvec3 specularLight = vec3_splat(0.0);\n"
                  "\tfloat shincontrib = 0.0;\n"
                  "\tfloat shinlt = 0.0;\n"
                  "\tfloat la = 0.0;\n"
                  "\tfloat spot = 0.0;\n"
                  "\tvec3 ld = vec3_splat(0.0);\n"
                  "\tfloat lc = 0.0;\n"
                  "\tfloat lightDist = 0.0;\n"
                  "\tfor (int i = 0; i < 6; i++)\n"
                  "\t{\n"
                  "\tif (float(i) >= lightCount) break;\n"
                  "\tld = normalize(lightPos[i].xyz - (vec3_splat(lightPos[i].w) * oWp.xyz));\n"
                  "\t// attenuation\n"
                  "\tlightDist = length(lightPos[i].xyz - oWp.xyz);\n"
                  "\tla = 1.0;\n"
                  "\tif(lightAtt[i].w > 0.0)\n"
                  "\t{\n"
                  "\t\tif(lightDist > lightAtt[i].x) continue;\n"
                  "\t\tla = 1.0 / (lightAtt[i].y + lightAtt[i].z * lightDist + lightAtt[i].w * lightDist * lightDist);\n"
                  "\t\t// calculate the spotlight effect\n"
                  "\t\tfloat spot = ((spotlightParams[i].w == 0.0) ? 1.0 : // if so, then it's not a spot light\n"
                  "\t\t   saturate(((dot(-normalize(spotlightDir[i].xyz - (vec3_splat(spotlightDir[i].w) * oWp.xyz)), ld) - "
                  "spotlightParams[i].y) / (spotlightParams[i].x - spotlightParams[i].y))));\n"
                  "\t\tlc = saturate(dot(normal, ld)) * spot * la;\n"
                  "\t}\n"
                  "\telse\n"
                  "\t{\n"
                  "\t\tlc = saturate(dot(normal, ld));\n"
                  "\t}\n"
                  "\tshinlt = pow(max(dot(normal, normalize(ld + camDir)), 0.0), matShininess + 0.1) * lc;\n"
                  "\tdiffuseLight += lightDif[i].rgb * vec3_splat(lc);\n"
                  "\tspecularLight += lightDif[i].rgb * vec3_splat(shinlt);\n"
                  "\tshincontrib += shinlt;\n"
                  "\t}\n"
                  "\tvec3 ambientColor = ambient * matAmb.rgb;\n"
                  "\tvec3 diffuseContrib = matDif.rgb;\n"
                  "\tambientColor = max(matEmissive.rgb, ambientColor);\n"
                  "\tvec4 diffuseTex = texture2D(diffuseMap, oUv0.xy);\n"
                  "\tambientColor *= diffuseTex.rgb;\n"
                  "\tdiffuseContrib *= diffuseTex.rgb;\n"
                  "\tvec4 specularContrib = vec4(specularLight, 1.0) * matSpec;\n"
                  "\tvec3 light0C = saturate(ambientColor + (diffuseLight * diffuseContrib) + specularContrib.rgb);\n"
                  "\tfloat alpha = saturate(matDif.a + (specularContrib.a * shincontrib * matDif.a));\n"
                  "\talpha *= diffuseTex.a;\n"
                  "\tgl_FragColor = vec4((vec3_splat(fog) * light0C) + (fogColor.rgb * vec3_splat(1.0 - fog)), alpha);\n"
                  "}\n");
  });
}

// In a scene, a fragment program keeps only the fog formula the fog values select (the pass's own
// fog where it overrides the scene's), light slots for as many lights as the scene has and, while
// no light of the scene is attenuated, the plain light term; its program's name says which.
TEST_F(GeneratedShadersTest, AScenesFogAndLightsSpecialiseTheFragmentProgram) {
  // The final mix weights the lit colour by fog and the fog colour by 1 - fog, so a constant 1.0
  // leaves the lit colour untouched.
  const std::string off = "\tfloat fog = 1.0;\n";
  // fogParams.z is the end and w is 1 / (end - start). For a range from 1 to 9, w is 0.125, and at
  // depth 5 the result is (9 - 5) * 0.125 = 0.5, an even mix.
  const std::string linear = "\tfloat fog = saturate((fogParams.z - oWp.w) * fogParams.w);\n";
  // Uses the density in fogParams.x, and the projected w in place of the depth that linear fog
  // uses.
  const std::string exponential = "\tfloat fog = saturate(exp2(-fogParams.x * abs(oNorm.w)));\n";
  struct Fog {
    Ogre::FogMode mode;
    float density, start, end;
  };
  const Fog none{Ogre::FOG_NONE, 0, 0, 0};
  const Fog passLinear{Ogre::FOG_LINEAR, 0, 1, 9};
  // The choice follows the values more than the mode: a density without a mode still selects the
  // exponential formula, as the general program tests the density too. A linear range whose start
  // equals its end has no slope and counts as fog off.
  const struct Case {
    const char* what;
    Fog scene;
    // Null when the pass has no fog of its own and the scene's applies.
    const Fog* pass;
    int lights;     // made in the scene, switched off for a negative count
    // The quadratic term alone decides whether a light counts as attenuated; it ends up in
    // lightAtt.w, which the general program tests.
    float quadric;  // of each of them
    bool lit;
    std::string fog;
    const char* fogSuffix;
  } cases[] = {
      {"no fog, no light", none, nullptr, 0, 0, true, off, "/fog-off"},
      {"linear fog", {Ogre::FOG_LINEAR, 0, 1, 9}, nullptr, 0, 0, true, linear, "/fog-linear"},
      {"an empty linear range", {Ogre::FOG_LINEAR, 0, 4, 4}, nullptr, 0, 0, true, off, "/fog-off"},
      {"exponential fog", {Ogre::FOG_EXP, 0.2f, 0, 0}, nullptr, 0, 0, true, exponential,
       "/fog-exp"},
      {"a density without a mode", {Ogre::FOG_NONE, 0.2f, 0, 0}, nullptr, 0, 0, true, exponential,
       "/fog-exp"},
      {"the pass's own fog", none, &passLinear, 0, 0, true, linear, "/fog-linear"},
      {"three lights without a quadratic term", none, nullptr, 3, 0, true, off, "/fog-off"},
      {"an attenuated light", none, nullptr, 1, 0.01f, true, off, "/fog-off"},
      {"more lights than slots", none, nullptr, 7, 0, true, off, "/fog-off"},
      {"a light switched off", none, nullptr, -1, 0.01f, true, off, "/fog-off"},
      {"unlit", none, nullptr, 0, 0, false, off, "/fog-off"},
  };
  onVm([&] {
    makeRenderWindow(16, 16);
    Ogre::SceneManager* manager = scene()->GetOgreScenePointer();
    // The scene's environment brings lights of its own, switched off until it uses them.
    int own = 0;
    // Visible lights that are already there take up slots too, so the expected slot count below
    // has to include them. The attenuation checks further down rely on these lights having no
    // quadratic term.
    for (const auto& entry : manager->getMovableObjects("Light")) own += entry.second->getVisible() ? 1 : 0;
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Set afresh for each case before the generator reads it, so no fog carries over from the
      // case before.
      manager->setFog(c.scene.mode, Ogre::ColourValue::Red, c.scene.density, c.scene.start, c.scene.end);
      // The absolute value makes a count of -1 create one light, which the line on visibility then
      // switches off.
      for (int i = 0; i < std::abs(c.lights); i++) {
        Ogre::Light* light = manager->createLight("l" + std::to_string(i));
        light->setType(Ogre::Light::LT_POINT);
        light->setAttenuation(50, 1, 0, c.quadric);
        light->setVisible(c.lights > 0);
      }
      Ogre::Pass* pass = ogrePass("specialised" + std::to_string(n++), [&c](Ogre::Pass* p) {
        p->setLightingEnabled(c.lit);
        if (c.pass) p->setFog(true, c.pass->mode, Ogre::ColourValue::Red, c.pass->density, c.pass->start, c.pass->end);
      });
      // Unlike the other generators in these tests, this one gets a scene, and that is what allows
      // the specialising. The slice plane is left out so that the fog code is the first thing in
      // the main body.
      KQ7::SShaderGeneratorUnified fragment(scene(), pass->getParent(), pass, Generator::SHADER_FRAGMENT, true);
      fragment.BuildFragmentShader();
      const std::string text = fragment.GetProgramSource();
      const std::string opening = "MAIN_DECLARATION\n{\n";
      // Everything between the opening brace and the declaration of the normal must be the fog
      // line alone, with no trace of the other formulas.
      const size_t body = text.find(opening) + opening.size();
      EXPECT_EQ(text.substr(body, text.find("\tvec3 normal = ") - body), c.fog);
      // Kept between 1 and 6: seven lights use 6 slots, and a scene without visible lights still
      // gets one, as a GLSL array cannot have zero elements.
      const int slots = std::min(6, std::max(1, own + std::max(0, c.lights)));
      std::string suffix = c.fogSuffix;
      // Six slots are the general program, so that count adds nothing to the name. If the scene
      // has no visible lights of its own, three unattenuated ones give
      // "/fog-off/lights3/unattenuated".
      if (c.lit && slots < 6) suffix += "/lights" + std::to_string(slots);
      if (c.lit && (c.lights <= 0 || c.quadric <= 0)) suffix += "/unattenuated";
      // The shader name still describes the pass alone; the suffix keeps programs specialised for
      // different scene states from being taken for one another.
      EXPECT_EQ(fragment.GetProgramName(), fragment.GetShaderName() + suffix);
      const bool attenuation = text.find("\tif(lightAtt[i].w > 0.0)\n") != std::string::npos;
      EXPECT_EQ(attenuation, c.lit && c.lights > 0 && c.quadric > 0);
      if (c.lit) {
        const std::string bound = std::to_string(slots);
        // Array size and loop bound must change together, or the loop would read past the
        // uniforms.
        EXPECT_NE(text.find("uniform vec4 lightDif[" + bound + "];\n"), std::string::npos);
        EXPECT_NE(text.find("\tfor (int i = 0; i < " + bound + "; i++)\n"), std::string::npos);
      }
      // The next case uses the same light names again, and a light left behind would also add to
      // its slot count.
      for (int i = 0; i < std::abs(c.lights); i++) manager->destroyLight("l" + std::to_string(i));
    }
    manager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::White, 0, 0, 0);
  });
}

// Follows a projected unit from the vertex matrix to the fragment look-up, then checks that OGRE
// binds the matrix to the right unit.
TEST_F(GeneratedShadersTest, AProjectedUnitIsSampledThroughItsFrustumsMatrix) {
  onVm([&] {
    makeRenderWindow(16, 16);
    Projector lens;
    // Shared by the bare pass and the wrapped one, so that the texts checked first belong to the
    // same setup as the program compiled later.
    const auto prepare = [](Ogre::Pass* p) {
      p->setLightingEnabled(false);
      addUnits(p, {{"diffuse", 0, false, nullptr}, {"reflection", 0, false, nullptr}});
      p->getTextureUnitState(1)->setProjectiveTexturing(true, projector);
    };
    Ogre::Pass* pass = ogrePass("projected", prepare);
    KQ7::SShaderGeneratorUnified vertex(nullptr, pass->getParent(), pass, Generator::SHADER_VERTEX, true);
    vertex.BuildVertexShader();
    KQ7::SShaderGeneratorUnified fragment(nullptr, pass->getParent(), pass, Generator::SHADER_FRAGMENT, true);
    fragment.BuildFragmentShader();
    const std::string header =
        "\n#ifdef GL_ES\n    precision mediump int;\n    precision highp float;\n#endif\n\n"
        "#define USE_OGRE_FROM_FUTURE\n#include <OgreUnifiedShader.h>\nOGRE_UNIFORMS(\n";
    // oProj1 has to be computed before oWp.w is overwritten with the depth, since the projection
    // needs the true world position with its own w. It takes TEXCOORD3, the first slot after the
    // ordinary coordinates, and keeps all four components for the division later.
    EXPECT_EQ(vertex.GetProgramSource(), header +
                                          "uniform mat4 wMat;\n"
                                          "uniform mat4 witMat;\n"
                                          "uniform mat4 wvpMat;\n"
                                          "uniform mat4 texViewProj1;\n"
                                          ")\n\n"
                                          "MAIN_PARAMETERS\n"
                                          "IN(vec4 vertex, POSITION)\n"
                                          "IN(vec3 normal, NORMAL)\n"
                                          "IN(vec2 uv0, TEXCOORD0)\n"
                                          "OUT(vec4 oNorm, TEXCOORD0)\n"
                                          "OUT(vec4 oWp, TEXCOORD1)\n"
                                          "OUT(vec2 oUv0, TEXCOORD2)\n"
                                          "OUT(vec4 oProj1, TEXCOORD3)\n"
                                          "MAIN_DECLARATION\n"
                                          "{\n"
                                          "\toWp = mul(wMat, vertex);\n"
                                          "\toProj1 = mul(texViewProj1, oWp);\n"
                                          "\tvec4 vPos = mul(wvpMat, vertex);\n"
                                          "\tgl_Position = vPos;\n"
                                          "\toWp.w = vPos.z;\n"
                                          "\toNorm.w = vPos.w;\n"
                                          "\toUv0 = uv0;\n"
                                          "\toNorm.xyz = normalize(mul(witMat, vec4(normal, 1.0)).xyz);\n"
                                          "}\n");
    const std::string text = fragment.GetProgramSource();
    // The diffuse unit keeps its plain look-up, while the reflection uses texture2DProj, which
    // divides by w for each fragment. The input slots repeat those of the vertex outputs above.
    for (const char* line : {"IN(vec2 oUv0, TEXCOORD2)\nIN(vec4 oProj1, TEXCOORD3)\n",
                             "\tvec4 diffuseTex = texture2D(diffuseMap, oUv0.xy);\n",
                             "\tvec4 reflecTex = texture2DProj(reflectMap, oProj1);\n"}) {
      EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The 1 at the end is the index of the texture unit whose frustum supplies the matrix.
    EXPECT_NE(vertex.GetProgram().find("\t\tparam_named_auto texViewProj1 texture_viewproj_matrix 1\n"),
              std::string::npos);

    // A wrapped pass: the program compiles and its matrix follows the unit's frustum.
    KQ7::SPass* wrapped = wrap("projectedWrapped", prepare);
    Ogre::Pass* ogre = wrapped->GetOgrePassPointer();
    ASSERT_TRUE(ogre->hasVertexProgram());
    EXPECT_FALSE(ogre->getVertexProgram()->hasCompileError());
    EXPECT_FALSE(ogre->getFragmentProgram()->hasCompileError());
    const Ogre::GpuProgramParameters::AutoConstantEntry* matrix =
        ogre->getVertexProgramParameters()->findAutoConstantEntry("texViewProj1");
    // OGRE returns null when no automatic constant is bound to that name, so this must hold before
    // the entry is read.
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->paramType, Ogre::GpuProgramParameters::ACT_TEXTURE_VIEWPROJ_MATRIX);
    // The entry's data is the unit index again, now as OGRE has stored it with the compiled
    // program.
    EXPECT_EQ(matrix->data, 1u);
  });
}

// Walks through the cases in turn: a pass with its own programs, the default scheme, the "basic"
// scheme, then cleaning and updating the default one. The last steps work on the state that the
// earlier ones left in `plain`.
TEST_F(GeneratedShadersTest, WhenAPassWrapperBuildsItsPrograms) {
  onVm([&] {
    makeRenderWindow(16, 16);
    makeTextures();
    scene();
    // Programs of its own that the hardware runs: never replaced, nothing logged.
    Ogre::HighLevelGpuProgramManager& programs = Ogre::HighLevelGpuProgramManager::getSingleton();
    Ogre::HighLevelGpuProgramPtr vp = programs.createProgram("ownVp", "gGeneral", "glsl", Ogre::GPT_VERTEX_PROGRAM);
    vp->setSource("#version 150\nin vec4 vertex;\nuniform mat4 m;\nvoid main() { gl_Position = m * vertex; }\n");
    Ogre::HighLevelGpuProgramPtr fp = programs.createProgram("ownFp", "gGeneral", "glsl", Ogre::GPT_FRAGMENT_PROGRAM);
    fp->setSource("#version 150\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    // Taken before wrapping, so that a build started by the wrapper itself would be noticed as
    // well.
    const size_t linesBefore = occurrences(">> Vertex Shader for material");
    KQ7::SPass* own = wrap("own", [](Ogre::Pass* p) {
      p->setVertexProgram("ownVp");
      p->setFragmentProgram("ownFp");
    });
    own->BuildShader(false);
    // Even a forced build leaves the pass's own programs in place.
    own->BuildShader(true);
    EXPECT_EQ(own->GetOgrePassPointer()->getVertexProgramName(), "ownVp");
    EXPECT_EQ(own->GetOgrePassPointer()->getFragmentProgramName(), "ownFp");
    EXPECT_FALSE(own->IsShaderGenerated());
    EXPECT_EQ(occurrences(">> Vertex Shader for material"), linesBefore);

    // The default scheme builds at once, with the two lines; a set's zero byte is written out. The
    // root's slice plane is off, so no plane applies.
    KQ7::SPass* plain = wrap("plain", [](Ogre::Pass* p) { addUnits(p, {{"diffuse", 0, false, nullptr}}); });
    EXPECT_TRUE(plain->IsShaderGenerated());
    EXPECT_TRUE(logged(">> Vertex Shader for material plain : KQ7vsLightGEN0"));
    // The log shows the zero byte as the four characters \x00, whereas the program's name holds
    // the raw byte.
    EXPECT_TRUE(logged(">> Fragment Shader for material plain : KQ7fpLightGENNOSLP0DIFF\\x00L6"));

    // "basic" only when forced.
    KQ7::SPass* basic = wrap("basic", [](Ogre::Pass* p) { p->getParent()->setSchemeName("basic"); });
    basic->BuildShader(false);
    EXPECT_FALSE(basic->IsShaderGenerated());
    EXPECT_FALSE(basic->GetOgrePassPointer()->hasVertexProgram());
    basic->BuildShader(true);
    EXPECT_TRUE(basic->IsShaderGenerated());
    EXPECT_TRUE(basic->GetOgrePassPointer()->hasFragmentProgram());

    // Cleaned programs come back with a light refresh; a colour change keeps them, a depth change
    // rebuilds them.
    Ogre::Pass* ogre = plain->GetOgrePassPointer();
    plain->CleanGeneratedShader();
    // Cleaning takes the programs off the OGRE pass but leaves the flag set, so the flag alone
    // does not prove that programs are attached. The flag stays as the sign that the pass uses
    // generated ones.
    EXPECT_TRUE(plain->IsShaderGenerated());
    EXPECT_FALSE(ogre->hasVertexProgram() || ogre->hasFragmentProgram());
    plain->UpdateGeneratedPass(false);
    EXPECT_TRUE(ogre->hasVertexProgram() && ogre->hasFragmentProgram());
    // Counted after the refresh, so whatever that call logged does not matter to the next two
    // comparisons.
    const size_t built = occurrences(">> Fragment Shader for material plain ");
    // A colour reaches the program as a parameter value and is no part of the variant, so nothing
    // has to be built again.
    plain->SetDiffuseColor(0xFF0000FF);
    EXPECT_EQ(occurrences(">> Fragment Shader for material plain "), built);
    plain->SetDepthCheckEnabled(false);
    // Exactly one more line: the depth change rebuilds once, and the next check confirms that both
    // programs are attached afterwards.
    EXPECT_EQ(occurrences(">> Fragment Shader for material plain "), built + 1);
    EXPECT_TRUE(ogre->hasVertexProgram() && ogre->hasFragmentProgram());
  });
}

TEST_F(GeneratedShadersTest, AGeneratorFailureLeavesNoProgramsAndOneLine) {
  onVm([&] {
    makeRenderWindow(16, 16);
    KQ7::SPass* pass = wrap("failing", [](Ogre::Pass* p) {
      // With this scheme wrapping builds nothing, so the first build is the forced one below, made
      // while the header cannot be opened.
      p->getParent()->setSchemeName("basic");
      p->setLightingEnabled(false);
    });
    // Must stay alive through BuildShader; it gives the earlier listener back when the body ends.
    UnreadableHeader failing;
    // The exception from the listener does not come out of this call: it is turned into a log
    // line, and the pass is left without either program.
    pass->BuildShader(true);
    EXPECT_FALSE(pass->IsShaderGenerated());
    EXPECT_FALSE(pass->GetOgrePassPointer()->hasVertexProgram());
    EXPECT_FALSE(pass->GetOgrePassPointer()->hasFragmentProgram());
    // One line for the whole attempt, not one for each of the two programs.
    EXPECT_EQ(occurrences("[ERROR] Could not compute shader : "), 1u);
    // The text of the original exception reaches the log, so the cause of a failure can be found
    // there.
    EXPECT_TRUE(logged("no header"));
  });
}

}  // namespace

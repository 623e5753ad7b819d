// The metal-roughness lighting state on its own: its parameters, what a copy keeps, what it does to
// a generated pass, the material-script property that asks for it and the script OGRE's serializer
// writes for it.
#include <OgreMaterialSerializer.h>
#include <RTShaderSystem/OgreShaderRenderState.h>

#include "KQ7RTShaderExtensions.h"
#include "OgreBridge.h"
#include "engine_fixture.h"

namespace {

using KQ7::AdvancedCookTorranceLighting;

// Test bodies run inside onVm and begin with start(), because the shader generator and the
// material group are there only after it. The lighting state is then reached in two ways:
// makeState() asks the generator for one directly, while parse() hands OGRE a small material
// script and scriptState() looks the resulting state up in the pass's render state. What the
// script parser refuses shows only in the engine's log, which count() searches.
const char* const GROUP = "rGeneral";

class CookTorranceTest : public EngineTest {
 protected:
  // The run-time shader system starts with the first render window, the material group "rGeneral" with the scene "r".
  void start() {
    makeRenderWindow(16, 16);
    root().CreateScene("r");
  }
  Ogre::RTShader::ShaderGenerator& generator() { return *root().GetShaderGenerator(); }
  // The generator creates the state and must get it back through destroySubRenderState. The type
  // name asked for selects the class, which is what the static_cast relies on.
  AdvancedCookTorranceLighting* makeState() {
    return static_cast<AdvancedCookTorranceLighting*>(generator().createSubRenderState(KQ7::SRS_ADV_COOK_TORRANCE_LIGHTING));
  }
  // A new material starts with one technique holding one pass, so both indices 0 exist. The name
  // must be unused in the group, as create() throws on a duplicate.
  static Ogre::Pass* newPass(const std::string& material) {
    return Ogre::MaterialManager::getSingleton().create(material, GROUP)->getTechnique(0)->getPass(0);
  }
  // Parses a material whose only pass holds `property` in its run-time shader block.
  void parse(const std::string& material, const std::string& property) {
    // The property stands alone on its line, so its first word becomes the property's name and the
    // remaining words its values: "lighting_stage metal_roughness texture" gives the name
    // lighting_stage and two values.
    const std::string text = "material " + material + "\n{\n technique\n {\n  pass\n  {\n   rtshader_system\n   {\n    " +
                             property + "\n   }\n  }\n }\n}\n";
    parseText(text);
  }
  static void parseText(const std::string& text) {
    // The stream works on the string's own memory: false keeps it from freeing the buffer on
    // close, and true makes it read-only, so the const_cast leads to no write. The text has to
    // live until parseScript returns.
    Ogre::DataStreamPtr stream(OGRE_NEW Ogre::MemoryDataStream("cook_torrance.material", const_cast<char*>(text.data()),
                                                               text.size(), false, true));
    Ogre::MaterialManager::getSingleton().parseScript(stream, GROUP);
  }
  // The metal-roughness state the script gave the material's pass, null without one.
  AdvancedCookTorranceLighting* scriptState(const std::string& material) {
    Ogre::RTShader::RenderState* state =
        generator().getRenderState(OgreBridge::ShaderGeneratorScheme(), material, GROUP, 0);
    if (!state) return nullptr;
    // The block may hold states of other classes, so the type string is compared before the cast.
    // With "lighting_stage per_pixel" the result is null.
    for (Ogre::RTShader::SubRenderState* added : state->getSubRenderStates()) {
      if (added->getType() == KQ7::SRS_ADV_COOK_TORRANCE_LIGHTING) return static_cast<AdvancedCookTorranceLighting*>(added);
    }
    return nullptr;
  }
  // Counts over the whole log so far, so callers compare running totals rather than the lines of
  // one parse. The search resumes one character after each hit, so overlapping hits count too.
  size_t count(const std::string& part) const {
    const std::string text = log->text();
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
  }
};

// One state goes through all the steps in order, so each row lists what the earlier ones left
// behind. The empty texture of the second row is refused and the map stays "mr.png" from the
// first. Occlusion differs: "yes" and "On" are taken, yet they switch it off, since only "YES" and
// "ON" switch it on.
TEST_F(CookTorranceTest, ParametersAreTakenOnlyWithValuesAndOcclusionOnlyInCapitals) {
  const struct {
    const char* name;
    const char* value;
    bool taken;
    const char* map;
    bool occlusion;
  } steps[] = {
      {"texture", "mr.png", true, "mr.png", false}, {"texture", "", false, "mr.png", false},
      {"occlusion", "YES", true, "mr.png", true},   {"occlusion", "", false, "mr.png", true},
      {"occlusion", "yes", true, "mr.png", false},  {"occlusion", "ON", true, "mr.png", true},
      {"occlusion", "On", true, "mr.png", false},   {"two_sided", "1", false, "mr.png", false},
      {"Texture", "other.png", false, "mr.png", false},
  };
  onVm([&] {
    start();
    AdvancedCookTorranceLighting* state = makeState();
    EXPECT_EQ(state->getType(), "AdvancedCookTorranceLighting");
    EXPECT_EQ(state->getExecutionOrder(), 300);
    EXPECT_EQ(state->GetMetalRoughnessMap(), "");
    EXPECT_FALSE(state->GetOcclusion());
    EXPECT_EQ(state->GetLightCount(), 0);
    // Before the state joins a pass this reads 0, which is also a valid unit index, while the area
    // light sampler reads -1. A 0 here therefore does not tell that a map was added.
    EXPECT_EQ(state->GetMetalRoughnessSampler(), 0);
    EXPECT_EQ(state->GetAreaLightSampler(), -1);
    for (const auto& step : steps) {
      EXPECT_EQ(state->setParameter(step.name, step.value), step.taken) << step.name << " " << step.value;
      EXPECT_EQ(state->GetMetalRoughnessMap(), step.map) << step.name << " " << step.value;
      EXPECT_EQ(state->GetOcclusion(), step.occlusion) << step.name << " " << step.value;
    }
    generator().destroySubRenderState(state);
  });
}

TEST_F(CookTorranceTest, AddedToAGeneratedPassItCountsTheLightsAndAddsItsMapACopyDoesNot) {
  onVm([&] {
    start();
    AdvancedCookTorranceLighting* state = makeState();
    state->setParameter("texture", "mr.png");
    state->setParameter("occlusion", "YES");
    Ogre::RTShader::RenderState lights;
    // The light count comes as three numbers, one per kind of light; the state keeps their sum, 1
    // + 2 + 0 = 3.
    lights.setLightCount(Ogre::Vector3i(1, 2, 0));
    Ogre::Pass* source = newPass("ct_source");
    Ogre::Pass* destination = newPass("ct_destination");
    // With one unit already in the destination, the map has to land at index 1, which tells a real
    // index from the default 0.
    destination->createTextureUnitState("diffuse.png");

    // Without lighting on the source pass the state declines and must leave the destination's
    // units untouched.
    source->setLightingEnabled(false);
    EXPECT_FALSE(state->preAddToRenderState(&lights, source, destination));
    EXPECT_EQ(destination->getNumTextureUnitStates(), 1u);

    source->setLightingEnabled(true);
    EXPECT_TRUE(state->preAddToRenderState(&lights, source, destination));
    EXPECT_EQ(state->GetLightCount(), 3);
    ASSERT_EQ(destination->getNumTextureUnitStates(), 2u);
    EXPECT_EQ(destination->getTextureUnitState(1)->getTextureName(), "mr.png");
    EXPECT_EQ(destination->getTextureUnitState(1)->getTextureCoordSet(), 0u);
    EXPECT_EQ(state->GetMetalRoughnessSampler(), 1);
    EXPECT_EQ(state->GetAreaLightSampler(), -1);

    // The settings and the light count travel with a copy, the sampler index does not: it belongs
    // to the pass the original was added to, so the copy reads 0 instead of 1.
    AdvancedCookTorranceLighting* copy = makeState();
    copy->copyFrom(*state);
    EXPECT_EQ(copy->GetMetalRoughnessMap(), "mr.png");
    EXPECT_TRUE(copy->GetOcclusion());
    EXPECT_EQ(copy->GetLightCount(), 3);
    EXPECT_EQ(copy->GetMetalRoughnessSampler(), 0);
    EXPECT_EQ(copy->GetAreaLightSampler(), -1);
    generator().destroySubRenderState(copy);
    generator().destroySubRenderState(state);
  });
}

TEST_F(CookTorranceTest, TheScriptPropertyAndTheSerializersScript) {
  onVm([&] {
    start();
    const std::string invalid = "invalid parameters";
    parse("ct_alone", "lighting_stage metal_roughness");
    parse("ct_named_only", "lighting_stage metal_roughness texture");
    EXPECT_EQ(count(invalid), 0u);
    parse("ct_wrong", "lighting_stage metal_roughness textures mr.png");
    EXPECT_EQ(count(invalid), 1u);
    parse("ct_file", "lighting_stage metal_roughness texture mr.png");
    EXPECT_EQ(count(invalid), 1u);
    parse("ct_per_pixel", "lighting_stage per_pixel");
    EXPECT_EQ(count(invalid), 1u);

    // A misspelt parameter is logged but does not cost the pass its state: "ct_wrong" still gets
    // one, only without a map.
    for (const char* material : {"ct_alone", "ct_named_only", "ct_wrong"}) {
      AdvancedCookTorranceLighting* state = scriptState(material);
      ASSERT_NE(state, nullptr) << material;
      EXPECT_EQ(state->GetMetalRoughnessMap(), "") << material;
    }
    ASSERT_NE(scriptState("ct_file"), nullptr);
    EXPECT_EQ(scriptState("ct_file")->GetMetalRoughnessMap(), "mr.png");
    EXPECT_EQ(scriptState("ct_per_pixel"), nullptr);

    // As when the material is first drawn: OGRE's generator then knows the passes it writes for.
    const auto written = [&](const std::string& material) {
      generator().validateMaterial(OgreBridge::ShaderGeneratorScheme(), material, GROUP);
      Ogre::MaterialSerializer serializer;
      // The generator's listener writes the rtshader_system block; the serializer alone knows
      // nothing of it.
      serializer.addListener(generator().getMaterialSerializerListener());
      serializer.queueForExport(Ogre::MaterialManager::getSingleton().getByName(material, GROUP));
      return serializer.getQueuedAsString();
    };
    const std::string withMap = written("ct_file");
    // The line break in the searched text shows that nothing follows the last value; for
    // "ct_alone" it rules out a texture parameter with an empty name.
    EXPECT_NE(withMap.find("lighting_stage metal_roughness texture mr.png\n"), std::string::npos) << withMap;
    const std::string alone = written("ct_alone");
    EXPECT_NE(alone.find("lighting_stage metal_roughness\n"), std::string::npos) << alone;

    // The written script is read back under another name, since "ct_file" is taken. The
    // replacement covers the seven characters of its first occurrence.
    std::string again = withMap;
    again.replace(again.find("ct_file"), 7, "ct_again");
    parseText(again);
    ASSERT_NE(scriptState("ct_again"), nullptr);
    EXPECT_EQ(scriptState("ct_again")->GetMetalRoughnessMap(), "mr.png");
  });
}

}  // namespace

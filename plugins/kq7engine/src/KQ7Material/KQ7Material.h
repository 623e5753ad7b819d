// The engine's wrappers of OGRE materials, techniques and passes (KQ7::SMaterial, KQ7::STechnique,
// KQ7::SPass), as the scene's material registry, the material natives and the root's technique
// resolver use them. OGRE techniques and passes carry their wrapper under the user keys
// "STechnique" and "SPass".
#pragma once

#include "KQ7Prerequisites.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "KQ7DataZelm.h"
#include "KQ7ShaderGenerator.h"

namespace KQ7 {

class SScene;
class SWidget;
class STechnique;
class SPass;
class STexture;

class SMaterial : public SData {
 public:
  // Wraps OGRE's material of that name in the group, created there when the group has none
  // ("BaseWhite" is cloned: OGRE's own stays untouched). A new material made while a script
  // declares it (`parsing`) is bound by the script-compiler listener once the script is parsed.
  // OGRE exceptions pass to the caller.
  SMaterial(SScene* scene, const std::string& group, const std::string& name, const bool& parsing);
  // Deletes the technique wrappers it made, lets its scene's entities fall back to "BaseWhite" and,
  // when no other wrapper holds the OGRE material, removes it from OGRE's manager (when it lies in
  // the wrapper's group and the manager still holds that very material). Another wrapper of the
  // same material binds its techniques again.
  ~SMaterial() override;

  SScene* GetScene() const { return scene; }
  std::string GetGroupName() const { return groupName; }
  Ogre::MaterialPtr getOgreMaterialPointer() const { return material; }

  int GetNumTechniques() const;
  // Null past the end and for a technique without wrapper.
  STechnique* GetTechnique(unsigned int index) const;
  int GetTechniqueIndexByName(const std::string& name) const;
  void AddTechnique();
  // Drops the generated techniques, then the wrapper of the technique at the index; the OGRE
  // technique stays.
  void RemoveTechnique(unsigned int index);

  // The widget that renders into this material, or null. A material carries one widget at most:
  // another one while one is set throws OGRE's internal error; null always clears it.
  SWidget* GetAssociatedWidget() const { return associatedWidget; }
  void SetAssociatedWidget(SWidget* widget);

  bool GetReceiveShadows() const { return material->getReceiveShadows(); }
  void SetReceiveShadows(bool enable) { material->setReceiveShadows(enable); }
  // Material-wide settings, forwarded to every pass by OGRE, then the generated techniques follow.
  void SetLightingEnabled(bool enable);
  void SetAmbientColor(const int& colour);
  void SetAmbientColor(float red, float green, float blue, float alpha);
  void SetDiffuseColor(const int& colour);
  void SetDiffuseColor(float red, float green, float blue, float alpha);
  void SetSpecularColor(const int& colour);
  void SetSpecularColor(float red, float green, float blue, float alpha);
  void SetSelfIlluminationColor(const int& colour);
  void SetSelfIlluminationColor(float red, float green, float blue, float alpha);
  void SetShininess(float shininess);
  // Only passes drawn as points take the size.
  void SetPointSize(float size);
  bool GetIgnoreSlicePlane() const { return ignoreSlicePlane; }
  void SetIgnoreSlicePlane(bool ignore);

  // The generated-technique cascade: the run-time shader techniques go (with `clear` also the
  // internal ones), generated pass programs are rebuilt, the shadow receiver passes follow.
  void UpdateGeneratedMaterial(bool clear);
  // The full refresh of the cascade above, once a generated fragment program of the material was
  // specialised for other fog or lights than its scene now draws it with.
  void RespecialiseGeneratedPrograms();
  // Drops the run-time shader techniques and every technique whose scheme holds "KQ7/Internal".
  void CleanUpGeneratedTechniques();
  // The internal techniques of any OGRE material go, the generated pass programs are rebuilt.
  static void CleanUpGeneratedTechniques(Ogre::Material* material);

  // Drops the generated techniques and the technique wrappers, then wraps every technique.
  void _BindTechniquesToOgre();
  void _UnbindTechniquesToOgre();
  // After a material script was parsed: holds OGRE's material of the name now, and the scene's
  // entities that drew the one held so far draw it. Techniques are bound by the caller.
  void _UpdateOgreMaterialPointer();

  // Material script files: the loaded materials declared in a script; the script rewritten from
  // them; this material's script written (with the other materials of its group declared there).
  // Output stays inside the partitions and is written into the first one under the same relative
  // path; anything else, and every failed write, throws OGRE's exception after the live materials
  // are restored.
  static int CountMaterialsInScript(const std::string& script);
  static void UpdateMaterialScript(const std::string& script);
  void WriteMaterialFile(const std::string& path);

  // A technique wrapper made by this material goes (the technique wrappers call it when another
  // wrapper of the same OGRE material takes their technique over).
  void _ReleaseTechnique(STechnique* technique);

 private:
  struct ExportState;
  static void prepareForExport(Ogre::Material* material, ExportState& state);
  static void queueForExport(const Ogre::MaterialPtr& material, ExportState& state);
  static void writeQueued(ExportState& state, const std::string& output, const char* source);
  static void restore(ExportState& state);

  void wrapTechnique(Ogre::Technique* technique);
  // Removes the internal techniques of a material, their wrappers first.
  static void removeInternalTechniques(Ogre::Material* material);
  void rebuildGeneratedPasses(bool force);
  void setColour(void (Ogre::Material::*setter)(const Ogre::ColourValue&), const Ogre::ColourValue& colour);
  void holdMaterial(Ogre::MaterialPtr held);

  SScene* scene = nullptr;
  std::string groupName;
  Ogre::MaterialPtr material;
  bool ignoreSlicePlane = false;
  SWidget* associatedWidget = nullptr;
  std::vector<std::unique_ptr<STechnique>> techniques;
};

class STechnique : public SData {
 public:
  // Wraps the technique (a default scheme becomes "KQ7_LEGACY"; an unnamed technique is named by
  // its index) and each of its passes.
  STechnique(SMaterial* parent, Ogre::Technique* technique);
  // Deletes the pass wrappers and erases the technique's key; the OGRE technique stays.
  ~STechnique() override;

  Ogre::Technique* GetOgreTechniquePointer() const { return technique; }
  SMaterial* GetParentMaterial() const { return parent; }
  int GetNumPasses() const;
  // Null past the end and for a pass without wrapper.
  SPass* GetPass(unsigned int index) const;
  int GetPassIndexByName(const std::string& name) const;
  void AddPass();
  // Deletes the wrapper of the pass at the index; the OGRE pass stays.
  void RemovePass(unsigned int index);
  // Sets the scheme after the legacy rule; the original scheme stays.
  void SetSchemeName(const std::string& scheme);
  std::string GetOriginalScheme() const { return originalScheme; }
  // Rebuilds the generated programs of this technique's passes (`clear` first drops the material's
  // generated and internal techniques) and brings the shadow receiver pass up to date.
  void UpdateGeneratedTech(bool clear);
  void SetPointSize(float size);

  // "KQ7_LEGACY" for a default scheme name, else the name.
  static std::string LegacyScheme(const std::string& scheme);

  // The technique is gone from OGRE (a script recompiled the material): the wrapper lets go of it
  // and of its passes without touching them.
  void _Orphan();
  // A pass wrapper made by this technique goes.
  void _ReleasePass(SPass* pass);

 private:
  void wrapPass(Ogre::Pass* pass);

  Ogre::Technique* technique;
  SMaterial* parent;
  std::string originalScheme;
  std::vector<std::unique_ptr<SPass>> passes;
};

class SPass : public SData {
 public:
  // OGRE's values of the same meaning.
  enum SceneBlendFactor {
    SBF_ONE = 0,
    SBF_ZERO,
    SBF_DEST_COLOUR,
    SBF_SOURCE_COLOUR,
    SBF_ONE_MINUS_DEST_COLOUR,
    SBF_ONE_MINUS_SOURCE_COLOUR,
    SBF_DEST_ALPHA,
    SBF_SOURCE_ALPHA,
    SBF_ONE_MINUS_DEST_ALPHA,
    SBF_ONE_MINUS_SOURCE_ALPHA,
  };
  enum SceneBlendOperation { SBO_ADD = 0, SBO_SUBTRACT, SBO_REVERSE_SUBTRACT, SBO_MIN, SBO_MAX };
  enum CompareFunction {
    CMPF_ALWAYS_FAIL = 0,
    CMPF_ALWAYS_PASS,
    CMPF_LESS,
    CMPF_LESS_EQUAL,
    CMPF_EQUAL,
    CMPF_NOT_EQUAL,
    CMPF_GREATER_EQUAL,
    CMPF_GREATER,
  };
  enum PolygonMode { PM_POINTS = 1, PM_WIREFRAME = 2, PM_SOLID = 3 };

  // Wraps the pass: units whose texture file no group holds are blanked (one warning each), a
  // shininess of 0 becomes 0.01, the units are ordered by role.
  SPass(STechnique* technique, Ogre::Pass* pass);
  // Erases the pass's key and removes the programs the engine generated; the OGRE pass stays.
  ~SPass() override;

  Ogre::Pass* GetOgrePassPointer() const { return pass; }
  STechnique* GetTechnique() const { return technique; }

  bool GetLightingEnabled() const { return pass->getLightingEnabled(); }
  int GetAmbientColor() const;
  int GetDiffuseColor() const;
  int GetSpecularColor() const;
  int GetSelfIlluminationColor() const;
  float GetShininess() const { return pass->getShininess(); }
  bool GetUseVertexColor() const;
  SceneBlendFactor GetSourceBlendFactor() const { return SceneBlendFactor(pass->getSourceBlendFactor()); }
  SceneBlendFactor GetDestBlendFactor() const { return SceneBlendFactor(pass->getDestBlendFactor()); }
  SceneBlendFactor GetSourceBlendFactorAlpha() const { return SceneBlendFactor(pass->getSourceBlendFactorAlpha()); }
  SceneBlendFactor GetDestBlendFactorAlpha() const { return SceneBlendFactor(pass->getDestBlendFactorAlpha()); }
  SceneBlendOperation GetSceneBlendingOperation() const { return SceneBlendOperation(pass->getSceneBlendingOperation()); }
  SceneBlendOperation GetSceneBlendingOperationAlpha() const {
    return SceneBlendOperation(pass->getSceneBlendingOperationAlpha());
  }
  bool GetDepthCheckEnabled() const { return pass->getDepthCheckEnabled(); }
  bool GetDepthWriteEnabled() const { return pass->getDepthWriteEnabled(); }
  CompareFunction GetDepthFunction() const { return CompareFunction(pass->getDepthFunction()); }
  CompareFunction GetAlphaRejectionFunction() const { return CompareFunction(pass->getAlphaRejectFunction()); }
  unsigned char GetAlphaRejectionValue() const { return pass->getAlphaRejectValue(); }
  bool GetAlphaToCoverage() const { return pass->isAlphaToCoverageEnabled(); }
  bool GetColourWriteEnabled() const { return pass->getColourWriteEnabled(); }
  bool GetCullingMode() const { return pass->getCullingMode() != Ogre::CULL_NONE; }
  float GetPointSize() const { return pass->getPointSize(); }
  bool IsPointCloud() const { return pass->getPolygonMode() == Ogre::PM_POINTS; }
  PolygonMode GetPolygonMode() const { return PolygonMode(pass->getPolygonMode()); }

  void SetAmbientColor(const int& colour);
  void SetAmbientColor(Ogre::ColourValue colour);
  void SetDiffuseColor(const int& colour);
  void SetDiffuseColor(Ogre::ColourValue colour);
  void SetSpecularColor(const int& colour);
  void SetSpecularColor(Ogre::ColourValue colour);
  void SetSelfIlluminationColor(const int& colour);
  void SetSelfIlluminationColor(Ogre::ColourValue colour);
  // 0 (and NaN) are stored as 0.01.
  void SetShininess(const float& shininess);
  // Kept for the pass, applied while it is drawn as points.
  void SetPointSize(float size);
  void SetLightingEnabled(const bool& enable);
  void SetUseVertexColor(bool enable);
  void SetSceneBlending(SceneBlendFactor source, SceneBlendFactor destination);
  void SetSceneBlending(SceneBlendFactor source, SceneBlendFactor destination, SceneBlendFactor sourceAlpha,
                        SceneBlendFactor destinationAlpha);
  void SetSceneBlendingOperation(SceneBlendOperation operation, SceneBlendOperation alphaOperation);
  void SetDepthCheckEnabled(bool enable);
  // Also: the material's transparent objects cast shadows exactly when depth writing is off.
  void SetDepthWriteEnabled(bool enable);
  void SetDepthFunction(CompareFunction function);
  void SetAlphaRejection(CompareFunction function, unsigned char value, bool alphaToCoverage);
  void SetColourWriteEnabled(bool enable);
  void SetCullingMode(bool enable);
  void SetPolygonMode(PolygonMode mode);

  // Named constants of the vertex and fragment programs; a missing program or constant is left
  // alone, and the listings are then empty. The listings leave out OGRE's "[0]" element entries.
  void SetVertexProgramAutoParameter(const std::string& name, const Ogre::GpuProgramParameters::AutoConstantType& type,
                                     const unsigned int& extraInfo);
  void SetFragmentProgramAutoParameter(const std::string& name, const Ogre::GpuProgramParameters::AutoConstantType& type,
                                       const unsigned int& extraInfo);
  void SetVertexProgramParameter(const std::string& name, const std::string& value);
  void SetFragmentProgramParameter(const std::string& name, const std::string& value);
  Ogre::GpuNamedConstants GetVertexProgramParameters() const;
  Ogre::GpuNamedConstants GetFragmentProgramParameters() const;

  // Texture unit roles: the text the guess looks at, the role, the first unit found for a role
  // (-1 for none; a unit without role keyword counts as diffuse there), the name a unit made for
  // a role gets, and the units put in the order of roles.
  static std::string GetTextureUnitTypedName(Ogre::TextureUnitState* unit);
  static SShaderGenerator::ShaderMapType GetTextureUnitType(Ogre::TextureUnitState* unit);
  int GetTextureUnitByType(SShaderGenerator::ShaderMapType type) const;
  std::string GetTextureUnitNameByType(SShaderGenerator::ShaderMapType type) const;
  void OrderTexturesUnitsByType();

  // Texture units by index; out of range gives null, "" or -1.
  int GetNumTextureUnitStates() const { return pass->getNumTextureUnitStates(); }
  Ogre::TextureUnitState* GetTextureUnitState(const unsigned int& index) const;
  std::string GetTextureUnitName(const unsigned int& index) const;
  int GetTextureUnitIndexByName(const std::string& name) const;
  std::string GetTextureName(const unsigned int& index) const;
  // OGRE's exception passes when no group holds the texture.
  std::string GetTextureFileName(const unsigned int& index) const;
  // The scene's wrapper of the unit's texture, made (from the file of that name) when it has none.
  STexture* GetTexture(const unsigned int& index) const;
  // Puts the texture on the unit, appending units up to the index (at most OGRE's limit of units
  // a pass); a null texture removes the last unit only.
  void SetTexture(const unsigned int& index, STexture* texture, std::string name);
  void SetTextureByType(STexture* texture, SShaderGenerator::ShaderMapType type);
  void RemoveTexture(const unsigned int& index);

  // Per-unit transforms: a missing unit throws OGRE's invalid-parameters exception.
  float GetTextureUScroll(const unsigned int& index) const;
  float GetTextureVScroll(const unsigned int& index) const;
  float GetTextureUScale(const unsigned int& index) const;
  float GetTextureVScale(const unsigned int& index) const;
  float GetTextureRotate(const unsigned int& index) const;
  void SetTextureUScroll(const unsigned int& index, const float& value);
  void SetTextureVScroll(const unsigned int& index, const float& value);
  void SetTextureUScale(const unsigned int& index, const float& value);
  void SetTextureVScale(const unsigned int& index, const float& value);
  void SetTextureRotate(const unsigned int& index, const float& angle);
  void SetTextureScrollAnimation(const unsigned int& index, const float& uSpeed, const float& vSpeed);
  void SetTextureRotateAnimation(const unsigned int& index, const float& speed);
  // The manual blend of a unit with what lies below; out of range does nothing and reads 1.
  void SetTextureUnitColorBlendModeFactor(const unsigned int& index, float factor);
  float GetTextureUnitColorBlendModeFactor(const unsigned int& index) const;

  // The refresh every setter ends with: `force` drops the material's generated techniques and
  // rebuilds generated programs by force, else the shader generator's state is invalidated; the
  // shadow receiver pass follows in both cases.
  void UpdateGeneratedPass(bool force);
  // Engine-generated programs: built for passes whose material gives them none (or, by force,
  // rebuilt for passes that had them), removed (the flag stays, so a refresh brings them back),
  // and whether the pass has ever had them.
  void BuildShader(bool force);
  void CleanGeneratedShader();
  bool IsShaderGenerated() const { return shaderGenerated; }
  // Whether the engine's fragment program on the pass was specialised for other fog or lights than
  // its scene now draws it with (false for a pass without one).
  bool IsGeneratedProgramOutdated() const;

  // The pass is gone from OGRE: the wrapper lets go of it without touching it.
  void _Orphan() { pass = nullptr; }

 private:
  void setColour(void (Ogre::Pass::*setter)(const Ogre::ColourValue&), const Ogre::ColourValue& colour);
  void blankMissingTextures();
  Ogre::TextureUnitState* unitOrThrow(const unsigned int& index, const char* source) const;
  void setProgramParameter(Ogre::GpuProgramType type, const std::string& name, const std::string& value);
  void setProgramAutoParameter(Ogre::GpuProgramType type, const std::string& name,
                               Ogre::GpuProgramParameters::AutoConstantType autoType, unsigned int extraInfo);
  Ogre::GpuNamedConstants programParameters(Ogre::GpuProgramType type) const;
  void putTexture(Ogre::TextureUnitState* unit, STexture* texture);
  bool ignoresSlicePlane() const;

  Ogre::Pass* pass;
  STechnique* technique;
  bool shaderGenerated = false;
  float pointSize = 1.0f;
};

// The wrapper an OGRE technique or pass carries, or null (a copy of another's binding, as OGRE's
// technique and pass copies make, is no wrapper of this one).
STechnique* TechniqueWrapperOf(Ogre::Technique* technique);
SPass* PassWrapperOf(Ogre::Pass* pass);
// The technique and pass wrappers alive now; each enters it when made and leaves it when deleted.
std::unordered_set<const void*>& LiveWrappers();

}  // namespace KQ7

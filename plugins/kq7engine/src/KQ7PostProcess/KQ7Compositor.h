// A script's compositor on a viewport (KQ7::SCompositor): one instance of the OGRE compositor of its
// name, switched through the stereo output first, with a material scheme of its own whose missing
// techniques draw black; under it the read-only tree of techniques, targets and passes by index.
// Made by KQ7::SViewPort and KQ7::SRenderToTexture, which own and delete them.
#pragma once

#include <OgreCompositionPass.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositionTechnique.h>
#include <OgreCompositor.h>
#include <OgreMaterialManager.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KQ7DataZelm.h"

namespace KQ7 {

class SViewPort;
class SMaterial;
class SCompositorTechnique;
class SCompositorTarget;
class SCompositorPass;

// Owned children named by their decimal position, found by index or by name.
template <class Child>
class SCompositorChildren {
 public:
  void Add(Child* child) {
    index.emplace(child->GetName(), static_cast<unsigned>(children.size()));
    children.emplace_back(child);
  }
  unsigned Count() const { return static_cast<unsigned>(children.size()); }
  Child* At(unsigned position) const { return position < children.size() ? children[position].get() : nullptr; }
  int IndexOf(const std::string& name) const {
    auto found = index.find(name);
    return found == index.end() ? -1 : static_cast<int>(found->second);
  }
  void Clear() {
    children.clear();
    index.clear();
  }

 private:
  std::vector<std::unique_ptr<Child>> children;
  std::map<std::string, unsigned> index;
};

class SCompositor : public SData, public Ogre::MaterialManager::Listener {
 public:
  SCompositor(SViewPort* viewport, const std::string& name, const std::string& scheme);
  SCompositor(const std::string& name, const std::string& scheme);
  SCompositor(SViewPort* viewport, const std::string& name, const bool& enabled);
  // A scheme written as a literal would convert to the bare constructor's bool before a string.
  SCompositor(SViewPort* viewport, const std::string& name, const char* scheme)
      : SCompositor(viewport, name, std::string(scheme)) {}
  ~SCompositor() override;

  Ogre::Technique* handleSchemeNotFound(unsigned short schemeIndex, const Ogre::String& schemeName,
                                        Ogre::Material* material, unsigned short lodIndex,
                                        const Ogre::Renderable* renderable) override;

  bool GetEnable() const { return enabled; }
  void SetEnable(const bool& value);
  SViewPort* GetParentViewPort() const { return parent; }
  Ogre::Viewport* GetOgreViewport() const { return ogreViewport; }
  const std::string& GetScheme() const { return scheme; }
  // Leaves the OGRE viewport it is on and joins `viewport` (none when null) in the same state.
  void SetViewport(Ogre::Viewport* viewport);

  unsigned GetNumCompositorTechniques() const;
  SCompositorTechnique* GetCompositorTechnique(const unsigned& index) const { return techniques.At(index); }
  int GetCompositorTechniqueIndexByName(const std::string& name) const { return techniques.IndexOf(name); }

  void _AttachToParent();
  void _DetachFromParent();

  // What a scheme is kept as: the engine's default names and the render system's own default
  // scheme become the shader generator's.
  static std::string NormaliseScheme(const std::string& scheme);

 private:
  void construct(const std::string& requested);
  bool customScheme() const;
  void makeBlackMaterials();
  Ogre::MaterialPtr blackClone(const Ogre::MaterialPtr& base, const std::string& prefix, bool depthWrite) const;
  static void removeMaterial(Ogre::MaterialPtr& material);
  // Takes a viewport shown in stereo out of the stereo output; true when it was in.
  bool leaveStereo();
  void logWarning(const std::string& text);

  bool enabled;
  bool bare;
  SViewPort* parent;
  Ogre::Viewport* ogreViewport;
  Ogre::MaterialPtr blackMaterial;
  Ogre::MaterialPtr blackTransparentMaterial;
  std::string scheme;
  Ogre::CompositorPtr compositor;
  SCompositorChildren<SCompositorTechnique> techniques;
  // One warning from inside OGRE's frame is enough for a compositor.
  bool frameWarned = false;
};

class SCompositorTechnique : public SData {
 public:
  SCompositorTechnique(SCompositor* parent, Ogre::CompositionTechnique* technique, unsigned index);
  Ogre::CompositionTechnique* GetOgreCompositionTechniquePointer() const { return technique; }
  SCompositor* GetParentCompositor() const { return parent; }
  unsigned GetNumCompositorTargets() const { return static_cast<unsigned>(technique->getTargetPasses().size()); }
  SCompositorTarget* GetCompositorTarget(const unsigned& index) const { return targets.At(index); }
  int GetCompositorTargetIndexByName(const std::string& name) const { return targets.IndexOf(name); }

 private:
  SCompositor* parent;
  Ogre::CompositionTechnique* technique;
  SCompositorChildren<SCompositorTarget> targets;
};

class SCompositorTarget : public SData {
 public:
  SCompositorTarget(SCompositorTechnique* parent, Ogre::CompositionTargetPass* target, unsigned index);
  Ogre::CompositionTargetPass* GetOgreCompositionTargetPointer() const { return target; }
  SCompositorTechnique* GetParentTechnique() const { return parent; }
  unsigned GetNumCompositorPasses() const { return static_cast<unsigned>(target->getPasses().size()); }
  SCompositorPass* GetCompositorPass(const unsigned& index) const { return passes.At(index); }
  int GetCompositorPassIndexByName(const std::string& name) const { return passes.IndexOf(name); }

 private:
  SCompositorTechnique* parent;
  Ogre::CompositionTargetPass* target;
  SCompositorChildren<SCompositorPass> passes;
};

class SCompositorPass : public SData {
 public:
  SCompositorPass(SCompositorTarget* parent, Ogre::CompositionPass* pass, unsigned index);
  Ogre::CompositionPass* GetOgreCompositionPassPointer() const { return pass; }
  SCompositorTarget* GetParentTarget() const { return parent; }
  Ogre::CompositionPass::PassType GetType() const { return pass->getType(); }
  // The engine material of a render-quad pass's material, or null.
  SMaterial* GetMaterial() const;

 private:
  SCompositorTarget* parent;
  Ogre::CompositionPass* pass;
};

}  // namespace KQ7

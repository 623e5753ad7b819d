// The part the window and camera selection buffers share (see KQ7SubEntitySelectorBuffer.h): their
// resource group, targets, picker and switcher, the one-pixel read-back and the teardown.
#include "KQ7SelectionTargets.h"
#include "KQ7SubEntitySelectorBuffer.h"
#include "KQ7SubEntitySelectorMaterialSwitcher.h"

namespace KQ7 {

// Makes no targets, so the destructor returns at once and the read methods answer null, 0 or an
// empty texture.
SSelectionBuffer::SSelectionBuffer(bool depth, unsigned width, unsigned height)
    : sourceWidth(width), sourceHeight(height), depthAsked(depth) {}

SSelectionBuffer::SSelectionBuffer(const std::string& name, bool depth, unsigned shrink, const std::string& owner)
    : name(SELECTION_GROUP + "/" + name), owner(owner), shrink(shrink), depthAsked(depth) {
  // The parameter hides the member of the same name, so this->name is needed to get the one with
  // the group prefix.
  targets.reset(new SSelectionTargets(this->name, depth));
  Ogre::ResourceGroupManager::getSingleton().createResourceGroup(this->name, false);
}

SSelectionBuffer::~SSelectionBuffer() {
  if (!targets) return;
  targets->DeleteTextures(this);
  targets->DeletePicker();
  targets.reset();
  // The listener goes under the same name that AddViewports sets as material scheme, and before
  // the delete below, so that the material manager never holds a deleted switcher.
  if (switcher) Ogre::MaterialManager::getSingleton().removeListener(switcher, name);
  Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
  groups.unloadResourceGroup(name, true);
  groups.clearResourceGroup(name);
  groups.destroyResourceGroup(name);
  delete switcher;
}

void SSelectionBuffer::build(unsigned width, unsigned height) {
  // The picker's rectangle needs the read-back material: without it nothing is built.
  if (!targets->HasMouseMaterial()) return;
  CreateTexture(width, height);
  targets->CreatePicker(owner);
  // UseDepthBuffer looks for a live depth target, so the switcher can only be made after
  // CreateTexture. If the textures failed, it is made without depth.
  switcher = new SSubEntitySelectorMaterialSwitcher(name, UseDepthBuffer());
  // With no switcher, GetSelectedSubEntity answers null for every pixel, while GetSelectedZdepth
  // can still read.
  if (!switcher->Ready()) {
    delete switcher;
    switcher = nullptr;
  }
}

void SSelectionBuffer::CreateTexture(unsigned width, unsigned height) {
  // With a shrink of 4, an 800 x 600 source gets a 200 x 150 texture, and a side of 3 divides to 0
  // and is raised to 1. The shrink must not be 0.
  unsigned w = std::max(width / shrink, 1u), h = std::max(height / shrink, 1u);
  // The square side replaces both results above, so shrink has no effect here.
  if (SelectionTexturesPowerOfTwoOnly()) w = h = SquareSelectionSide(width, height);
  // A source without pixels has nothing to pick.
  if (width == 0 || height == 0) w = h = 0;
  scaled = true;
  // Kept even when the textures fail or the size is 0: toBuffer checks positions against it and
  // resize compares with it.
  sourceWidth = width;
  sourceHeight = height;
  targets->CreateTextures(w, h, drawing, owner);
  if (!targets->HasColourTarget()) return;
  AddSelectionViewports();
  targets->DrawnTarget()->addListener(this);
}

void SSelectionBuffer::DeleteTexture() { targets->DeleteTextures(this); }

// The switcher is kept. The picker is made after the textures because its 1 x 1 target takes the
// colour format that CreateTextures chooses.
void SSelectionBuffer::rebuild(unsigned width, unsigned height) {
  if (!targets) return;
  DeleteTexture();
  targets->DeletePicker();
  CreateTexture(width, height);
  targets->CreatePicker(owner);
}

void SSelectionBuffer::resize(unsigned width, unsigned height, bool force) {
  if (!targets) return;
  // An unchanged size is still rebuilt when there is no colour target, so a creation that failed
  // is tried again on the next call.
  if (width == sourceWidth && height == sourceHeight && !force && targets->HasColourTarget()) return;
  DeleteTexture();
  CreateTexture(width, height);
}

void SSelectionBuffer::DestroyBuffers() {
  if (!targets) return;
  DeleteTexture();
  targets->DeletePicker();
}

// Turns a source position into a buffer pixel in place; on false, x and y are left unchanged.
bool SSelectionBuffer::toBuffer(int& x, int& y) const {
  if (x < 0 || y < 0) return false;
  if (scaled) {
    // This also keeps the divisions below from meeting a 0, since no position is inside a source
    // without pixels.
    if (static_cast<unsigned>(x) >= sourceWidth || static_cast<unsigned>(y) >= sourceHeight) return false;
    // For an 800 wide source and a 200 wide buffer, x = 799 gives 199.75, cut to 199, the last
    // column.
    x = static_cast<int>((static_cast<float>(targets->Width()) / static_cast<float>(sourceWidth)) * x);
    y = static_cast<int>((static_cast<float>(targets->Height()) / static_cast<float>(sourceHeight)) * y);
  }
  return true;
}

Ogre::SubEntity* SSelectionBuffer::GetSelectedSubEntity(int x, int y) {
  Ogre::ColourValue pixel;
  // The order matters: toBuffer may use targets, and ReadPixel needs the x and y it has converted.
  if (!targets || !toBuffer(x, y) || !targets->ReadPixel(false, x, y, pixel)) return nullptr;
  return switcher ? switcher->GetSubEntity(pixel) : nullptr;
}

float SSelectionBuffer::GetSelectedZdepth(int x, int y) {
  Ogre::ColourValue pixel;
  // The 0 of a failed read is also what an undrawn pixel decodes to, so callers can't tell the two
  // apart.
  if (!targets || !toBuffer(x, y) || !targets->ReadPixel(true, x, y, pixel)) return 0.0f;
  return DecodeSelectionDepth(pixel);
}

bool SSelectionBuffer::UseDepthBuffer() const { return targets && targets->DepthMode() && targets->HasDepthTarget(); }

unsigned SSelectionBuffer::GetBufferWidth() const { return targets ? targets->Width() : 0; }

unsigned SSelectionBuffer::GetBufferHeight() const { return targets ? targets->Height() : 0; }

Ogre::RenderTarget* SSelectionBuffer::GetDrawnTarget() const { return targets ? targets->DrawnTarget() : nullptr; }

Ogre::TexturePtr SSelectionBuffer::GetColourTexture() const {
  return targets ? targets->GetColourTexture() : Ogre::TexturePtr();
}

}  // namespace KQ7

// The widget base's construction and destruction by kind, the overlay panel and the background
// rectangle, placement, stacking, focus, pointer state, visibility, flags and stereo halves (see
// KQ7Widget.h).
#include "KQ7Widget.h"

#include <OgreOverlay.h>
#include <OgreOverlayContainer.h>
#include <OgreOverlayManager.h>
#include <OgrePanelOverlayElement.h>
#include <OgreRectangle2D.h>

#include <algorithm>

#include "KQ7Material.h"
#include "KQ7Root.h"
#include "KQ7Scene.h"
#include "KQ7ViewPort.h"
#include "KQ7VmObjects.h"
#include "KQ7WidgetManager.h"

namespace KQ7 {

namespace {

// The background rectangles are left out of every other view by this flag.
const Ogre::uint32 BACKGROUND_VISIBILITY = 0x800;

// An infinite box keeps the scene manager from culling the rectangle, whose corners are screen
// coordinates and say nothing about its place in the scene.
void infiniteBounds(Ogre::Rectangle2D* rectangle) {
  Ogre::AxisAlignedBox box(Ogre::Vector3(-0.5f), Ogre::Vector3(0.5f));
  box.setInfinite();
  rectangle->setBoundingBox(box);
}

// May be null while the engine shuts down. The destructor and HasFocus go through this and test
// it.
SWidgetManager* manager() { return SWidgetManager::getSingletonPtr(); }

}  // namespace

// Makes an overlay widget. The order matters: the panel takes its material by name, so the
// material has to exist before CreateOverlay. When a step throws, the destructor does not run for
// the unfinished object, so the handler destroys the parts in reverse order.
SWidget::SWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                 const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                 const unsigned int& zOrder, const std::string& type)
    : SData(name), isOverlay(true) {
  StandardConstructor(scene, left, top, width, height, zOrder, viewport, type);
  try {
    if (!hasBitmapBase()) CreateTexture(true);
    CreateMaterial();
    CreateOverlay();
  } catch (...) {
    DestroyOverlay();
    DestroyMaterial();
    DestroyTexture();
    throw;
  }
}

// Makes a background rectangle, which takes no Z-order and passes 0. It keeps the same order of
// steps and the same clean-up as the overlay kind.
SWidget::SWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                 const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                 const std::string& type)
    : SData(name), is2DRect(true) {
  StandardConstructor(scene, left, top, width, height, 0, viewport, type);
  try {
    if (!hasBitmapBase()) CreateTexture(true);
    CreateMaterial();
    Create2D();
  } catch (...) {
    Destroy2D();
    DestroyMaterial();
    DestroyTexture();
    throw;
  }
}

// Makes a widget that draws into a texture unit of an existing material. Neither isOverlay nor
// is2DRect is set, so position, scale and offsets do not place it.
SWidget::SWidget(SScene* scene, const std::string& name, const unsigned short& width, const unsigned short& height,
                 SMaterial* material, const unsigned short& technique, const unsigned short& pass,
                 const unsigned short& textureUnit, const std::string& type)
    : SData(name) {
  StandardConstructor(scene, 0, 0, width, height, 0, nullptr, type);
  if (!material) {
    OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS, "A material widget needs a material", "SWidget::SWidget");
  }
  // Indices are checked before the material learns of the widget, so that a refused widget leaves
  // it untouched.
  Ogre::MaterialPtr ogreMaterial = material->getOgreMaterialPointer();
  if (technique >= ogreMaterial->getNumTechniques()) throw std::out_of_range("widget technique index");
  Ogre::Technique* t = ogreMaterial->getTechnique(technique);
  if (pass >= t->getNumPasses()) throw std::out_of_range("widget pass index");
  Ogre::Pass* p = t->getPass(pass);
  if (textureUnit >= p->getNumTextureUnitStates()) throw std::out_of_range("widget texture unit index");
  material->SetAssociatedWidget(this);
  targetMaterial = material;
  targetOgreMaterial = ogreMaterial;
  // Show, Hide and the destructor make the same call when they change the target unit.
  SRoot::getSingleton().RemoveGeneratedMaterial(targetOgreMaterial.get());
  targetPass = p;
  targetTextureUnit = p->getTextureUnitState(textureUnit);
  // Blending and depth writing belong to the pass and not to the unit, so the unit copies do not
  // cover them. restoreTargetUnit puts them back.
  savedSourceBlend = targetPass->getSourceBlendFactor();
  savedDestinationBlend = targetPass->getDestBlendFactor();
  savedDepthWrite = targetPass->getDepthWriteEnabled();
  // OGRE's unit copy reaches its parent pass through its setters: both copies take the target
  // pass as parent and are never added to it.
  savedUnit = new Ogre::TextureUnitState(targetPass, *targetTextureUnit);
  // The first copy keeps the unit as it was before the widget, for Hide and the destructor. This
  // second one is what Show copies from when the widget appears again.
  widgetTextureUnit = new Ogre::TextureUnitState(targetPass, *targetTextureUnit);
  if (!hasBitmapBase()) {
    try {
      CreateTexture(true);
    } catch (...) {
      delete savedUnit;
      delete widgetTextureUnit;
      // The destructor will not run after a throw, so the material has to forget this widget here,
      // or it would keep a pointer to a dead object.
      material->SetAssociatedWidget(nullptr);
      throw;
    }
  }
}

// Sets the starting state shared by the three kinds. It reads isOverlay, so the constructors set
// that flag in their initialiser lists, before this call.
void SWidget::StandardConstructor(SScene* scene, const int& left, const int& top, const unsigned short& width,
                                  const unsigned short& height, const unsigned int& zOrder, SViewPort* viewport,
                                  const std::string& type) {
  this->type = type;
  this->left = left;
  this->top = top;
  this->width = width;
  this->height = height;
  parentScene = scene;
  this->viewport = viewport;
  leftOffset = topOffset = 0;
  // Null without a viewport, and placeRectangle then counts its width and height as 0.
  currentViewport = viewport ? viewport->GetOgreViewPortPointer() : nullptr;
  texture.reset();
  textureWidth = textureHeight = 0;
  textureRatio = 1.0f;
  resourceGroupName = GroupNameOf(type);
  compensateNPOT = topOnFocus = foreground = mouseOver = textureLoaded = transparency = false;
  mouseEnable = keyboardEnable = visible = true;
  updateOnFocusOnly = false;
  opacity = 1.0f;
  stereoMode = STEREO_NONE;
  scaleX = scaleY = 1.0f;
  this->zOrder = zOrder;
  // The Create methods start by calling their Destroy counterparts, and the constructors' handlers
  // call them too, so these pointers have to be null before anything is made.
  overlay = nullptr;
  panel = nullptr;
  rectangle = nullptr;
  rectangleNode = nullptr;
  ownMaterial.reset();
  // Overlays start out ignoring transparent pixels, with a threshold of 0.04. The other kinds
  // start with this off and a threshold of 0.
  ignoreTransparentPixels = isOverlay;
  transparentThreshold = isOverlay ? 0.04f : 0.0f;
}

SWidget::~SWidget() {
  // Deleted by the root while its script object lives, the object answers NIL from then on.
  ForgetVmObject(KQ7WIDGET, this);
  // Destroys the user before the used: the overlay shows the material, and the material shows the
  // texture. The other kinds follow the same order.
  if (isOverlay) {
    DestroyOverlay();
    DestroyMaterial();
    DestroyTexture();
    if (SWidgetManager* widgets = manager()) widgets->UpdateWidgetsZOrder();
  } else if (is2DRect) {
    Destroy2D();
    DestroyMaterial();
    DestroyTexture();
  } else {
    if (savedUnit) {
      SRoot::getSingleton().RemoveGeneratedMaterial(targetOgreMaterial.get());
      // A hidden widget has already given the unit back in Hide, so there is nothing to restore.
      if (visible) {
        restoreTargetUnit();
        SMaterial::CleanUpGeneratedTechniques(targetOgreMaterial.get());
      }
      // Both copies are deleted only after restoreTargetUnit, which reads savedUnit.
      delete savedUnit;
      delete widgetTextureUnit;
      savedUnit = widgetTextureUnit = nullptr;
    }
    DestroyTexture();
    if (targetMaterial) targetMaterial->SetAssociatedWidget(nullptr);
  }
}

// Builds the panel and the overlay that holds it. Both names come from the resource group and the
// widget's name, so two widgets of one group need different names.
void SWidget::CreateOverlay() {
  DestroyOverlay();
  Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
  panel = static_cast<Ogre::OverlayContainer*>(
      overlays.createOverlayElement("Panel", resourceGroupName + "/Overlays/Panels/" + GetName(), false));
  // Pixel metrics make the size and position set on the panel count in pixels instead of fractions
  // of the screen.
  panel->setMetricsMode(Ogre::GMM_PIXELS);
  panel->setMaterialName(ownMaterial->getName(), Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
  panel->setDimensions(width, height);
  overlay = overlays.create(resourceGroupName + "/Overlays/" + GetName());
  overlay->add2D(panel);
  // SetPosition uses both overlay and panel without testing them, so it can run only once both
  // exist.
  SetPosition(left, top);
  overlay->show();
}

void SWidget::DestroyOverlay() {
  Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
  // OGRE's overlay manager may be gone already at shutdown. The panel and overlay are then left
  // alone.
  if (!overlays) return;
  if (panel) {
    // The panel has to leave its overlay before it is destroyed, or the overlay would keep a
    // dangling pointer.
    if (overlay) overlay->remove2D(panel);
    overlays->destroyOverlayElement(panel, false);
    panel = nullptr;
  }
  if (overlay) {
    overlays->destroy(overlay);
    overlay = nullptr;
  }
}

void SWidget::Create2D() {
  Destroy2D();
  rectangle = new Ogre::Rectangle2D(true, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
  // The corners are set before the rectangle joins the scene. In a viewport too small for the
  // calculation, placement keeps the values it had.
  SetPosition(left, top);
  rectangle->setMaterial(ownMaterial);
  rectangle->setCastShadows(false);
  rectangle->setRenderQueueGroup(Ogre::RENDER_QUEUE_BACKGROUND);
  infiniteBounds(rectangle);
  rectangle->setVisibilityFlags(BACKGROUND_VISIBILITY);
  rectangleNode = parentScene->GetOgreScenePointer()->getRootSceneNode()->createChildSceneNode(
      resourceGroupName + "/Background/" + GetName(), Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
  rectangleNode->attachObject(rectangle);
  // A distance of 0 means no limit to OGRE, and a minimum pixel size of 0 turns off the size test,
  // so neither hides the background.
  rectangle->setRenderingDistance(0);
  rectangle->setRenderingMinPixelSize(0);
}

// Detaches the rectangle before deleting it, because it was made with new and the scene does not
// own it. The node goes back to the scene manager that created it.
void SWidget::Destroy2D() {
  if (!rectangle) return;
  if (rectangleNode) {
    rectangleNode->detachObject(rectangle);
    Ogre::SceneManager* scene = rectangleNode->getCreator();
    if (Ogre::SceneNode* parent = rectangleNode->getParentSceneNode()) parent->removeChild(rectangleNode);
    scene->destroySceneNode(rectangleNode);
  }
  delete rectangle;
  rectangle = nullptr;
  rectangleNode = nullptr;
}

// Places an overlay or a rectangle; on a material widget it does nothing. It works from left and
// top each time, so an offset is never added on top of an earlier one.
void SWidget::SetPosition(const int& newLeft, const int& newTop) {
  if (isOverlay) {
    left = newLeft;
    top = newTop;
    // The scale goes back to 1 while the panel is placed, so that placement records unscaled
    // values. The widget's own scale is set again at the end.
    overlay->setScale(1, 1);
    panel->_setLeft(0);
    panel->_setTop(0);
    panel->setPosition(left, top);
    if (leftOffset != 0 || topOffset != 0) {
      // The offsets are fractions of the screen, while the panel was placed in pixels. _update
      // turns the pixels into the relative position to which the offset is added. It is left out
      // while the render device is lost.
      if (!SRoot::getSingleton().isDeviceLost()) panel->_update();
      if (leftOffset != 0) panel->_setLeft(panel->_getLeft() + leftOffset);
      if (topOffset != 0) panel->_setTop(panel->_getTop() + topOffset);
    }
    // For an overlay the four values are left, width, top and height. For a rectangle the same
    // array holds left, right, top and bottom.
    placement[0] = panel->getLeft();
    placement[1] = panel->getWidth();
    placement[2] = panel->getTop();
    placement[3] = panel->getHeight();
    overlay->setScale(scaleX, scaleY);
  } else if (is2DRect) {
    left = newLeft;
    top = newTop;
    placeRectangle();
  }
}

void SWidget::placeRectangle() {
  const float vw = currentViewport ? static_cast<float>(currentViewport->getActualWidth()) : 0.0f;
  const float vh = currentViewport ? static_cast<float>(currentViewport->getActualHeight()) : 0.0f;
  // A viewport of a few pixels gives no usable scale: the last corners stay.
  if (vw > 5 || vh > 5) {
    // Turns pixels into screen coordinates from -1 to 1, with y pointing up. In a viewport of 800
    // by 600, a widget at (200, 150) of 400 by 300 pixels gets left -0.5, right 0.5, top 0.5 and
    // bottom -0.5.
    placement[0] = left * 2.0f / vw - 1.0f;
    placement[1] = placement[0] + width * 2.0f / vw;
    placement[2] = 1.0f - top * 2.0f / vh;
    placement[3] = placement[2] - height * 2.0f / vh;
  }
  // Scaling works about the centre of the view, and the offset is added afterwards without being
  // scaled. A left edge of -0.5 with scale 0.5 and offset 0.1 ends at -0.15.
  rectangle->setCorners(placement[0] * scaleX + leftOffset, placement[2] * scaleY + topOffset,
                        placement[1] * scaleX + leftOffset, placement[3] * scaleY + topOffset, false);
  infiniteBounds(rectangle);
}

SPoint<int> SWidget::GetPosition() const {
  if (!isOverlay && !is2DRect) return SPoint<int>(0, 0);
  return SPoint<int>(left, top);
}

void SWidget::Move(const SPoint<int>& delta) { SetPosition(left + delta.x, top + delta.y); }

void SWidget::SetLeftOffset(float offset) {
  leftOffset = offset;
  SetPosition(left, top);
}

void SWidget::SetTopOffset(float offset) {
  topOffset = offset;
  SetPosition(left, top);
}

// An unchanged size returns at once, without calling SetSizeImpl. Otherwise the new size is stored
// before SetSizeImpl runs, and the panel or rectangle follows after it.
void SWidget::SetSize(const unsigned short& newWidth, const unsigned short& newHeight) {
  if (newWidth == width && newHeight == height) return;
  width = newWidth;
  height = newHeight;
  SetSizeImpl(width, height);
  if (isOverlay) {
    panel->setDimensions(width, height);
    placement[1] = width;
    placement[3] = height;
  } else if (is2DRect) {
    placeRectangle();
  }
}

// OGRE scales an overlay by itself. A rectangle has the scale worked into its corners, so these
// have to be calculated again.
void SWidget::SetScale(float x, float y) {
  scaleX = x;
  scaleY = y;
  if (isOverlay) {
    overlay->setScale(x, y);
  } else if (is2DRect) {
    SetPosition(left, top);
  }
}

// Gives the position with offset and scale applied, treating the scale as shrinking or growing the
// widget about its centre. With a viewport 800 wide, left 100, width 200, scale 0.5 and offset
// 0.25, x is 100 + 100 + 50 = 250.
SPoint<int> SWidget::GetRealPixelPosition() const {
  if (!isOverlay && !is2DRect) return SPoint<int>(0, 0);
  const int vw = currentViewport ? currentViewport->getActualWidth() : 0;
  const int vh = currentViewport ? currentViewport->getActualHeight() : 0;
  const int offsetX = vw >= 2 ? static_cast<int>(vw * scaleX * leftOffset) : 1;
  const int offsetY = vh >= 2 ? static_cast<int>(vh * scaleY * topOffset) : 1;
  return SPoint<int>(left + offsetX + (width - static_cast<int>(width * scaleX)) / 2,
                     top + offsetY + (height - static_cast<int>(height * scaleY)) / 2);
}

SPoint<unsigned short> SWidget::GetRealPixelSize() const {
  if (!isOverlay && !is2DRect) return GetSize();
  // The cast cuts off fractions: a width of 101 at scale 0.5 gives 50. Material widgets report
  // their plain size.
  return SPoint<unsigned short>(static_cast<unsigned short>(width * scaleX),
                                static_cast<unsigned short>(height * scaleY));
}

// Stores the wanted order and has the manager sort the widgets again, which matters for overlays
// alone. The number that OGRE sees is set through _SetOgreOverlayZOrder, which leaves zOrder as it
// is.
void SWidget::SetZOrder(const unsigned short& value) {
  zOrder = value;
  if (isOverlay) SWidgetManager::getSingleton().UpdateWidgetsZOrder();
}

void SWidget::_SetOgreOverlayZOrder(const unsigned short& value) {
  if (overlay) overlay->setZOrder(value);
}

void SWidget::SetForeground(const bool& enable) {
  foreground = enable;
  SWidgetManager::getSingleton().UpdateWidgetsZOrder();
}

void SWidget::TakeFocus() { SWidgetManager::getSingleton().UpdateFocusedWidget(this); }

void SWidget::ReleaseFocus() {
  // Clears the focus only if this widget holds it, so that another widget does not lose it.
  if (HasFocus()) SWidgetManager::getSingleton().UpdateFocusedWidget(nullptr);
}

bool SWidget::HasFocus() const {
  SWidgetManager* widgets = manager();
  return widgets && widgets->GetFocusedWidget() == this;
}

// Keeps the ids of the pointers that are over the widget, each at most once. With pointers 0 and 1
// over it, mouseOver stays true when 0 leaves and turns false when 1 leaves too.
void SWidget::SetInputOver(int id, bool over) {
  auto it = std::find(pointersOver.begin(), pointersOver.end(), id);
  if (over && it == pointersOver.end()) pointersOver.push_back(id);
  if (!over && it != pointersOver.end()) pointersOver.erase(it);
  mouseOver = !pointersOver.empty();
}

bool SWidget::GetInputOver(int id) const {
  return std::find(pointersOver.begin(), pointersOver.end(), id) != pointersOver.end();
}

// Copies the alpha blending, the filtering and the effects, but not the texture, which Show and
// restoreTargetUnit set themselves.
void SWidget::copyUnitState(const Ogre::TextureUnitState& from) {
  const Ogre::LayerBlendModeEx& alpha = from.getAlphaBlendMode();
  targetTextureUnit->setAlphaOperation(alpha.operation, alpha.source1, alpha.source2, alpha.alphaArg1,
                                       alpha.alphaArg2, alpha.factor);
  targetTextureUnit->setTextureFiltering(from.getTextureFiltering(Ogre::FT_MIN),
                                         from.getTextureFiltering(Ogre::FT_MAG),
                                         from.getTextureFiltering(Ogre::FT_MIP));
  // Without this the effects would pile up with each change between shown and hidden.
  targetTextureUnit->removeAllEffects();
  for (const auto& effect : from.getEffects()) {
    // addEffect takes a non-const reference and fills in the effect's controller, so it gets a
    // copy and the source unit stays unchanged.
    Ogre::TextureUnitState::TextureEffect copy = effect.second;
    targetTextureUnit->addEffect(copy);
  }
}

// Both parameters are ignored, and the widget appears at once. A material widget puts its own unit
// state and texture back in place of the original ones that Hide restored.
void SWidget::Show(const bool&, const unsigned short&) {
  if (visible) return;
  visible = true;
  if (isOverlay) {
    overlay->show();
  } else if (is2DRect) {
    rectangle->setVisible(true);
  } else if (savedUnit) {
    copyUnitState(*widgetTextureUnit);
    if (widgetTextureUnit->_getTexturePtr()) {
      targetTextureUnit->setTexture(widgetTextureUnit->_getTexturePtr());
    } else {
      // The widget's unit holds no texture, so the target is blanked rather than left with the
      // original one.
      targetTextureUnit->setBlank();
    }
    ApplyMaterialParameters(targetPass, targetTextureUnit);
    SRoot::getSingleton().RemoveGeneratedMaterial(targetOgreMaterial.get());
  }
  if (HasFocus()) SWidgetManager::getSingleton().UpdateFocusedWidget(nullptr);
}

// Gives the target unit and its pass the state they had before the widget. Hide uses it, and so
// does the destructor for a widget that is still visible.
void SWidget::restoreTargetUnit() {
  copyUnitState(*savedUnit);
  targetPass->setSceneBlending(savedSourceBlend, savedDestinationBlend);
  targetPass->setDepthWriteEnabled(savedDepthWrite);
  // A texture that left OGRE's manager since it was saved (one its script object or another widget
  // made, deleted before this widget) is looked up again by its name: the saved one would be loaded
  // through the loader that went with its maker.
  const std::string savedName = savedUnit->getTextureName();
  const bool savedGone = !savedName.empty() && !Ogre::TextureManager::getSingleton().resourceExists(savedName);
  try {
    if (savedGone) {
      targetTextureUnit->setTextureName(savedName);
    } else if (savedUnit->_getTexturePtr()) {
      targetTextureUnit->setTexture(savedUnit->_getTexturePtr());
    } else if (!savedName.empty()) {
      targetTextureUnit->setTextureName(savedName);
    } else {
      targetTextureUnit->setBlank();
    }
  } catch (const Ogre::Exception&) {
    targetTextureUnit->setTextureName("blackpix.jpg");
  }
}

void SWidget::Hide(const bool&, const unsigned short&) {
  if (!visible) return;
  if (isOverlay) {
    overlay->hide();
  } else if (is2DRect) {
    rectangle->setVisible(false);
  } else if (savedUnit) {
    restoreTargetUnit();
    SRoot::getSingleton().RemoveGeneratedMaterial(targetOgreMaterial.get());
  }
  // Set last, so an exception on the way leaves the widget marked as visible and a later Hide or
  // the destructor tries the restoration again.
  visible = false;
}

void SWidget::SetKeyboardEnable(const bool& enable) {
  keyboardEnable = enable;
  SetKeyboardEnableImpl(keyboardEnable);
}

void SWidget::SetMouseEnable(const bool& enable) {
  mouseEnable = enable;
  SetMouseEnableImpl(mouseEnable);
}

void SWidget::SetIgnoreTransparentPixels(const bool& enable, const float& threshold) {
  ignoreTransparentPixels = enable;
  transparentThreshold = threshold;
}

// Shows one eye's part of the texture on the panel or the rectangle. stereoMode indexes the table
// directly, so both callers check its range first. A material widget has neither object and is not
// changed.
void SWidget::showTextureWindow(bool leftEye) {
  // Each mode's two windows, (u0, v0, u1, v1): left eye then right eye.
  static const float WINDOWS[4][2][4] = {
      {{0, 0, 1, 1}, {0, 0, 1, 1}},
      {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}},
      {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}},
      {{0, 0.5f, 1, 1}, {0, 0, 1, 0.5f}},
  };
  const float* w = WINDOWS[stereoMode][leftEye ? 0 : 1];
  if (panel) static_cast<Ogre::PanelOverlayElement*>(panel)->setUV(w[0], w[1], w[2], w[3]);
  if (rectangle) {
    // The corners go top left, bottom left, top right, bottom right. The left eye in row 1 gets
    // (0, 0), (0, 1), (0.5, 0) and (0.5, 1), the left half of the texture.
    rectangle->setUVs(Ogre::Vector2(w[0], w[1]), Ogre::Vector2(w[0], w[3]), Ogre::Vector2(w[2], w[1]),
                      Ogre::Vector2(w[2], w[3]));
  }
}

void SWidget::SetStereo(StereoMode mode) {
  if (mode == stereoMode) return;
  stereoMode = mode;
  if (mode == STEREO_NONE) {
    if (panel) static_cast<Ogre::PanelOverlayElement*>(panel)->setUV(0, 0, 1, 1);
    if (rectangle) rectangle->setDefaultUVs();
  } else if (mode >= STEREO_SIDE_BY_SIDE && mode <= STEREO_BOTTOM_TOP) {
    // The left eye's part is shown from the start and stays until SetStereoEye chooses the other.
    showTextureWindow(true);
  }
}

void SWidget::SetStereoEye(bool leftEye) {
  // Outside the stereo modes the whole texture stays visible, so this can be called for each eye
  // without asking for the mode first.
  if (stereoMode >= STEREO_SIDE_BY_SIDE && stereoMode <= STEREO_BOTTOM_TOP) showTextureWindow(leftEye);
}

}  // namespace KQ7

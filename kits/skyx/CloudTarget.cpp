// A camera's half-resolution picture of the volumetric clouds (see CloudTarget.h).
#include "CloudTarget.h"

#include <algorithm>

#include <OgreDepthBuffer.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreTextureManager.h>

namespace SkyX {
namespace VClouds {

// Keeps one render texture at half a viewport's size and redraws it on request. draw() works out
// the size, has make() build the texture when there is none or the size changed, and then renders
// it at once. The texture is registered with the texture manager under a fixed name, so it is
// removed there explicitly, both here and before a rebuild.
CloudTarget::~CloudTarget() {
  if (texture) Ogre::TextureManager::getSingleton().remove(texture);
}

void CloudTarget::make(Ogre::Camera* mirror, unsigned width, unsigned height) {
  // The old texture leaves the manager first, since the new one takes the same name and group.
  if (texture) Ogre::TextureManager::getSingleton().remove(texture);
  texture = Ogre::TextureManager::getSingleton().createManual(name, group, Ogre::TEX_TYPE_2D, width, height, 0,
                                                              Ogre::PF_BYTE_RGBA, Ogre::TU_RENDERTARGET);
  Ogre::RenderTexture* target = texture->getBuffer()->getRenderTarget();
  // Drawn only by draw(), from inside the frame of the viewport that shows it.
  target->setAutoUpdated(false);
  target->setDepthBufferPool(Ogre::DepthBuffer::POOL_NO_DEPTH);
  Ogre::Viewport* viewport = target->addViewport(mirror);
  // The alpha is zero as well, so pixels no cloud covers stay fully transparent.
  viewport->setBackgroundColour(Ogre::ColourValue::ZERO);
  viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR);
  viewport->setOverlaysEnabled(false);
  viewport->setShadowsEnabled(false);
  viewport->setSkiesEnabled(false);
}

void CloudTarget::draw(Ogre::Camera* mirror, const Ogre::Viewport* shownIn) {
  // Odd sizes round up, 1921 giving 961, and a viewport of no size still gets one pixel, as a
  // texture cannot be empty.
  const unsigned width = static_cast<unsigned>(std::max(1, (shownIn->getActualWidth() + 1) / 2));
  const unsigned height = static_cast<unsigned>(std::max(1, (shownIn->getActualHeight() + 1) / 2));
  // The camera is bound to the target only when the texture is made, so later calls have to pass
  // the same `mirror`.
  if (!texture || texture->getWidth() != width || texture->getHeight() != height) make(mirror, width, height);
  texture->getBuffer()->getRenderTarget()->update(false);
}

}  // namespace VClouds
}  // namespace SkyX

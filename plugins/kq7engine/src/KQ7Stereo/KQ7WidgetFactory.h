// The base of the widget factories (KQ7::SWidgetFactory): one per widget type, registered with the
// widget manager, which creates and deletes every widget through it. The factory keeps the OGRE
// resource group "KQ7/Internal/Widgets/<type>" while it lives.
#pragma once

#include <string>

namespace KQ7 {

// Gives callers one non-virtual interface for making and deleting widgets, while derived factories
// supply the concrete objects. Each public call passes its arguments unchanged to a protected
// virtual of the same shape, and the argument list alone picks the kind of widget: overlay,
// background or material.
class SScene;
class SViewPort;
class SMaterial;
class SWidget;

class SWidgetFactory {
 public:
  // Makes the resource group unless it exists, so the type "BitmapWidget" yields
  // "KQ7/Internal/Widgets/BitmapWidget".
  explicit SWidgetFactory(const std::string& type);
  // Virtual, so deleting a derived factory through this base also runs the derived destructor.
  virtual ~SWidgetFactory();
  std::string GetType() const { return type; }

  SWidget* CreateWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                        const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                        const unsigned int& zOrder) {
    return CreateWidgetImpl(scene, name, left, top, width, height, viewport, zOrder);
  }
  // Leaving out the stacking order selects a background widget, not an overlay with order 0.
  SWidget* CreateWidget(SScene* scene, const std::string& name, const int& left, const int& top,
                        const unsigned short& width, const unsigned short& height, SViewPort* viewport) {
    return CreateWidgetImpl(scene, name, left, top, width, height, viewport);
  }
  SWidget* CreateWidget(SScene* scene, const std::string& name, const unsigned short& width,
                        const unsigned short& height, SMaterial* material, const unsigned short& technique,
                        const unsigned short& pass, const unsigned short& textureUnit) {
    return CreateWidgetImpl(scene, name, width, height, material, technique, pass, textureUnit);
  }
  // The derived factory frees the widget, so its way of deleting must match its way of allocating.
  void DeleteWidget(SWidget* widget) { DeleteWidgetImpl(widget); }

 protected:
  // A concrete factory must override all three overloads or it stays abstract; the separate Impl
  // name keeps those overrides from hiding the public calls.
  virtual SWidget* CreateWidgetImpl(SScene* scene, const std::string& name, const int& left, const int& top,
                                    const unsigned short& width, const unsigned short& height, SViewPort* viewport,
                                    const unsigned int& zOrder) = 0;
  virtual SWidget* CreateWidgetImpl(SScene* scene, const std::string& name, const int& left, const int& top,
                                    const unsigned short& width, const unsigned short& height,
                                    SViewPort* viewport) = 0;
  virtual SWidget* CreateWidgetImpl(SScene* scene, const std::string& name, const unsigned short& width,
                                    const unsigned short& height, SMaterial* material,
                                    const unsigned short& technique, const unsigned short& pass,
                                    const unsigned short& textureUnit) = 0;
  virtual void DeleteWidgetImpl(SWidget* widget) = 0;

 private:
  // Must keep its value after construction: the destructor rebuilds the group name from it to find
  // what to destroy.
  std::string type;
};

}  // namespace KQ7

// The singleton slot of the resource loader (see KQ7ResourceLoader.h).
#include "KQ7ResourceLoader.h"

template <>
KQ7::SResourceLoader* Ogre::Singleton<KQ7::SResourceLoader>::msSingleton = nullptr;

// Objects of registered native types. Until object types are registered the handler maps are empty,
// so there is nothing to drop or rebuild around a collection.
#include "objects.h"

void OBJclearHandlerMap() {}
void OBJrebuildHandlerMap(Mmachine*) {}
void OBJfindFloatBmp(Mmachine*) {}

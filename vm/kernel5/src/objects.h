// Objects of registered native types: the handler maps that the collector keeps in step with the heap.
#pragma once

struct Mmachine;

// The maps hold heap indexes: they are dropped before a collection moves blocks and rebuilt after.
void OBJclearHandlerMap();
void OBJrebuildHandlerMap(Mmachine* m);
// Called between the two marking passes; bitmaps need nothing kept alive there.
void OBJfindFloatBmp(Mmachine* m);

// The object type registry: native packages register their object types here at load time, and
// every object operation reads the reflex count, destroy callback and name of its type.
#include <cstdio>
#include <cstring>

#include "objects_internal.h"

int nbreflex[OBJ_MAX_TYPES];
int recreflex[OBJ_MAX_TYPES];
ObjDestroyCallback cbdestroy[OBJ_MAX_TYPES];
char stringobj[OBJ_MAX_TYPES][OBJ_TYPE_NAME_SIZE];
int nexttypobj = OBJ_FIRST_TYPE;

int OBJinit() {
  nexttypobj = OBJ_FIRST_TYPE;
  memset(nbreflex, 0, sizeof nbreflex);
  memset(recreflex, 0, sizeof recreflex);
  memset(cbdestroy, 0, sizeof cbdestroy);
  memset(stringobj, 0, sizeof stringobj);
  OBJresetEvents();
  OBJclearHandlerMap();
  return 0;
}

int OBJregister(int reflexCount, int destroyAlsoInMode0, ObjDestroyCallback destroy, const char* name) {
  if (nexttypobj >= OBJ_MAX_TYPES) return -1;
  int type = nexttypobj++;
  // A negative count would make records shorter than their fixed fields.
  nbreflex[type] = reflexCount > 0 ? reflexCount : 0;
  recreflex[type] = destroyAlsoInMode0;
  cbdestroy[type] = destroy;
  // Longer names are cut to the slot, so lookups by the cut name still find the type.
  snprintf(stringobj[type], OBJ_TYPE_NAME_SIZE, "%s", name ? name : "");
  return type;
}

int OBJtypebyname(const char* name) {
  if (!name) return -1;
  for (int type = nexttypobj - 1; type >= 0; type--) {
    if (strcmp(stringobj[type], name) == 0) return type;
  }
  return -1;
}

const char* OBJtypeFromInt(int type) { return OBJvalidType(type) ? stringobj[type] : ""; }

int OBJnbreflexByType(int type) { return OBJvalidType(type) ? nbreflex[type] : 0; }

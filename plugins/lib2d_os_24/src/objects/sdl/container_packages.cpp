// ZELMloadlib2d, which ZELMload2D runs to register the object types and tables of the container and
// component packages (version 1.7); their rows are in container_packages.txt.
#include "more_packages.h"

namespace {

int destroyNothing(Mmachine*, intptr_t, int32_t) { return 0; }

struct ComponentType {
  const char* name;
  int reflexes;
};
const ComponentType componentTypes[] = {
    {"ObjContainer", 14}, {"ObjNode", 0},  {"CompBitmap", 0}, {"CompRollOver", 6}, {"CompCheck", 0},  {"CompText", 0},
    {"CompSlideBar", 0},  {"CompList", 0}, {"CompCombo", 0},  {"CompTree", 0},     {"CompSizeBar", 0},
};

struct ComponentPackage {
  const char* name;
  const NativeDefinition* rows;
  const int* count;
};
const ComponentPackage componentPackages[] = {
    {"lib2dContainer.pkg-1.7", lib2d_container, &lib2d_container_count},
    {"lib2dNode.pkg-1.7", lib2d_node, &lib2d_node_count},
    {"lib2dCBitmap.pkg-1.7", lib2d_cbitmap, &lib2d_cbitmap_count},
    {"lib2dCRollOver.pkg-1.7", lib2d_crollover, &lib2d_crollover_count},
    {"lib2dCCheck.pkg-1.7", lib2d_ccheck, &lib2d_ccheck_count},
    {"lib2dCText.pkg-1.7", lib2d_ctext, &lib2d_ctext_count},
    {"lib2dCSlideBar.pkg-1.7", lib2d_cslidebar, &lib2d_cslidebar_count},
    {"lib2dCList.pkg-1.7", lib2d_clist, &lib2d_clist_count},
    {"lib2dCCombo.pkg-1.7", lib2d_ccombo, &lib2d_ccombo_count},
    {"lib2dCTree.pkg-1.7", lib2d_ctree, &lib2d_ctree_count},
    {"lib2dCSizeBar.pkg-1.7", lib2d_csizebar, &lib2d_csizebar_count},
    {"lib2dCLink.pkg-1.7", lib2d_clink, &lib2d_clink_count},
};

}  // namespace

// The type numbers are not kept: no native of these packages makes an object.
int ZELMloadlib2d(Mmachine* m) {
  for (const ComponentType& t : componentTypes) ww->OBJregister(t.reflexes, 0, destroyNothing, t.name);
  for (const ComponentPackage& p : componentPackages) {
    if (int k = ww->PKhardpak2(m, p.name, *p.count, p.rows)) return k;
  }
  return 0;
}

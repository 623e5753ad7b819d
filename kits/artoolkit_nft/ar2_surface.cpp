// Making and freeing surface sets, for the training and the data-set reader alike.
#include "ar2_surface.h"

#include <cstdlib>

// Builds a one-surface set from an image pyramid and a feature set, and later frees the set
// together with both. They change hands only on success, so a null return leaves them with the
// caller.
AR2SurfaceSetT* ar2CreateSurfaceSet(AR2ImageSetT* imageSet, AR2FeatureSetT* featureSet) {
  if (!imageSet || !featureSet) return nullptr;
  AR2SurfaceSetT* set = static_cast<AR2SurfaceSetT*>(calloc(1, sizeof(AR2SurfaceSetT)));
  AR2SurfaceT* surface = set ? static_cast<AR2SurfaceT*>(calloc(1, sizeof(AR2SurfaceT))) : nullptr;
  if (!surface) {
    // Covers either allocation failing, since free accepts null.
    free(set);
    arLog(nullptr, AR_LOG_LEVEL_ERROR, "Out of memory!!\n");
    return nullptr;
  }
  surface->imageSet = imageSet;
  surface->featureSet = featureSet;
  // calloc left the pose all zero; the diagonal ones make it an identity.
  for (int i = 0; i < 3; i++) surface->trans[i][i] = 1;
  arUtilMatInvf(surface->trans, surface->itrans);
  set->surface = surface;
  set->num = 1;
  set->contNum = 0;
  return set;
}

int ar2FreeSurfaceSet(AR2SurfaceSetT** set) {
  if (!set) return -1;
  if (*set) {
    // The contents go first, being reachable only through the array freed next.
    for (int i = 0; i < (*set)->num; i++) {
      ar2FreeImageSet(&(*set)->surface[i].imageSet);
      ar2FreeFeatureSet(&(*set)->surface[i].featureSet);
    }
    free((*set)->surface);
    free(*set);
    *set = nullptr;
  }
  return 0;
}

// Binders: each gives an engine object its VM object, a child of its owner's VM object, with the
// channel value given. The scene, object, material and physics natives of the binding packages call
// them. Each answers OBJcreate's answer (0 with the new object on the stack), or -1 with NIL there
// when the handle block cannot be made.
#pragma once

#include <cstdint>

#include "plugin_kernel.h"

namespace KQ7 {

class SScene;
class SNode;
class STerrain;
class SAnim;
class SAnimTrack;
class SMaterial;
class STexture;
class SMaterialID;
class SMaterialPair;
class SPhysicContraint;
class SWidget;

// A failed node or terrain binding deletes the engine object through its scene.
int createObject(Mmachine* m, int32_t channel, SNode* node, SScene* scene);
int createTerrain(Mmachine* m, int32_t channel, STerrain* terrain, SScene* scene);
int createBone(Mmachine* m, int32_t channel, SNode* bone, SScene* scene, SNode* parent);
int createBody(Mmachine* m, int32_t channel, SNode* node);
// A constraint with neither parent nor son body gets no VM object: NIL is left, 0 answered.
int createPhysicContraint(Mmachine* m, int32_t channel, SPhysicContraint* constraint);
int createAnim(Mmachine* m, int32_t channel, SAnim* animation, SNode* node);
int createAnimTrack(Mmachine* m, int32_t channel, SAnimTrack* track, SAnim* animation);
int createMaterial(Mmachine* m, int32_t channel, SMaterial* material, SScene* scene);
int createTexture(Mmachine* m, int32_t channel, STexture* texture, SScene* scene);
int createMaterialID(Mmachine* m, int32_t channel, SMaterialID* material, SScene* scene);
int createMaterialPair(Mmachine* m, int32_t channel, SMaterialPair* pair, SScene* scene);
// A widget's object under its viewport's or material's object; a failed binding deletes the widget.
int createWidget(Mmachine* m, int32_t channel, SWidget* widget, int parentType, const void* parent);
// The material's VM object: the one it has, a new one, or NIL for a null material.
int createOrRetrieveZelmMaterialAndSendToVM(Mmachine* m, int32_t channel, SScene* scene, SMaterial* material);

}  // namespace KQ7

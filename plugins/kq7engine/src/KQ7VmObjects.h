// The engine's object types as the kernel numbers them, and how engine code lets go of the VM
// object of an engine object it deletes. The plugin entry registers the types (KQ7ObjectTypes.cpp).
#pragma once

namespace KQ7 {

// Object type numbers; -1 until registered.
extern int KQ7SCENETYPE;
extern int KQ7OBJTYPE;
extern int KQ7TERRAINTYPE;
extern int KQ7ANIM;
extern int KQ7ANIMTRACK;
extern int KQ7MATERIAL;
extern int KQ7TEXTURE;
extern int KQ7VPTYPE;
extern int KQ7PHYSICSMATERIALTYPE;
extern int KQ7PHYSICSMATERIALPAIR;
extern int KQ7PHYSICBODY;
extern int KQ7PHYSICCONTRAINT;
extern int KQ7WIDGET;
extern int KQ7BUFFER;

// Clears the handle block of the VM object of that type designating `object`, when there is one,
// so that natives given it answer NIL and its destroy callback does nothing. Engine code calls it
// wherever it deletes an object of a bound type on its own.
void ForgetVmObject(int type, const void* object);

}  // namespace KQ7

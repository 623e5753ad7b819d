// The argument readings and answers that every binding package's natives share, over the support
// library's handle blocks and stack builders: handles, the NIL rules, floats, flags, texts, paths,
// and results built on the stack. The natives of the scene, maths and object packages call them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <OgreMatrix4.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "KQ7Natives.h"
#include "plugin_kernel.h"
#include "value_builders.h"

namespace KQ7 {

class SScene;

// The engine object behind an object argument: null for NIL, for a destroyed object (its block was
// cleared) and for any word that is no engine object of that class (a string, a tuple, a function
// record, an integer, another plugin's object), which is never read as one and logs
// "<native> : bad object\n" at level 2. Every object is pushed as the class its natives read it as
// (the binders push a node of any kind as an SNode). `native` is the function that asks, which for
// a native's own body is the native; the helpers that read arguments for natives take the same
// default and hand it on, so that the line names the native the script called.
template <typename T>
T* handleArg(Mmachine* m, int32_t value, const char* native = __builtin_FUNCTION()) {
  return zelm::objectArg<T>(m, value, native);
}

// The name `rows` registers `native` under, for the natives that one template serves under several
// names; "?" when no row names it.
const char* rowNameOf(const NativeDefinition* rows, size_t count, NativeFunction native);

// The script value of the object of that type bound to the engine object, and the channel its
// record holds; NIL when the engine object has no object (or its block designates another).
int32_t objectValueOf(Mmachine* m, int type, const void* object);
int32_t objectChannelOf(Mmachine* m, int type, const void* object);
// The scene argument when it is alive and has its object, with the channel that object's record
// holds; null otherwise.
SScene* boundSceneArg(Mmachine* m, int32_t value, int32_t& channel, const char* native = __builtin_FUNCTION());

// A float argument: NIL gives `fallback`; NaN and a zero of either sign read as +0.0.
float readFloat(int32_t value, float fallback = 0.0f);
// A float argument that must be given: false for NIL, else `out` read as readFloat reads it.
bool readFloatArg(int32_t value, float& out);
// Vectors cross as [x y z] and quaternions as [x y z w] float tuples. False for NIL, a value that is
// no tuple of that size, or a NIL component, unless `nilAsZero`, where a NIL component reads as 0.
bool readVector(Mmachine* m, int32_t value, Ogre::Vector3& out, bool nilAsZero = false);
bool readQuaternion(Mmachine* m, int32_t value, Ogre::Quaternion& out);
// The first `count` floats of a tuple into `out`, under the same rules as the vectors.
bool readFloats(Mmachine* m, int32_t value, int count, float* out, bool nilAsZero = false);
// A tuple's field, or NIL when the value is no tuple that long.
int32_t fieldOf(Mmachine* m, int32_t tuple, int field);
// Walks a script list ([element next] cells) and hands each element to `visit`, NIL ones included.
// A list made circular by a script ends after a million cells, with a log line naming `native`.
void forEachListElement(Mmachine* m, int32_t list, const char* native, const std::function<void(int32_t)>& visit);
// A float result: 0.0 is the integer 0, NaN is NIL, anything else its bits with bit 0 cleared.
int32_t floatAnswer(float value);

// Natives that change what the running frame draws wait for its end: true, with the native's
// refusal logged at level 2, while the engine renders a frame.
bool refusedWhileRendering(const char* native);
// An integer argument: NIL (or a value that is no integer) gives `fallback`.
int intArg(int32_t value, int fallback = -1);

// The three flag rules; NIL is false under each. Flag results are 1 or 0.
bool flagIsOne(int32_t value);
bool flagNonZero(int32_t value);
bool flagPositive(int32_t value);
inline int32_t flagAnswer(bool flag) { return ITOO(flag ? 1 : 0); }

// A text argument; false for NIL or a value that is no string.
inline bool textArg(Mmachine* m, int32_t value, std::string& out) { return zelm::stringArg(m, value, out); }
// The root folders of the machine's partitions, in the machine's order, with forward slashes.
std::vector<std::string> partitionRoots();
// Why a folder named below a partition's root may not be used: a ".." step, or a backslash, which
// the machine reads as a separator; null when it may.
const char* directoryRefusal(const std::string& directory);
// The resource locations a directory names, in the partitions' order: a relative directory below
// every partition's root, an absolute one once; each resolved as far as it exists (ResourceLocation).
// False, with one line naming the native and the reason, when any of them is refused: a ".." step,
// a backslash, a place outside the partitions or a link that leads out of them.
bool partitionLocations(const char* native, const std::string& directory, std::vector<std::string>& out);
// A name argument as the engine takes it: every "\" turned into "/". False as for texts.
bool slashedArg(Mmachine* m, int32_t value, std::string& out);
// A file argument (a P value holds the file's path on disk) as the engine's partition archive takes
// it: slashed, and relative to the partition whose root begins it (the first in the machine's
// order, letter case aside), since the archive resolves relative names only. False as for texts.
bool pathArg(Mmachine* m, int32_t value, std::string& out);

// A result built on the stack (a tuple, a list, a new object): `push` leaves one value on top, which
// then takes the place of the native's `arity` arguments; a failed push (its code is answered)
// leaves NIL there. Lists come from zelm::pushList, whose empty list is NIL.
int leavePushed(Mmachine* m, int arity, const std::function<int()>& push);
// Pushes a tuple of floats (each as `floatAnswer` writes it), or a vector's. 0 or -1.
int pushFloats(Mmachine* m, std::initializer_list<float> values);
inline int pushVector(Mmachine* m, const Ogre::Vector3& v) { return pushFloats(m, {v.x, v.y, v.z}); }
// Float, vector and quaternion tuples as a native's result in place of its `arity` (at least 1) arguments: 0, or -1
// with NIL there when the tuple cannot be allocated.
int leaveFloats(Mmachine* m, int arity, std::initializer_list<float> values);
inline int leaveVector(Mmachine* m, int arity, const Ogre::Vector3& v) { return leaveFloats(m, arity, {v.x, v.y, v.z}); }
int leaveFloats(Mmachine* m, int arity, const float* values, size_t count);
// A 4x4 matrix as 16 floats row by row, or as a tuple of four row tuples; 0, or -1 with NIL there.
int leaveMatrix(Mmachine* m, int arity, const Ogre::Matrix4& matrix);
int leaveMatrixRows(Mmachine* m, int arity, const Ogre::Matrix4& matrix);
// A matrix of four row tuples: a NIL row reads as four zeros, a component as readFloat reads it.
// False for a value that is no tuple of four rows of four.
bool readMatrixRows(Mmachine* m, int32_t value, Ogre::Matrix4& out);
inline int leaveQuaternion(Mmachine* m, int arity, const Ogre::Quaternion& q) {
  return leaveFloats(m, arity, {q.x, q.y, q.z, q.w});
}

}  // namespace KQ7

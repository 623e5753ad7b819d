// The model importer's calls of Assimp, taken from libassimp at their first call: the library and
// the Draco and minizip libraries it needs were a sixth of the dynamic loader's work at every start,
// also of a program that never reads a model. Defined under Assimp's own names and declarations
// (the members by their mangled names); without the library a read fails with the reason, as a
// model Assimp cannot read does. The test programs link the library itself.
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cstring>
#include <new>
#include <type_traits>

#include "kits/lazy_library/lazy_library.h"

namespace {

const char* const MISSING = ZELM_ASSIMP_SONAME " cannot be loaded";

template <typename Function>
Function* assimpFunction(const char* mangled) {
  return reinterpret_cast<Function*>(lazyLibrarySymbol(ZELM_ASSIMP_SONAME, mangled));
}

}  // namespace

namespace Assimp {

// The library builds the importer's private part. Without the library there is none, and every call
// below answers as a failed one without touching it.
Importer::Importer() {
  static const auto construct = assimpFunction<void(Importer*)>("_ZN6Assimp8ImporterC1Ev");
  if (construct) construct(this);
}

Importer::~Importer() {
  static const auto destroy = assimpFunction<void(Importer*)>("_ZN6Assimp8ImporterD1Ev");
  if (destroy) destroy(this);
}

const aiScene* Importer::ReadFile(const char* file, unsigned int flags) {
  static const auto f = assimpFunction<const aiScene*(Importer*, const char*, unsigned int)>("_ZN6Assimp8Importer8ReadFileEPKcj");
  return f ? f(this, file, flags) : nullptr;
}

const aiScene* Importer::ApplyPostProcessing(unsigned int flags) {
  static const auto f = assimpFunction<const aiScene*(Importer*, unsigned int)>("_ZN6Assimp8Importer19ApplyPostProcessingEj");
  return f ? f(this, flags) : nullptr;
}

void Importer::FreeScene() {
  static const auto f = assimpFunction<void(Importer*)>("_ZN6Assimp8Importer9FreeSceneEv");
  if (f) f(this);
}

const char* Importer::GetErrorString() const {
  static const auto f = assimpFunction<const char*(const Importer*)>("_ZNK6Assimp8Importer14GetErrorStringEv");
  return f ? f(this) : MISSING;
}

const aiScene* Importer::GetScene() const {
  static const auto f = assimpFunction<const aiScene*(const Importer*)>("_ZNK6Assimp8Importer8GetSceneEv");
  return f ? f(this) : nullptr;
}

bool Importer::SetPropertyInteger(const char* name, int value) {
  static const auto f = assimpFunction<bool(Importer*, const char*, int)>("_ZN6Assimp8Importer18SetPropertyIntegerEPKci");
  return f ? f(this, name, value) : false;
}

bool Importer::SetPropertyFloat(const char* name, ai_real value) {
  static const auto f = assimpFunction<bool(Importer*, const char*, ai_real)>("_ZN6Assimp8Importer16SetPropertyFloatEPKcf");
  return f ? f(this, name, value) : false;
}

void Importer::SetIOHandler(IOSystem* files) {
  static const auto f = assimpFunction<void(Importer*, IOSystem*)>("_ZN6Assimp8Importer12SetIOHandlerEPNS_8IOSystemE");
  if (f) f(this, files);
}

void Importer::SetProgressHandler(ProgressHandler* handler) {
  static const auto f =
      assimpFunction<void(Importer*, ProgressHandler*)>("_ZN6Assimp8Importer18SetProgressHandlerEPNS_15ProgressHandlerE");
  if (f) f(this, handler);
}

size_t Importer::GetImporterCount() const {
  static const auto f = assimpFunction<size_t(const Importer*)>("_ZNK6Assimp8Importer16GetImporterCountEv");
  return f ? f(this) : 0;
}

BaseImporter* Importer::GetImporter(size_t index) const {
  // size_t is mangled as the type it stands for: unsigned long on x86-64, unsigned int on i386.
  static const auto f = assimpFunction<BaseImporter*(const Importer*, size_t)>(
      std::is_same<size_t, unsigned long>::value ? "_ZNK6Assimp8Importer11GetImporterEm"
                                                 : "_ZNK6Assimp8Importer11GetImporterEj");
  return f ? f(this, index) : nullptr;
}

aiReturn Importer::UnregisterLoader(BaseImporter* loader) {
  static const auto f = assimpFunction<aiReturn(Importer*, BaseImporter*)>(
      "_ZN6Assimp8Importer16UnregisterLoaderEPNS_12BaseImporterE");
  return f ? f(this, loader) : aiReturn_FAILURE;
}

// The file system the importer reads through is the engine's; only the library calls these two.
bool IOSystem::ComparePaths(const char* one, const char* second) const {
  static const auto f = assimpFunction<bool(const IOSystem*, const char*, const char*)>(
      "_ZNK6Assimp8IOSystem12ComparePathsEPKcS2_");
  return f ? f(this, one, second) : !strcmp(one, second);
}

const std::string& IOSystem::CurrentDirectory() const {
  static const auto f = assimpFunction<const std::string&(const IOSystem*)>("_ZNK6Assimp8IOSystem16CurrentDirectoryB5cxx11Ev");
  static const std::string none;
  return f ? f(this) : none;
}

// The library's heap is the program's on this system: its streams and file systems are allocated
// as any object, without opening the library.
void* Intern::AllocateFromAssimpHeap::operator new(size_t bytes) { return ::operator new(bytes); }
void Intern::AllocateFromAssimpHeap::operator delete(void* data) { ::operator delete(data); }

}  // namespace Assimp

// Nodes exist only in a scene the library read.
aiNode* aiNode::FindNode(const char* name) {
  static const auto f = assimpFunction<aiNode*(aiNode*, const char*)>("_ZN6aiNode8FindNodeEPKc");
  return f(this, name);
}

const aiNode* aiNode::FindNode(const char* name) const {
  static const auto f = assimpFunction<const aiNode*(const aiNode*, const char*)>("_ZNK6aiNode8FindNodeEPKc");
  return f(this, name);
}

#define ASSIMP_FORWARD(...) LAZY_FORWARD(ZELM_ASSIMP_SONAME, __VA_ARGS__)

extern "C" {

ASSIMP_FORWARD(aiReturn, aiGetMaterialFloatArray,
               (const aiMaterial* material, const char* key, unsigned int type, unsigned int index, ai_real* out,
                unsigned int* max),
               (material, key, type, index, out, max), aiReturn_FAILURE)
ASSIMP_FORWARD(aiReturn, aiGetMaterialIntegerArray,
               (const aiMaterial* material, const char* key, unsigned int type, unsigned int index, int* out,
                unsigned int* max),
               (material, key, type, index, out, max), aiReturn_FAILURE)
ASSIMP_FORWARD(aiReturn, aiGetMaterialColor,
               (const aiMaterial* material, const char* key, unsigned int type, unsigned int index, aiColor4D* out),
               (material, key, type, index, out), aiReturn_FAILURE)
ASSIMP_FORWARD(aiReturn, aiGetMaterialString,
               (const aiMaterial* material, const char* key, unsigned int type, unsigned int index, aiString* out),
               (material, key, type, index, out), aiReturn_FAILURE)
ASSIMP_FORWARD(unsigned int, aiGetMaterialTextureCount, (const aiMaterial* material, aiTextureType type),
               (material, type), 0)
ASSIMP_FORWARD(aiReturn, aiGetMaterialTexture,
               (const aiMaterial* material, aiTextureType type, unsigned int index, aiString* path,
                aiTextureMapping* mapping, unsigned int* uvIndex, ai_real* blend, aiTextureOp* op,
                aiTextureMapMode* mapMode, unsigned int* flags),
               (material, type, index, path, mapping, uvIndex, blend, op, mapMode, flags), aiReturn_FAILURE)

}  // extern "C"

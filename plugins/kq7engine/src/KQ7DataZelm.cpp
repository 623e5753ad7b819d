// User data of engine objects (see KQ7DataZelm.h).
#include "KQ7DataZelm.h"

namespace KQ7 {

// Returned by reference for keys that are not found, so callers always get a valid object.
const SAny SUserObjectBindings::msEmptyAny;

SUserObjectBindings::~SUserObjectBindings() { Clear(); }

// Creates the storage on first use, even when called from a getter.
SUserObjectBindings::Attributes& SUserObjectBindings::attributesMade() const {
  if (!attributes) attributes = new Attributes();
  return *attributes;
}

void SUserObjectBindings::SetUserAny(const SAny& any) { attributesMade().keylessAny = any; }

const SAny& SUserObjectBindings::GetUserAny() const { return attributesMade().keylessAny; }

// The map is made with the first keyed value; an existing key is overwritten.
void SUserObjectBindings::SetUserAny(const std::string& key, const SAny& any) {
  Attributes& a = attributesMade();
  if (!a.userAnys) a.userAnys = new std::unordered_map<std::string, SAny>();
  (*a.userAnys)[key] = any;
}

// The reference holds until the key is erased or Clear() runs.
const SAny& SUserObjectBindings::GetUserAny(const std::string& key) const {
  Attributes& a = attributesMade();
  if (!a.userAnys) return msEmptyAny;
  auto it = a.userAnys->find(key);
  return it == a.userAnys->end() ? msEmptyAny : it->second;
}

void SUserObjectBindings::EraseUserAny(const std::string& key) {
  if (attributes && attributes->userAnys) attributes->userAnys->erase(key);
}

void SUserObjectBindings::Clear() const {
  if (!attributes) return;
  // The map goes first, as its pointer lives in the attributes. Resetting to null allows repeated
  // calls and later reuse.
  delete attributes->userAnys;
  delete attributes;
  attributes = nullptr;
}

}  // namespace KQ7

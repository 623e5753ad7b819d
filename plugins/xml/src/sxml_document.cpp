// SXml (see sxml_document.h). Only the VM thread makes, finds and frees documents.
#include "sxml_document.h"

#include <vector>

namespace {

// Serials start at 1 and only count up, so a serial kept from a deleted document finds nothing
// instead of a later document.
uint64_t nextDocument = 1;
std::unordered_map<uint64_t, SXml*> documents;

}  // namespace

SXml::SXml() : serial_(nextDocument++) { documents[serial_] = this; }

SXml::~SXml() { documents.erase(serial_); }

SXml* SXml::find(uint64_t serial) {
  auto found = documents.find(serial);
  return found == documents.end() ? nullptr : found->second;
}

// emplace leaves an existing entry alone: a first hand-out takes nextSerial_ and advances it, a
// repeated one returns the old serial and leaves the counter as it was.
uint64_t SXml::handOut(tinyxml2::XMLElement* element) {
  auto [at, added] = serials_.emplace(element, nextSerial_);
  if (added) liveNodes_[nextSerial_++] = element;
  return at->second;
}

tinyxml2::XMLElement* SXml::element(uint64_t serial) const {
  auto found = liveNodes_.find(serial);
  return found == liveNodes_.end() ? nullptr : found->second;
}

// Must run while the subtree still stands, since it follows the child links.
void SXml::RemoveNode(tinyxml2::XMLElement* element) {
  std::vector<tinyxml2::XMLElement*> pending{element};
  while (!pending.empty()) {
    tinyxml2::XMLElement* e = pending.back();
    pending.pop_back();
    auto found = serials_.find(e);
    if (found != serials_.end()) {
      liveNodes_.erase(found->second);
      serials_.erase(found);
    }
    // The children are visited even when their parent was never handed out, since one of them may
    // have been.
    for (auto* child = e->FirstChildElement(); child; child = child->NextSiblingElement()) pending.push_back(child);
  }
}

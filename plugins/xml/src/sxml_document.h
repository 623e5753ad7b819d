// One XML document of a script (`SXml`): the TinyXML-2 tree and the elements handed out to the
// script, each under a serial number of its own. The natives of sxml_*.cpp use it.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <map>
#include <unordered_map>

class SXml {
 public:
  SXml();
  ~SXml();
  SXml(const SXml&) = delete;
  SXml& operator=(const SXml&) = delete;

  // The live document of a serial, or null once it is gone: element values name their document so.
  static SXml* find(uint64_t serial);
  uint64_t serial() const { return serial_; }

  tinyxml2::XMLDocument& document() { return document_; }
  // The serial under which the element is handed out; the same one for as long as it stays in.
  uint64_t handOut(tinyxml2::XMLElement* element);
  // The handed-out element of a serial, or null when it was never handed out or was removed.
  tinyxml2::XMLElement* element(uint64_t serial) const;
  // Takes the element and every element below it out of the handed-out set, without recursion.
  void RemoveNode(tinyxml2::XMLElement* element);

 private:
  const uint64_t serial_;
  tinyxml2::XMLDocument document_{true, tinyxml2::PRESERVE_WHITESPACE};
  uint64_t nextSerial_ = 1;
  // A removed element's memory may be reused by TinyXML-2 for a new one: its old values then name a
  // serial that is gone, never the new element.
  std::map<uint64_t, tinyxml2::XMLElement*> liveNodes_;
  std::unordered_map<const tinyxml2::XMLElement*, uint64_t> serials_;
};

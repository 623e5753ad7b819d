// The file gate of the request options (see curl_file_options.h).
#include "curl_file_options.h"

#include <curl/curl.h>

#include "curl_constants.h"
#include "curl_options.h"
#include "partitions.h"
#include "plugin_files.h"
#include "rights.h"

namespace {

// The machine's rights mask, read through the system package: the table has no slot for it.
uint32_t machineRights(Mmachine* m) {
  int32_t getter = ww->Msearchinsyspak(m, "_getrights");
  if (getter == NIL || ww->MMpush(m, getter)) return 0;
  if (ww->Minterpreter(m) != 1) return 0;
  int32_t mask = ww->MMpull(m);
  return (mask & 1) ? 0 : static_cast<uint32_t>(OTOI(mask));
}

Packdir* partitions() { return static_cast<Packdir*>(ww->SCgetExtra("FirstPack")); }

// A script's name, resolved as the file natives resolve it: the read lookup, or the write
// resolution for the file libcurl writes.
bool resolveName(Mmachine* m, CurlFileUse use, std::string& value) {
  // The lookup's names are relative to the partitions; a host path is no such name.
  if (value.empty() || value[0] == '/' || value[0] == '\\') return false;
  char path[SP_PATH_SIZE];
  if (use == CurlFileUse::WRITE) {
    if (!(machineRights(m) & W_RIGHT) || ww->SPaddfile(partitions(), value.c_str(), 0, path) != 0) return false;
    value = path;
    return zelm::pathWritable(value);
  }
  if (!(machineRights(m) & R_RIGHT) || ww->SPfindfile(partitions(), value.c_str(), nullptr, path) != 0) return false;
  value = path;
  return zelm::pathInside(value);
}

}  // namespace

bool curlAdmitFile(Mmachine* m, int option, std::string& value, bool isReference) {
  CurlFileUse use = curlFileUse(option);
  if (use == CurlFileUse::NONE) return true;
  // An empty cookie file turns libcurl's cookie engine on and reads nothing.
  if (option == CURLOPT_COOKIEFILE && value.empty()) return true;
  bool admitted = isReference ? (use == CurlFileUse::WRITE ? zelm::pathWritable(value) : zelm::pathInside(value))
                              : resolveName(m, use, value);
  if (!admitted) ww->MMechostr(2, "CURL option refused: %s outside the partitions\n", curlOptionName(option));
  return admitted;
}

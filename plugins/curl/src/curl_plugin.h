// What the HTTP request plugin's entry, natives and record handlers share: the object type, the two
// record events and their reflex slots, and the package table.
#pragma once

#include <cstdint>

#include "plugin_kernel.h"

extern int OBJCURLZELM;
extern int CURL_DATA_CB;
extern int CURL_DATA2_CB;

// Reflex slots of the two callback forms.
constexpr int ZELM_CURL_DATA_CB = 0;
constexpr int ZELM_CURL_DATA2_CB = 1;

// "mCURL.pkg-1.0": the type, the constants, then the natives, as four parallel columns.
constexpr int CURL_PACKAGE_ROWS = 231;
struct CurlPackage {
  const char* names[CURL_PACKAGE_ROWS];
  intptr_t values[CURL_PACKAGE_ROWS];
  int32_t kinds[CURL_PACKAGE_ROWS];
  const char* types[CURL_PACKAGE_ROWS];
};
const CurlPackage& curlPackage();

int LoadCurl(Mmachine* m);
int CloseCurl();
int destroyCurlObj(Mmachine* m, intptr_t handle, int32_t value);
int getCURLDataCb(Mmachine* m, intptr_t serial, intptr_t record);
int getCURLData2Cb(Mmachine* m, intptr_t serial, intptr_t record);

int ZelmScurlLoadPlugin(Mmachine* m, CBmachine* table);
int ZelmScurlUnloadPlugin();

// The integer constants of the "mCURL.pkg-1.0" package: libcurl's names and values (see
// curl_constants.cpp), registered by the natives' package table.
#pragma once

#include <cstdint>

struct CurlConstant {
  const char* name;
  int32_t value;
};

constexpr int CURL_CONSTANT_COUNT = 217;
extern const CurlConstant curlConstants[CURL_CONSTANT_COUNT];

// The CURLOPT_ name of an option number, for log lines.
const char* curlOptionName(int option);

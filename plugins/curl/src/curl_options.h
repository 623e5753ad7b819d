// Which libcurl options each setter of the request object stores, and what a transfer must know of
// some of them: the numbers libcurl reads as 64-bit offsets, the numbers that scripts give as text,
// and the texts that name local files. Used by SCurl and the natives.
#pragma once

#include <cstddef>

// The kinds of stored options, as scripts hand them over.
enum CurlOptionKind { CURL_KIND_NUMBER = 0, CURL_KIND_TEXT = 1, CURL_KIND_LIST = 2, CURL_KIND_DATA = 3 };

constexpr size_t CURL_NUMBER_OPTION_COUNT = 86;
constexpr size_t CURL_TEXT_OPTION_COUNT = 53;
constexpr size_t CURL_LIST_OPTION_COUNT = 7;
constexpr size_t CURL_DATA_OPTION_COUNT = 1;

struct CurlOptionList {
  const int* options;
  size_t count;
};

// The options a setter of that kind accepts.
CurlOptionList curlOptionsOf(CurlOptionKind kind);
bool curlAccepts(CurlOptionKind kind, int option);
// The six _LARGE numbers, which libcurl takes as curl_off_t.
bool curlIsLargeNumber(int option);
// Text options that libcurl reads as a long: their text must be a decimal integer.
bool curlIsNumberGivenAsText(int option);

// Text options that libcurl writes as they are into the request line or a header line: a line
// break in one would end that line and start another of the script's making.
bool curlIsHeaderText(int option);

// How libcurl uses the file that a text option names.
enum class CurlFileUse { NONE, READ, WRITE };
CurlFileUse curlFileUse(int option);

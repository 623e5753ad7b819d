// Where an HTTP answer ends: the client feeds it every byte received, and learns whether a close of
// the connection came at the end of the answer or cut it short (before the announced length, or
// inside a chunked body). Used by the HTTP client (http_client.cpp).
#pragma once

#include <cstddef>
#include <string>

class HttpAnswerEnd {
 public:
  // `bodiless`: the request asked for no body (HEAD), whatever the header announces.
  explicit HttpAnswerEnd(bool bodiless = false) : bodiless_(bodiless) {}
  void feed(const char* bytes, size_t count);
  // True when a close now ends a whole answer. An answer that announces nothing ends at the close;
  // one whose header is not complete yet is not judged.
  bool whole() const;

 private:
  enum class Chunk { Size, Extension, SizeEnd, Data, DataEnd, Trailer, Done };
  void header(char c);
  void readHeader();
  void chunk(char c);

  bool bodiless_;
  bool headerDone_ = false;
  std::string header_;
  bool lengthKnown_ = false;
  long long remaining_ = 0;  // body bytes still announced
  bool chunked_ = false;
  Chunk state_ = Chunk::Size;
  long long chunkLeft_ = 0;
  bool sizeSeen_ = false;
  size_t lineLength_ = 0;   // of the current trailer line
};
